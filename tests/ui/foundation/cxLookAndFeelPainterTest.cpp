/*
 * Checks the base look-and-feel painter, the radio button images, the scroll bar patterns and the
 * glyph helpers by what they draw on a small bitmap surface. A test draws on S.Canvas, then reads
 * single pixels with S.Pixel or the recorded drawing calls with S.Drawn and S.OfKind. Base()
 * supplies the painter as a class reference, so virtual methods are called on its meta object and
 * no painter is created. Expected pixel colours go through TPaintSurface::Rgb, since pixels hold
 * real colours while painters answer with symbolic ones. One test alters a system colour and
 * writes the old value back at its end.
 */
#include "ui/foundation/cxLookAndFeelPainter.h"

#include "platform/vcl/ImgList.h"
#include "ui/foundation/cxPainterResources.h"
#include "ui/foundation/cxRadioButtonImageList.h"
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"

#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include "PainterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TcxLookAndFeelPainterClass Base() {
    return TcxCustomLookAndFeelPainter::ClassRef();
}

TEST(cxLookAndFeelPainter, PainterClassesAreNeverInstantiated) {
    EXPECT_EQ(Base()->NewInstance(), nullptr);
    EXPECT_EQ(Base()->ClassName(), "TcxCustomLookAndFeelPainter");
}

TEST(cxLookAndFeelPainter, ArrowPoints) {
    // The expected corners keep half the base equal to the depth. In the 10 x 10 down case the
    // base runs from x = 2 to 6 and the tip lies 2 rows lower; unsquared, 20 x 10 gives a base
    // from 5 to 13 and a depth of 4.
    struct TCase {
        TRect R;
        TcxArrowDirection Direction;
        bool Square;
        TcxArrowPoints Expected;
    };
    const TCase Cases[] = {
        {{0, 0, 10, 10}, adDown, true, {TPoint{2, 4}, TPoint{6, 4}, TPoint{4, 6}}},
        {{0, 0, 10, 10}, adUp, true, {TPoint{4, 4}, TPoint{2, 6}, TPoint{6, 6}}},
        {{0, 0, 10, 10}, adLeft, true, {TPoint{3, 5}, TPoint{5, 2}, TPoint{5, 6}}},
        {{0, 0, 10, 10}, adRight, true, {TPoint{3, 2}, TPoint{3, 6}, TPoint{5, 5}}},
        // Squared: the wide rectangle loses 5 pixels at each end.
        {{0, 0, 20, 10}, adDown, true, {TPoint{7, 4}, TPoint{11, 4}, TPoint{9, 6}}},
        {{0, 0, 20, 10}, adDown, false, {TPoint{5, 2}, TPoint{13, 2}, TPoint{9, 6}}},
        {{0, 0, 13, 13}, adUp, true, {TPoint{6, 4}, TPoint{3, 7}, TPoint{9, 7}}},
    };
    for (const TCase& C : Cases) {
        TcxArrowPoints P = CalcArrowPoints(C.R, C.Direction, C.Square);
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(P[I].X, C.Expected[I].X) << C.Direction << " " << C.R.Width() << " point " << I;
            EXPECT_EQ(P[I].Y, C.Expected[I].Y) << C.Direction << " " << C.R.Width() << " point " << I;
        }
    }
}

TEST(cxLookAndFeelPainter, ScrollArrowDirection) {
    EXPECT_EQ(GetScrollArrowDirection(false, sbpLineUp), adUp);
    EXPECT_EQ(GetScrollArrowDirection(false, sbpLineDown), adDown);
    EXPECT_EQ(GetScrollArrowDirection(true, sbpLineUp), adLeft);
    EXPECT_EQ(GetScrollArrowDirection(true, sbpLineDown), adRight);
}

struct TPixelFact {
    int X, Y;
    // False asks merely for a colour other than the ink; it does not claim that the pixel is
    // background.
    bool Set;
};

void ExpectPixels(TPaintSurface& S, const std::vector<TPixelFact>& Facts, COLORREF Ink) {
    for (const TPixelFact& F : Facts)
        EXPECT_EQ(S.Pixel(F.X, F.Y) == Ink, F.Set) << "(" << F.X << ", " << F.Y << ")";
}

