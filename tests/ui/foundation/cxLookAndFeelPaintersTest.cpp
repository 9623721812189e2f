// The standard, flat and ultra-flat painters.
#include "ui/foundation/cxFlatLookAndFeelPainter.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"

#include "platform/win/SysColors.h"

#include "PainterTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TcxLookAndFeelPainterClass Standard() {
    return TcxStandardLookAndFeelPainter::ClassRef();
}
TcxLookAndFeelPainterClass Flat() {
    return TcxFlatLookAndFeelPainter::ClassRef();
}
const TcxUltraFlatLookAndFeelPainterMeta* UltraFlat() {
    return TcxUltraFlatLookAndFeelPainter::ClassRef();
}
// A braced list in a range-based for must hold values of a single type, so this returns the
// ultra-flat meta object under the common type. UltraFlat() keeps the derived type.
TcxLookAndFeelPainterClass Ultra() {
    return UltraFlat();
}

// Distinct system colours, so that every frame colour can be told apart.
class TDistinctColors : public ::testing::Test {
protected:
    // The colours must be read before SetSysColors replaces them, since TearDown restores from
    // Saved. Colors runs parallel to Indices and the count comes from Indices, so an index added
    // there needs a colour here, or the call reads past the end. The button face is not in the
    // list and keeps the system's value.
    void SetUp() override {
        for (int I : Indices) Saved.push_back(GetSysColor(I));
        const COLORREF Colors[] = {RGB(10, 10, 10),   RGB(20, 20, 20),   RGB(30, 30, 30),   RGB(200, 200, 200),
                                   RGB(100, 100, 100), RGB(240, 240, 240), RGB(0, 0, 200), RGB(250, 250, 250),
                                   RGB(50, 0, 0)};
        SetSysColors(static_cast<int>(std::size(Indices)), Indices, Colors);
    }
    // Runs after a failed ASSERT too, so the colours of the session are put back on that path as
    // well.
    void TearDown() override { SetSysColors(static_cast<int>(std::size(Indices)), Indices, Saved.data()); }
    static constexpr INT Indices[] = {COLOR_3DDKSHADOW, COLOR_BTNTEXT,   COLOR_WINDOWFRAME,
                                      COLOR_3DLIGHT,    COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT,
                                      COLOR_HIGHLIGHT,  COLOR_WINDOW,    COLOR_WINDOWTEXT};
    std::vector<COLORREF> Saved;
};

constexpr TColor None = clLime; // the untouched background

