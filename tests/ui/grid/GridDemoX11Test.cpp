// The grid's demo form on a real display (for example under xvfb-run);
// skipped without one. The form is read back from the X server: the grey
// grid lines at the cells' edges, the header frames and the sort mark, the
// indicator's glyphs, and the group-by box's and the filter bar's texts.
#include "../../../tools/grid-demo/GridDemoForm.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableFilter.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridTableIndicator.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
// Xlib's names come last: they would clash with the grid's.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class GridDemoX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        TX11DemoTest::SetUp();
        if (!FStarted) return;
        Form = new TGridDemoForm(Application);
        Form->AfterConstruction();
        Form->Show();
    }
    TcxGridTableViewInfo* VI() { return Form->View->GetViewInfo(); }
    // A point of the view's site in the form's client coordinates.
    TPoint OnForm(Integer X, Integer Y) {
        const TPoint P = Form->View->GetSite()->ClientToScreen(TPoint{X, Y});
        return Form->ScreenToClient(P);
    }
    struct TProbe {
        std::string What;
        TPoint P; // site coordinates
        TColor Expected;
        bool Equal = true;
    };
    bool Holds(const TProbe& P) {
        const TPoint F = OnForm(P.P.X, P.P.Y);
        return (At(F.X, F.Y) == Rgb(P.Expected)) == P.Equal;
    }
    // The probes are asked for anew each round: every layout makes new view infos.
    void ExpectAll(const std::function<std::vector<TProbe>()>& AProbes) {
        EXPECT_TRUE(PumpUntil([&] {
            if (!TX11DemoTest::Grab(Form)) return false;
            for (const TProbe& P : AProbes())
                if (!Holds(P)) return false;
            return true;
        })) << "the grid reaches the display";
        ASSERT_TRUE(TX11DemoTest::Grab(Form));
        for (const TProbe& P : AProbes()) {
            SCOPED_TRACE(P.What);
            const TPoint F = OnForm(P.P.X, P.P.Y);
            EXPECT_EQ(At(F.X, F.Y) == Rgb(P.Expected), P.Equal)
                << P.P.X << "," << P.P.Y << " shows " << std::hex << At(F.X, F.Y);
        }
    }
    // Whether some pixel of R (site coordinates) has the colour.
    bool AnyIn(const TRect& R, TColor AColor) {
        for (Integer Y = R.Top; Y < R.Bottom; ++Y)
            for (Integer X = R.Left; X < R.Right; ++X) {
                const TPoint F = OnForm(X, Y);
                if (At(F.X, F.Y) == Rgb(AColor)) return true;
            }
        return false;
    }
    bool LaidOut() { return IsOnDisplay(Form->GetHandle()) && VI()->GetRowsViewInfo()->GetCount() > 0; }
    TGridDemoForm* Form = nullptr;
};

TEST_F(GridDemoX11Test, GreyGridLinesAtTheCellEdges) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    ExpectAll([&]() -> std::vector<TProbe> {
        auto* Row = static_cast<TcxGridDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(1));
        const TRect C = Row->GetCellViewInfo(0)->Bounds();
        const Integer MidX = (C.Left + C.Right) / 2, MidY = (C.Top + C.Bottom) / 2;
        return {{"right edge", TPoint{C.Right - 1, MidY}, clGray},
                {"bottom edge", TPoint{MidX, C.Bottom - 1}, clGray},
                {"inside", TPoint{C.Right - 3, MidY}, clGray, false}};
    });
}

TEST_F(GridDemoX11Test, HeaderFramesAndTheAscendingSortMark) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    ExpectAll([&]() -> std::vector<TProbe> {
        TcxGridColumnHeaderViewInfo* Header = VI()->GetHeaderViewInfo()->GetItem(TGridDemoForm::SortedColumn);
        const TRect B = Header->Bounds();
        TcxGridColumnHeaderAreaViewInfo* Mark =
            Header->FindArea(TcxGridColumnHeaderSortingMarkViewInfo::ClassRef());
        if (!Mark) return {{"the sorted column's mark", TPoint{-1, -1}, clNone}};
        const TRect M = Mark->Bounds();
        const Integer XC = (M.Left + M.Right) / 2 - 1, Y0 = (M.Top + M.Bottom - 7) / 2;
        return {{"header top", TPoint{B.Left + 4, B.Top}, clBtnHighlight},
                {"header bottom", TPoint{B.Left + 4, B.Bottom - 1}, clBtnShadow},
                {"sort mark base", TPoint{XC, Y0 + 6}, clBtnHighlight},
                {"sort mark apex side", TPoint{XC, Y0}, clBtnShadow}};
    });
}

TEST_F(GridDemoX11Test, IndicatorGlyphsAndTheTextsOfTheBoxAndTheBar) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    TcxGridIndicatorRowItemViewInfo* Insert =
        VI()->GetRowsViewInfo()->GetNewItemRowViewInfo()->GetIndicatorItem();
    TcxGridIndicatorRowItemViewInfo* Arrow = VI()->GetRowsViewInfo()->GetRow(0)->GetIndicatorItem();
    TcxGridIndicatorRowItemViewInfo* Empty = VI()->GetRowsViewInfo()->GetRow(1)->GetIndicatorItem();
    ASSERT_EQ(Insert->GetIndicatorKind(), ikInsert);
    ASSERT_EQ(Arrow->GetIndicatorKind(), ikArrow);
    ASSERT_EQ(Empty->GetIndicatorKind(), ikNone);
    TRect Hint, FilterText;
    VI()->GetGroupByBoxViewInfo()->GetTextAreaBounds(Hint);
    VI()->GetFilterViewInfo()->GetTextAreaBounds(FilterText);
    auto Inner = [](TRect R) {
        InflateRect(&R, -2, -2);
        return R;
    };
    EXPECT_TRUE(PumpUntil([&] {
        return TX11DemoTest::Grab(Form) && AnyIn(Inner(Insert->Bounds()), clBlack) &&
               AnyIn(Inner(Arrow->Bounds()), clBlack) && AnyIn(Hint, clBtnFace) &&
               AnyIn(FilterText, clBtnHighlight);
    })) << "glyphs and texts reach the display";
    EXPECT_TRUE(AnyIn(Inner(Insert->Bounds()), clBlack)) << "insert glyph";
    EXPECT_TRUE(AnyIn(Inner(Arrow->Bounds()), clBlack)) << "arrow glyph";
    EXPECT_FALSE(AnyIn(Inner(Empty->Bounds()), clBlack)) << "no glyph";
    EXPECT_TRUE(AnyIn(Hint, clBtnFace)) << "the group-by box's hint";
    EXPECT_TRUE(AnyIn(FilterText, clBtnHighlight)) << "\"<Filter is Empty>\"";
}

} // namespace