TEST(cxLookAndFeelPainter, GlyphGeometry) {
    TPaintSurface S(20, 20);
    const COLORREF Black = 0;
    // With the flag false the mark is a plus: both bars cover the 5 pixels from 2 to 6 and cross
    // at (4, 4). The blank pixels at 1 and 7 fix the ends. With the flag true, further down, the
    // upright bar must be missing.
    DrawPlusMinusMark(&S.Canvas, TRect{0, 0, 9, 9}, false, clBlack);
    ExpectPixels(S,
                 {{2, 4, true},
                  {6, 4, true},
                  {1, 4, false},
                  {7, 4, false},
                  {4, 2, true},
                  {4, 6, true},
                  {4, 1, false},
                  {4, 7, false},
                  {3, 3, false}},
                 Black);
    S.Clear();
    DrawPlusMinusMark(&S.Canvas, TRect{0, 0, 9, 9}, true, clBlack);
    ExpectPixels(S, {{2, 4, true}, {6, 4, true}, {4, 2, false}, {4, 6, false}}, Black);
    S.Clear();
    // The tick is 3 pixels thick vertically. It starts at rows 3 to 5 in column 1, drops to rows 5
    // to 7 in column 3 and climbs to rows 1 to 3 in column 7, one row per column.
    DrawCheckMark(&S.Canvas, TRect{0, 0, 9, 9}, clBlack);
    ExpectPixels(S,
                 {{1, 3, true},
                  {1, 4, true},
                  {1, 5, true},
                  {3, 5, true},
                  {3, 7, true},
                  {7, 1, true},
                  {7, 3, true},
                  {8, 0, false},
                  {0, 2, false},
                  {3, 8, false}},
                 Black);
    S.Clear();
    // Expanded chevrons point up, two of them, each two lines thick.
    Base()->DrawChevronMark(&S.Canvas, TRect{0, 0, 15, 15}, true, cxbsNormal);
    const COLORREF Text = TPaintSurface::Rgb(clBtnText);
    // The first tip is at (7, 3); three columns out, both arms are three rows lower at row 6, and
    // (11, 7) would be a fourth step. The second chevron starts four rows below the first, at (7,
    // 7), so row 5 stays blank in the tip column.
    ExpectPixels(S,
                 {{7, 3, true},
                  {4, 6, true},
                  {10, 6, true},
                  {11, 7, false},
                  {7, 4, true},
                  {7, 7, true},
                  {7, 2, false},
                  {7, 5, false}},
                 Text);
    S.Clear();
    Base()->DrawChevronMark(&S.Canvas, TRect{0, 0, 15, 15}, false, cxbsNormal);
    // Collapsed: the tips are the lowest pixels of each chevron.
    ExpectPixels(S, {{7, 6, true}, {7, 11, true}, {4, 4, true}, {4, 3, false}, {7, 12, false}, {7, 5, false}},
                 Text);
}

TEST(cxLookAndFeelPainter, ArrowIsAFilledTriangle) {
    TPaintSurface S(20, 20);
    // The rectangle is the first case of ArrowPoints, so the corners are (2, 4), (6, 4) and (4,
    // 6); (4, 5) lies between them and proves the fill.
    Base()->DrawArrow(&S.Canvas, TRect{0, 0, 10, 10}, adDown, clRed);
    const COLORREF Red = TPaintSurface::Rgb(clRed);
    ExpectPixels(S,
                 {{2, 4, true},
                  {6, 4, true},
                  {4, 5, true},
                  {4, 6, true},
                  {1, 4, false},
                  {7, 4, false},
                  {4, 7, false},
                  {4, 3, false}},
                 Red);
}

TEST(cxLookAndFeelPainter, ButtonTextRectangleAdjustments) {
    struct TCase {
        int Height;
        int Top, Bottom; // of the caption rectangle
    };
    // The base painter has no border: the caption gets R after the
    // height adjustments.
    const TCase Cases[] = {{21, 0, 20}, {17, -1, 16}, {20, 0, 20}, {16, 0, 16}};
    // The odd heights lose a row at the bottom: 21 ends at 20 and 17 at 16. The caption for 17
    // also starts one row above the button, at -1, while the even heights 20 and 16 keep the full
    // rectangle.
    for (const TCase& C : Cases) {
        TPaintSurface S(60, 40);
        Base()->DrawButton(&S.Canvas, TRect{0, 0, 50, C.Height}, "&Ok", cxbsNormal);
        auto Texts = S.OfKind(cpkFormattedText);
        ASSERT_EQ(Texts.size(), 1u) << C.Height;
        EXPECT_EQ(Texts[0].R.Top, C.Top) << C.Height;
        EXPECT_EQ(Texts[0].R.Bottom, C.Bottom) << C.Height;
        EXPECT_EQ(Texts[0].Color, clBtnText);
        auto Fills = S.OfKind(cpkFillRect);
        ASSERT_FALSE(Fills.empty());
        EXPECT_EQ(Fills[0].Color, clBtnFace);
    }
}

TEST(cxLookAndFeelPainter, DefaultQueries) {
    TPaintSurface S;
    // The focus rectangle lies 4 pixels inside the button, as in {4, 4, 16, 6} for 20 x 10. At 8 x
    // 8 that inset would leave nothing, so the rectangle is expected back unchanged.
    EXPECT_EQ(Base()->GetButtonFocusRect(&S.Canvas, TRect{0, 0, 8, 8}), (TRect{0, 0, 8, 8}));
    EXPECT_EQ(Base()->GetButtonFocusRect(&S.Canvas, TRect{0, 0, 20, 10}), (TRect{4, 4, 16, 6}));
    EXPECT_EQ(Base()->GetHeaderHeight(13), 17);
    EXPECT_EQ(Base()->GetSortOrderMarkAreaSize(), (TSize{16, 0}));
    EXPECT_EQ(Base()->GetFilterCloseButtonSize(), (TSize{16, 14}));
    EXPECT_EQ(Base()->GetFilterDropDownButtonSize(), (TSize{15, 0}));
    EXPECT_EQ(Base()->GetCheckButtonColor(cxbsHot), clWindow);
    EXPECT_EQ(Base()->GetCheckButtonColor(cxbsPressed), clBtnFace);
    EXPECT_EQ(Base()->GetButtonSymbolColor(cxbsDisabled), clBtnShadow);
    EXPECT_EQ(Base()->GetDefaultPreviewTextColor(), clBlue);
    EXPECT_EQ(Base()->GetLookAndFeelStyle(), lfsStandard);
}

