/*
 * Checks the drawing classes from the outside: colours, fonts, pens and brushes, the bitmap
 * canvas, BMP and JPEG files, and the picture that holds either. Tests set values or draw through
 * the classes, then read the result back as pixels, as GDI object data or as raw bytes of a saved
 * stream. The file tests save into a memory stream, rewind it and load it into a second object, or
 * build the bytes by hand and work out the expected pixels from them apart from the loader.
 * Expected JPEG pixels come from PPM files beside the fixtures. The fixture class turns fixed font
 * metrics on around each test, so text sizes can be given as plain numbers.
 */
#include "platform/vcl/Graphics.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Jpeg.h"
#include "platform/win/Gdi.h"
#include "platform/win/Surface.h"
#include "platform/win/SysColors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>

namespace {
std::string Fixture(const char* Name) {
    return std::string(KELDRO_FIXTURES) + "/vcl/" + Name;
}

// Rows run from the top with no padding and three bytes per pixel, red first. In a picture 24
// wide, pixel (20, 3) starts at byte (3 * 24 + 20) * 3 = 276. At does not check its arguments, so
// callers stay inside Width and Height.
struct TPpm {
    int Width = 0, Height = 0;
    std::vector<Byte> Rgb;
    COLORREF At(int X, int Y) const {
        const Byte* P = &Rgb[(static_cast<std::size_t>(Y) * Width + X) * 3];
        return RGB(P[0], P[1], P[2]);
    }
};

// The header is text and the pixels are binary, so the stream is opened in binary mode and read in
// two ways. If the file cannot be opened, the extractions leave the sizes at 0 and the result is
// an empty image.
TPpm ReadPpm(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::string Magic;
    int Max = 0;
    TPpm P;
    In >> Magic >> P.Width >> P.Height >> Max;
    // Exactly one whitespace byte parts the header from the pixels. Left unread, it would shift
    // every channel by one byte; skipping whitespace in general could swallow pixel bytes that
    // happen to have such values.
    In.get();
    P.Rgb.resize(static_cast<std::size_t>(P.Width) * P.Height * 3);
    In.read(reinterpret_cast<char*>(P.Rgb.data()), static_cast<std::streamsize>(P.Rgb.size()));
    return P;
}

// Gives the largest difference among the three channels, not their sum: RGB(200, 40, 40) against
// RGB(190, 45, 40) gives 10. The top byte of both values is ignored.
int ChannelDiff(COLORREF A, COLORREF B) {
    int D = 0;
    // The shifts 0, 8 and 16 reach red, green and blue. Each channel becomes an int before the
    // subtraction, because COLORREF is unsigned and a negative difference would wrap.
    for (int S = 0; S < 24; S += 8)
        D = std::max(D, std::abs(int((A >> S) & 0xFF) - int((B >> S) & 0xFF)));
    return D;
}

// The metrics setting is made through a free function and outlives the test object, so TearDown
// has to switch it off again or later tests in the same program would inherit it.
class TGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { SetFixedFontMetrics(true); }
    void TearDown() override { SetFixedFontMetrics(false); }
};
} // namespace

// ------------------------------------------------------------------ colours
TEST_F(TGraphicsTest, ColourNamesAndValuesConvertBothWays) {
    struct TCase {
        TColor Color;
        const char* Text;
    };
    // Covers plain, system and special names, and one value without a name, which is written as a
    // dollar sign and eight hexadecimal digits. Each text must be exactly what is written and must
    // read back to the same value.
    const TCase Cases[] = {{clRed, "clRed"},
                           {clBtnFace, "clBtnFace"},
                           {clNone, "clNone"},
                           {clDefault, "clDefault"},
                           {clCream, "clCream"},
                           {0x00123456, "$00123456"},
                           {cl3DDkShadow, "cl3DDkShadow"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(ColorToString(C.Color), C.Text);
        EXPECT_EQ(StringToColor(C.Text), C.Color);
    }
    // Reading is more lenient than writing: the case of a name does not matter and plain decimal
    // numbers are accepted. Text that is neither raises an exception instead of giving a default
    // colour.
    EXPECT_EQ(StringToColor("CLRED"), clRed);
    EXPECT_EQ(StringToColor("255"), 255);
    EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
    Integer V = 0;
    EXPECT_TRUE(IdentToColor("clWindowText", V));
    // Integer is signed and this value has its top bit set, so it is compared as unsigned. The low
    // byte, 8, is the index of COLOR_WINDOWTEXT.
    EXPECT_EQ(static_cast<std::uint32_t>(V), 0xFF000008u);
    EXPECT_EQ(clDefault, 0x20000000);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    // The colour type's identifier map is the one streaming uses.
    AnsiString Ident;
    // Asserted rather than expected, because the next line calls the function that is returned
    // here.
    ASSERT_TRUE(FindIntToIdent(ColorTypeInfo()));
    EXPECT_TRUE(FindIntToIdent(ColorTypeInfo())(clLime, Ident));
    EXPECT_EQ(Ident, "clLime");
}

TEST_F(TGraphicsTest, ColorToRgbResolvesSystemColoursOnly) {
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clWindow), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    // clNone has bits above the 24 colour bits but is not a system colour, so it comes through
    // unchanged instead of being masked or looked up.
    EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFFu);
}