TEST_F(TDistinctColors, ButtonFramesPerPainterAndState) {
    struct TCase {
        const char* Painter;
        TcxLookAndFeelPainterClass P;
        TcxButtonState State;
        // Index 0 is the outermost ring. Left stands for the left and top sides, Right for the
        // right and bottom, and None marks a ring the frame must leave untouched.
        TColor Left[3], Right[3];
    };
    const TCase Cases[] = {
        {"standard", Standard(), cxbsDefault, {clBlack, clBtnHighlight, cl3DLight}, {clBlack, cl3DDkShadow, clBtnShadow}},
        {"standard", Standard(), cxbsPressed, {clBlack, clBtnShadow, None}, {clBlack, clBtnShadow, None}},
        {"standard", Standard(), cxbsNormal, {clBtnHighlight, cl3DLight, None}, {cl3DDkShadow, clBtnShadow, None}},
        {"standard", Standard(), cxbsHot, {clBtnHighlight, cl3DLight, None}, {cl3DDkShadow, clBtnShadow, None}},
        {"standard", Standard(), cxbsDisabled, {clBtnHighlight, cl3DLight, None}, {cl3DDkShadow, clBtnShadow, None}},
        {"flat", Flat(), cxbsDefault, {clBlack, clBtnHighlight, None}, {clBlack, clBtnShadow, None}},
        {"flat", Flat(), cxbsPressed, {clBtnShadow, None, None}, {clBtnHighlight, None, None}},
        {"flat", Flat(), cxbsNormal, {clBtnHighlight, None, None}, {clBtnShadow, None, None}},
        {"flat", Flat(), cxbsHot, {clBtnHighlight, None, None}, {clBtnShadow, None, None}},
        {"flat", Flat(), cxbsDisabled, {clBtnHighlight, None, None}, {clBtnShadow, None, None}},
        {"ultra-flat", UltraFlat(), cxbsDefault, {clWindowFrame, clWindowFrame, None}, {clWindowFrame, clWindowFrame, None}},
        {"ultra-flat", UltraFlat(), cxbsPressed, {clHighlight, None, None}, {clHighlight, None, None}},
        {"ultra-flat", UltraFlat(), cxbsNormal, {clBtnText, None, None}, {clBtnText, None, None}},
        {"ultra-flat", UltraFlat(), cxbsHot, {clHighlight, None, None}, {clHighlight, None, None}},
        {"ultra-flat", UltraFlat(), cxbsDisabled, {clHighlight, None, None}, {clHighlight, None, None}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Painter << " state " << C.State);
        // The surface is larger than the 20 x 20 button, whose last row and column are 19. The
        // samples sit at 10, well away from the corners where the sides meet.
        TPaintSurface S(30, 30, None);
        C.P->DrawButtonFrame(&S.Canvas, TRect{0, 0, 20, 20}, C.State);
        int Depth = 0;
        for (int D = 0; D < 3; ++D) {
            EXPECT_EQ(S.Pixel(D, 10), TPaintSurface::Rgb(C.Left[D])) << "left " << D;
            EXPECT_EQ(S.Pixel(10, D), TPaintSurface::Rgb(C.Left[D])) << "top " << D;
            EXPECT_EQ(S.Pixel(19 - D, 10), TPaintSurface::Rgb(C.Right[D])) << "right " << D;
            EXPECT_EQ(S.Pixel(10, 19 - D), TPaintSurface::Rgb(C.Right[D])) << "bottom " << D;
            // Depth ends as the number of drawn rings: the standard default button fills rings 0
            // to 2 and gives 3, a normal one gives 2 and a normal flat one 1. A frame changed
            // without its border size therefore fails below.
            if (C.Left[D] != None) Depth = D + 1;
        }
        EXPECT_EQ(Depth, C.P->GetButtonBorderSize(C.State)) << "the frame is as deep as the border size";
    }
}

TEST_F(TDistinctColors, CheckBoxFrames) {
    struct TCase {
        TcxLookAndFeelPainterClass P;
        TcxButtonState State;
        TColor Left[2], Right[2];
    };
    const TCase Cases[] = {
        {Standard(), cxbsNormal, {cl3DDkShadow, clBtnShadow}, {cl3DLight, clBtnHighlight}},
        {Flat(), cxbsNormal, {clBtnShadow, clWindow}, {clBtnHighlight, clWindow}},
        {Flat(), cxbsPressed, {clBtnShadow, clBtnFace}, {clBtnHighlight, clBtnFace}},
        {UltraFlat(), cxbsNormal, {clBtnText, clWindow}, {clBtnText, clWindow}},
        {UltraFlat(), cxbsDisabled, {clBtnText, clBtnFace}, {clBtnText, clBtnFace}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.P->ClassName() << " state " << C.State);
        TPaintSurface S(20, 20, None);
        // The last argument asks for the check mark. A two-pixel frame leaves 13 - 4 = 9 pixels a
        // side, so (5, 7) is (3, 5) inside that square, one of the tick pixels that GlyphGeometry
        // checks. Where the frame is one line deep, ring 1 already shows the inside colour.
        C.P->DrawCheckButton(&S.Canvas, TRect{0, 0, 13, 13}, C.State, true);
        for (int D = 0; D < 2; ++D) {
            EXPECT_EQ(S.Pixel(D, 6), TPaintSurface::Rgb(C.Left[D]));
            EXPECT_EQ(S.Pixel(12 - D, 6), TPaintSurface::Rgb(C.Right[D]));
        }
        // The mark is inside the two-pixel frame.
        EXPECT_EQ(S.Pixel(5, 7), TPaintSurface::Rgb(C.State == cxbsDisabled ? clGrayText : clBtnText));
    }
}