// A painter whose grid lines differ: the row separators follow.
class TGridLinePainterMeta : public TcxCustomLookAndFeelPainterMeta {
public:
    using TcxCustomLookAndFeelPainterMeta::TcxCustomLookAndFeelPainterMeta;
    // This is the sole override: the inherited row separator query has to reach it through a
    // virtual call.
    TColor GetDefaultGridLineColor() const override { return clRed; }
};
// MetaType ties the painter to its own meta class. ClassRef() has to hand out that meta object, or
// the override above would not be reached.
class TGridLinePainter : public TcxCustomLookAndFeelPainter {
public:
    using MetaType = TGridLinePainterMeta;
    K_CLASS(TGridLinePainter, TcxCustomLookAndFeelPainter)
};

TEST(cxLookAndFeelPainter, RowSeparatorColourFollowsAnOverriddenGridLineColour) {
    TcxLookAndFeelPainterClass P = TGridLinePainter::ClassRef();
    EXPECT_EQ(P->GetDefaultRowSeparatorColor(), clRed);
    EXPECT_EQ(Base()->GetDefaultRowSeparatorColor(), clBtnShadow);
}

TEST(cxLookAndFeelPainter, ContentWithoutTextFillsOnly) {
    TPaintSurface S;
    Base()->DrawContent(&S.Canvas, TRect{0, 0, 20, 10}, TRect{0, 0, 20, 10}, taLeftJustify, vaTop, false,
                        false, "", nullptr, clBlack, clYellow, nullptr);
    ASSERT_EQ(S.Drawn.size(), 1u);
    EXPECT_EQ(S.Drawn[0].Color, clYellow);
    // A background handler that paints suppresses the fill.
    S.Drawn.clear();
    // The handler returns true without drawing, which tells DrawContent that the background is
    // done. What remains is the text, and the true flag before it asks for the end ellipsis.
    Base()->DrawContent(&S.Canvas, TRect{0, 0, 20, 10}, TRect{0, 0, 20, 10}, taCenter, vaCenter, false, true,
                        "Ab", nullptr, clRed, clYellow, [](TcxCanvas*, const TRect&) { return true; });
    ASSERT_EQ(S.Drawn.size(), 1u);
    EXPECT_EQ(S.Drawn[0].Kind, cpkFormattedText) << "the end ellipsis takes the formatted path";
    EXPECT_EQ(S.Drawn[0].Color, clRed);
}

// The box of the pixels showing C, as (left, top, right, bottom) inclusive.
TRect InkBox(TPaintSurface& S, TColor C, int W, int H) {
    // The box starts inside out, so the first match sets all four sides. With no match it stays
    // {W, H, -1, -1}, for example {80, 60, -1, -1}, and Right is less than Left; callers test for
    // that before they use the box.
    TRect Box{W, H, -1, -1};
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (S.Pixel(X, Y) == TPaintSurface::Rgb(C)) {
                Box.Left = std::min(Box.Left, X);
                Box.Top = std::min(Box.Top, Y);
                Box.Right = std::max(Box.Right, X);
                Box.Bottom = std::max(Box.Bottom, Y);
            }
    return Box;
}

TEST(cxLookAndFeelPainter, ContentAlignmentPlacesTheText) {
    struct Case {
        TAlignment Horz;
        TcxAlignmentVert Vert;
    };
    const Case Cases[] = {{taLeftJustify, vaTop},    {taRightJustify, vaTop},    {taCenter, vaTop},
                          {taLeftJustify, vaBottom}, {taRightJustify, vaCenter}, {taCenter, vaCenter},
                          {taCenter, vaBottom}};
    for (const Case& C : Cases) {
        TPaintSurface S(80, 60);
        Base()->DrawContent(&S.Canvas, TRect{0, 0, 80, 60}, TRect{0, 0, 80, 60}, C.Horz, C.Vert, false, false,
                            "Ab", nullptr, clBlack, clWhite, nullptr);
        // Ink is measured rather than the text rectangle, so the limits allow for the space a font
        // leaves around its glyphs. Columns run from 0 to 79, so a centred box has Left + Right
        // near 79; a tolerance of 9 on that sum lets the centre drift by 4.5 pixels. Rows work the
        // same way with 59 and 7.
        const TRect Box = InkBox(S, clBlack, 80, 60);
        SCOPED_TRACE(testing::Message() << "horizontal " << C.Horz << " vertical " << C.Vert);
        ASSERT_GE(Box.Right, Box.Left) << "text drawn";
        switch (C.Horz) {
        case taLeftJustify:
            EXPECT_LT(Box.Left, 6);
            break;
        case taRightJustify:
            EXPECT_GT(Box.Right, 68);
            break;
        default:
            EXPECT_NEAR(Box.Left + Box.Right, 79, 9);
            break;
        }
        switch (C.Vert) {
        case vaTop:
            EXPECT_LT(Box.Top, 8);
            break;
        case vaBottom:
            EXPECT_GT(Box.Bottom, 51);
            break;
        default:
            EXPECT_NEAR(Box.Top + Box.Bottom, 59, 7);
            break;
        }
    }
}

