// The shared drawing routines and value tests: digits and colour texts,
// text flags, font rotation (outline and raster faces), the edge frame, the
// colour box and the pointer thumbs as pixels.
#include "PainterTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Gdi.h"
#include "ui/editors/cxExtEditUtils.h"
#include "ui/foundation/cxCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// DigitsToInt gathers the digits and minus signs of a text and converts what it gathered. With
// Stop false other characters are skipped, so a1b2 gives 12; with Stop true the first of them ends
// the scan, so a1b2 gives 0 and 12ab3 gives 12. Nothing gathered counts as 0.
TEST(ExtEditUtils, DigitsToInt) {
    const struct {
        const char* Text;
        bool Stop;
        int Expected;
    } Cases[] = {{"a1b2", false, 12}, {"a1b2", true, 0}, {"12ab3", true, 12}, {"", false, 0},
                 {"x-4y", false, -4}, {"-7", true, -7}};
    for (const auto& C : Cases)
        EXPECT_EQ(DigitsToInt(C.Text, C.Stop), C.Expected) << C.Text << " " << C.Stop;
    // Every minus sign is gathered, so a-b-3 becomes --3. Neither text converts, and the error
    // reaches the caller.
    EXPECT_THROW(DigitsToInt("--5"), EConvertError);
    EXPECT_THROW(DigitsToInt("a-b-3"), EConvertError);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and the same below zero. Values
// outside the int range end at INT_MAX or INT_MIN and NaN gives 0, none of which a plain cast
// would guarantee.
TEST(ExtEditUtils, RoundHalfToEven) {
    const struct {
        double V;
        int Expected;
    } Cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2},       {-3.5, -4},        {0.5, 0},
                 {2.4, 2}, {2.6, 3}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::nan(""), 0}};
    for (const auto& C : Cases)
        EXPECT_EQ(RoundHalfToEven(C.V), C.Expected) << C.V;
}

TEST(ExtEditUtils, ColorFromIdent) {
    bool Ok = false;
    EXPECT_EQ(ColorFromIdent("clRed", Ok), clRed);
    EXPECT_TRUE(Ok);
    EXPECT_EQ(ColorFromIdent("255", Ok), static_cast<TColor>(255));
    EXPECT_TRUE(Ok);
    // Ok is still true from the call before, so the check passes only if the failing call writes
    // false itself.
    ColorFromIdent("red", Ok);
    EXPECT_FALSE(Ok);
}

TEST(ExtEditUtils, ValueTests) {
    EXPECT_TRUE(IsNullOrEmptyValue(Null()));
    EXPECT_TRUE(IsNullOrEmptyValue(Variant()));
    // A zero is a value, unlike Null and the unassigned Variant.
    EXPECT_FALSE(IsNullOrEmptyValue(Variant(0)));
    EXPECT_TRUE(IsIntegerVariant(Variant(7)));
    // 1 << 40 does not fit 32 bits, so the 64-bit variant type has to count as integer too.
    EXPECT_TRUE(IsIntegerVariant(Variant(Int64(1) << 40)));
    EXPECT_FALSE(IsIntegerVariant(Variant(3.0)));
    EXPECT_FALSE(IsIntegerVariant(Variant(AnsiString("7"))));
    EXPECT_TRUE(IsIntegerText(" 7 "));
    EXPECT_FALSE(IsIntegerText("   "));
    EXPECT_FALSE(IsIntegerText("7a"));
    // Right lies left of Left; the width is held at 0 instead of becoming -5.
    EXPECT_EQ(RectWidth(Rect(10, 0, 5, 3)), 0);
    EXPECT_EQ(RectHeight(Rect(0, 2, 5, 9)), 7);
    TRect R = Rect(1, 2, 3, 4);
    // The deltas are added in the order left, top, right, bottom: 1+1, 2-1, 3+2, 4-2.
    AdjustRectSides(R, 1, -1, 2, -2);
    EXPECT_EQ(R, Rect(2, 1, 5, 2));
}