TEST_F(TDistinctColors, HeaderFrames) {
    for (TcxLookAndFeelPainterClass P : {Standard(), Flat()}) {
        TPaintSurface S(30, 30, None);
        // The top line runs to the right edge, as (19, 0) shows, but beside a neighbour the side
        // lines stop short: (0, 1), (0, 8) and (19, 1) are face colour, while row 5 has highlight
        // at the left and shadow at the right.
        P->DrawHeaderFrame(&S.Canvas, TRect{0, 0, 20, 10}, TcxNeighbors{nLeft, nRight}, TcxBorders());
        EXPECT_EQ(S.Pixel(0, 5), TPaintSurface::Rgb(clBtnHighlight)) << "all four sides regardless of Borders";
        EXPECT_EQ(S.Pixel(19, 5), TPaintSurface::Rgb(clBtnShadow));
        EXPECT_EQ(S.Pixel(0, 1), TPaintSurface::Rgb(clBtnFace));
        EXPECT_EQ(S.Pixel(0, 8), TPaintSurface::Rgb(clBtnFace));
        EXPECT_EQ(S.Pixel(19, 0), TPaintSurface::Rgb(clBtnHighlight));
        EXPECT_EQ(S.Pixel(19, 1), TPaintSurface::Rgb(clBtnFace));
    }
    TPaintSurface S(30, 30, None);
    UltraFlat()->DrawHeaderFrame(&S.Canvas, TRect{0, 0, 20, 10}, TcxNeighbors(), TcxBorders());
    EXPECT_EQ(S.Pixel(0, 5), TPaintSurface::Rgb(None));
    EXPECT_EQ(S.Pixel(10, 0), TPaintSurface::Rgb(None));
    EXPECT_EQ(S.Pixel(19, 5), TPaintSurface::Rgb(clBtnText)) << "right and bottom even without Borders";
    EXPECT_EQ(S.Pixel(10, 9), TPaintSurface::Rgb(clBtnText));
}

TEST_F(TDistinctColors, ControlBorders) {
    struct TCase {
        TcxLookAndFeelPainterClass P;
        TColor Left[2], Right[2];
    };
    const TCase Cases[] = {
        {Standard(), {clBtnShadow, cl3DDkShadow}, {clBtnHighlight, cl3DLight}},
        {Flat(), {clBtnShadow, None}, {clBtnHighlight, None}},
        {UltraFlat(), {clBtnShadow, None}, {clBtnShadow, None}},
    };
    for (const TCase& C : Cases) {
        TPaintSurface S(20, 20, None);
        C.P->DrawControlBorder(&S.Canvas, TRect{0, 0, 10, 10});
        for (int D = 0; D < 2; ++D) {
            EXPECT_EQ(S.Pixel(D, 5), TPaintSurface::Rgb(C.Left[D])) << C.P->ClassName();
            EXPECT_EQ(S.Pixel(9 - D, 5), TPaintSurface::Rgb(C.Right[D])) << C.P->ClassName();
        }
        // A second ring of None means a one-pixel border, so the expected width comes from the
        // same table row as the colours: 2 for standard, 1 for the other two.
        EXPECT_EQ(C.P->GetBorderSize(), C.Left[1] == None ? 1 : 2);
    }
}

