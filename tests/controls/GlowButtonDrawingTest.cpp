/*
 * Pins down the drawing helpers of the glow button by painting on a small white bitmap and reading
 * single pixels back. The colour helpers are tried as plain functions from tables; the drawing
 * tests share the bitmap of TDrawCanvas. Where a test needs a TGPGraphics, it makes one on the
 * bitmap's canvas inside an inner block, so the graphics object is gone before the pixels are
 * read. Colours are 0xBBGGRR: shifting right by 16 gives blue, and the low byte is red.
 */
#include "controls/GlowButtonDrawing.h"

#include "controls/AdvGDIP.h"
#include "controls/GDIPicture.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ImgList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct TBlendCase {
    TColor A, B;
    Integer Percent;
    TColor Expected;
};

TEST(GlowButtonDrawing, BlendColorKeepsTheEndsExactAndMixesBetween) {
    // Percent is the share of A and is limited to 0 to 100, so 150 acts as 100 and -3 as 0. At the
    // ends the colour comes back unchanged, even a symbolic one such as clBtnFace. Halves go to
    // the even neighbour: 127.5 becomes 0x80, but 25 percent of 0x0A is 2.5 and becomes 2.
    for (TBlendCase C :
         {TBlendCase{0x123456, 0xABCDEF, 100, 0x123456}, TBlendCase{0x123456, 0xABCDEF, 0, 0xABCDEF},
          TBlendCase{clBtnFace, clWhite, 100, clBtnFace}, TBlendCase{clWhite, clBtnFace, 0, clBtnFace},
          TBlendCase{0x000000, 0xFFFFFF, 50, 0x808080}, TBlendCase{0x0000FF, 0x000000, 150, 0x0000FF},
          TBlendCase{0x0000FF, 0x000000, -3, 0x000000}, TBlendCase{0x0A0000, 0x000000, 25, 0x020000}})
        EXPECT_EQ(BlendColor(C.A, C.B, C.Percent), C.Expected)
            << std::hex << C.A << " " << C.B << " " << C.Percent;
}

struct TAdjustCase {
    TColor Color;
    Integer R, G, B;
    TColor Expected;
};

TEST(GlowButtonDrawing, AdjustColorDarkensAndLiftsZeroChannels) {
    // Each amount is a percentage for one channel. Negative amounts scale down: 255 less 10
    // percent is 229.5, stored as 0xE6. In these cases a positive amount acts only on a zero
    // channel and becomes its value, so 10 on black gives 0x0A, while 20 on a red of 0x80 leaves
    // 0x80.
    for (TAdjustCase C :
         {TAdjustCase{0xFFFFFF, -5, -5, -5, 0xF2F2F2}, TAdjustCase{0xFFFFFF, -10, -10, -10, 0xE6E6E6},
          TAdjustCase{clSilver, -5, -5, -5, 0xB6B6B6}, TAdjustCase{0x000000, 10, 10, 10, 0x0A0A0A},
          TAdjustCase{0x000000, -10, -10, -10, 0x000000}, TAdjustCase{0xF5F0E1, -10, -10, 0, 0xF5D8CA},
          TAdjustCase{0x808080, 20, 0, -50, 0x408080}})
        EXPECT_EQ(AdjustColor(C.Color, C.R, C.G, C.B), C.Expected) << std::hex << C.Color;
    EXPECT_EQ(DarkenColor(clWhite, -10), 0xE6E6E6);
}

class TDrawCanvas : public ::testing::Test {
protected:
    void SetUp() override { Make(100, 41); }
    // Resizes the bitmap and paints it white again, so a loop can wipe the drawing of its last
    // round. At 100 by 41, an outline 99 wide and 40 high from the origin ends on the last column
    // and row.
    void Make(int W, int H) {
        B.SetWidth(W);
        B.SetHeight(H);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, W, H});
    }
    // Masks off the top byte so that pixels compare equal to plain 24-bit colours.
    TColor At(int X, int Y) { return B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF; }
    TBitmap B;
};