TEST(cxLookAndFeelPainter, MultiLineContentBreaksWords) {
    int Heights[2] = {0, 0};
    for (const bool MultiLine : {false, true}) {
        TPaintSurface S(80, 60);
        // The text area is 30 pixels wide inside an 80-pixel cell. It has to be too narrow for the
        // four words, or both runs would give a single line and equal heights.
        Base()->DrawContent(&S.Canvas, TRect{0, 0, 80, 60}, TRect{0, 0, 30, 60}, taLeftJustify, vaTop,
                            MultiLine, false, "ab cd ef gh", nullptr, clBlack, clWhite, nullptr);
        const TRect Box = InkBox(S, clBlack, 80, 60);
        ASSERT_GE(Box.Bottom, Box.Top);
        // The bool serves as the index: 0 holds the single-line height, 1 the multi-line one.
        // InkBox is inclusive, hence the + 1.
        Heights[MultiLine] = Box.Bottom - Box.Top + 1;
    }
    EXPECT_GT(Heights[1], 2 * Heights[0]) << "the words run over several lines only when multi-line";
}

TEST(cxLookAndFeelPainter, HeaderAndFooterCellsFillAndPlaceTheirText) {
    struct Case {
        bool Footer;
        TAlignment Horz;
        TcxAlignmentVert Vert;
        TRect TextArea; // where the text must stay
    };
    // The header takes the text area it is given; the footer cell keeps
    // two pixels inside its bounds.
    const Case Cases[] = {
        {false, taRightJustify, vaBottom, TRect{10, 8, 50, 26}},
        {false, taLeftJustify, vaTop, TRect{10, 8, 50, 26}},
        {true, taRightJustify, vaBottom, TRect{6, 6, 58, 28}},
        {true, taLeftJustify, vaTop, TRect{6, 6, 58, 28}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << (C.Footer ? "footer " : "header ") << C.Horz);
        TPaintSurface S(80, 60);
        // The footer areas in the table follow from these bounds: 4 + 2 = 6 at the left and top,
        // 60 - 2 = 58 and 30 - 2 = 28 at the right and bottom. DrawFooterCell takes no text area,
        // so for a footer the table value serves the reference drawing and the checks.
        const TRect Bounds{4, 4, 60, 30};
        if (C.Footer)
            Base()->DrawFooterCell(&S.Canvas, Bounds, C.Horz, C.Vert, false, "Ab", nullptr, clBlack,
                                   clYellow);
        else
            Base()->DrawHeader(&S.Canvas, Bounds, C.TextArea, TcxNeighbors{}, cxBordersAll, cxbsNormal,
                               C.Horz, C.Vert, false, false, "Ab", nullptr, clBlack, clYellow);
        // The same as the content drawn straight into the cell's text area.
        TPaintSurface Reference(80, 60);
        Base()->DrawContent(&Reference.Canvas, Bounds, C.TextArea, C.Horz, C.Vert, false, false, "Ab",
                            nullptr, clBlack, clYellow, nullptr);
        int Differ = 0;
        for (int Y = 0; Y < 60; ++Y)
            for (int X = 0; X < 80; ++X)
                Differ += S.Pixel(X, Y) != Reference.Pixel(X, Y);
        EXPECT_EQ(Differ, 0);
        // (4, 4) and (59, 29) are the first and last pixels of the bounds, whose right and bottom
        // edges are exclusive; (3, 3) and (60, 30) lie just outside and keep the white of the
        // surface.
        EXPECT_EQ(S.Pixel(4, 4), TPaintSurface::Rgb(clYellow));
        EXPECT_EQ(S.Pixel(59, 29), TPaintSurface::Rgb(clYellow));
        EXPECT_EQ(S.Pixel(3, 3), TPaintSurface::Rgb(clWhite));
        EXPECT_EQ(S.Pixel(60, 30), TPaintSurface::Rgb(clWhite));
        const TRect Box = InkBox(S, clBlack, 80, 60);
        ASSERT_GE(Box.Right, Box.Left);
        EXPECT_GE(Box.Left, C.TextArea.Left);
        EXPECT_GE(Box.Top, C.TextArea.Top);
        // Box.Right is the last inked column while TextArea.Right is the first column outside, so
        // the comparison has to be strict.
        EXPECT_LT(Box.Right, C.TextArea.Right);
        EXPECT_LT(Box.Bottom, C.TextArea.Bottom);
        // In the table right goes with bottom and left with top, so the horizontal alignment
        // decides both axes here. A row that pairs them differently needs a branch of its own.
        if (C.Horz == taRightJustify) {
            EXPECT_GT(Box.Right, C.TextArea.Right - 10);
            EXPECT_GT(Box.Bottom, C.TextArea.Bottom - 8);
        } else {
            EXPECT_LT(Box.Left, C.TextArea.Left + 4);
            EXPECT_LT(Box.Top, C.TextArea.Top + 8);
        }
    }
    // A footer cell never cuts its text with an ellipsis.
    TPaintSurface S(80, 60);
    Base()->DrawFooterCell(&S.Canvas, TRect{0, 0, 20, 20}, taLeftJustify, vaTop, false, "a long footer text",
                           nullptr, clBlack, clYellow);
    // Text with an end ellipsis is recorded as formatted text, as ContentWithoutTextFillsOnly
    // shows, so an empty list means that the long text took the plain path.
    EXPECT_TRUE(S.OfKind(cpkFormattedText).empty());
}