TEST(cxLookAndFeelPainters, IdentitySizesAndFlags) {
    struct TCase {
        TcxLookAndFeelPainterClass P;
        TcxLookAndFeelStyle Style;
        TColor Plus;
        Integer TextOffset, TextShift, Expand, CellOffset;
        bool Hot;
        TSize SortMark, FilterClose;
    };
    const TCase Cases[] = {
        {Standard(), lfsStandard, clWindowText, 1, 1, 12, 1, false, {8, 7}, {16, 14}},
        {Flat(), lfsFlat, clWindowText, 1, 1, 11, 1, false, {8, 7}, {16, 14}},
        {UltraFlat(), lfsUltraFlat, clNavy, 2, 0, 11, 2, true, {7, 8}, {16, 15}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.P->ClassName());
        EXPECT_EQ(C.P->GetLookAndFeelStyle(), C.Style);
        EXPECT_EQ(C.P->GetPlusGlyphColor(), C.Plus);
        EXPECT_EQ(C.P->GetButtonTextOffset(), C.TextOffset);
        // The shift is the distance a caption moves when its button is pressed, which
        // ButtonCaptionShiftsWhenPressed compares with the drawing; for ultra-flat it is 0.
        EXPECT_EQ(C.P->GetButtonTextShift(), C.TextShift);
        EXPECT_EQ(C.P->GetExpandButtonSize(), C.Expand);
        EXPECT_EQ(C.P->GetFooterCellOffset(), C.CellOffset);
        EXPECT_EQ(C.P->HasButtonHotTracking(), C.Hot);
        EXPECT_EQ(C.P->GetSortOrderMarkSize(), C.SortMark);
        EXPECT_EQ(C.P->GetFilterCloseButtonSize(), C.FilterClose);
        EXPECT_EQ(C.P->GetHeaderBorderSize(), 1);
        EXPECT_EQ(C.P->GetFooterBorderSize(), 1);
        EXPECT_EQ(C.P->GetFooterCellBorderSize(), 1);
        EXPECT_EQ(C.P->GetTabBorderSize(false), 1);
        EXPECT_EQ(C.P->GetPopupBorderStyle(), 1);
    }
    EXPECT_EQ(UltraFlat()->GetFooterBorders(), (TcxBorders{bRight, bBottom}));
    EXPECT_EQ(Standard()->GetFooterBorders(), cxBordersAll);
    EXPECT_EQ(UltraFlat()->GetHeaderBorders(TcxNeighbors{nLeft, nTop}), (TcxBorders{bRight, bBottom}));
    EXPECT_EQ(UltraFlat()->GetButtonColor(cxbsHot), GetHotBlendColor());
    EXPECT_EQ(UltraFlat()->GetButtonColor(cxbsPressed), GetPressedBlendColor());
    EXPECT_EQ(UltraFlat()->GetButtonSymbolColor(cxbsPressed), clHighlightText);
    EXPECT_EQ(UltraFlat()->GetButtonSymbolState(cxbsPressed), cxbsNormal);
    EXPECT_EQ(UltraFlat()->GetButtonBorderColor(cxbsNormal), clBtnShadow);
    EXPECT_EQ(UltraFlat()->GetButtonBorderColor(cxbsHot), clHighlight);
    TPaintSurface S;
    // The inset is 3 here, against 4 for the base painter in DefaultQueries.
    EXPECT_EQ(UltraFlat()->GetButtonFocusRect(&S.Canvas, TRect{0, 0, 20, 10}), (TRect{3, 3, 17, 7}));
}