TEST_F(TDrawCanvas, SixteenStepGradientDrawsOnePixelBands) {
    Make(4, 16);
    // A step adds a sixteenth of the range, 0xF0 / 16 = 0x0F per channel, so the bands run from
    // 0x00 to 0xE1 and the end colour itself is not reached.
    DrawGradient(B.GetCanvas(), 0x000000, 0xF0F0F0, false, TRect{0, 0, 4, 16}, 16);
    for (int Y = 0; Y < 16; ++Y)
        EXPECT_EQ(At(1, Y), 0x0F0F0F * Y) << Y;
}

TEST_F(TDrawCanvas, RoundRectOutlinesTheButtonWithRoundedCorners) {
    {
        TGPGraphics G(B.GetCanvas()->GetHandle());
        G.SetSmoothingMode(SmoothingModeAntiAlias);
        DrawRoundRect(&G, clBlack, 0, 0, 99, 40, 3);
    }
    EXPECT_EQ(At(50, 0), 0);
    EXPECT_EQ(At(50, 40), 0);
    EXPECT_EQ(At(0, 20), 0);
    EXPECT_EQ(At(99, 20), 0);
    EXPECT_EQ(At(0, 0), clWhite) << "the corner is cut";
    EXPECT_EQ(At(50, 20), clWhite);
}

// Grouped outlines in 0x808080: the separator on the right in it darkened
// by 5 % (0x7A7A7A); the left line of middle and right buttons darkened
// when highlighted, otherwise a shorter 0xE6E6E6 line.
TEST_F(TDrawCanvas, GroupOutlinesJoinTheirNeighbours) {
    constexpr TColor Grey = 0x808080, Separator = 0x7A7A7A, Light = 0xE6E6E6, White = clWhite;
    enum TKind { Left, Middle, Right };
    struct TPixel {
        int X, Y;
        TColor Expected;
    };
    // Pixels holds only the telling points of an outline: the edges at X and X + W, corners, and
    // the ends of the inner left line. A middle button's top and bottom edges already show at 9,
    // one pixel left of X, where they meet the neighbour.
    struct TCase {
        TKind Kind;
        bool Highlighted;
        std::vector<TPixel> Pixels;
    };
    // Each drawn at X = 10, Y = 0, W = 80, H = 40, Radius 3.
    const TCase Cases[] = {
        {Left, false, {{50, 0, Grey}, {50, 40, Grey}, {10, 20, Grey}, {90, 20, Separator}, {10, 0, White}}},
        {Middle, false,
         {{9, 0, Grey}, {9, 40, Grey}, {50, 0, Grey}, {90, 20, Separator}, {10, 20, Light}, {10, 1, White},
          {10, 39, White}}},
        {Middle, true, {{90, 20, Separator}, {10, 20, Separator}, {10, 1, Separator}, {10, 39, Separator}}},
        {Right, false,
         {{50, 0, Grey}, {50, 40, Grey}, {90, 20, Grey}, {10, 20, Light}, {10, 1, White}, {90, 0, White}}},
        {Right, true, {{10, 20, Separator}, {10, 1, Separator}, {90, 20, Grey}}},
    };
    for (const TCase& C : Cases) {
        Make(100, 41);
        {
            TGPGraphics G(B.GetCanvas()->GetHandle());
            if (C.Kind == Left) DrawGroupLeft(&G, Grey, 10, 0, 80, 40, 3);
            if (C.Kind == Middle) DrawGroupMiddle(&G, Grey, 10, 0, 80, 40, 3, C.Highlighted);
            if (C.Kind == Right) DrawGroupRight(&G, Grey, 10, 0, 80, 40, 3, C.Highlighted);
        }
        for (const TPixel& P : C.Pixels)
            EXPECT_EQ(At(P.X, P.Y), P.Expected)
                << "kind " << C.Kind << (C.Highlighted ? " highlighted" : "") << " at " << P.X << "," << P.Y;
        EXPECT_EQ(At(50, 20), White) << "outlines only";
    }
}