// ---------------------------------------------------------- font, pen, brush
TEST_F(TGraphicsTest, FontSizesBeyondAnyHeightKeepTheLargestHeight) {
    TFont F;
    // At 96 dpi the height is the size times 96/72, negated. For the largest Integer that would
    // overflow, so the height stops at the largest magnitude with a valid negation.
    F.SetSize(std::numeric_limits<Integer>::max());
    EXPECT_EQ(F.GetHeight(), -std::numeric_limits<Integer>::max());
    // The size is worked out back from the height, not remembered: 2147483647 * 72 / 96 =
    // 1610612735.25, which gives 1610612735.
    EXPECT_EQ(F.GetSize(), 1610612735);
    F.SetSize(std::numeric_limits<Integer>::min());
    EXPECT_EQ(F.GetHeight(), std::numeric_limits<Integer>::max());
    // Sizes that fit are exact as before.
    F.SetSize(1610612735);
    // 1610612735 * 96 / 72 is 2147483646.67, so the expected value also shows that the height is
    // rounded to the nearest number and not cut off.
    EXPECT_EQ(F.GetHeight(), -std::numeric_limits<Integer>::max());
    F.SetSize(-12);
    EXPECT_EQ(F.GetHeight(), 16);
}

TEST_F(TGraphicsTest, FontSizeAndHeightFollowEachOtherAt96Dpi) {
    TFont F;
    // The default height of 11 gives 11 * 72 / 96 = 8.25, read as size 8. Going the other way,
    // size 12 gives 12 * 96 / 72 = 16.
    EXPECT_EQ(F.GetHeight(), -11);
    EXPECT_EQ(F.GetSize(), 8);
    int Changes = 0;
    F.SetOnChange([&](TObject*) { ++Changes; });
    F.SetSize(12);
    EXPECT_EQ(F.GetHeight(), -16);
    // Setting the size it already has must not notify. The first SetSize, the style and the colour
    // make the three changes counted below.
    F.SetSize(12);
    F.SetStyle({fsBold});
    F.SetColor(clRed);
    EXPECT_EQ(Changes, 3);
    TFont G;
    G.Assign(&F);
    EXPECT_EQ(G.GetSize(), 12);
    EXPECT_TRUE(G.GetStyle().Contains(fsBold));
    EXPECT_EQ(G.GetColor(), clRed);
    LOGFONTA LF;
    // LF is not initialised, so the test stops here if GetObject fails. The handle is taken from
    // the copy, which shows that Assign carried over what the GDI font is built from.
    ASSERT_GT(GetObject(G.GetHandle(), sizeof(LF), &LF), 0);
    EXPECT_EQ(LF.lfHeight, -16);
    EXPECT_EQ(LF.lfWeight, FW_BOLD);
}

TEST_F(TGraphicsTest, BrushColourMakesAClearBrushSolid) {
    TBrush B;
    B.SetStyle(bsClear);
    // Choosing a colour implies that the brush should paint. The flood fill test relies on this
    // when it sets a colour after bsClear.
    B.SetColor(clRed);
    EXPECT_EQ(B.GetStyle(), bsSolid);
}