TEST(cxLookAndFeelPainters, UltraFlatButtonRows) {
    struct TCase {
        Integer Count, Index;
        // Sizes is not a position: its four fields are border widths for the left, top, right and
        // bottom.
        TRect Sizes;
    };
    const TCase Cases[] = {{1, 0, {2, 2, 1, 2}}, {3, 0, {2, 2, 1, 2}}, {3, 1, {1, 2, 1, 2}}, {3, 2, {1, 2, 2, 2}}};
    // Inner edges between buttons take 1 and outer ones 2, so the middle of three has {1, 2, 1, 2}
    // and the last {1, 2, 2, 2}. A lone button has index 0 and gets the same sizes as the first of
    // a row, right width 1 included.
    for (const TCase& C : Cases) EXPECT_EQ(UltraFlat()->GetButtonGroupBorderSizes(C.Count, C.Index), C.Sizes);
    EXPECT_EQ(Standard()->GetButtonGroupBorderSizes(3, 1), (TRect{2, 2, 2, 2}));
    // A single button loses a pixel on both sides.
    TPaintSurface S;
    UltraFlat()->DrawCaptionlessButton(&S.Canvas, TRect{0, 0, 20, 10}, cxbsNormal, 1, 0, clRed);
    auto Fills = S.OfKind(cpkFillRect);
    // The first of the five fills is the left edge in column 1, rows 1 to 8. The last is the face,
    // {2, 2, 18, 8}, one pixel further in.
    ASSERT_EQ(Fills.size(), 5u);
    EXPECT_EQ(Fills[0].R, (TRect{1, 1, 2, 9}));
    EXPECT_EQ(Fills[0].Color, clRed);
    EXPECT_EQ(Fills[4].R, (TRect{2, 2, 18, 8}));
    EXPECT_EQ(Fills[4].Color, clBtnFace);
    // A hot middle button: highlight separators at both inner edges.
    S.Drawn.clear();
    UltraFlat()->DrawCaptionlessButton(&S.Canvas, TRect{0, 0, 20, 10}, cxbsHot, 3, 1, clRed);
    Fills = S.OfKind(cpkFillRect);
    // The separators sit in columns 0 and 19, flush with the neighbouring buttons, and span rows 1
    // to 8. The red passed in gives way to clHighlight in the hot state, and the third fill is the
    // face.
    ASSERT_EQ(Fills.size(), 3u);
    EXPECT_EQ(Fills[0].R, (TRect{0, 1, 1, 9}));
    EXPECT_EQ(Fills[1].R, (TRect{19, 1, 20, 9}));
    EXPECT_EQ(Fills[1].Color, clHighlight);
    EXPECT_EQ(Fills[2].Color, GetHotBlendColor());
}

std::vector<COLORREF> Pixels(TPaintSurface& S) {
    std::vector<COLORREF> Result;
    for (int Y = 0; Y < S.Bitmap.GetHeight(); ++Y)
        for (int X = 0; X < S.Bitmap.GetWidth(); ++X) Result.push_back(S.Pixel(X, Y));
    return Result;
}

