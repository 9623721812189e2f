// A grid on the test form with one column table view of three columns (a
// text, an integer and a text column) over records its data controller
// holds, laid out in its site on the headless backend (fixed font metrics).
#pragma once

#include "GridTestSupport.h"
#include "platform/rtl/Conversions.h"
#include "ui/data/cxDataControllerGroups.h"
#include "ui/data/cxDataSummary.h"
#include "ui/data/cxValueType.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableFilter.h"
#include "ui/grid/cxGridTableFooter.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridTableIndicator.h"
#include "ui/grid/cxGridTablePainters.h"
#include "ui/grid/cxGridTableRowFooters.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

class TTablePartsTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        Grid->GetLookAndFeel()->SetKind(lfStandard);
        auto* Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridTableView>(Form);
        View->SetName("View1");
        Level->SetGridView(View);
        for (const char* Name : {"colName", "colCount", "colKind"}) {
            TcxGridColumn* Column = View->CreateColumn();
            Column->SetName(Name);
            Column->SetCaption(Name + 3);
            Column->SetWidth(80);
        }
        TcxGridDataController* D = View->GetDataController();
        D->ChangeValueTypeClass(0, cxValueTypeClass<TcxStringValueType>());
        D->ChangeValueTypeClass(1, cxValueTypeClass<TcxIntegerValueType>());
        D->ChangeValueTypeClass(2, cxValueTypeClass<TcxStringValueType>());
    }
    void Fill(Integer ACount) {
        TcxGridDataController* D = View->GetDataController();
        D->SetRecordCount(ACount);
        for (Integer I = 0; I < ACount; ++I) {
            D->SetValue(I, 0, Variant(AnsiString("n") + IntToStr(I)));
            D->SetValue(I, 1, Variant(I));
            D->SetValue(I, 2, Variant(AnsiString(I % 2 ? "odd" : "even")));
        }
    }
    // Lays the view out in a site of the given size.
    void Layout(Integer AWidth = 300, Integer AHeight = 240) {
        Grid->SetBounds(0, 0, AWidth, AHeight);
        View->GetViewInfo()->MainCalculate(TRect{0, 0, AWidth, AHeight});
    }
    // Lays out and paints the site now.
    void Paint(Integer AWidth = 300, Integer AHeight = 240) {
        Grid->SetBounds(0, 0, AWidth, AHeight);
        Pump();
        View->GetSite()->Invalidate();
        View->GetSite()->Update();
    }
    COLORREF Pixel(Integer X, Integer Y) { return TestWindowPixel(View->GetSite()->GetHandle(), X, Y); }
    static COLORREF Rgb(TColor C) { return ColorToRGB(C); }
    TcxGridColumn* Column(Integer I) { return View->GetColumn(I); }
    TcxGridTableViewInfo* VI() { return View->GetViewInfo(); }
    TcxLookAndFeelPainterClass Painter() { return View->LookAndFeelPainter(); }
    // The height of "Qq" in the grid's font.
    Integer LineHeight() { return VI()->GetFontHeight(Grid->GetFont()); }
    TcxGridTableView* View = nullptr;
};