// Brushes and pens of one value share one drawing object: a change of
// value gives the object of the new value, a change back the first one
// again, and freeing a brush or pen leaves the shared object to the others.
TEST_F(TGraphicsTest, BrushesAndPensFollowTheirValuesThroughSharedObjects) {
    auto BrushColour = [](HBRUSH H) {
        LOGBRUSH L{};
        EXPECT_EQ(GetObject(H, sizeof(L), &L), static_cast<int>(sizeof(L)));
        return L.lbColor;
    };
    auto Pen = [](HPEN H) {
        LOGPEN L{};
        EXPECT_EQ(GetObject(H, sizeof(L), &L), static_cast<int>(sizeof(L)));
        return L;
    };
    // Declared outside the block so that the handle can still be queried after both brushes that
    // used it are gone.
    HBRUSH RedBrush;
    {
        TBrush A, B;
        A.SetColor(clRed);
        RedBrush = A.GetHandle();
        EXPECT_EQ(BrushColour(RedBrush), static_cast<COLORREF>(clRed));
        B.SetColor(clRed);
        // Two separate brushes with equal values must give the same handle, not just handles that
        // look alike.
        EXPECT_EQ(B.GetHandle(), RedBrush);
        A.SetColor(clLime);
        EXPECT_NE(A.GetHandle(), RedBrush);
        EXPECT_EQ(BrushColour(A.GetHandle()), static_cast<COLORREF>(clLime));
        // A must move to another object and not recolour the shared one in place, or B would turn
        // lime as well.
        EXPECT_EQ(BrushColour(B.GetHandle()), static_cast<COLORREF>(clRed)) << "B's object outlives A's change";
        A.SetColor(clRed);
        EXPECT_EQ(A.GetHandle(), RedBrush);
        // The style is part of the value: the colour is still red, but a hatched brush needs an
        // object of its own.
        A.SetStyle(bsCross);
        EXPECT_NE(A.GetHandle(), RedBrush);
        LOGBRUSH L{};
        ASSERT_EQ(GetObject(A.GetHandle(), sizeof(L), &L), static_cast<int>(sizeof(L)));
        EXPECT_EQ(L.lbStyle, static_cast<UINT>(BS_HATCHED));
    }
    // GetObject succeeds only on a live object, so this fails if the destructor of A or B deleted
    // the handle.
    EXPECT_EQ(BrushColour(RedBrush), static_cast<COLORREF>(clRed)) << "freed brushes leave the shared one";
    // A canvas brush that takes the same value afterwards must still be able to paint with it.
    TBitmap Bitmap(4, 4);
    Bitmap.GetCanvas()->GetBrush()->SetColor(clRed);
    Bitmap.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
    EXPECT_EQ(Bitmap.GetCanvas()->GetPixel(1, 1), clRed);

    TPen P, Q;
    P.SetColor(clBlue);
    const HPEN Blue = P.GetHandle();
    Q.SetColor(clBlue);
    EXPECT_EQ(Q.GetHandle(), Blue);
    P.SetWidth(3);
    EXPECT_NE(P.GetHandle(), Blue);
    // LOGPEN keeps the width in the X member of a point. Q never changed its width, so it must
    // still report 1.
    EXPECT_EQ(Pen(P.GetHandle()).lopnWidth.X, 3);
    EXPECT_EQ(Pen(Q.GetHandle()).lopnWidth.X, 1);
    P.SetWidth(1);
    P.SetStyle(psDot);
    EXPECT_EQ(Pen(P.GetHandle()).lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(Pen(Q.GetHandle()).lopnStyle, static_cast<UINT>(PS_SOLID));
    // Width and style are both back at their first values here, so the pen must find the object it
    // shared with Q at the start.
    P.SetStyle(psSolid);
    EXPECT_EQ(P.GetHandle(), Blue);
    EXPECT_EQ(Pen(Blue).lopnColor, static_cast<COLORREF>(clBlue));
}

// An 8-bit bitmap file holds, for each pixel, the palette entry nearest to
// its colour (first of equals), and a palette of the image's own colours
// has every colour drawn since. Colours repeat and differ at random, so
// remembered colours meet new ones in every way.
TEST_F(TGraphicsTest, EightBitFilesIndexEachPixelByTheNearestPaletteEntry) {
    constexpr int W = 61, H = 37;
    // The seed is fixed, so each run draws the same sequence and a failure can be repeated.
    std::mt19937 Random(37);
    auto AnyColour = [&Random] { return static_cast<TColor>(Random() & 0xFFFFFF); };
    // A plain scan of the whole palette by squared distance, the yardstick for the faster or
    // remembered lookups a writer may use. BestD of -1 means nothing has been chosen yet, and the
    // strict comparison keeps the lower index when two entries are equally near.
    auto Nearest = [](const std::vector<COLORREF>& Palette, COLORREF C) {
        int Best = 0;
        long BestD = -1;
        for (std::size_t I = 0; I < Palette.size(); ++I) {
            const long DR = long(C & 0xFF) - long(Palette[I] & 0xFF),
                       DG = long((C >> 8) & 0xFF) - long((Palette[I] >> 8) & 0xFF),
                       DB = long((C >> 16) & 0xFF) - long((Palette[I] >> 16) & 0xFF);
            const long D = DR * DR + DG * DG + DB * DB;
            if (BestD < 0 || D < BestD) {
                BestD = D;
                Best = static_cast<int>(I);
            }
        }
        return Best;
    };
    // Own: at most 200 colours, then one colour more in the last pixel.
    for (const bool Own : {false, true}) {
        SCOPED_TRACE(Own ? "the image's own colours" : "more colours than a palette holds");
        // 200 colours leave room in a 256-entry palette for the extra one drawn later. With 5000
        // to choose from, the 61 * 37 = 2257 pixels have far more colours than entries.
        std::vector<TColor> Colours(Own ? 200 : 5000);
        for (TColor& C : Colours)
            C = AnyColour();
        TBitmap B(W, H);
        auto Paint = [&] {
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W;) {
                    const TColor C = Colours[Random() % Colours.size()];
                    // Paints runs of one to four equal pixels, cut off at the end of the row. X
                    // advances in this loop, which is why the loop over X has no step of its own.
                    for (int Run = 1 + static_cast<int>(Random() % 4); Run > 0 && X < W; --Run, ++X)
                        B.GetCanvas()->SetPixel(X, Y, C);
                }
        };
        Paint();
        B.SetPixelFormat(pf8bit);
        // Painted again after the format change, so that the saved palette has to follow the
        // present pixels and not those at the moment of the switch.
        Paint();
        // Saved, each pixel's index must be its nearest entry, and an entry
        // of its very colour where the palette is the image's own.
        auto SaveAndCheck = [&] {
            TMemoryStream S;
            B.SaveToStream(&S);
            const Byte* File = static_cast<const Byte*>(S.GetMemory());
            // Builds the number byte by byte, as header fields such as the one at 10 are not
            // aligned to four bytes.
            auto LE32 = [File](std::size_t At) {
                return std::uint32_t(File[At]) | std::uint32_t(File[At + 1]) << 8 |
                       std::uint32_t(File[At + 2]) << 16 | std::uint32_t(File[At + 3]) << 24;
            };
            // The bit count is a 16-bit field at 28; the mask drops the first half of the
            // compression field that follows it.
            ASSERT_EQ(LE32(28) & 0xFFFF, 8u);
            // The field at 10 says where the pixel rows begin and the one at 46 how many palette
            // entries there are, where 0 stands for the full 256.
            const std::size_t Offset = LE32(10), Count = LE32(46) ? LE32(46) : 256;
            std::vector<COLORREF> Palette;
            // Palette entries follow the 54 header bytes, four bytes each and stored blue first,
            // so red is at offset 2 of an entry.
            for (std::size_t I = 0; I < Count; ++I)
                Palette.push_back(RGB(File[54 + 4 * I + 2], File[54 + 4 * I + 1], File[54 + 4 * I]));
            // Rows are padded to a multiple of four bytes: 61 pixels take 64.
            const std::size_t RowBytes = (W + 3) / 4 * 4;
            int Differ = 0, Exact = 0;
            std::set<COLORREF> Present;
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W; ++X) {
                    const COLORREF C = static_cast<COLORREF>(B.GetCanvas()->GetPixel(X, Y));
                    Present.insert(C);
                    // The file stores the bottom row first, so image row 0 is the last of the 37,
                    // at Offset + 36 * 64.
                    const Byte Got = File[Offset + static_cast<std::size_t>(H - 1 - Y) * RowBytes + X];
                    Differ += Got != Nearest(Palette, C);
                    // The palette may have fewer than 256 entries, so the index is checked before
                    // it is used.
                    Exact += Got < Palette.size() && Palette[Got] == C;
                }
            EXPECT_EQ(Differ, 0);
            if (Own) {
                EXPECT_EQ(Exact, W * H) << "every colour, the last one drawn included, is in the palette";
                // Equal counts mean that the palette holds no duplicates and no colours that have
                // since been painted over.
                EXPECT_EQ(Count, Present.size());
            }
        };
        SaveAndCheck();
        // One colour the palette lacks, drawn last, after every other colour
        // has been seen: again and again, so that it meets remembered ones.
        for (int Round = 0; Round < (Own ? 200 : 5); ++Round) {
            // Each round overwrites the same pixel, so the image's own colours stay at 201 or
            // fewer and still fit the palette.
            B.GetCanvas()->SetPixel(W - 1, H - 1, AnyColour());
            SaveAndCheck();
            // An ASSERT inside the lambda leaves only the lambda, so the loop has to look for
            // failures itself; otherwise one fault would be reported up to 200 times.
            if (HasFatalFailure() || HasFailure()) break;
        }
    }
}