TEST(cxLookAndFeelPainters, ScrollBarParts) {
    for (TcxLookAndFeelPainterClass P : {Standard(), Flat(), Ultra()}) {
        SCOPED_TRACE(P->ClassName());
        TPaintSurface S(20, 20);
        P->DrawScrollBarPart(&S.Canvas, false, TRect{0, 0, 16, 16}, sbpThumb, cxbsDisabled);
        // S is not cleared between the calls, so the checks build on each other: anything drawn
        // for the zero-width rectangle or for sbpNone would show in the next check and in the
        // count of 1 below.
        EXPECT_TRUE(S.Drawn.empty()) << "a disabled thumb is not drawn";
        P->DrawScrollBarPart(&S.Canvas, false, TRect{0, 0, 0, 16}, sbpLineUp, cxbsNormal);
        P->DrawScrollBarPart(&S.Canvas, false, TRect{0, 0, 16, 16}, sbpNone, cxbsNormal);
        EXPECT_TRUE(S.Drawn.empty());
        // The pressed page uses bitmap 1 of GetScrollBarPageBitmap, whose pixel (0, 1) is
        // cl3DDkShadow, so the recorded index and the painted pixel confirm each other.
        P->DrawScrollBarPart(&S.Canvas, false, TRect{0, 0, 16, 16}, sbpPageUp, cxbsPressed);
        ASSERT_EQ(S.Drawn.size(), 1u);
        EXPECT_EQ(S.Drawn[0].Kind, cpkFillBitmap);
        EXPECT_EQ(S.Drawn[0].Index, 1) << "the pressed pattern";
        EXPECT_EQ(S.Pixel(0, 1), TPaintSurface::Rgb(cl3DDkShadow));
        // The pattern has to be taken off the brush again; a bitmap left there would override the
        // brush colour in later fills on this canvas.
        EXPECT_EQ(S.Canvas.GetBrush()->GetBitmap(), nullptr);
    }
    // The classic painters draw a hot arrow exactly like a normal one.
    for (TcxLookAndFeelPainterClass P : {Standard(), Flat()}) {
        TPaintSurface Hot(20, 20), Normal(20, 20);
        P->DrawScrollBarPart(&Hot.Canvas, true, TRect{0, 0, 16, 16}, sbpLineDown, cxbsHot);
        P->DrawScrollBarPart(&Normal.Canvas, true, TRect{0, 0, 16, 16}, sbpLineDown, cxbsNormal);
        EXPECT_EQ(Pixels(Hot), Pixels(Normal)) << P->ClassName();
    }
    TPaintSurface Hot(20, 20);
    UltraFlat()->DrawScrollBarPart(&Hot.Canvas, true, TRect{0, 0, 16, 16}, sbpLineDown, cxbsHot);
    EXPECT_EQ(Hot.Pixel(3, 3), TPaintSurface::Rgb(GetHotBlendColor()));
    EXPECT_EQ(Hot.Pixel(0, 8), TPaintSurface::Rgb(clHighlight));
    // The standard painter's arrow is the system's, under its own border.
    TPaintSurface Std(20, 20);
    Standard()->DrawScrollBarPart(&Std.Canvas, false, TRect{0, 0, 16, 16}, sbpLineUp, cxbsPressed);
    auto Other = Std.OfKind(cpkOther);
    ASSERT_EQ(Other.size(), 1u);
    // The 16 x 16 square arrives moved one pixel right and down, for the pressed state. The flags
    // carry no DFCS_PUSHED, so the pressed look depends on this shift and on the border, whose
    // left side must be shadow. DFCS_SCROLLUP is zero, so the stored value equals DFCS_FLAT.
    EXPECT_EQ(Other[0].R, (TRect{1, 1, 17, 17}));
    EXPECT_EQ(Other[0].Index, static_cast<Integer>(DFCS_SCROLLUP | DFCS_FLAT));
    EXPECT_EQ(Std.Pixel(0, 8), TPaintSurface::Rgb(clBtnShadow));
}

TEST(cxLookAndFeelPainters, TreeExpandButtonsLeaveTheirRectangleClipped) {
    for (TcxLookAndFeelPainterClass P : {Standard(), Flat(), Ultra()}) {
        TPaintSurface S(20, 20);
        P->DrawTreeExpandButton(&S.Canvas, TRect{2, 2, 13, 13}, false, clDefault);
        // The button's area is cut out of the clip region after drawing, so lines drawn next on
        // this canvas cannot run across it. The tested rectangle is an inner part of {2, 2, 13,
        // 13}, and (7, 7) is its centre, as 2 + 11 / 2 = 7 in whole numbers.
        EXPECT_FALSE(S.Canvas.RectVisible(TRect{4, 4, 11, 11})) << P->ClassName();
        // The plus sign's centre is drawn in the button text colour.
        EXPECT_EQ(S.Pixel(7, 7), TPaintSurface::Rgb(clBtnText)) << P->ClassName();
    }
}

