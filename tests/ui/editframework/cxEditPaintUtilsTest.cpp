/*
 * Checks the measuring, conversion and text helpers behind the painting of edits. Nearly all of
 * them are plain calculations compared with exact results, so changing a constant in a helper
 * fails the row that names it. Only the polyline test paints, and it counts the pixels on its
 * surface afterwards.
 */
#include "ui/editframework/cxEditPaintUtils.h"

#include "platform/win/SysColors.h"
#include "platform/win/WindowDefs.h"

#include "PainterTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(cxEditPaintUtils, BorderStyleWidths) {
    const std::pair<TcxEditBorderStyle, int> Cases[] = {{ebsNone, 0}, {ebsSingle, 1}, {ebsThick, 2},
                                                        {ebsFlat, 2}, {ebs3D, 2},     {ebsUltraFlat, 1}};
    for (auto [S, W] : Cases)
        EXPECT_EQ(GetBorderStyleWidth(S), W) << S;
}

TEST(cxEditPaintUtils, ButtonMarginsAndFrameHeights) {
    const struct {
        TcxEditButtonStyle Style;
        int Margin, Frame;
    } Cases[] = {{btsDefault, 2, 0}, {bts3D, 4, 4},      {btsFlat, 3, 2},
                 {btsSimple, 3, 2},  {btsHotFlat, 2, 2}, {btsUltraFlat, 2, 2}};
    for (const auto& C : Cases) {
        EXPECT_EQ(GetEditButtonMargin(C.Style), C.Margin);
        EXPECT_EQ(GetEditButtonStyleFrameHeight(C.Style), C.Frame);
    }
}

TEST(cxEditPaintUtils, ButtonWidth) {
    // Four ways to a width: nothing given falls back to the system scroll bar size, 2 is raised to
    // the bts3D margin of 4, 30 is kept, and a content width of 16 gets the flat margin added, 16
    // + 3 = 19.
    EXPECT_EQ(GetEditButtonClassicWidth(bts3D, 0, 0), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(GetEditButtonClassicWidth(bts3D, 2, 0), 4);
    EXPECT_EQ(GetEditButtonClassicWidth(bts3D, 30, 0), 30);
    EXPECT_EQ(GetEditButtonClassicWidth(btsFlat, 0, 16), 19);
}

TEST(cxEditPaintUtils, TextFlagConversions) {
    // Each pair has to hold in both directions, and combined flags convert bit by bit: 4 + 64 =
    // 68.
    const std::pair<unsigned, unsigned> Cases[] = {{1u << 0, 4},
                                                   {1u << 1, 2},
                                                   {1u << 4, 32},
                                                   {1u << 5, 16},
                                                   {1u << 9, 64},
                                                   {0, 0},
                                                   {(1u << 0) | (1u << 9), 68}};
    for (auto [Edit, Canvas] : Cases) {
        EXPECT_EQ(EditTextFlagsToCanvasFlags(Edit), Canvas);
        EXPECT_EQ(CanvasFlagsToEditTextFlags(Canvas), Edit);
    }
    // Tested apart from the table because it cannot be turned back: the result 0 no longer tells
    // which flag was given.
    EXPECT_EQ(EditTextFlagsToCanvasFlags(1u << 2), 0u) << "flags without a canvas twin are dropped";
}

TEST(cxEditPaintUtils, StripAccelChars) {
    // A single ampersand vanishes, a doubled one becomes one, and one at the very end turns into
    // an underscore.
    const std::pair<const char*, const char*> Cases[] = {
        {"&File", "File"}, {"A&&B", "A&B"}, {"End&", "End_"}, {"", ""}, {"&&", "&"}, {"a&b&c", "abc"}};
    for (auto [In, Out] : Cases) {
        // Starts with old content to prove that the result replaces it, even when the input is
        // empty.
        AnsiString Text = "junk";
        StripAccelChars(In, Text);
        EXPECT_EQ(Text, Out) << In;
    }
}

TEST(cxEditPaintUtils, CenterSizeInRect) {
    int X = 0, Y = 0;
    CenterSizeInRect(TRect{0, 0, 11, 10}, TSize{4, 4}, X, Y);
    EXPECT_EQ(X, 3);
    EXPECT_EQ(Y, 3);
    // The spare width is 11 - 4 = 7, an odd number: X is rounded down to 3 by default and up to 4
    // with the last argument. The spare height of 6 halves evenly, so Y stays 3.
    CenterSizeInRect(TRect{0, 0, 11, 10}, TSize{4, 4}, X, Y, true);
    EXPECT_EQ(X, 4);
    EXPECT_EQ(Y, 3);
}

TEST(cxEditPaintUtils, ArrowSize) {
    TSize S;
    GetArrowSizeInRect(TSize{17, 20}, adDown, S);
    EXPECT_EQ(S.cx, 7);
    EXPECT_EQ(S.cy, 4);
    // The same area gives the same arrow turned on its side, so width and height swap.
    GetArrowSizeInRect(TSize{17, 20}, adLeft, S);
    EXPECT_EQ(S.cx, 4);
    EXPECT_EQ(S.cy, 7);
}

TEST(cxEditPaintUtils, HotTrackLinkColourIsTheSystemHotLight) {
    // In a TColor the high byte 0xFF marks a system colour index, so the index is compared and not
    // the colour currently set in Windows.
    EXPECT_EQ(GetHotTrackLinkColor(), TColor(0xFF000000 | COLOR_HOTLIGHT));
}

TEST(cxEditPaintUtils, PolyLineIncludesItsEndPointPlainOrCrisp) {
    const TPoint L[] = {{2, 2}, {2, 8}, {9, 8}};
    for (bool Crisp : {false, true}) {
        TPaintSurface S(20, 20, clWhite);
        DrawPolyLine(&S.Canvas, L, 3, Crisp, clRed);
        int Red = 0;
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 20; ++X)
                if (S.Pixel(X, Y) == TPaintSurface::Rgb(clRed)) ++Red;
        // The vertical leg covers y from 2 to 8, which is 7 pixels, and the horizontal one adds x
        // from 3 to 9, another 7, since the shared corner counts once. A GDI polyline leaves out
        // its last point, which would make 13.
        EXPECT_EQ(Red, 7 + 7) << "crisp " << Crisp;
        EXPECT_EQ(S.Pixel(9, 8), TPaintSurface::Rgb(clRed)) << "the end point, crisp " << Crisp;
        EXPECT_EQ(S.Pixel(2, 2), TPaintSurface::Rgb(clRed));
        EXPECT_EQ(S.Pixel(5, 5), TPaintSurface::Rgb(clWhite));
    }
}