// The focus outline is drawn smoothed: its dots cover whole pixels, one on,
// one off, rather than greying the whole edge.
TEST_F(TDrawCanvas, DottedRoundRectAlternatesAlongItsEdges) {
    for (int Radius : {0, 3}) {
        Make(100, 41);
        {
            TGPGraphics G(B.GetCanvas()->GetHandle());
            G.SetSmoothingMode(SmoothingModeAntiAlias);
            DrawDottedRoundRect(&G, clBlack, 0, 0, 99, 40, Radius);
        }
        // The range stays clear of the corner arcs. The two checks together demand strict
        // alternation: a dot lying between two pixels would be smoothed to grey and fail the
        // first, and a dot two pixels long would fail the second.
        for (int X = 10; X < 90; ++X) {
            EXPECT_TRUE(At(X, 0) == 0 || At(X, 0) == clWhite) << "radius " << Radius << " at " << X;
            EXPECT_NE(At(X, 0), At(X + 1, 0)) << "radius " << Radius << " at " << X;
        }
        EXPECT_EQ(At(50, 20), clWhite);
    }
}

TEST_F(TDrawCanvas, HalfFacesRunFromTheirFirstColourToTheirSecond) {
    {
        TGPGraphics G(B.GetCanvas()->GetHandle());
        // Both rectangles contain row 20, because the bottom edge is exclusive, so the lower half
        // is probed from row 21 down. The last argument is true for the upper half.
        DrawHalfFace(B.GetCanvas(), &G, TRect{0, 20, 100, 41}, 0x000000, 0xFF0000, ggVertical, false);
        DrawHalfFace(B.GetCanvas(), &G, TRect{0, 0, 100, 21}, 0x0000FF, 0x00FF00, ggVertical, true);
    }
    EXPECT_EQ(At(50, 0), 0x0000FF);
    EXPECT_LT(At(50, 21) >> 16, 0x20) << "the lower half starts near its first colour";
    EXPECT_EQ(At(50, 21) & 0xFFFF, 0);
    EXPECT_GT(At(50, 40) >> 16, 0xE0);
    TColor Mid = At(50, 10);
    EXPECT_GT(Mid & 0xFF, 0x60);
    EXPECT_GT((Mid >> 8) & 0xFF, 0x60);
}

TEST_F(TDrawCanvas, RadialUpperHalfGlowsFromTheTopCentre) {
    {
        TGPGraphics G(B.GetCanvas()->GetHandle());
        DrawHalfFace(B.GetCanvas(), &G, TRect{0, 0, 100, 20}, 0x0000FF, 0xFF0000, ggRadial, true);
    }
    EXPECT_GT(At(50, 0) >> 16, 0xE0) << "the second colour at the top centre";
    EXPECT_EQ(At(0, 19), 0x0000FF) << "outside the ellipse the first colour";
}

TEST_F(TDrawCanvas, ArrowsPointDownAndRight) {
    // The point is the top-left of the arrow. Pointing down, it narrows from five pixels in row 10
    // to a tip at (12, 12), and the second colour shows beside and below the shape. The other
    // direction swaps the axes, which puts the tip at (32, 12).
    DrawArrow(B.GetCanvas(), TPoint{10, 10}, clBlack, clRed, true);
    for (int X = 10; X <= 14; ++X)
        EXPECT_EQ(At(X, 10), 0);
    EXPECT_EQ(At(12, 12), 0);
    EXPECT_EQ(At(12, 13), clRed);
    EXPECT_EQ(At(10, 11), clRed);
    DrawArrow(B.GetCanvas(), TPoint{30, 10}, clBlack, clRed, false);
    for (int Y = 10; Y <= 14; ++Y)
        EXPECT_EQ(At(30, Y), 0);
    EXPECT_EQ(At(33, 12), clRed);
    EXPECT_EQ(At(32, 12), 0);
}

TEST_F(TDrawCanvas, MagentaKeyedPictureLeavesEveryMagentaPixelTransparent) {
    // pal8.bmp with its bottom-left pixel set to palette entry 3, magenta.
    std::ifstream In(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/pal8.bmp", std::ios::binary);
    std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), {});
    // 1078 is 14 + 40 + 1024: the file header, the info header and a palette of 256 four-byte
    // entries. A BMP of this kind stores its lowest row first, so this byte is the bottom-left
    // pixel, which decides the transparent colour.
    Bytes[1078] = 3;
    TMemoryStream Data;
    Data.Write(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    Data.Seek(Int64(0), soBeginning);
    TGDIPPicture P;
    P.LoadFromStream(&Data);
    {
        TGPGraphics G(B.GetCanvas()->GetHandle());
        DrawPicture(&G, TPoint{20, 10}, &P);
    }
    int Magenta = 0;
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 7; ++X) {
            // Rows are seven pixels padded to eight bytes and stored bottom up: picture row 4
            // starts at 1078, row 0 at 1078 + 32.
            std::uint8_t Index = static_cast<std::uint8_t>(Bytes[1078 + (4 - Y) * 8 + X]);
            if (Index == 3) {
                EXPECT_EQ(At(20 + X, 10 + Y), clWhite) << X << "," << Y;
                ++Magenta;
            } else {
                EXPECT_NE(At(20 + X, 10 + Y), clWhite) << X << "," << Y;
            }
        }
    EXPECT_GE(Magenta, 1);
}