TEST(cxLookAndFeelPainters, SortMarksAndFooters) {
    TPaintSurface S(20, 20);
    Standard()->DrawSortOrderMark(&S.Canvas, TRect{0, 0, 16, 16}, true);
    auto Lines = S.OfKind(cpkPolyline);
    // Five polylines make up the mark. Entry 0 is highlight and entry 3 already shadow, so swapped
    // colours or a reversed order would fail here.
    ASSERT_EQ(Lines.size(), 5u);
    EXPECT_EQ(Lines[0].PenColor, clBtnHighlight) << "the light colour first";
    EXPECT_EQ(Lines[3].PenColor, clBtnShadow);
    S.Clear();
    UltraFlat()->DrawFooterFrame(&S.Canvas, TRect{0, 0, 10, 10});
    auto Fills = S.OfKind(cpkFillRect);
    ASSERT_EQ(Fills.size(), 2u);
    // The two strips are the right and bottom sides, the same pair that GetFooterBorders returns
    // for this painter. Both contain the corner pixel (9, 9).
    EXPECT_EQ(Fills[0].R, (TRect{9, 0, 10, 10}));
    EXPECT_EQ(Fills[1].R, (TRect{0, 9, 10, 10}));
}

TEST(cxLookAndFeelPainters, ButtonCaptionShiftsWhenPressed) {
    for (TcxLookAndFeelPainterClass P : {Standard(), Flat(), Ultra()}) {
        TPaintSurface A(80, 40), B(80, 40);
        P->DrawButton(&A.Canvas, TRect{0, 0, 60, 24}, "Go", cxbsNormal);
        P->DrawButton(&B.Canvas, TRect{0, 0, 60, 24}, "Go", cxbsPressed);
        auto TA = A.OfKind(cpkFormattedText), TB = B.OfKind(cpkFormattedText);
        ASSERT_EQ(TA.size(), 1u);
        ASSERT_EQ(TB.size(), 1u);
        // Taking the difference of the two left edges cancels out where the caption starts, so no
        // layout numbers are needed: it is 1 for standard and flat and 0 for ultra-flat.
        EXPECT_EQ(TB[0].R.Left - TA[0].R.Left, P->GetButtonTextShift()) << P->ClassName();
    }
}

} // namespace