TEST(cxEditPaintUtils, TextMarginsByAlignmentAndMode) {
    struct TCase {
        TAlignment Align;
        bool Inplace;
        TRect Margins;
    };
    // Right alignment widens the right margin from 1 to 2, and in-place mode lowers the bottom one
    // from 3 to 1; the two effects are independent.
    const TCase Cases[] = {
        {taLeftJustify, false, {1, 1, 1, 3}}, {taRightJustify, false, {1, 1, 2, 3}},
        {taCenter, false, {1, 1, 1, 3}},      {taLeftJustify, true, {1, 1, 1, 1}},
        {taRightJustify, true, {1, 1, 2, 1}}, {taCenter, true, {1, 1, 1, 1}},
    };
    for (const TCase& C : Cases) {
        TRect R;
        GetAlignmentFlags(C.Align, C.Inplace, R);
        EXPECT_EQ(R, C.Margins) << C.Align << "/" << C.Inplace;
    }
    TRect M;
    GetMemoAlignmentFlags(taRightJustify, M);
    // Unlike the single-line margins above, right alignment in a memo also drops the left margin
    // to 0.
    EXPECT_EQ(M, (TRect{0, 1, 2, 1}));
    GetMemoAlignmentFlags(taCenter, M);
    EXPECT_EQ(M, (TRect{1, 1, 1, 1}));
    TSize Content;
    GetTextEditContentMargins(false, false, Content);
    EXPECT_EQ(Content.cx, 3);
    EXPECT_EQ(Content.cy, 4);
    GetTextEditContentMargins(true, true, Content);
    EXPECT_EQ(Content.cy, 3);
    GetTextEditContentMargins(true, false, Content);
    EXPECT_EQ(Content.cy, 2);
}

} // namespace