// An image-list image goes through a bitmap with its bottom-left colour keyed
// out; nothing is drawn without a list, with index -1 or without graphics.
TEST_F(TDrawCanvas, ImageListImagesDrawWithTheirCornerColourKeyed) {
    TImageList List(nullptr);
    List.SetWidth(8);
    List.SetHeight(8);
    TBitmap Image;
    Image.SetWidth(8);
    Image.SetHeight(8);
    Image.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Image.GetCanvas()->FillRect(TRect{0, 0, 8, 8});
    Image.GetCanvas()->GetBrush()->SetColor(clRed);
    // The red square covers 2 to 5 in both directions and leaves a fuchsia frame, so the
    // bottom-left pixel supplies the key colour.
    Image.GetCanvas()->FillRect(TRect{2, 2, 6, 6});
    List.Add(&Image, nullptr);
    struct TCase {
        const char* Name;
        bool WithList, WithGraphics;
        Integer Index;
        bool Drawn;
    };
    for (TCase C : {TCase{"drawn", true, true, 0, true}, TCase{"no list", false, true, 0, false},
                    TCase{"index -1", true, true, -1, false}, TCase{"no graphics", true, false, 0, false}}) {
        Make(40, 40);
        {
            TGPGraphics G(B.GetCanvas()->GetHandle());
            DrawImageListImage(C.WithGraphics ? &G : nullptr, TPoint{10, 20}, C.WithList ? &List : nullptr, true,
                               C.Index);
        }
        // (14, 24) is image pixel (4, 4), inside the red square; (10, 20) and (17, 27) are
        // opposite corners of the fuchsia frame.
        EXPECT_EQ(At(14, 24), C.Drawn ? clRed : clWhite) << C.Name;
        EXPECT_EQ(At(10, 20), clWhite) << C.Name << ": the corner colour is transparent";
        EXPECT_EQ(At(17, 27), clWhite) << C.Name;
    }
}

// Stretched pictures: a bitmap through the framework with its bottom-left
// colour transparent, any other format through the library.
TEST_F(TDrawCanvas, PicturesStretchIntoTheirRectangle) {
    struct TCase {
        const char* File;
        bool CornerTransparent;
    };
    for (TCase C : {TCase{"pal8.bmp", true}, TCase{"rgb.png", false}}) {
        Make(40, 40);
        TGDIPPicture P;
        P.LoadFromFile(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/" + C.File);
        ASSERT_FALSE(P.GetEmpty()) << C.File;
        {
            TGPGraphics G(B.GetCanvas()->GetHandle());
            DrawPictureStretched(&G, B.GetCanvas(), TRect{4, 4, 36, 36}, &P);
        }
        // Right and bottom edges are exclusive, so (4, 35) is the rectangle's bottom-left pixel
        // and column 36 is the first one outside.
        EXPECT_EQ(At(4, 35) == clWhite, C.CornerTransparent) << C.File << ": the bottom-left corner";
        EXPECT_EQ(At(36, 20), clWhite) << C.File << ": nothing right of the rectangle";
        EXPECT_EQ(At(20, 3), clWhite) << C.File << ": nothing above it";
        int Inked = 0;
        // Counts painted pixels to prove the stretch: more than half of the 32 x 32 area must be
        // covered, while the 7 x 5 bitmap at its own size could paint 35 at most.
        for (int Y = 4; Y < 36; ++Y)
            for (int X = 4; X < 36; ++X)
                Inked += At(X, Y) != clWhite;
        EXPECT_GT(Inked, 32 * 32 / 2) << C.File;
    }
}

} // namespace