// The seventh argument selects the numbering of the result. With true it is made of DT_ values,
// where left and top are 0; with false the same alignment gives 1 | 8. Flags passed in first stay
// set, as 0x40 does in the last row.
TEST(ExtEditUtils, PrepareTextFlags) {
    EXPECT_EQ(PrepareTextFlags(0, taRightJustify, taVCenter, true, true, 1, true, false),
              DT_RIGHT | DT_VCENTER | DT_END_ELLIPSIS | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_TABSTOP);
    EXPECT_EQ(PrepareTextFlags(0, taCenter, taBottomJustify, false, false, 0, true, true), DT_CENTER | DT_BOTTOM);
    EXPECT_EQ(PrepareTextFlags(0, taLeftJustify, taTopJustify, false, false, 0, true, true), 0u);
    EXPECT_EQ(PrepareTextFlags(0, taLeftJustify, taTopJustify, false, false, 0, false, false), 1u | 8u);
    EXPECT_EQ(PrepareTextFlags(0x40, taCenter, taVCenter, true, true, 2, false, true),
              0x40u | 4u | 32u | 0x800u | 0x400u | 0x200u | 0x100u);
}

int Escapement(TCanvas* C) {
    LOGFONTA LF{};
    // Reads the angle back from the font handle itself, in tenths of a degree, so the tests see
    // what the drawing would use.
    GetObject(C->GetFont()->GetHandle(), sizeof(LF), &LF);
    return LF.lfEscapement;
}

TEST(ExtEditUtils, SetCanvasFontAngle) {
    TPaintSurface S;
    TFont Font;
    Font.SetName("DejaVu Sans");
    // The angle is folded into one turn and then multiplied by ten: -90 becomes 270 and so 2700,
    // 450 becomes 90 and so 900.
    const struct {
        int Angle;
        int Escapement;
    } Cases[] = {{-90, 2700}, {360, 0}, {450, 900}, {0, 0}};
    for (const auto& C : Cases) {
        EXPECT_TRUE(SetCanvasFontAngle(S.Bitmap.GetCanvas(), &Font, C.Angle));
        EXPECT_EQ(Escapement(S.Bitmap.GetCanvas()), C.Escapement) << C.Angle;
    }
    // The switch goes by face name and not by surface, so it must be put back below or later users
    // of this face would find it raster.
    SetFaceReportsRasterForTesting("DejaVu Sans", true);
    EXPECT_FALSE(SetCanvasFontAngle(S.Bitmap.GetCanvas(), &Font, 90));
    EXPECT_EQ(Escapement(S.Bitmap.GetCanvas()), 0) << "a raster font is not turned";
    SetFaceReportsRasterForTesting("DejaVu Sans", false);
}

TEST(ExtEditUtils, DrawEdgeFrameCoversBothEnds) {
    TPaintSurface S(20, 20);
    TRect Inner;
    // The right and bottom coordinates are painted too: column 10 and row 8 belong to the frame.
    // The first colour takes the left and top edges with the corners at their ends, the second the
    // rest.
    DrawEdgeFrame(&S.Canvas, Rect(2, 2, 10, 8), clRed, clBlue, Inner);
    EXPECT_EQ(Inner, Rect(3, 3, 9, 7));
    EXPECT_EQ(S.Pixel(2, 2), TPaintSurface::Rgb(clRed));
    EXPECT_EQ(S.Pixel(2, 8), TPaintSurface::Rgb(clRed));
    EXPECT_EQ(S.Pixel(10, 2), TPaintSurface::Rgb(clRed));
    EXPECT_EQ(S.Pixel(10, 5), TPaintSurface::Rgb(clBlue));
    EXPECT_EQ(S.Pixel(6, 8), TPaintSurface::Rgb(clBlue));
    EXPECT_EQ(S.Pixel(6, 5), TPaintSurface::Rgb(clWhite));
}