TEST(cxLookAndFeelPainter, DefaultColours) {
    using TGetter = TColor (TcxCustomLookAndFeelPainterMeta::*)() const;
    struct Case {
        const char* Name;
        TGetter Get;
        TColor Expected;
    };
    const Case Cases[] = {
        {"plus glyph", &TcxCustomLookAndFeelPainterMeta::GetPlusGlyphColor, clWindowText},
        {"content", &TcxCustomLookAndFeelPainterMeta::GetDefaultContentColor, clWindow},
        {"content text", &TcxCustomLookAndFeelPainterMeta::GetDefaultContentTextColor, clWindowText},
        {"filter box", &TcxCustomLookAndFeelPainterMeta::GetDefaultFilterBoxColor, clBtnShadow},
        {"filter box text", &TcxCustomLookAndFeelPainterMeta::GetDefaultFilterBoxTextColor, clBtnHighlight},
        {"detail frame", &TcxCustomLookAndFeelPainterMeta::GetDefaultDetailFrameColor, clBtnText},
        {"footer", &TcxCustomLookAndFeelPainterMeta::GetDefaultFooterColor, clBtnFace},
        {"footer text", &TcxCustomLookAndFeelPainterMeta::GetDefaultFooterTextColor, clBtnText},
        {"grid line", &TcxCustomLookAndFeelPainterMeta::GetDefaultGridLineColor, clBtnShadow},
        {"group", &TcxCustomLookAndFeelPainterMeta::GetDefaultGroupColor, clBtnFace},
        {"group text", &TcxCustomLookAndFeelPainterMeta::GetDefaultGroupTextColor, clBtnText},
        {"group-by box", &TcxCustomLookAndFeelPainterMeta::GetDefaultGroupByBoxColor, clBtnShadow},
        {"group-by box text", &TcxCustomLookAndFeelPainterMeta::GetDefaultGroupByBoxTextColor, clBtnFace},
        {"header", &TcxCustomLookAndFeelPainterMeta::GetDefaultHeaderColor, clBtnFace},
        {"header text", &TcxCustomLookAndFeelPainterMeta::GetDefaultHeaderTextColor, clBtnText},
        {"inactive", &TcxCustomLookAndFeelPainterMeta::GetDefaultInactiveColor, clBtnFace},
        {"inactive text", &TcxCustomLookAndFeelPainterMeta::GetDefaultInactiveTextColor, clBtnText},
        {"selection", &TcxCustomLookAndFeelPainterMeta::GetDefaultSelectionColor, clHighlight},
        {"selection text", &TcxCustomLookAndFeelPainterMeta::GetDefaultSelectionTextColor, clHighlightText},
        {"tab", &TcxCustomLookAndFeelPainterMeta::GetDefaultTabColor, clBtnFace},
        {"tab text", &TcxCustomLookAndFeelPainterMeta::GetDefaultTabTextColor, clBtnText},
        {"tabs background", &TcxCustomLookAndFeelPainterMeta::GetDefaultTabsBackgroundColor, clBtnFace},
        {"preview text", &TcxCustomLookAndFeelPainterMeta::GetDefaultPreviewTextColor, clBlue},
        {"row separator", &TcxCustomLookAndFeelPainterMeta::GetDefaultRowSeparatorColor, clBtnShadow},
    };
    // The call operator binds tighter than ->*, so the outer parentheses are required. A call
    // through a member pointer is still virtual and would reach an override in a derived meta
    // class. Symbolic colours are compared, so the colour scheme in use does not matter.
    for (const Case& C : Cases)
        EXPECT_EQ((Base()->*C.Get)(), C.Expected) << C.Name;
}

