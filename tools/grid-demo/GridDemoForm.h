// The grid's demo form: a data-set-bound table view over a memory table of
// 10,000 records (the key IDX, a text, an integer, a float and a Boolean
// field), sorted by the integer column, with the header, the indicator, the
// group-by box and its hint, a footer sum, the new-item row, the filter bar
// always shown, grey grid lines, and set up as the program sets its views:
// incremental search, the record navigator with hints and without its
// Insert button, deleting without confirmation, editing in the grid. A child
// level shows, under each expanded master row, the records of a second
// memory table whose MASTERIDX is the row's IDX. The demo program shows the
// form; the real-display test builds the same form and reads its pixels back.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/vcl/Forms.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDataSummary.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxGridDBDataController.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxNavigatorControlButtons.h"

#include <array>

class TGridDemoForm : public TForm {
    K_CLASS(TGridDemoForm, TForm)
public:
    static constexpr Integer RecordCount = 10000;

    // The columns, left to right, over the table's fields after its key.
    struct TColumnDef {
        const char* Name;
        const char* Caption;
        Integer Width;
        const char* FieldName;
        TFieldType FieldType;
        Integer Size;
    };
    static inline const std::array<TColumnDef, 4> Columns{{
        {"colName", "Name", 150, "NAME", ftString, 20},
        {"colCount", "Count", 90, "COUNT", ftInteger, 0},
        {"colWeight", "Weight", 110, "WEIGHT", ftFloat, 0},
        {"colChecked", "Checked", 80, "CHECKED", ftBoolean, 0},
    }};
    static constexpr Integer SortedColumn = 1;
    static constexpr Integer SummedColumn = 1;

    // Where the grid sits on the form's client area.
    static TRect GridRect() { return Bounds(8, 8, 560, 400); }

    explicit TGridDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro grid");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 600, 460);
        SetClientWidth(GridRect().Right + 8);
        SetClientHeight(GridRect().Bottom + 8);
        SetColor(clBtnFace);

        FillTable();
        Source.SetDataSet(&Table);

        Grid = cxCreateGridComponent<TcxGrid>(this);
        // The classic look.
        Grid->GetLookAndFeel()->SetKind(lfStandard);
        const TRect R = GridRect();
        Grid->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        Level = new TcxGridLevel(this);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridDBTableView>(this);
        View->SetName("tvDemo");
        Level->SetGridView(View);

        TcxGridDBDataController* D = View->GetDataController();
        D->SetKeyFieldNames("IDX");
        for (const TColumnDef& C : Columns) {
            auto* Column = static_cast<TcxGridDBColumn*>(View->CreateColumn());
            Column->SetName(C.Name);
            Column->GetDataBinding()->SetFieldName(C.FieldName);
            Column->SetCaption(C.Caption);
            Column->SetWidth(C.Width);
        }
        // Bound once its columns have their fields, as a form that loads
        // binds them: a column given its field on a bound view stays empty
        // until the records are loaded again.
        D->SetDataSource(&Source);
        auto* Sum = static_cast<TcxGridDBTableSummaryItem*>(D->GetSummary()->GetFooterSummaryItems()->Add());
        Sum->SetColumn(static_cast<TcxGridDBColumn*>(View->GetColumn(SummedColumn)));
        Sum->SetKind(skSum);
        View->GetColumn(SortedColumn)->SetSortOrder(soAscending);
        D->ChangeFocusedRowIndex(0);