TEST(ExtEditUtils, DrawColorBox) {
    TPaintSurface S(20, 20);
    // A colour and style that the box does not use, so that a brush left changed would show.
    S.Canvas.GetBrush()->SetColor(clLime);
    S.Canvas.GetBrush()->SetStyle(bsClear);
    // A box without width and one without height: all 20 x 20 = 400 pixels must stay white.
    DrawColorBox(&S.Canvas, Rect(2, 2, 2, 10), clBlack, clRed, clWhite, 1);
    DrawColorBox(&S.Canvas, Rect(2, 2, 10, 2), clBlack, clRed, clWhite, 1);
    EXPECT_EQ(S.Count(clWhite), 400) << "nothing drawn";
    EXPECT_EQ(S.Canvas.GetBrush()->GetColor(), clLime) << "the brush is left as it was";
    EXPECT_EQ(S.Canvas.GetBrush()->GetStyle(), bsClear);

    // Gray, because the white outer frame could not be told from a white ground.
    S.Clear(clGray);
    DrawColorBox(&S.Canvas, Rect(0, 0, 10, 10), clBlack, clRed, clWhite, 1);
    EXPECT_EQ(S.Pixel(0, 0), TPaintSurface::Rgb(clWhite));
    EXPECT_EQ(S.Pixel(1, 1), TPaintSurface::Rgb(clBlack));
    EXPECT_EQ(S.Pixel(5, 5), TPaintSurface::Rgb(clRed));
    S.Clear(clGray);
    DrawColorBox(&S.Canvas, Rect(0, 0, 10, 10), clBlack, clRed, clWhite, 5);
    EXPECT_EQ(S.Pixel(1, 1), TPaintSurface::Rgb(clBlack));
    EXPECT_EQ(S.Pixel(5, 5), TPaintSurface::Rgb(clGray)) << "kind 5 draws the frames only";
}

// A bottom-right thumb of a horizontal bar narrows to a point at L + b on
// its bottom row; a top-left thumb to one on its top row; the slanted edges
// take the light and the dark colour of the look and feel.
TEST(ExtEditUtils, PointerThumbs) {
    TPaintSurface S(30, 30, clGray);
    const TRect R = Rect(5, 5, 15, 20); // thumb width 10: b = 5
    // The tip is at x = 5 + 5 = 10 on row 19, the last above Bottom, with one slant pixel on
    // either side of it.
    DrawBottomRightThumb(&S.Canvas, R, tboHorizontal, 10, lfStandard, clYellow);
    EXPECT_EQ(S.Pixel(9, 19), TPaintSurface::Rgb(clBtnHighlight)) << "left slant";
    EXPECT_EQ(S.Pixel(11, 19), TPaintSurface::Rgb(cl3DDkShadow)) << "right slant";
    EXPECT_EQ(S.Pixel(10, 19), TPaintSurface::Rgb(clYellow)) << "the tip of the fill";
    EXPECT_EQ(S.Pixel(5, 19), TPaintSurface::Rgb(clGray)) << "nothing beside the point";
    EXPECT_EQ(S.Pixel(8, 5), TPaintSurface::Rgb(clBtnHighlight)) << "the top edge";
    EXPECT_EQ(S.Pixel(15, 8), TPaintSurface::Rgb(cl3DDkShadow)) << "the outer right edge";
    EXPECT_EQ(S.Pixel(14, 8), TPaintSurface::Rgb(clBtnShadow)) << "the inner right edge";
    EXPECT_EQ(S.Pixel(10, 10), TPaintSurface::Rgb(clYellow)) << "the inside";

    S.Clear(clGray);
    DrawTopLeftThumb(&S.Canvas, R, tboHorizontal, 10, lfStandard, clYellow);
    EXPECT_EQ(S.Pixel(9, 6), TPaintSurface::Rgb(clBtnHighlight)) << "left slant";
    EXPECT_EQ(S.Pixel(11, 6), TPaintSurface::Rgb(cl3DDkShadow)) << "right slant";
    EXPECT_EQ(S.Pixel(10, 12), TPaintSurface::Rgb(clYellow));
    EXPECT_EQ(S.Pixel(5, 6), TPaintSurface::Rgb(clGray)) << "outside the slant";

    S.Clear(clGray);
    // The flat look takes clBtnShadow for the dark slant where the standard look took
    // cl3DDkShadow. The tip is on row 5 + 5 = 10 at column 19.
    DrawBottomRightThumb(&S.Canvas, Rect(5, 5, 20, 15), tboVertical, 10, lfFlat, clYellow);
    // On its side: the point at (R, T + b) on the right.
    EXPECT_EQ(S.Pixel(19, 9), TPaintSurface::Rgb(clBtnHighlight)) << "upper slant";
    EXPECT_EQ(S.Pixel(19, 11), TPaintSurface::Rgb(clBtnShadow)) << "lower slant";
    EXPECT_EQ(S.Pixel(10, 10), TPaintSurface::Rgb(clYellow));
    EXPECT_EQ(S.Pixel(19, 5), TPaintSurface::Rgb(clGray));
}

} // namespace
