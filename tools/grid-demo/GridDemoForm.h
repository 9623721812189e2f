// The grid's demo form: one static table view over 1,000 records that its
// data controller holds (a text, an integer, a float and a Boolean column),
// sorted by the integer column, with the header, the indicator, the
// group-by box and its hint, a footer sum, the new-item row, the filter bar
// always shown, grey grid lines, incremental search and the record
// navigator with hints and without its Insert button, deleting without
// confirmation, as the program sets them. The demo
// program shows the form; the real-display test builds the same form and
// reads its pixels back.
#pragma once

#include "platform/rtl/Conversions.h"
#include "platform/vcl/Forms.h"
#include "ui/data/cxDataSummary.h"
#include "ui/data/cxValueType.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxNavigatorControlButtons.h"

#include <array>

class TGridDemoForm : public TForm {
    K_CLASS(TGridDemoForm, TForm)
public:
    static constexpr Integer RecordCount = 1000;

    // The columns, left to right.
    struct TColumnDef {
        const char* Name;
        const char* Caption;
        Integer Width;
        TcxValueTypeClass (*ValueType)();
        const char* PropertiesClassName;
    };
    static inline const std::array<TColumnDef, 4> Columns{{
        {"colName", "Name", 150, [] { return cxValueTypeClass<TcxStringValueType>(); },
         "TcxTextEditProperties"},
        {"colCount", "Count", 90, [] { return cxValueTypeClass<TcxIntegerValueType>(); },
         "TcxSpinEditProperties"},
        {"colWeight", "Weight", 110, [] { return cxValueTypeClass<TcxFloatValueType>(); },
         "TcxCalcEditProperties"},
        {"colChecked", "Checked", 80, [] { return cxValueTypeClass<TcxBooleanValueType>(); },
         "TcxCheckBoxProperties"},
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

        Grid = cxCreateGridComponent<TcxGrid>(this);
        // The classic look.
        Grid->GetLookAndFeel()->SetKind(lfStandard);
        const TRect R = GridRect();
        Grid->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        Level = new TcxGridLevel(this);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridTableView>(this);
        View->SetName("tvDemo");
        Level->SetGridView(View);

        TcxCustomDataController* D = View->GetDataController();
        for (Integer I = 0; I < static_cast<Integer>(Columns.size()); ++I) {
            const TColumnDef& C = Columns[static_cast<std::size_t>(I)];
            TcxGridColumn* Column = View->CreateColumn();
            Column->SetName(C.Name);
            Column->SetCaption(C.Caption);
            Column->SetWidth(C.Width);
            Column->SetPropertiesClassName(C.PropertiesClassName);
            D->ChangeValueTypeClass(I, C.ValueType());
        }
        D->SetRecordCount(RecordCount);
        for (Integer I = 0; I < RecordCount; ++I) {
            D->SetValue(I, 0, Variant(AnsiString("Find ") + IntToStr(I + 1)));
            D->SetValue(I, 1, Variant((I * 37) % RecordCount));
            D->SetValue(I, 2, Variant(static_cast<double>(I % 97) / 4.0));
            D->SetValue(I, 3, Variant(I % 3 == 0));
        }
        auto* Sum = static_cast<TcxGridTableSummaryItem*>(D->GetSummary()->GetFooterSummaryItems()->Add());
        Sum->SetColumn(View->GetColumn(SummedColumn));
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
        View->GetNavigatorButtons()->GetInsert()->SetVisible(false);
        // Placed once built: rebuilding the layout of a grid on a hidden form
        // would move the keyboard focus.
        Grid->SetParent(this);
    }

    TcxGrid* Grid = nullptr;
    TcxGridLevel* Level = nullptr;
    TcxGridTableView* View = nullptr;
};
