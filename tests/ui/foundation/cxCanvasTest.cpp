/*
 * Checks a canvas wrapper over a 64 x 64 bitmap in two ways: by reading back the pixels it leaves,
 * and by recording the primitives it reports through its hook. The fixture paints the bitmap
 * white, wraps the bitmap's own canvas and collects each reported primitive in a list. The list
 * keeps growing, so tests that look at it after a second draw clear it first. Window origin and
 * clipping are set on the same device context, which is why several expectations switch between
 * logical and device coordinates. The colour and screen-canvas tests stand apart and use no
 * fixture.
 */
#include "ui/foundation/cxCanvas.h"

#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A distinct colour for every pixel of an 8 x 8 pattern.
COLORREF PatternColor(int X, int Y) {
    // With X and Y in 0..7 the largest channel value is 7 * 30 = 210, so nothing wraps at 255. The
    // constant blue of 200 keeps each pattern colour different from the white surface.
    return RGB(X * 30, Y * 30, 200);
}

// The C++ remainder takes the sign of A, so -13 % 8 is -5; adding 8 and reducing again gives 3,
// the tile column that logical -13 falls on. B must be positive.
int FloorMod(int A, int B) {
    return ((A % B) + B) % B;
}

// Surface is declared before Canvas because Canvas is built from it, and members are initialised
// in declaration order and destroyed in reverse. The white background is painted through the
// bitmap's canvas before the hook is set, so Drawn starts empty.
struct TCanvasFixture : ::testing::Test {
    TCanvasFixture() : Surface(64, 64), Canvas(Surface.GetCanvas()) {
        Surface.GetCanvas()->GetBrush()->SetColor(clWhite);
        Surface.GetCanvas()->FillRect(TRect{0, 0, 64, 64});
        Canvas.SetHook([this](const TcxCanvasPrimitive& P) { Drawn.push_back(P); });
    }
    TBitmap Surface;
    TcxCanvas Canvas;
    std::vector<TcxCanvasPrimitive> Drawn;
};

TEST_F(TCanvasFixture, BitmapTilesStayAlignedToTheCanvasOrigin) {
    TBitmap Tile(8, 8);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X) Tile.GetCanvas()->SetPixel(X, Y, static_cast<TColor>(PatternColor(X, Y)));
    struct TCase {
        const char* Name;
        TPoint WindowOrg;
        TRect R; // logical
    };
    // With the window origin at (-20, -20) logical (-13, -13) is device (7, 7):
    // the strip left of logical 0 must be painted like any other.
    const TCase Cases[] = {
        {"positive", {0, 0}, {3, 3, 16, 16}},
        {"multiple of the tile size", {0, 0}, {8, 8, 24, 17}},
        {"negative coordinates", {-20, -20}, {-13, -13, 5, 5}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Surface.GetCanvas()->GetBrush()->SetColor(clWhite);
        // The origin goes back to zero before the white fill, so that logical 0..64 covers the
        // whole bitmap and no pixels of the previous case survive.
        SetWindowOrgEx(Canvas.GetHandle(), 0, 0, nullptr);
        Surface.GetCanvas()->FillRect(TRect{0, 0, 64, 64});
        // Device = logical - origin, so with an origin of -20 the rectangle -13..5 lands on device
        // 7..25.
        SetWindowOrgEx(Canvas.GetHandle(), C.WindowOrg.X, C.WindowOrg.Y, nullptr);
        Canvas.FillRect(C.R, &Tile);
        SetWindowOrgEx(Canvas.GetHandle(), 0, 0, nullptr);
        // GDI may batch drawing calls, so the batch is flushed before the pixels are compared.
        GdiFlush();
        // Mismatches are counted, so a misaligned tile gives one failure per case instead of
        // hundreds.
        int Wrong = 0;
        // The 40 x 40 area reaches beyond the largest painted edge, device 25, so paint spilling
        // past the right or bottom is caught too.
        for (int DY = 0; DY < 40; ++DY)
            for (int DX = 0; DX < 40; ++DX) {
                // Turns the device pixel back into logical coordinates: device 7 with origin -20
                // is logical -13, whose pattern column is FloorMod(-13, 8) = 3.
                int LX = DX + C.WindowOrg.X, LY = DY + C.WindowOrg.Y;
                bool Inside = LX >= C.R.Left && LX < C.R.Right && LY >= C.R.Top && LY < C.R.Bottom;
                COLORREF Expected = Inside ? PatternColor(FloorMod(LX, 8), FloorMod(LY, 8)) : RGB(255, 255, 255);
                if (Surface.PixelAt(DX, DY) != Expected) ++Wrong;
            }
        EXPECT_EQ(Wrong, 0);
    }
}