namespace {

TEST(cxLookAndFeelPainters, TabSideStrips) {
    struct TCase {
        const char* Name;
        TcxLookAndFeelPainterClass P;
        // R is the strip handed to DrawTabFrame and Filled the part of it that gets painted. The
        // classic painters cut the ends: the top strip from 0 to 20 becomes 1 to 19, and the right
        // strip starts at row 2. For a vertical tab the left strip loses 2 at both ends and the
        // bottom one 1 at the left.
        TRect R;
        TcxBorder Border;
        TcxBorders Borders;
        bool Vertical;
        TRect Filled;
        TColor Color;
    };
    // Three leaves out the bottom side, so the classic right strip keeps its full length down to
    // 10.
    const TcxBorders Three{bLeft, bTop, bRight};
    const TCase Cases[] = {
        {"classic top", Standard(), {0, 0, 20, 1}, bTop, Three, false, {1, 0, 19, 1}, clBtnHighlight},
        {"classic right", Flat(), {19, 0, 20, 10}, bRight, Three, false, {19, 2, 20, 10}, clBtnShadow},
        {"classic left of a vertical tab", Standard(), {0, 0, 1, 20}, bLeft, cxBordersAll, true, {0, 2, 1, 18},
         clBtnHighlight},
        {"classic bottom of a vertical tab", Flat(), {0, 19, 20, 20}, bBottom, cxBordersAll, true, {1, 19, 20, 20},
         clBtnShadow},
        {"ultra-flat right loses its bottom", Ultra(), {19, 0, 20, 10}, bRight, Three, false, {19, 0, 20, 9},
         clBtnText},
        {"ultra-flat top", Ultra(), {0, 0, 20, 1}, bTop, Three, false, {0, 0, 20, 1}, clBtnShadow},
        {"ultra-flat far side of a vertical tab", Ultra(), {0, 19, 20, 20}, bBottom, cxBordersAll, true,
         {0, 19, 20, 20}, clBtnText},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPaintSurface S;
        C.P->DrawTabFrame(&S.Canvas, C.R, C.Border, C.Borders, C.Vertical);
        auto Fills = S.OfKind(cpkFillRect);
        ASSERT_EQ(Fills.size(), 1u);
        EXPECT_EQ(Fills[0].R, C.Filled);
        EXPECT_EQ(Fills[0].Color, C.Color);
    }
    TPaintSurface S;
    Standard()->DrawTabFrame(&S.Canvas, TRect{0, 0, 20, 1}, bTop, Three, false);
    auto Pixels = S.OfKind(cpkPixel);
    // The two single pixels close the cut corners: the top strip starts at column 1 and a side
    // strip at row 2, so (0, 1) and (19, 1) join them diagonally.
    ASSERT_EQ(Pixels.size(), 2u);
    EXPECT_EQ(Pixels[0].Points[0], (TPoint{0, 1}));
    EXPECT_EQ(Pixels[1].Points[0], (TPoint{19, 1}));
}

TEST(cxLookAndFeelPainters, FootersAndFilterButtons) {
    TPaintSurface S(30, 30);
    Standard()->DrawFooterCellFrame(&S.Canvas, TRect{0, 0, 10, 10});
    auto Fills = S.OfKind(cpkFillRect);
    ASSERT_EQ(Fills.size(), 4u);
    EXPECT_EQ(Fills[0].Color, clBtnShadow);
    EXPECT_EQ(Fills[3].Color, clBtnHighlight);
    S.Clear();
    Flat()->DrawFilterDropDownButton(&S.Canvas, TRect{0, 0, 15, 20}, cxbsPressed, true);
    // Pressed, the flat button has shadow at the left and highlight at the right, as in the button
    // frame table. The final argument true marks the filter as active, which turns the arrow blue;
    // with false, the ultra-flat case below expects the button text colour.
    EXPECT_EQ(S.Pixel(0, 5), TPaintSurface::Rgb(clBtnShadow));
    EXPECT_EQ(S.Pixel(14, 5), TPaintSurface::Rgb(clBtnHighlight));
    EXPECT_EQ(S.Pixel(2, 2), TPaintSurface::Rgb(clBtnFace));
    EXPECT_EQ(S.Pixel(7, 9), TPaintSurface::Rgb(clBlue)) << "the active arrow";
    S.Clear();
    Ultra()->DrawFilterDropDownButton(&S.Canvas, TRect{0, 0, 15, 20}, cxbsNormal, false);
    EXPECT_EQ(S.Pixel(0, 5), TPaintSurface::Rgb(clBtnShadow));
    EXPECT_EQ(S.Pixel(7, 9), TPaintSurface::Rgb(clBtnText));
    S.Clear();
    Ultra()->DrawFilterCloseButton(&S.Canvas, TRect{0, 0, 16, 15}, cxbsPressed);
    // The pressed ultra-flat button takes the highlight colour at its edge and the pressed blend
    // directly inside.
    EXPECT_EQ(S.Pixel(0, 5), TPaintSurface::Rgb(clHighlight));
    EXPECT_EQ(S.Pixel(1, 1), TPaintSurface::Rgb(GetPressedBlendColor()));
}

TEST(cxLookAndFeelPainters, StandardGroupChevronLooksFlat) {
    TPaintSurface A(20, 20), B(20, 20);
    // The standard painter is expected to draw this button like the flat one, not with its own
    // deeper frame. ASSERT stops at the first differing pixel, which avoids up to 225 messages.
    Standard()->DrawGroupChevronButton(&A.Canvas, TRect{0, 0, 15, 15}, true, cxbsNormal);
    Flat()->DrawGroupChevronButton(&B.Canvas, TRect{0, 0, 15, 15}, true, cxbsNormal);
    for (int Y = 0; Y < 15; ++Y)
        for (int X = 0; X < 15; ++X) ASSERT_EQ(A.Pixel(X, Y), B.Pixel(X, Y)) << X << "," << Y;
}

} // namespace