// ------------------------------------------------------------------ canvas
TEST_F(TGraphicsTest, CanvasDrawsIntoABitmapPixelByPixel) {
    TBitmap B(50, 35);
    TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(clBlue);
    // The right and bottom edges of a rectangle are not part of it, so (49, 34) is the last pixel
    // filled.
    C->FillRect(TRect{0, 0, 50, 35});
    EXPECT_EQ(C->GetPixel(0, 0), clBlue);
    EXPECT_EQ(C->GetPixel(49, 34), clBlue);
    // A line leaves out its end point.
    C->GetPen()->SetColor(clRed);
    C->MoveTo(2, 5);
    C->LineTo(10, 5);
    EXPECT_EQ(C->GetPixel(2, 5), clRed);
    EXPECT_EQ(C->GetPixel(9, 5), clRed);
    EXPECT_EQ(C->GetPixel(10, 5), clBlue);
    // The pen still moves to the end point that was left unpainted, so a following LineTo would
    // begin there.
    EXPECT_EQ(C->GetPenPos().x, 10);
    C->SetPixel(20, 20, clLime);
    EXPECT_EQ(B.PixelAt(20, 20), static_cast<COLORREF>(clLime));
    // A pen change after drawing takes effect at the next call.
    C->GetPen()->SetColor(clYellow);
    C->MoveTo(0, 30);
    C->LineTo(5, 30);
    EXPECT_EQ(C->GetPixel(4, 30), clYellow);
}

TEST_F(TGraphicsTest, TextRectClipsAndFillsWithTheBrush) {
    TBitmap B(40, 20);
    TCanvas* C = B.GetCanvas();
    C->GetFont()->SetHeight(-10);
    C->GetFont()->SetColor(clBlack);
    C->GetBrush()->SetColor(clYellow);
    // The text cells cover x 5 to 24 and y 5 to 14, while the rectangle covers x 5 to 14 and y 5
    // to 17. So (5, 16) shows only the brush, and (16, 8) would be touched by the third character
    // if the text were not clipped.
    C->TextRect(TRect{5, 5, 15, 18}, 5, 5, "WWWW");
    // Fixed metrics: 10-pixel cells, characters 5 wide, boxes from top + 1.
    EXPECT_EQ(C->TextWidth("WWWW"), 20);
    EXPECT_EQ(C->TextHeight("W"), 10);
    EXPECT_EQ(C->GetPixel(6, 8), clBlack);
    EXPECT_EQ(C->GetPixel(5, 16), clYellow); // below the text, inside the rectangle
    EXPECT_EQ(C->GetPixel(16, 8), clWhite);  // clipped away
}

TEST_F(TGraphicsTest, FloodFillFillsTheSurfaceOfOneColour) {
    TBitmap B(20, 20);
    TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, 20, 20});
    C->GetPen()->SetColor(clBlack);
    // With a clear brush, Rectangle draws just its outline and the inside stays white. Without
    // this the fill below would find no white at its starting point.
    C->GetBrush()->SetStyle(bsClear);
    C->Rectangle(5, 5, 15, 15);
    // Setting the colour also makes the brush solid again, which the fill needs.
    C->GetBrush()->SetColor(clRed);
    // fsSurface spreads over connected pixels of the given colour, so it stops at the black
    // outline and the white outside, at (2, 2), is not reached.
    C->FloodFill(10, 10, clWhite, fsSurface);
    EXPECT_EQ(C->GetPixel(10, 10), clRed);
    EXPECT_EQ(C->GetPixel(6, 6), clRed);
    EXPECT_EQ(C->GetPixel(5, 5), clBlack);
    EXPECT_EQ(C->GetPixel(2, 2), clWhite);
}