        TcxGridTableOptionsView* O = View->GetOptionsView();
        O->SetHeader(true);
        O->SetIndicator(true);
        O->SetGroupByBox(true);
        O->SetFooter(true);
        O->SetNewItemRow(true);
        O->SetGridLineColor(clGray);
        O->SetNavigator(true);
        View->GetFiltering()->SetVisible(fvAlways);
        View->GetOptionsBehavior()->SetNavigatorHints(true);
        View->GetOptionsBehavior()->SetIncSearch(true);
        View->GetOptionsData()->SetDeletingConfirmation(false);
        View->GetOptionsData()->SetEditing(true);
        View->GetNavigatorButtons()->GetInsert()->SetVisible(false);
        BuildDetailLevel();
        // Placed once built: rebuilding the layout of a grid on a hidden form
        // would move the keyboard focus.
        Grid->SetParent(this);
    }

    // The tables and their sources go before the components the form owns.
    ~TGridDemoForm() override {
        DetailView->GetDataController()->SetDataSource(nullptr);
        View->GetDataController()->SetDataSource(nullptr);
    }

    TcxGrid* Grid = nullptr;
    TcxGridLevel* Level = nullptr;
    TcxGridDBTableView* View = nullptr;
    TkbmMemTable Table;
    TDataSource Source;

    // The detail records: DetailsPerMaster for each of the first
    // DetailMasters master records.
    static constexpr Integer DetailMasters = 50;
    static constexpr Integer DetailsPerMaster = 3;
    static inline const std::array<TColumnDef, 2> DetailColumns{{
        {"colFind", "Find", 120, "FIND", ftString, 20},
        {"colDepth", "Depth", 70, "DEPTH", ftInteger, 0},
    }};
    TcxGridLevel* DetailLevel = nullptr;
    TcxGridDBTableView* DetailView = nullptr;
    TkbmMemTable DetailTable;
    TDataSource DetailSource;

private:
    void BuildDetailLevel() {
        FillDetailTable();
        DetailSource.SetDataSet(&DetailTable);
        DetailLevel = new TcxGridLevel(this);
        DetailLevel->SetCaption("Finds");
        Level->AddChild(DetailLevel);
        DetailView = cxCreateGridComponent<TcxGridDBTableView>(this);
        DetailView->SetName("tvDetail");
        DetailLevel->SetGridView(DetailView);
        TcxGridDBDataController* D = DetailView->GetDataController();
        D->SetKeyFieldNames("DIDX");
        D->SetDetailKeyFieldNames("MASTERIDX");
        D->SetMasterKeyFieldNames("IDX");
        for (const TColumnDef& C : DetailColumns) {
            auto* Column = static_cast<TcxGridDBColumn*>(DetailView->CreateColumn());
            Column->SetName(C.Name);
            Column->GetDataBinding()->SetFieldName(C.FieldName);
            Column->SetCaption(C.Caption);
            Column->SetWidth(C.Width);
        }
        D->SetDataSource(&DetailSource);
        DetailView->GetOptionsView()->SetGroupByBox(false);
        DetailView->GetOptionsView()->SetGridLineColor(clGray);
    }

    void FillDetailTable() {
        TFieldDefs* F = DetailTable.GetFieldDefs();
        F->Add("DIDX", ftInteger);
        F->Add("MASTERIDX", ftInteger);
        for (const TColumnDef& C : DetailColumns) F->Add(C.FieldName, C.FieldType, C.Size);
        DetailTable.Open();
        for (Integer M = 1; M <= DetailMasters; ++M)
            for (Integer I = 0; I < DetailsPerMaster; ++I) {
                DetailTable.Append();
                DetailTable.FieldByName("DIDX")->SetAsInteger((M - 1) * DetailsPerMaster + I + 1);
                DetailTable.FieldByName("MASTERIDX")->SetAsInteger(M);
                DetailTable.FieldByName("FIND")->SetAsString(AnsiString("Find ") + IntToStr(M) + "." +
                                                             IntToStr(I + 1));
                DetailTable.FieldByName("DEPTH")->SetAsInteger(5 * (I + 1));
                DetailTable.Post();
            }
        DetailTable.First();
    }

    void FillTable() {
        TFieldDefs* F = Table.GetFieldDefs();
        F->Add("IDX", ftInteger);
        for (const TColumnDef& C : Columns) F->Add(C.FieldName, C.FieldType, C.Size);
        Table.Open();
        for (Integer I = 0; I < RecordCount; ++I) {
            Table.Append();
            Table.FieldByName("IDX")->SetAsInteger(I + 1);
            Table.FieldByName("NAME")->SetAsString(AnsiString("Find ") + IntToStr(I + 1));
            Table.FieldByName("COUNT")->SetAsInteger((I * 37) % RecordCount);
            Table.FieldByName("WEIGHT")->SetAsFloat(static_cast<double>(I % 97) / 4.0);
            Table.FieldByName("CHECKED")->SetAsBoolean(I % 3 == 0);
            Table.Post();
        }
        Table.First();
    }
};