TEST_F(TCanvasFixture, FrameRectFillsTheChosenSidesInOrder) {
    Canvas.SetBrushColor(clRed);
    Canvas.FrameRect(TRect{10, 10, 30, 20}, clDefault, 2, TcxBorders{bLeft, bTop, bRight, bBottom});
    ASSERT_EQ(Drawn.size(), 4u);
    // The order is left, right, top, bottom, whatever order the border set is written in. With a
    // width of 2 the right strip is 28..30 and the bottom one 18..20. The strips run the full
    // length of their sides and overlap at the corners.
    const TRect Expected[] = {{10, 10, 12, 20}, {28, 10, 30, 20}, {10, 10, 30, 12}, {10, 18, 30, 20}};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Drawn[I].R, Expected[I]) << I;
        EXPECT_EQ(Drawn[I].Color, clRed) << "clDefault keeps the brush colour";
    }
}

// Text drawn on a transparent background leaves the brush clear; a fill with
// the brush's own colour after it still paints (a grid's background under a
// row that has gone).
TEST_F(TCanvasFixture, AFillInTheClearBrushsOwnColourPaints) {
    Canvas.SetBrushColor(clRed);
    Canvas.GetBrush()->SetStyle(bsClear);
    Canvas.FillRect(TRect{4, 4, 20, 20}, clRed);
    // The colour asked for equals the brush's colour, so comparing colours alone would skip the
    // change and leave the brush clear. The fill has to make the style solid as well.
    EXPECT_EQ(Canvas.GetBrush()->GetStyle(), bsSolid);
    EXPECT_EQ(GetPixel(Surface.GetCanvas()->GetHandle(), 10, 10), RGB(255, 0, 0));
}

TEST_F(TCanvasFixture, DrawEdgeColoursAndSideOrder) {
    struct TCase {
        bool Sunken, Outer;
        TColor LeftTop, RightBottom;
    };
    // Sunken does not just swap the two colours of the same edge: the sunken outer edge is the
    // raised inner pair swapped, and the sunken inner edge is the raised outer pair swapped.
    const TCase Cases[] = {
        {false, true, cl3DLight, cl3DDkShadow},
        {true, true, clBtnShadow, clBtnHighlight},
        {false, false, clBtnHighlight, clBtnShadow},
        {true, false, cl3DDkShadow, cl3DLight},
    };
    for (const TCase& C : Cases) {
        Drawn.clear();
        Canvas.DrawEdge(TRect{0, 0, 10, 10}, C.Sunken, C.Outer);
        ASSERT_EQ(Drawn.size(), 4u);
        // Left, top, right, bottom.
        EXPECT_EQ(Drawn[0].R, (TRect{0, 0, 1, 10}));
        EXPECT_EQ(Drawn[1].R, (TRect{0, 0, 10, 1}));
        // Right and bottom come after left and top, so their colour takes the shared corner pixels
        // (9, 0) and (0, 9). Another order would change those corners.
        EXPECT_EQ(Drawn[2].R, (TRect{9, 0, 10, 10}));
        EXPECT_EQ(Drawn[3].R, (TRect{0, 9, 10, 10}));
        EXPECT_EQ(Drawn[0].Color, C.LeftTop);
        EXPECT_EQ(Drawn[1].Color, C.LeftTop);
        EXPECT_EQ(Drawn[2].Color, C.RightBottom);
        EXPECT_EQ(Drawn[3].Color, C.RightBottom);
    }
}

