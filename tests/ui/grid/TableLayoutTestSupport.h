// A column table view on the test form, laid out for real: three text
// columns of 60, 50 and 70 pixels over rows of a name, a number and a kind.
#pragma once

#include "GridTestSupport.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include "platform/rtl/Conversions.h"

class TTableLayoutTest : public TGridTest {
protected:
    static constexpr Integer ColumnWidths[3] = {60, 50, 70};

    void SetUp() override {
        TGridTest::SetUp();
        auto* Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridTableView>(Form);
        View->SetName("View1");
        Level->SetGridView(View);
        const char* Names[] = {"View1Name", "View1Count", "View1Kind"};
        for (Integer I = 0; I < 3; ++I) {
            TcxGridColumn* C = View->CreateColumn();
            C->SetName(Names[I]);
            C->SetPropertiesClass(TcxTextEditProperties::ClassRef());
            C->SetWidth(ColumnWidths[I]);
        }
        TcxCustomDataController* D = View->GetDataController();
        D->ChangeValueTypeClass(0, cxValueTypeClass<TcxStringValueType>());
        D->ChangeValueTypeClass(1, cxValueTypeClass<TcxIntegerValueType>());
        D->ChangeValueTypeClass(2, cxValueTypeClass<TcxStringValueType>());
        // The rows alone: the parts above and below are tested with them.
        View->GetOptionsView()->SetGroupByBox(false);
        View->GetOptionsView()->SetHeader(false);
    }
    void Fill(Integer ACount) {
        TcxCustomDataController* D = View->GetDataController();
        D->SetRecordCount(ACount);
        for (Integer I = 0; I < ACount; ++I) {
            D->SetValue(I, 0, Variant(AnsiString("n") + IntToStr(I)));
            D->SetValue(I, 1, Variant(I));
            D->SetValue(I, 2, Variant(AnsiString(I % 2 ? "odd" : "even")));
        }
    }
    // Lays the view out in a site of the given size.
    void Layout(Integer AWidth = 300, Integer AHeight = 200) {
        Grid->SetBounds(0, 0, AWidth, AHeight);
        ViewInfo()->MainCalculate(TRect{0, 0, AWidth, AHeight});
    }
    TcxGridTableViewInfo* ViewInfo() const { return View->GetViewInfo(); }
    TcxGridRowsViewInfo* Rows() const { return ViewInfo()->GetRowsViewInfo(); }
    TcxCustomGridRowViewInfo* Row(Integer AIndex) const {
        return dynamic_cast<TcxCustomGridRowViewInfo*>(Rows()->GetItemRaw(AIndex));
    }
    TcxGridDataRowViewInfo* DataRow(Integer AIndex) const {
        return dynamic_cast<TcxGridDataRowViewInfo*>(Rows()->GetItemRaw(AIndex));
    }
    TcxGridColumn* Column(Integer AIndex) const { return View->GetColumn(AIndex); }
    TcxGridTableOptionsView* Options() const { return View->GetOptionsView(); }
    // The "Qq" height of the content font.
    Integer ContentLineHeight() {
        TcxViewParams Params;
        View->GetStyles()->GetContentParams(nullptr, nullptr, Params);
        return ViewInfo()->GetFontHeight(Params.Font);
    }
    // The editor's own height of an empty text cell.
    Integer TextCellHeight() {
        TcxViewParams Params;
        Column(0)->GetStyles()->GetContentParams(nullptr, Params);
        return Column(0)->GetCellHeight(ViewInfo()->GetCanvas(), Params.Font);
    }

    TcxGridTableView* View = nullptr;
};
