// A grid on the test form with one column table view of three columns (a
// text, an integer and a text column) over records its data controller
// holds, laid out in its site on the headless backend (fixed font metrics).
#pragma once

#include "ColumnViewTestSupport.h"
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
        AddThreeColumns(View, {"colName", "colCount", "colKind"}, 3, 80);
    }
    void Fill(Integer ACount) { FillThreeColumns(View->GetDataController(), ACount); }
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