TEST_F(TGraphicsTest, CopyRectAndDrawMoveBitmapPixels) {
    TBitmap Src(4, 4);
    Src.GetCanvas()->GetBrush()->SetColor(clGreen);
    Src.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
    TBitmap Dst(10, 10);
    // Four pixels from 3 cover 3 to 6, so (7, 7) is the first one past the copy on the diagonal
    // and keeps the white of a new bitmap.
    Dst.GetCanvas()->Draw(3, 3, &Src);
    EXPECT_EQ(Dst.PixelAt(3, 3), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(Dst.PixelAt(6, 6), static_cast<COLORREF>(clGreen));
    EXPECT_EQ(Dst.PixelAt(7, 7), static_cast<COLORREF>(clWhite));
    Dst.GetCanvas()->CopyRect(TRect{0, 0, 2, 2}, Src.GetCanvas(), TRect{0, 0, 2, 2});
    EXPECT_EQ(Dst.PixelAt(1, 1), static_cast<COLORREF>(clGreen));
    // Transparent drawing leaves the key colour out.
    Src.GetCanvas()->SetPixel(0, 3, clFuchsia);
    Src.SetTransparent(true);
    // No key colour is set anywhere here: it comes from the bottom left pixel, (0, 3), the only
    // fuchsia one. The mask drops any bits above the colour itself.
    EXPECT_EQ(Src.GetTransparentColor() & 0xFFFFFF, clFuchsia);
    TBitmap Dst2(10, 10);
    Dst2.GetCanvas()->Draw(0, 0, &Src);
    EXPECT_EQ(Dst2.PixelAt(0, 3), static_cast<COLORREF>(clWhite));
    EXPECT_EQ(Dst2.PixelAt(1, 3), static_cast<COLORREF>(clGreen));
}

// ------------------------------------------------------------------ BMP
namespace {
// A pattern whose colours every format keeps exactly.
void Paint(TBitmap& B, TPixelFormat F) {
    const COLORREF Mono[] = {0x000000, 0xFFFFFF};
    const COLORREF Vga[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080};
    // Channels must survive being cut to five bits and widened again: 0x84 is 132, stored as 16,
    // and 16 * 255 / 31 rounds back to 132. Green is 0 or 255 throughout, so the sixth green bit
    // of pf16bit makes no difference.
    const COLORREF Five[] = {0x000000, 0xFFFFFF, RGB(0x84, 0x00, 0xFF), 0xFF0000};
    for (int Y = 0; Y < B.GetHeight(); ++Y)
        for (int X = 0; X < B.GetWidth(); ++X) {
            COLORREF C;
            // Shifting the pattern by three on each row makes neighbouring rows differ, so rows
            // that are swapped or read from the wrong place are noticed.
            int I = X + Y * 3;
            switch (F) {
            case pf1bit:
                C = Mono[I % 2];
                break;
            case pf4bit:
                C = Vga[I % 6];
                break;
            case pf15bit:
            case pf16bit:
                C = Five[I % 4];
                break;
            default:
                // The 7 by 5 bitmap gives at most 35 colours, which is what lets the 8-bit format
                // keep them exactly.
                C = RGB(X * 20, Y * 30, (X * Y * 7) & 0xFF);
                break;
            }
            // Rows in memory are written as 32-bit pixels whatever the format is; the format
            // matters when the bitmap is saved.
            static_cast<std::uint32_t*>(B.GetScanLine(Y))[X] = ColorToPixel(C);
        }
}
} // namespace

TEST_F(TGraphicsTest, BmpRoundTripsEveryPixelFormat) {
    struct TCase {
        TPixelFormat Format;
        int Bits;
        TPixelFormat Loaded;
    };
    // pf15bit and pf16bit both store a bit count of 16 yet must load as themselves, so the file
    // has to tell them apart by more than that number. pfDevice is saved with 32 bits and comes
    // back as pf32bit.
    const TCase Cases[] = {{pf1bit, 1, pf1bit},    {pf4bit, 4, pf4bit},    {pf8bit, 8, pf8bit},
                           {pf15bit, 16, pf15bit}, {pf16bit, 16, pf16bit}, {pf24bit, 24, pf24bit},
                           {pf32bit, 32, pf32bit}, {pfDevice, 32, pf32bit}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(GetEnumName(TypeInfo<TPixelFormat>(), C.Format));
        TBitmap B(7, 5); // odd width: rows need padding
        B.SetPixelFormat(C.Format);
        Paint(B, C.Format);
        TMemoryStream S;
        B.SaveToStream(&S);
        const auto* Bytes = static_cast<const Byte*>(S.GetMemory());
        // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed offsets
        // read below lie inside the data.
        ASSERT_GE(S.GetSize(), 54);
        EXPECT_EQ(Bytes[0], 'B');
        EXPECT_EQ(Bytes[1], 'M');
        // Three bytes of the size field are enough for files this small.
        EXPECT_EQ(Bytes[2] | (Bytes[3] << 8) | (Bytes[4] << 16), S.GetSize());
        EXPECT_EQ(Bytes[28], C.Bits);
        // Saving leaves the position at the end, and loading starts from the current position.
        S.SetPosition(0);
        TBitmap L;
        L.LoadFromStream(&S);
        EXPECT_EQ(L.GetWidth(), 7);
        EXPECT_EQ(L.GetHeight(), 5);
        EXPECT_EQ(L.GetPixelFormat(), C.Loaded);
        for (int Y = 0; Y < 5; ++Y)
            for (int X = 0; X < 7; ++X)
                ASSERT_EQ(L.PixelAt(X, Y), B.PixelAt(X, Y)) << X << "," << Y;
    }
}

TEST_F(TGraphicsTest, BmpOfTheProgramsHiddenImageIs24BitsFreeOfPadding) {
    // 50 x 35 at 24 bits: rows of 150 bytes padded to 152.
    TBitmap B(50, 35);
    B.SetPixelFormat(pf24bit);
    TMemoryStream S;
    B.SaveToStream(&S);
    // The total of 5374 leaves no room for a palette or for anything after the rows.
    EXPECT_EQ(S.GetSize(), 54 + 152 * 35);
}

TEST_F(TGraphicsTest, BadBmpDataRaisesInvalidGraphic) {
    TBitmap B(3, 3);
    // Eight bits give the file a palette, which the case with too many entries needs.
    B.SetPixelFormat(pf8bit);
    TMemoryStream Good;
    B.SaveToStream(&Good);
    std::vector<Byte> Bytes(static_cast<const Byte*>(Good.GetMemory()),
                            static_cast<const Byte*>(Good.GetMemory()) + Good.GetSize());
    struct TCase {
        const char* Name;
        std::function<void(std::vector<Byte>&)> Damage;
    };
    // Each case spoils one thing in a good file: the width at 18, the height at 22, the bit count
    // at 28, the compression at 30 or the palette length at 46, where 0x0FFF asks for 4095 entries
    // though 8 bits can address 256. Cutting four bytes off removes exactly one padded row.
    const TCase Cases[] = {
        {"truncated bits", [](std::vector<Byte>& D) { D.resize(D.size() - 4); }},
        {"no signature", [](std::vector<Byte>& D) { D[0] = 'X'; }},
        {"zero width", [](std::vector<Byte>& D) { D[18] = D[19] = D[20] = D[21] = 0; }},
        {"huge height", [](std::vector<Byte>& D) { D[22] = 0xFF, D[23] = 0xFF, D[24] = 0xFF, D[25] = 0x7F; }},
        {"bits 7", [](std::vector<Byte>& D) { D[28] = 7; }},
        {"palette too long", [](std::vector<Byte>& D) { D[46] = 0xFF, D[47] = 0x0F; }},
        // 4-bit run-length data in an 8-bit bitmap (BitmapRleTest reads the real ones).
        {"run-length of the wrong bit count", [](std::vector<Byte>& D) { D[30] = 2; }},
        {"header only", [](std::vector<Byte>& D) { D.resize(20); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Starts from a fresh copy each time, so that damage does not add up from case to case.
        std::vector<Byte> D = Bytes;
        C.Damage(D);
        TMemoryStream S;
        S.WriteBuffer(D.data(), static_cast<LongInt>(D.size()));
        S.SetPosition(0);
        TBitmap L;
        try {
            L.LoadFromStream(&S);
            FAIL() << "no exception";
        } catch (const EInvalidGraphic& E) {
            EXPECT_EQ(E.GetMessage(), "Bitmap image is not valid");
        }
    }
}

TEST_F(TGraphicsTest, SetSizeKeepsThePixelsThatFit) {
    TBitmap B(4, 4);
    B.GetCanvas()->GetBrush()->SetColor(clRed);
    B.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
    int Changes = 0;
    // Attached after the painting, so that only notices from SetSize are counted. Changing width
    // and height together must give one, not two.
    B.SetOnChange([&](TObject*) { ++Changes; });
    B.SetSize(6, 2);
    EXPECT_EQ(Changes, 1);
    // Going from 4 by 4 to 6 by 2 keeps columns 0 to 3 of the first two rows; the new columns 4
    // and 5 are white.
    EXPECT_EQ(B.PixelAt(3, 1), static_cast<COLORREF>(clRed));
    EXPECT_EQ(B.PixelAt(5, 1), static_cast<COLORREF>(clWhite));
    // The canvas follows the new image.
    B.GetCanvas()->SetPixel(5, 0, clBlue);
    EXPECT_EQ(B.PixelAt(5, 0), static_cast<COLORREF>(clBlue));
}

// ------------------------------------------------------------------ JPEG
TEST_F(TGraphicsTest, JpegDecodesAnotherEncodersFileToItsPixels) {
    TPpm Reference = ReadPpm(Fixture("scene_decoded.ppm"));
    TPpm Source = ReadPpm(Fixture("source.ppm"));
    struct TCase {
        const char* File;
        bool Progressive;
        int Tolerance;
    };
    // Only the baseline file is compared exactly with the reference pixels. The progressive one is
    // held to an average difference from the source picture.
    const TCase Cases[] = {{"scene.jpg", false, 6}, {"scene_progressive.jpg", true, 8}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        TJPEGImage J;
        J.LoadFromFile(Fixture(C.File));
        EXPECT_EQ(J.GetWidth(), 24);
        EXPECT_EQ(J.GetHeight(), 16);
        EXPECT_EQ(J.GetProgressive(), C.Progressive);
        TBitmap B;
        B.Assign(&J);
        ASSERT_EQ(B.GetWidth(), 24);
        EXPECT_EQ(B.GetPixelFormat(), pf24bit);
        // Against the source: small on average (the chroma of the hard edge
        // in the middle is subsampled, so single pixels there differ more).
        long Total = 0;
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 24; ++X) {
                Total += ChannelDiff(B.PixelAt(X, Y), Source.At(X, Y));
                if (!C.Progressive) {
                    ASSERT_EQ(B.PixelAt(X, Y), Reference.At(X, Y)) << X << "," << Y;
                }
            }
        // The division drops the remainder, so a tolerance of 6 allows a total of up to 6 * 384 +
        // 383 = 2687.
        EXPECT_LE(Total / (16 * 24), C.Tolerance);
    }
}

TEST_F(TGraphicsTest, JpegScaledGrayscaleAndQuantisedOutput) {
    TJPEGImage J;
    J.LoadFromFile(Fixture("scene.jpg"));
    // The settings are changed on one image after its bitmap has been fetched, so a decoded bitmap
    // kept from the earlier settings would show up as a wrong size, colour or format.
    J.SetScale(jsHalf);
    EXPECT_EQ(J.GetWidth(), 12);
    EXPECT_EQ(J.GetBitmap()->GetHeight(), 8);
    // Full size has to be restored first, as the pixel at x = 20 lies outside the half-size width
    // of 12.
    J.SetScale(jsFullSize);
    J.SetGrayscale(true);
    COLORREF P = J.GetBitmap()->PixelAt(20, 3);
    EXPECT_EQ(GetRValue(P), GetGValue(P));
    EXPECT_EQ(GetGValue(P), GetBValue(P));
    J.SetGrayscale(false);
    J.SetPixelFormat(jf8Bit);
    EXPECT_EQ(J.GetBitmap()->GetPixelFormat(), pf8bit);
    EXPECT_LE(J.GetBitmap()->GetPaletteColors().size(), 236u);
    TJPEGImage G;
    G.LoadFromFile(Fixture("scene_gray.jpg"));
    // A file that is itself grey gives an 8-bit bitmap without any setting being made.
    EXPECT_EQ(G.GetBitmap()->GetPixelFormat(), pf8bit);
}

TEST_F(TGraphicsTest, JpegEncodesWithQualityAndDecodesBack) {
    TBitmap B(32, 16);
    // Two flat halves meet at x = 16, on the border of the 8-pixel JPEG blocks and also of
    // 16-pixel ones where chroma is halved. The colours sampled below are therefore not mixed by
    // the edge.
    B.GetCanvas()->GetBrush()->SetColor(RGB(200, 40, 40));
    B.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    B.GetCanvas()->GetBrush()->SetColor(RGB(30, 60, 220));
    B.GetCanvas()->FillRect(TRect{16, 0, 32, 16});
    std::vector<std::pair<int, Int64>> Sizes;
    // The order matters: the size check after the loop takes entry 0 as the high quality and entry
    // 1 as the low one.
    for (int Quality : {95, 30}) {
        SCOPED_TRACE(Quality);
        TJPEGImage J;
        J.SetCompressionQuality(Quality);
        J.Assign(&B);
        TMemoryStream S;
        J.SaveToStream(&S);
        Sizes.push_back({Quality, S.GetSize()});
        S.SetPosition(0);
        TJPEGImage L;
        L.LoadFromStream(&S);
        TBitmap Out;
        Out.Assign(&L);
        EXPECT_LE(ChannelDiff(Out.PixelAt(4, 4), RGB(200, 40, 40)), 16);
        EXPECT_LE(ChannelDiff(Out.PixelAt(27, 12), RGB(30, 60, 220)), 16);
    }
    EXPECT_LT(Sizes[1].second, Sizes[0].second);
    TJPEGImage P;
    P.SetProgressiveEncoding(true);
    P.Assign(&B);
    TMemoryStream S;
    P.SaveToStream(&S);
    S.SetPosition(0);
    TJPEGImage L;
    L.LoadFromStream(&S);
    EXPECT_TRUE(L.GetProgressive());
}

TEST_F(TGraphicsTest, CorruptJpegRaisesTheCodecsErrorNumber) {
    for (const char* Name : {"corrupt_truncated_header.jpg", "corrupt_marker.jpg"}) {
        SCOPED_TRACE(Name);
        TJPEGImage J;
        try {
            J.LoadFromFile(Fixture(Name));
            // Damage may be noticed while loading or only when the pixels are decoded. This call
            // forces the decoding, so both files must have raised by now.
            J.DIBNeeded();
            FAIL() << "no exception";
        } catch (const EJPEG& E) {
            const AnsiString& M = E.GetMessage();
            const AnsiString Prefix = "JPEG error #";
            // Requires something after the prefix; the last check then allows nothing but digits
            // there, so a bare prefix or trailing text fails.
            ASSERT_GT(M.size(), Prefix.size()) << M;
            EXPECT_EQ(M.substr(0, Prefix.size()), Prefix);
            EXPECT_TRUE(M.find_first_not_of("0123456789", Prefix.size()) == AnsiString::npos) << M;
        }
        // A failed load must not leave a half-read image behind.
        EXPECT_TRUE(J.GetEmpty());
    }
    TMemoryStream Empty;
    TJPEGImage J;
    EXPECT_THROW(J.LoadFromStream(&Empty), EJPEG);
}

// ------------------------------------------------------------------ picture
TEST_F(TGraphicsTest, PictureLoadsByExtension) {
    TPicture P;
    int Changes = 0;
    P.SetOnChange([&](TObject*) { ++Changes; });
    P.LoadFromFile(Fixture("scene.jpg"));
    EXPECT_TRUE(Is<TJPEGImage>(P.GetGraphic()));
    EXPECT_EQ(P.GetWidth(), 24);
    EXPECT_EQ(Changes, 1);
    try {
        // The extension decides which class loads the file, and none is known for this one. The
        // failure must leave the picture loaded before in place, as checked after the catch.
        P.LoadFromFile(Fixture("source.ppm"));
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.GetMessage(), "Unknown picture file extension (.ppm)");
    }
    EXPECT_TRUE(Is<TJPEGImage>(P.GetGraphic()));
    // Asking for the bitmap while a JPEG is held does not convert it: what comes back is an empty
    // bitmap.
    TBitmap* B = P.GetBitmap();
    EXPECT_TRUE(B->GetEmpty());
    EXPECT_EQ(TPicture::FindGraphicClass("JPG"), TJPEGImage::ClassRef());
    // The text depends on which graphic classes are known and on their order, and each extension
    // gets an entry of its own, so jpg and jpeg appear separately. Adding a format changes it.
    EXPECT_EQ(TPicture::GraphicFilter(TGraphic::ClassRef()),
              "All (*.jpg;*.jpeg;*.bmp;*.ico)|*.jpg;*.jpeg;*.bmp;*.ico|JPEG Image File (*.jpg)|*.jpg|JPEG "
              "Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico");
}

namespace {

// Rows are read whole: every stored depth against the value each pixel's
// bits stand for, with a short palette (indices past it read black), a
// width that splits bytes, 32-bit pixels whose fourth byte is not zero, and
// masks of odd widths; stored bottom-up or top-down.
void ExpectRowsReadAsTheirBitsSay(int W, bool TopDown = false) {
    constexpr int H = 3;
    struct TCase {
        const char* Name;
        int Bits;
        std::uint32_t Compression;
        std::vector<std::uint32_t> Masks;
    };
    // The last case has three 10-bit fields, so its channels must be scaled down to eight bits,
    // not merely shifted up as with 5-bit fields.
    const TCase Cases[] = {{"1 bit", 1, BI_RGB, {}},
                           {"4 bits", 4, BI_RGB, {}},
                           {"8 bits", 8, BI_RGB, {}},
                           {"16 bits 5-5-5", 16, BI_RGB, {}},
                           {"16 bits masked 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}},
                           {"24 bits", 24, BI_RGB, {}},
                           {"32 bits", 32, BI_RGB, {}},
                           {"32 bits masked", 32, BI_BITFIELDS, {0x3FF00000, 0x000FFC00, 0x000003FF}}};
    const COLORREF Palette[3] = {RGB(10, 20, 30), RGB(200, 100, 50), RGB(1, 2, 3)};
    auto Put32 = [](std::vector<Byte>& V, std::size_t At, std::uint32_t X) {
        for (int I = 0; I < 4; ++I)
            V[At + I] = static_cast<Byte>(X >> (8 * I));
    };
    // Scales a field to 0..255, rounding to the nearest value. With mask 0x07E0 the shift is 5 and
    // the maximum 63, so a field of 32 gives (32 * 255 + 31) / 63 = 130. The mask must not be
    // zero, or the loop looking for its lowest bit would not end.
    auto Expand = [](std::uint32_t P, std::uint32_t Mask) -> int {
        int Shift = 0;
        while (!((Mask >> Shift) & 1))
            ++Shift;
        const std::uint32_t Max = Mask >> Shift, V = (P & Mask) >> Shift;
        return static_cast<int>((V * 255 + Max / 2) / Max);
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Three entries where the depth has room for more, so that some indices fall past them.
        const int Used = C.Bits == 1 ? 2 : 3;
        // Masks and palette would both start at byte 54, but no case has both: palettes belong to
        // depths up to 8, and masks to 16 and 32.
        const std::size_t PaletteBytes = C.Bits <= 8 ? Used * 4 : 0, MaskBytes = C.Masks.size() * 4;
        // Rounds the bits of a row up to whole 32-bit words: 13 pixels of 4 bits are 52 bits,
        // which take 8 bytes.
        const std::size_t RowBytes = ((std::size_t(W) * C.Bits + 31) / 32) * 4;
        const std::size_t Offset = 54 + MaskBytes + PaletteBytes;
        std::vector<Byte> F(Offset + RowBytes * H);
        F[0] = 'B';
        F[1] = 'M';
        Put32(F, 10, static_cast<std::uint32_t>(Offset));
        Put32(F, 14, 40);
        Put32(F, 18, W);
        // A negative height is how the format marks rows stored from the top down.
        Put32(F, 22, static_cast<std::uint32_t>(TopDown ? -H : H));
        F[26] = 1;
        F[28] = static_cast<Byte>(C.Bits);
        Put32(F, 30, C.Compression);
        if (C.Bits <= 8) Put32(F, 46, Used);
        for (std::size_t I = 0; I < C.Masks.size(); ++I)
            Put32(F, 54 + 4 * I, C.Masks[I]);
        for (int I = 0; I < Used && PaletteBytes; ++I) {
            F[54 + 4 * I] = GetBValue(Palette[I]);
            F[55 + 4 * I] = GetGValue(Palette[I]);
            F[56 + 4 * I] = GetRValue(Palette[I]);
        }
        // Fills everything after the headers from the byte's position, so it is the same on each
        // run. Row padding and the fourth byte of 32-bit pixels get values too, and a reader that
        // lets them into a colour is caught.
        for (std::size_t I = Offset; I < F.size(); ++I)
            F[I] = static_cast<Byte>((I * 2654435761u) >> 11);
        TMemoryStream S;
        S.WriteBuffer(F.data(), static_cast<LongInt>(F.size()));
        S.SetPosition(0);
        TBitmap L;
        L.LoadFromStream(&S);
        ASSERT_EQ(L.GetWidth(), W);
        ASSERT_EQ(L.GetHeight(), H);
        for (int Y = 0; Y < H; ++Y) {
            // The expected colours are taken straight from the file bytes, so the row has to be
            // found the way the file stores it.
            const Byte* Row = &F[Offset + RowBytes * (TopDown ? Y : H - 1 - Y)];
            for (int X = 0; X < W; ++X) {
                COLORREF Want = 0;
                if (C.Bits <= 8) {
                    const int PerByte = 8 / C.Bits;
                    // The leftmost pixel sits in the highest bits of a byte. With 4 bits and X =
                    // 5, there are 2 pixels per byte, so byte 2 is used with shift 0, its lower
                    // half.
                    const int Index = (Row[X / PerByte] >> ((PerByte - 1 - X % PerByte) * C.Bits)) & ((1 << C.Bits) - 1);
                    Want = Index < Used ? Palette[Index] : 0;
                } else if (C.Bits == 24) {
                    Want = RGB(Row[3 * X + 2], Row[3 * X + 1], Row[3 * X]);
                } else {
                    const std::uint32_t P = C.Bits == 16 ? std::uint32_t(Row[2 * X] | Row[2 * X + 1] << 8)
                                                         : std::uint32_t(Row[4 * X] | Row[4 * X + 1] << 8 |
                                                                         Row[4 * X + 2] << 16 | Row[4 * X + 3] << 24);
                    std::vector<std::uint32_t> M = C.Masks;
                    // 16-bit pixels without masks are 5-5-5. M is a copy, so filling it in leaves
                    // the case table alone.
                    if (M.empty() && C.Bits == 16) M = {0x7C00, 0x03E0, 0x001F};
                    Want = M.empty() ? RGB(Row[4 * X + 2], Row[4 * X + 1], Row[4 * X])
                                     : RGB(Expand(P, M[0]), Expand(P, M[1]), Expand(P, M[2]));
                }
                ASSERT_EQ(L.PixelAt(X, Y), Want) << X << "," << Y;
            }
        }
    }
}

} // namespace

TEST_F(TGraphicsTest, BmpRowsReadEveryPixelAsItsBitsSay) {
    // 13 pixels end inside a byte at both 1 bit and 4 bits, so the last byte of those rows is only
    // partly used.
    ExpectRowsReadAsTheirBitsSay(13);
}

// Rows are read in blocks of several pixels where the processor allows:
// widths below, at and past a block, with every remainder after it.
TEST_F(TGraphicsTest, BmpRowsOfEveryWidthReadAsTheirBitsSay) {
    for (int W : {1, 2, 3, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 24, 31, 33, 64, 100}) {
        // This trace nests with the case name set in the helper, so a failure shows both the width
        // and the depth.
        SCOPED_TRACE("width " + std::to_string(W));
        ExpectRowsReadAsTheirBitsSay(W);
        ExpectRowsReadAsTheirBitsSay(W, true);
    }
}