TEST_F(TCanvasFixture, DrawTextChoosesItsPathByTheFlags) {
    struct TCase {
        Integer Flags;
        TcxCanvasPrimitiveKind Path;
    };
    // Plain text output is expected just for single-line text without prefix or ellipsis handling;
    // alignment does not matter. Leaving out ctfSingleLine is enough to take the formatted path,
    // as the last case shows with short text and no word break.
    const TCase Cases[] = {
        {ctfSingleLine | ctfAlignLeft, cpkText},
        {ctfSingleLine | ctfAlignHCenter | ctfAlignVCenter, cpkText},
        {ctfSingleLine | ctfShowPrefix, cpkFormattedText},
        {ctfSingleLine | ctfEndEllipsis, cpkFormattedText},
        {ctfSingleLine | ctfPathEllipsis, cpkFormattedText},
        {ctfWordBreak, cpkFormattedText},
        {ctfAlignLeft, cpkFormattedText},
    };
    for (const TCase& C : Cases) {
        Drawn.clear();
        Canvas.DrawText("Abc", TRect{0, 0, 60, 30}, C.Flags);
        ASSERT_EQ(Drawn.size(), 1u) << C.Flags;
        EXPECT_EQ(Drawn[0].Kind, C.Path) << C.Flags;
    }
    Drawn.clear();
    // Empty text must report no primitive at all, rather than one with an empty string.
    Canvas.DrawText("", TRect{0, 0, 60, 30}, ctfSingleLine);
    EXPECT_TRUE(Drawn.empty());
}

TEST_F(TCanvasFixture, TextThatFitsIsNotClippedAndCentringUsesItsExtent) {
    TSize S = Canvas.TextExtent("Abc");
    Canvas.DrawText("Abc", TRect{0, 0, 60, 30}, ctfSingleLine | ctfAlignRight | ctfAlignBottom);
    ASSERT_EQ(Drawn.size(), 1u);
    // For plain text the primitive's Index carries the text output options, so 0 means none were
    // set.
    EXPECT_EQ(Drawn[0].Index, 0) << "no ETO_CLIPPED when the text fits";
    EXPECT_EQ(Drawn[0].R.Left, 60 - S.cx);
    EXPECT_EQ(Drawn[0].R.Top, 30 - S.cy);
    Drawn.clear();
    // The rectangle is exactly as wide as the text. Equality does not count as fitting, so if the
    // text measures 20, a width of 20 is clipped while the 60 above is not.
    Canvas.DrawText("Abc", TRect{0, 0, S.cx, 30}, ctfSingleLine);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].Index, static_cast<Integer>(ETO_CLIPPED)) << "as wide as the text: clipped";
}

TEST_F(TCanvasFixture, DisabledTextIsEmbossed) {
    Canvas.GetFont()->SetColor(clRed);
    Canvas.DrawText("Abc", TRect{0, 0, 60, 30}, ctfSingleLine | ctfAlignLeft | ctfAlignTop, false);
    ASSERT_EQ(Drawn.size(), 2u);
    // The highlight copy goes first, one pixel right and down, and the shadow copy then covers it
    // at the real text position. In the reverse order the highlight would overwrite the shadow.
    // The font's red is used for neither copy and must be back afterwards.
    EXPECT_EQ(Drawn[0].Color, clBtnHighlight);
    EXPECT_EQ(Drawn[1].Color, clBtnShadow);
    EXPECT_EQ(Drawn[0].R.Left, Drawn[1].R.Left + 1);
    EXPECT_EQ(Drawn[0].R.Top, Drawn[1].R.Top + 1);
    EXPECT_EQ(Canvas.GetFont()->GetColor(), clRed);
}