TEST(cxLookAndFeelPainter, IndicatorWithoutKindDrawsOnlyTheBackground) {
    TPaintSurface S;
    Base()->DrawIndicatorItem(&S.Canvas, TRect{0, 0, 20, 20}, ikNone, clBtnFace);
    EXPECT_TRUE(S.OfKind(cpkImage).empty());
    EXPECT_EQ(S.OfKind(cpkFillRect).size(), 1u);
    // Drops the recorded calls so that the image count below belongs to the second drawing alone;
    // the painted pixels stay.
    S.Drawn.clear();
    Base()->DrawIndicatorItem(&S.Canvas, TRect{0, 0, 20, 20}, ikInsert, clBtnFace);
    auto Images = S.OfKind(cpkImage);
    ASSERT_EQ(Images.size(), 1u);
    EXPECT_EQ(Images[0].Index, 2);
    EXPECT_EQ(GetIndicatorImages()->GetCount(), 5);
}

TEST(cxLookAndFeelPainter, RadioImageIndexes) {
    // The index is a sum: the state gives 0 for normal and default, 1 for hot, 2 for pressed and 3
    // for disabled; checked adds 4; the standard style adds 8 and ultra-flat 16; highlighted adds
    // 24 and focused 48. Disabled, checked, standard and highlighted is 3 + 4 + 8 + 24 = 39.
    // Disabled, checked, ultra-flat, highlighted and focused is 3 + 4 + 16 + 24 + 48 = 95.
    struct TCase {
        TcxButtonState State;
        TcxLookAndFeelStyle Style;
        bool Checked, Focused, Highlighted;
        Integer Index;
    };
    const TCase Cases[] = {
        {cxbsNormal, lfsFlat, false, false, false, 0},
        {cxbsDefault, lfsFlat, false, false, false, 0},
        {cxbsHot, lfsStandard, false, false, false, 9},
        {cxbsPressed, lfsUltraFlat, true, false, false, 22},
        {cxbsDisabled, lfsStandard, true, false, true, 39},
        {cxbsDisabled, lfsUltraFlat, true, true, true, 95},
        {cxbsNormal, lfsFlat, false, true, false, 48},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(TcxRadioButtonImageList::ImageIndex(C.State, C.Style, C.Checked, C.Focused, C.Highlighted),
                  C.Index);
    TPaintSurface S;
    Base()->DrawRadioButton(&S.Canvas, 2, 2, cxbsDefault, true, false, clDefault);
    auto Images = S.OfKind(cpkImage);
    ASSERT_EQ(Images.size(), 1u);
    // The default state counts as normal, so the state part is 0; 4 stands for checked and 8 for
    // the standard style.
    EXPECT_EQ(Images[0].Index, 4 + 8) << "the normal image of the standard look";
}

TEST(cxLookAndFeelPainter, RadioGlyphPixels) {
    TcxRadioButtonImageList* List = GetRadioButtonImageList();
    ASSERT_EQ(List->GetWidth(), 13);
    ASSERT_EQ(List->GetHeight(), 13);
    // GetCode describes the glyph by zones, not colours, in a 13 x 13 grid centred on (6, 6).
    // Going down column 6, rows 0 and 1 are the light outer and inner rings, row 6 the dot, and
    // rows 11 and 12 the dark inner and outer rings.
    EXPECT_EQ(List->GetCode(0, 0), TcxRadioButtonImageList::rcNone);
    EXPECT_EQ(List->GetCode(6, 0), TcxRadioButtonImageList::rcOuterLight);
    EXPECT_EQ(List->GetCode(6, 12), TcxRadioButtonImageList::rcOuterDark);
    EXPECT_EQ(List->GetCode(6, 6), TcxRadioButtonImageList::rcDot);
    EXPECT_EQ(List->GetCode(6, 1), TcxRadioButtonImageList::rcInnerLight);
    EXPECT_EQ(List->GetCode(6, 11), TcxRadioButtonImageList::rcInnerDark);
    EXPECT_EQ(List->GetCode(3, 9), TcxRadioButtonImageList::rcInside);
    // Prepare builds one image per combination: 4 states x 2 checked x 3 styles x 2 highlighted x
    // 2 focused = 96, which agrees with the highest index of 95.
    List->Prepare();
    EXPECT_EQ(List->GetImageCount(), 96);

    struct TCase {
        const char* Name;
        TcxLookAndFeelStyle Style;
        TcxButtonState State;
        bool Checked, Focused;
        int X, Y;
        TColor Expected;
    };
    const TCase Cases[] = {
        {"standard outline above", lfsStandard, cxbsNormal, true, false, 6, 0, clBtnShadow},
        {"standard outline below", lfsStandard, cxbsNormal, true, false, 6, 12, clBtnHighlight},
        {"standard inner ring above", lfsStandard, cxbsNormal, true, false, 6, 1, cl3DDkShadow},
        {"flat inner ring above", lfsFlat, cxbsNormal, true, false, 6, 1, cl3DLight},
        {"checked dot", lfsStandard, cxbsNormal, true, false, 6, 6, clBtnText},
        {"unchecked centre", lfsStandard, cxbsNormal, false, false, 6, 6, clWindow},
        {"pressed inside", lfsStandard, cxbsPressed, false, false, 3, 9, clBtnFace},
        {"disabled dot", lfsFlat, cxbsDisabled, true, false, 6, 6, clBtnShadow},
        {"ultra-flat outline", lfsUltraFlat, cxbsNormal, false, false, 6, 0, clBtnShadow},
        {"ultra-flat focused outline", lfsUltraFlat, cxbsNormal, false, true, 6, 12, clHighlight},
        {"ultra-flat ring takes the inside colour", lfsUltraFlat, cxbsNormal, false, false, 6, 1, clWindow},
        {"corner shows the background", lfsStandard, cxbsNormal, false, false, 0, 0, clLime},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // No other expected colour in the table is lime, so a corner that still shows it proves
        // that clDefault leaves the area around the circle unpainted.
        TPaintSurface S(20, 20, clLime);
        List->Draw(&S.Canvas, 0, 0,
                   TcxRadioButtonImageList::ImageIndex(C.State, C.Style, C.Checked, C.Focused, false),
                   clDefault);
        EXPECT_EQ(S.Pixel(C.X, C.Y), TPaintSurface::Rgb(C.Expected));
    }
    // On a background colour the corners take it.
    TPaintSurface S(20, 20, clLime);
    List->Draw(&S.Canvas, 0, 0, 0, clYellow);
    EXPECT_EQ(S.Pixel(0, 0), TPaintSurface::Rgb(clYellow));
}

TEST(cxLookAndFeelPainter, RadioImagesFollowASystemColourChange) {
    TcxRadioButtonImageList* List = GetRadioButtonImageList();
    // The window colour is what the centre of an unchecked button shows, and (6, 6) is the pixel
    // read below.
    const INT Index = COLOR_WINDOW;
    const COLORREF Saved = GetSysColor(Index);
    const HWND Listener = GetSystemPaletteListenerWindow();
    ASSERT_NE(Listener, nullptr);
    struct Case {
        COLORREF Window;
        bool Told;
    };
    // The images keep their colours until the system says they changed.
    const Case Cases[] = {{0x123456, false}, {0x123456, true}, {0x654321, true}, {Saved, true}};
    // Shown follows the colour the images were last built from, not the system's present one. In
    // the first row the system colour becomes 0x123456 without a message, so the centre must still
    // show Saved; the second row sends the message and Shown moves to 0x123456. The last row
    // brings the images back to Saved.
    COLORREF Shown = Saved;
    for (const Case& C : Cases) {
        // The list must be filled before the colour changes: a first build after SetSysColors
        // would pick up the new colour, and the untold case would prove nothing.
        List->Prepare();
        ASSERT_EQ(List->GetImageCount(), 96);
        SetSysColors(1, &Index, &C.Window);
        if (C.Told) {
            // SendMessage returns after the window has handled the message, so the count can be
            // read at once. DrawRadioButton then has to rebuild the emptied list itself, as no
            // Prepare comes before it.
            SendMessage(Listener, WM_SYSCOLORCHANGE, 0, 0);
            EXPECT_EQ(List->GetImageCount(), 0) << "the images go with the old colours";
            Shown = C.Window;
        }
        TPaintSurface S(20, 20, clLime);
        Base()->DrawRadioButton(&S.Canvas, 0, 0, cxbsNormal, false, false, clDefault);
        EXPECT_EQ(S.Pixel(6, 6), Shown & 0xFFFFFF) << std::hex << C.Window << " told " << C.Told;
    }
    // SetSysColors changes the colours of the whole session, so the value read at the start must
    // be put back.
    SetSysColors(1, &Index, &Saved);
}

TEST(cxLookAndFeelPainter, ScrollBarPagePatterns) {
    TBitmap* Normal = GetScrollBarPageBitmap(0);
    TBitmap* Pressed = GetScrollBarPageBitmap(1);
    // Bitmap 0 is the normal pattern and 1 the pressed one. The mask drops the byte above the
    // three colour bytes before the comparison.
    EXPECT_EQ(Normal->PixelAt(1, 0) & 0xFFFFFF, TPaintSurface::Rgb(clBtnHighlight));
    EXPECT_EQ(Normal->PixelAt(1, 1) & 0xFFFFFF, TPaintSurface::Rgb(clBtnFace));
    EXPECT_EQ(Pressed->PixelAt(0, 1) & 0xFFFFFF, TPaintSurface::Rgb(cl3DDkShadow));
    EXPECT_EQ(Pressed->PixelAt(2, 2) & 0xFFFFFF, 0u);
}

} // namespace