TEST_F(TCanvasFixture, CanvasTextFlagsTranslate) {
    // The prefix flag works inversely: DT_NOPREFIX is present unless ctfShowPrefix is given, so no
    // flags at all still translate to a non-zero value.
    EXPECT_EQ(CanvasTextFlagsToDrawTextFlags(0), DT_NOPREFIX);
    EXPECT_EQ(CanvasTextFlagsToDrawTextFlags(ctfShowPrefix), 0u);
    // Word break brings DT_EDITCONTROL along with DT_WORDBREAK, although no canvas flag asks for
    // it by name.
    EXPECT_EQ(CanvasTextFlagsToDrawTextFlags(ctfWordBreak | ctfAlignRight),
              DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL | DT_RIGHT);
    EXPECT_EQ(CanvasTextFlagsToDrawTextFlags(ctfAlignHCenter | ctfAlignVCenter | ctfSingleLine | ctfShowPrefix),
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(CanvasTextFlagsToDrawTextFlags(ctfEndEllipsis | ctfPathEllipsis | ctfCalcRect | ctfDontClip |
                                             ctfExpandTabs | ctfAlignBottom),
              DT_NOPREFIX | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS |
                  DT_BOTTOM);
}

TEST_F(TCanvasFixture, ClipRegionRoundTripWithAWindowOrigin) {
    SetWindowOrgEx(Canvas.GetHandle(), 10, 10, nullptr);
    // No clipping yet: the saved region restores "no clipping".
    TcxRegion* Saved = Canvas.GetClipRegion();
    // "No clipping" must not be saved as an empty region, since restoring an empty one would hide
    // everything.
    EXPECT_FALSE(Saved->IsRegionEmpty());
    Canvas.SetClipRegion(TcxRegion::CreateFromRect(TRect{20, 20, 30, 30}), rcmIntersection);
    EXPECT_TRUE(Canvas.RectVisible(TRect{20, 20, 30, 30}));
    EXPECT_FALSE(Canvas.RectVisible(TRect{12, 12, 18, 18}));
    TcxRegion* Clipped = Canvas.GetClipRegion();
    // With the origin at 10, logical 20..30 is device 10..20. A region read from the canvas is in
    // device coordinates and must go back unshifted, whereas one built from a rectangle is taken
    // as logical; the visibility checks after the restore depend on that difference.
    EXPECT_EQ(Clipped->GetBoundsRect(), (TRect{10, 10, 20, 20})) << "device coordinates";
    Canvas.SetClipRegion(Saved, rcmCopy);
    EXPECT_TRUE(Canvas.RectVisible(TRect{12, 12, 18, 18}));
    Canvas.SetClipRegion(Clipped, rcmCopy);
    EXPECT_FALSE(Canvas.RectVisible(TRect{12, 12, 18, 18}));
    EXPECT_TRUE(Canvas.RectVisible(TRect{25, 25, 26, 26}));
    // A region the caller keeps is handed back unmoved.
    TcxRegion* Kept = TcxRegion::CreateFromRect(TRect{22, 22, 24, 24});
    // Passing false leaves ownership with the test, which frees the region at the end. The earlier
    // calls use the default and their regions are not freed here. Any shift to device coordinates
    // must be undone before the call returns.
    Canvas.SetClipRegion(Kept, rcmIntersection, false);
    EXPECT_EQ(Kept->GetBoundsRect(), (TRect{22, 22, 24, 24}));
    EXPECT_FALSE(Canvas.RectVisible(TRect{25, 25, 26, 26}));
    Kept->Free();
}

// System colours are shared by the whole desktop, so the destructor puts the old ones back however
// the test ends. Saved follows the order of Indices, which lets its data be passed straight to
// SetSysColors.
struct TSysColorScope {
    TSysColorScope() {
        for (int I : Indices) Saved.push_back(GetSysColor(I));
    }
    ~TSysColorScope() { SetSysColors(3, Indices, Saved.data()); }
    static void Set(COLORREF Face, COLORREF Highlight, COLORREF Window) {
        const COLORREF Colors[] = {Face, Highlight, Window};
        SetSysColors(3, Indices, Colors);
    }
    static constexpr INT Indices[3] = {COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_WINDOW};
    std::vector<COLORREF> Saved;
};

TEST(cxCanvasColors, BlendSystemColors) {
    TSysColorScope Scope;
    struct TCase {
        const char* Name;
        COLORREF Face, Highlight, Window;
        signed char F, H, W;
        COLORREF Expected;
    };
    // F, H and W are percentages of the face, highlight and window colours. A black or white face
    // skips the blend: the first case would otherwise give a red of 0 + 3 + 184 = 187, not 10.
    // Clamping applies to the sum: red is -100 + 200 + 255 = 355, cut to 255, while green is -100
    // + 0 + 255 = 155.
    const TCase Cases[] = {
        {"black face gives the highlight", RGB(0, 0, 0), RGB(10, 36, 106), RGB(255, 255, 255), -2, 30, 72,
         RGB(10, 36, 106)},
        {"white face gives the highlight", RGB(255, 255, 255), RGB(1, 2, 3), RGB(9, 9, 9), 50, 50, 0, RGB(1, 2, 3)},
        // 212*-2/100 = -4.24 -> -4; 10*30/100 = 3; 255*72/100 = 183.6 -> 184.
        {"hot blend", RGB(212, 208, 200), RGB(10, 36, 106), RGB(255, 255, 255), -2, 30, 72,
         RGB(-4 + 3 + 184, -4 + 11 + 184, -4 + 32 + 184)},
        {"clamped at 0 and 255", RGB(100, 100, 100), RGB(200, 0, 0), RGB(255, 255, 255), -100, 100, 100,
         RGB(255, 155, 155)},
        {"clamped below", RGB(100, 100, 100), RGB(0, 0, 0), RGB(0, 0, 0), -50, 0, 0, RGB(0, 0, 0)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSysColorScope::Set(C.Face, C.Highlight, C.Window);
        EXPECT_EQ(static_cast<COLORREF>(BlendSystemColors(C.F, C.H, C.W)), C.Expected);
    }
}

TEST(cxCanvasColors, ScreenCanvasMeasuresWithoutAWindow) {
    TcxScreenCanvas Canvas;
    // Real metrics depend on the fonts of the machine, so the checks ask for positive sizes, and
    // for zero width on empty text.
    EXPECT_GT(Canvas.TextWidth("Abc"), 0);
    EXPECT_EQ(Canvas.TextExtent("").cx, 0);
    EXPECT_GT(Canvas.FontHeight(Canvas.GetFont()), 0);
}

} // namespace

namespace {

TEST_F(TCanvasFixture, GlyphsEnabledDisabledAndOnABackground) {
    // A 4 x 4 glyph: red with a white (transparent) corner.
    TBitmap Glyph(4, 4);
    Glyph.GetCanvas()->GetBrush()->SetColor(clRed);
    Glyph.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
    // The transparent pixel is in the bottom row, so a glyph drawn at (2, 2) has it at (2, 5), and
    // one drawn at (20, 2) has it at (20, 5).
    Glyph.GetCanvas()->SetPixel(0, 3, clWhite);
    Glyph.SetTransparentMode(tmFixed);
    Glyph.SetTransparentColor(clWhite);
    // A lime surface tells a transparent corner from one painted white, which the fixture's white
    // background would hide.
    Surface.GetCanvas()->GetBrush()->SetColor(clLime);
    Surface.GetCanvas()->FillRect(TRect{0, 0, 64, 64});
    Canvas.DrawGlyph(2, 2, &Glyph);
    EXPECT_EQ(Surface.PixelAt(3, 3) & 0xFFFFFF, ColorToRGB(clRed) & 0xFFFFFF);
    EXPECT_EQ(Surface.PixelAt(2, 5) & 0xFFFFFF, ColorToRGB(clLime) & 0xFFFFFF) << "transparent: the background shows";
    Canvas.DrawGlyph(10, 2, &Glyph, true, clBlue);
    EXPECT_EQ(Surface.PixelAt(10, 5) & 0xFFFFFF, ColorToRGB(clBlue) & 0xFFFFFF);
    Canvas.DrawGlyph(20, 2, &Glyph, false, clYellow);
    EXPECT_NE(Surface.PixelAt(21, 3) & 0xFFFFFF, ColorToRGB(clRed) & 0xFFFFFF) << "disabled is not drawn as is";
    EXPECT_EQ(Surface.PixelAt(20, 5) & 0xFFFFFF, ColorToRGB(clYellow) & 0xFFFFFF);
}

TEST_F(TCanvasFixture, ImageListGlyphOnItsBackground) {
    TBitmap Image(4, 4);
    Image.GetCanvas()->GetBrush()->SetColor(clRed);
    Image.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
    Image.GetCanvas()->SetPixel(0, 0, clWhite);
    TImageList Images(nullptr);
    Images.SetWidth(4);
    Images.SetHeight(4);
    Images.AddMasked(&Image, clWhite);
    // The 4 x 4 image covers 5..8 of the larger rectangle, so (9, 9) is the first diagonal pixel
    // that must stay white. Its masked pixel (0, 0) shows the blue background at (5, 5).
    DrawImageListGlyph(&Canvas, &Images, 0, nullptr, true, clBlue, TRect{5, 5, 20, 20});
    EXPECT_EQ(Surface.PixelAt(5, 5) & 0xFFFFFF, ColorToRGB(clBlue) & 0xFFFFFF);
    EXPECT_EQ(Surface.PixelAt(7, 7) & 0xFFFFFF, ColorToRGB(clRed) & 0xFFFFFF);
    EXPECT_EQ(Surface.PixelAt(9, 9) & 0xFFFFFF, ColorToRGB(clWhite) & 0xFFFFFF) << "only the image's size";
    // The caller's bitmap starts too small on purpose: the call must resize it to the image before
    // using it.
    TBitmap Given(1, 1);
    DrawImageListGlyph(&Canvas, &Images, 0, &Given, false, clYellow, TRect{30, 30, 40, 40});
    EXPECT_EQ(Given.GetWidth(), 4);
    EXPECT_EQ(Surface.PixelAt(30, 30) & 0xFFFFFF, ColorToRGB(clYellow) & 0xFFFFFF);
}

} // namespace

namespace {

TEST_F(TCanvasFixture, MultiLineTextIsPlacedByItsMeasuredHeight) {
    const TRect R{0, 0, 60, 60};
    // The height starts at zero and the width at 60, so the measured height comes from wrapping
    // the text at the same width that is drawn below.
    TRect Calc{0, 0, 60, 0};
    Canvas.CalcTextRect("One two three four", Calc, ctfWordBreak);
    const Integer H = Calc.Height();
    ASSERT_GT(H, 0);
    Canvas.DrawText("One two three four", R, ctfWordBreak | ctfAlignBottom);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].Kind, cpkFormattedText);
    // Win32 DrawText honours bottom and centre alignment just for single lines, so the top of
    // wrapped text has to be worked out from the measured height.
    EXPECT_EQ(Drawn[0].R.Top, 60 - H);
    Drawn.clear();
    Canvas.DrawText("One two three four", R, ctfWordBreak | ctfAlignVCenter);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].R.Top, (60 - H) / 2);
}

TEST_F(TCanvasFixture, CalcTextRectAlignsInTheOldRectangle) {
    TRect R{10, 10, 110, 50};
    const TSize S = Canvas.TextExtent("Abc");
    Canvas.CalcTextRect("Abc", R, ctfSingleLine | ctfAlignRight | ctfAlignBottom);
    EXPECT_EQ(R.Right, 110);
    EXPECT_EQ(R.Bottom, 50);
    EXPECT_EQ(R.Width(), S.cx);
    TRect C{10, 10, 110, 50};
    Canvas.CalcTextRect("Abc", C, ctfSingleLine | ctfAlignHCenter | ctfAlignVCenter);
    // The old rectangle is 100 x 40, so a text 20 wide would start at 10 + (100 - 20) / 2 = 50.
    // The result is placed inside the old rectangle instead of staying at its top left.
    EXPECT_EQ(C.Left, 10 + (100 - S.cx) / 2);
    EXPECT_EQ(C.Top, 10 + (40 - S.cy) / 2);
}

} // namespace