namespace {

TEST(cxLookAndFeelPainter, PlusGlyphIsTwoPixelsThickAndEmbossedWhenDisabled) {
    TPaintSurface S(20, 20);
    const COLORREF Ink = TPaintSurface::Rgb(Base()->GetPlusGlyphColor());
    // In a 10 x 10 square the bars take rows 4 and 5 and columns 4 and 5, which centres them
    // exactly, and run from 1 to 8, leaving a one-pixel margin.
    Base()->DrawPlusGlyph(&S.Canvas, TRect{0, 0, 10, 10}, cxbsNormal);
    ExpectPixels(S,
                 {{1, 4, true},
                  {1, 5, true},
                  {8, 4, true},
                  {8, 5, true},
                  {4, 1, true},
                  {5, 1, true},
                  {4, 8, true},
                  {5, 8, true},
                  {0, 4, false},
                  {9, 5, false},
                  {3, 3, false},
                  {6, 6, false}},
                 Ink);
    S.Clear();
    Base()->DrawPlusGlyph(&S.Canvas, TRect{0, 0, 10, 10}, cxbsDisabled);
    struct TFact {
        int X, Y;
        TColor C;
    };
    // Disabled, the glyph splits into two tones: at column 2 the upper row 4 is shadow and the
    // lower row 5 highlight. The ends at (8, 4) and (4, 8) are highlight too, so the light edge
    // lies to the right and below.
    const TFact Facts[] = {{2, 4, clBtnShadow},    {2, 5, clBtnHighlight}, {8, 4, clBtnHighlight},
                           {1, 5, clBtnHighlight}, {4, 8, clBtnHighlight}, {4, 2, clBtnShadow}};
    for (const TFact& F : Facts)
        EXPECT_EQ(S.Pixel(F.X, F.Y), TPaintSurface::Rgb(F.C)) << F.X << "," << F.Y;
}

TEST(cxLookAndFeelPainter, CloseCrossIsAnXTwoPixelsWide) {
    TPaintSurface S(20, 20);
    // The cross covers rows 5 to 11. Row y has one stroke at columns y and y + 1 and the other at
    // 16 - y and 17 - y: row 5 gives 5, 6 and 11, 12, and in row 8 both meet at 8 and 9.
    Base()->DrawButtonCross(&S.Canvas, TRect{0, 0, 17, 17}, clBlack, cxbsNormal);
    ExpectPixels(S,
                 {{5, 5, true},
                  {6, 5, true},
                  {11, 11, true},
                  {12, 11, true},
                  {5, 11, true},
                  {6, 11, true},
                  {11, 5, true},
                  {12, 5, true},
                  {8, 8, true},
                  {12, 12, false},
                  {4, 5, false},
                  {5, 12, false}},
                 0);
    S.Clear();
    Base()->DrawButtonCross(&S.Canvas, TRect{0, 0, 17, 17}, clBlack, cxbsPressed);
    // Pressed, the cross moves one pixel right and down. (6, 6) is inked in the normal state as
    // well, so the blank (5, 5) is the pixel that shows the shift.
    ExpectPixels(S, {{6, 6, true}, {5, 5, false}}, 0);
}

TEST(cxLookAndFeelPainter, SortMarkLightSideFirst) {
    TPaintSurface S(20, 20);
    // An 8 x 7 mark (the standard painter's), ascending, light then dark.
    class TMarkPainterMeta : public TcxCustomLookAndFeelPainterMeta {
    public:
        using TcxCustomLookAndFeelPainterMeta::TcxCustomLookAndFeelPainterMeta;
        // Centred in 16 x 16, the mark starts at column (16 - 8) / 2 = 4 and, in whole numbers,
        // row (16 - 7) / 2 = 4, so its rows are 4 to 10. That is why the tip is read in row 4 and
        // the base in row 10.
        TSize GetSortOrderMarkSize() const override { return TSize{8, 7}; }
    };
    static const TMarkPainterMeta Meta("TMarkPainter", TcxCustomLookAndFeelPainter::ClassRef());
    Meta.DrawSortMark(&S.Canvas, TRect{0, 0, 16, 16}, clRed, clBlue, true);
    EXPECT_EQ(S.Pixel(8, 4), TPaintSurface::Rgb(clRed)) << "the tip of the light side";
    EXPECT_EQ(S.Pixel(7, 4), TPaintSurface::Rgb(clBlue));
    EXPECT_EQ(S.Pixel(6, 10), TPaintSurface::Rgb(clRed)) << "the base";
    EXPECT_EQ(S.Pixel(4, 10), TPaintSurface::Rgb(clBlue));
}

TEST(cxLookAndFeelPainter, HeaderArrowsBothSides) {
    TPaintSurface S(40, 20);
    Base()->DrawHeaderArrows(&S.Canvas, TRect{0, 0, 40, 20}, haBoth, 8, clRed);
    // Height 18 after the one-pixel insets: h = 9, y0 = (1 + 19 - 9) / 2 - 1 = 4.
    auto Polys = S.OfKind(cpkPolygon);
    ASSERT_EQ(Polys.size(), 2u);
    // The two arrows mirror each other across the 40-pixel width: their first points add up to 7 +
    // 33 = 40 and their third points to 2 + 38 = 40.
    EXPECT_EQ(Polys[0].Points[0].X, 7);
    EXPECT_EQ(Polys[0].Points[0].Y, 4);
    EXPECT_EQ(Polys[0].Points[2].X, 7 - 5);
    EXPECT_EQ(Polys[1].Points[0].X, 33);
    EXPECT_EQ(Polys[1].Points[2].X, 33 + 5);
    EXPECT_EQ(S.Pixel(6, 9), TPaintSurface::Rgb(clRed));
}

} // namespace
