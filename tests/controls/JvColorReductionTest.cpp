/*
 * Checks the reduction of bitmaps to fewer colours by reading the BMP file it produces, byte by
 * byte. A test draws a small picture from a colour function, Reduce turns it into an 8-bit file
 * with the chosen method, and ColorAt or IndexAt looks a pixel up in the bytes. Expected values
 * are worked out by hand, so the tests pin palette order, rounding and header fields as well as
 * colours. One test also has a separate Python image reader confirm the indexes.
 */
#include "controls/JvColorReduction.h"

#include "ImageToolsSupport.h"
#include "OutsideTool.h"

#include "platform/rtl/Stream.h"
#include "support/JvComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

// A 24-bit bitmap whose pixel (X, Y) is Color(X, Y) as 0x00BBGGRR.
template <class F> std::unique_ptr<TBitmap> MakeBitmap(int W, int H, F Color) {
    auto B = std::make_unique<TBitmap>(W, H);
    // The format is set before drawing, so each pixel keeps all eight bits of every channel; the
    // rounding tests depend on exact input colours.
    B->SetPixelFormat(pf24bit);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            B->GetCanvas()->SetPixel(X, Y, Color(X, Y));
    return B;
}

TBytes StreamBytes(TMemoryStream* S) {
    TBytes B(static_cast<std::size_t>(S->GetSize()));
    // Reading starts at the current position, so the stream is rewound to copy it from its first
    // byte.
    S->SetPosition(0);
    S->Read(B.data(), static_cast<LongInt>(B.size()));
    return B;
}

// The 8-bit file's palette colour (0x00BBGGRR) of the pixel at (X, Y),
// counted from the top.
COLORREF ColorAt(const TBytes& F, int X, int Y) {
    // Offsets 18 and 22 are the width and height in the BMP header, and 10 is where the pixels
    // start. Rows are padded to four bytes, so a width of 7 takes (56 + 31) / 32 * 4 = 8 bytes,
    // and they are stored from the bottom up, hence H - 1 - Y.
    const int W = static_cast<int>(Le32(F, 18)), H = static_cast<int>(Le32(F, 22));
    const int Stride = ((W * 8 + 31) / 32) * 4;
    const Byte I = F.at(Le32(F, 10) + static_cast<std::size_t>(H - 1 - Y) * Stride + X);
    // The palette follows the 14-byte and 40-byte headers. Each entry is blue, green, red and a
    // reserved byte, so the channels are swapped back on return.
    const std::size_t P = 54 + 4u * I;
    return F[P + 2] | (F[P + 1] << 8) | (F[P] << 16);
}
// Does the same lookup as ColorAt but stops at the index, for tests where the place in the palette
// matters and not just the colour.
Byte IndexAt(const TBytes& F, int X, int Y) {
    const int W = static_cast<int>(Le32(F, 18)), H = static_cast<int>(Le32(F, 22));
    const int Stride = ((W * 8 + 31) / 32) * 4;
    return F.at(Le32(F, 10) + static_cast<std::size_t>(H - 1 - Y) * Stride + X);
}

// The returned stream belongs to the caller and is freed here once its bytes are copied; the
// bitmap stays with the test.
TBytes Reduce(TBitmap* B, TColorReductionMethod M) {
    std::unique_ptr<TMemoryStream> S(BitmapToMemoryStream(B, pf8bit, M));
    return StreamBytes(S.get());
}

COLORREF Spread(int I) {
    return static_cast<COLORREF>((I * 37) & 0xFF) | (((I * 91) & 0xFF) << 8) | (((I * 13 + 7) & 0xFF) << 16);
}

} // namespace

TEST(JvColorReduction, HistogramKeepsUpTo256ColoursExactly) {
    // Y * 16 + X runs from 0 to 255, so each pixel has its own colour and the palette is filled
    // exactly.
    auto B = MakeBitmap(16, 16, [](int X, int Y) { return Spread(Y * 16 + X); });
    const TBytes F = Reduce(B.get(), rmHistogram);
    EXPECT_EQ(Le16(F, 28), 8u);
    EXPECT_EQ(Le32(F, 2), F.size());
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X)
            ASSERT_EQ(ColorAt(F, X, Y), Spread(Y * 16 + X)) << X << "," << Y;
}

TEST(JvColorReduction, HistogramGivesTheCommonestColoursTheFirstIndexes) {
    // Red on most pixels, then blue, then one green pixel.
    auto B = MakeBitmap(10, 1, [](int X, int) { return X < 6 ? clRed : X < 9 ? clBlue : clLime; });
    const TBytes F = Reduce(B.get(), rmHistogram);
    // Six red, three blue and one green pixel give counts without a tie, so the order 0, 1, 2 is
    // certain. Entry 3 is then the first unused one.
    EXPECT_EQ(IndexAt(F, 0, 0), 0);
    EXPECT_EQ(IndexAt(F, 6, 0), 1);
    EXPECT_EQ(IndexAt(F, 9, 0), 2);
    // Unused entries are mid grey.
    EXPECT_EQ(F[54 + 4 * 3], 128);
    EXPECT_EQ(Le32(F, 50), 0u); // the histogram does not record its count
}

TEST(JvColorReduction, HistogramOfManyColoursMapsEveryPixelNearby) {
    // 4096 colours: more than the table holds, so the masks coarsen.
    auto B =
        MakeBitmap(64, 64, [](int X, int Y) { return Spread(Y * 64 + X) ^ static_cast<COLORREF>(X << 18); });
    const TBytes F = Reduce(B.get(), rmHistogram);
    // A byte index has 256 possible values, so a set of that size means that every palette entry
    // is used by some pixel.
    std::set<Byte> Used;
    for (int Y = 0; Y < 64; ++Y)
        for (int X = 0; X < 64; ++X)
            Used.insert(IndexAt(F, X, Y));
    EXPECT_EQ(Used.size(), 256u);
}

TEST(JvColorReduction, FixedPalettesPickTheNearestLevels) {
    struct Case {
        TColorReductionMethod Method;
        COLORREF Color;
        // The 6-level palette numbers its colours red * 36 + green * 6 + blue, with levels 51
        // apart. White is 5 * 36 + 5 * 6 + 5 = 215; red 25 is nearer to 0 and red 26 nearer to 51,
        // which is index 36.
        int Index;
        COLORREF Shown;
    };
    // In the 7-8-4 palette the index is red * 32 + green * 4 + blue. Green levels lie about 36.4
    // apart, so 128 is nearer to level 4 (146) than to level 3 (109), giving 4 * 4 = 16. Grey
    // weights 77, 150 and 29 add up to 256 and the shift rounds down: (770 + 30000 + 870) >> 8 =
    // 123, or 0x7B.
    const Case Cases[] = {
        {rmTrunc6R6G6B, 0xFFFFFF, 215, 0xFFFFFF},
        {rmTrunc6R6G6B, 0x000000, 0, 0x000000},
        {rmTrunc6R6G6B, RGB(25, 0, 0), 0, 0x000000},
        {rmTrunc6R6G6B, RGB(26, 0, 0), 36, RGB(51, 0, 0)},
        {rmTrunc7R8G4B, RGB(0, 128, 0), 4 * 4, RGB(0, 146, 0)},
        {rmTrunc7R8G4B, 0xFFFFFF, 6 * 32 + 7 * 4 + 3, 0xFFFFFF},
        {rmTrunc7R8G4B, RGB(128, 0, 0), 3 * 32, RGB(128, 0, 0)},
        {rmGrayscale, RGB(255, 0, 0), (255 * 77) >> 8, RGB(76, 76, 76)},
        {rmGrayscale, RGB(10, 200, 30), (10 * 77 + 200 * 150 + 30 * 29) >> 8, 0x7B7B7B},
    };
    for (const Case& C : Cases) {
        auto B = MakeBitmap(1, 1, [&](int, int) { return C.Color; });
        const TBytes F = Reduce(B.get(), C.Method);
        EXPECT_EQ(IndexAt(F, 0, 0), C.Index) << int(C.Method) << " " << std::hex << C.Color;
        EXPECT_EQ(ColorAt(F, 0, 0), C.Shown) << int(C.Method) << " " << std::hex << C.Color;
    }
}

TEST(JvColorReduction, FixedPalettesRecordTheirColourCount) {
    auto B = MakeBitmap(2, 2, [](int, int) { return clWhite; });
    // Offset 50 is the header's count of important colours. It is 6 * 6 * 6 = 216 and 7 * 8 * 4 =
    // 224 whatever the picture holds, while the median cut counts the boxes it made, one for an
    // all-white picture.
    EXPECT_EQ(Le32(Reduce(B.get(), rmTrunc6R6G6B), 50), 216u);
    EXPECT_EQ(Le32(Reduce(B.get(), rmTrunc7R8G4B), 50), 224u);
    EXPECT_EQ(Le32(Reduce(B.get(), rmMedianCut), 50), 1u);
    const TBytes F = Reduce(B.get(), rmTrunc6R6G6B);
    EXPECT_EQ(F[54 + 4 * 216 + 3], 128); // the filler's reserved byte
}

TEST(JvColorReduction, ChannelPatternKeepsOneChannelPerPixel) {
    // Each pixel keeps one channel divided by 4, with 64 added for green and 128 for blue. Along
    // the bottom row this gives 50, 89 and 138 for red, green and blue; the row above starts one
    // channel later, with green.
    auto B = MakeBitmap(3, 2, [](int, int) { return RGB(200, 100, 40); });
    const TBytes F = Reduce(B.get(), rmChannelPattern);
    // Stored row 0 is the bottom row (Y = 1).
    EXPECT_EQ(IndexAt(F, 0, 1), 200 / 4);
    EXPECT_EQ(IndexAt(F, 1, 1), 64 + 100 / 4);
    EXPECT_EQ(IndexAt(F, 2, 1), 128 + 40 / 4);
    EXPECT_EQ(IndexAt(F, 0, 0), 64 + 100 / 4);
}

TEST(JvColorReduction, MedianCutSplitsAndDarkBoxesBecomeBlack) {
    // Half near black, half orange.
    auto B = MakeBitmap(8, 8, [](int X, int) { return X < 4 ? RGB(10, 12, 9) : RGB(250, 120, 10); });
    const TBytes F = Reduce(B.get(), rmMedianCut);
    // Cells are 16 values wide per channel and show their upper end, so (250, 120, 10) falls in
    // cell (15, 7, 0) and 7 * 16 + 15 gives 127. The dark half comes out as plain black instead of
    // (15, 15, 15).
    EXPECT_EQ(Le32(F, 50), 2u);
    EXPECT_EQ(ColorAt(F, 0, 0), 0u);
    // The cell (15, 7, 0) averages to (255, 127, 15).
    EXPECT_EQ(ColorAt(F, 7, 7), RGB(255, 127, 15));
    EXPECT_NE(IndexAt(F, 0, 0), IndexAt(F, 7, 0));
}

TEST(JvColorReduction, ColourCountPicksThePixelFormat) {
    auto B = MakeBitmap(20, 15, [](int X, int Y) { return Spread(X + Y); });
    struct Case {
        Integer Colors;
        std::uint32_t Bits;
    };
    // The counts sit at the edges of the formats: 16 still fits 4 bits and 17 needs 8, while 300
    // is past any palette and stays at 24. Pixel data then starts at 54 + 4 * 16 = 118 for 4 bits,
    // and at 54 with no palette.
    for (const Case& C : {Case{2, 1}, Case{16, 4}, Case{17, 8}, Case{256, 8}, Case{300, 24}}) {
        std::unique_ptr<TMemoryStream> S(ReduceBitmapColors(B.get(), C.Colors));
        const TBytes F = StreamBytes(S.get());
        EXPECT_EQ(Le16(F, 28), C.Bits) << C.Colors;
        // Sizes: the whole file, the pixels after the headers and palette;
        // a converted file's colours-used field names its palette's size
        // (the 8-bit reduction leaves it 0).
        const std::uint32_t Palette = C.Bits <= 8 ? 4u << C.Bits : 0;
        EXPECT_EQ(Le32(F, 2), F.size()) << C.Colors;
        EXPECT_EQ(Le32(F, 10), 14 + 40 + Palette) << C.Colors;
        EXPECT_EQ(Le32(F, 46), C.Bits < 8 ? 1u << C.Bits : 0u) << C.Colors;
    }
}

TEST(JvColorReduction, An8BitBitmapIsSavedAsItIsUnlessGreyed) {
    auto B = MakeBitmap(4, 4, [](int X, int) { return X < 2 ? clRed : clBlue; });
    B->SetPixelFormat(pf8bit);
    std::unique_ptr<TMemoryStream> Own(new TMemoryStream);
    B->SaveToStream(Own.get());
    // A colour method is passed although the bitmap already has 8 bits; the result must equal the
    // bitmap's own saved bytes, so the method has no effect. Grayscale is the exception and still
    // converts.
    std::unique_ptr<TMemoryStream> S(BitmapToMemoryStream(B.get(), pf8bit, rmTrunc6R6G6B));
    EXPECT_EQ(StreamBytes(S.get()), StreamBytes(Own.get()));
    const TBytes G = Reduce(B.get(), rmGrayscale);
    EXPECT_EQ(IndexAt(G, 0, 0), (255 * 77) >> 8);
}

TEST(JvColorReduction, BadInputsRaise) {
    TBitmap Empty;
    EXPECT_THROW(delete BitmapToMemoryStream(&Empty, pf8bit, rmHistogram), EInvalidGraphic);
    auto B = MakeBitmap(2, 2, [](int, int) { return clRed; });
    // Caught by hand because the message is compared too; FAIL is reached when nothing was thrown.
    try {
        delete BitmapToMemoryStream(B.get(), pf16bit, rmHistogram);
        FAIL();
    } catch (const EJvException& E) {
        EXPECT_EQ(E.GetMessage(), "BitmapToMemoryStream: pixel format not implemented");
    }
}

TEST(JvColorReduction, AnIndependentReaderSeesTheSameIndexes) {
    TScratchDir Dir;
    // The width of 7 leaves a padding byte in each row, and the white diagonal makes a flipped or
    // shifted picture show up in the reader's output.
    auto B = MakeBitmap(7, 5, [](int X, int Y) { return X == Y ? clWhite : RGB(26, 128, 0); });
    const TBytes F = Reduce(B.get(), rmTrunc6R6G6B);
    WriteBytes(Dir.File("r.bmp"), F);
    std::string Log;
    const int Rc = RunPython(Dir, R"PY(import sys
try:
    from PIL import Image
except ImportError:
    sys.exit(3)
im = Image.open(sys.argv[1])
print(im.mode, im.size[0], im.size[1])
print(' '.join(str(im.getpixel((x, y))) for y in range(im.size[1]) for x in range(im.size[0])))
)PY",
                             "'" + Dir.File("r.bmp") + "'", Log);
    // A missing image library is told apart from a real failure, so this has to come before the
    // exit code is required to be 0.
    if (Rc == ModuleMissing) OUTSIDE_TOOL_MISSING() << "python3-pil missing";
    ASSERT_EQ(Rc, 0) << Log;
    // P is the reader's name for a palette image. Off the diagonal, (26, 128, 0) rounds to levels
    // 1, 3 and 0, so the index is 36 + 18 = 54.
    std::string Want = "P 7 5\n";
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 7; ++X)
            Want += std::to_string(X == Y ? 215 : 1 * 36 + 3 * 6 + 0) + (Y == 4 && X == 6 ? "\n" : " ");
    EXPECT_EQ(Log, Want);
}

TEST(JvColorReduction, HistogramCoarsensBlueThenRed) {
    // A dominant colour (101, 101, 101) and 1025 groups of colours that
    // differ only in the lowest bits that get masked: in blue alone the
    // picture has 2051 colours (blue loses a bit), in blue and red 4101
    // (red loses one too).
    struct Case {
        int Bits; // lowest bits varied in a group: 1 blue, 2 blue and red
        COLORREF Dominant;
    };
    for (const Case& C : {Case{1, RGB(101, 101, 100)}, Case{2, RGB(100, 101, 100)}}) {
        const int Group = 1 << C.Bits, Others = 1025 * Group;
        // Rounding up twice the other pixels to whole rows leaves the dominant colour at least
        // half of the picture, including the last pixel, so it must get index 0. With one bit that
        // is 33 rows, 4224 pixels, of which 2050 are others.
        const int W = 128, H = (Others * 2 + W - 1) / W;
        auto B = MakeBitmap(W, H, [&](int X, int Y) -> COLORREF {
            const int I = Y * W + X;
            if (I >= Others) return RGB(101, 101, 101);
            const int Base = I / Group, Low = I % Group;
            // Base picks the group, and Low varies the lowest bit of blue and then of red.
            // Clearing the blue bit merges 2050 colours into 1025, which is enough in the first
            // case, so the dominant red stays 101. In the second it still leaves 2050, so red
            // loses its bit too and 101 becomes 100.
            const int R = (Base % 32) * 8 + (Low >> 1), G = (Base / 32) * 6 + 1,
                      Bl = 2 * (Base % 7) + (Low & 1);
            return RGB(R, G, Bl);
        });
        const TBytes F = Reduce(B.get(), rmHistogram);
        EXPECT_EQ(ColorAt(F, W - 1, H - 1), C.Dominant) << C.Bits;
        EXPECT_EQ(IndexAt(F, W - 1, H - 1), 0) << C.Bits;
    }
}

TEST(JvColorReduction, HistogramMapsColoursLeftOutToTheNearestPaletteEntry) {
    // 256 colours on a 16-step grid of red and green fill the palette; the
    // two commonest come first. Two colours seen once are left out: one lies
    // nearest (32, 16, 0), the other halfway between the first two entries
    // and takes the first of them.
    const COLORREF First = RGB(64, 80, 0), Second = RGB(48, 80, 0);
    const COLORREF Near = RGB(33, 18, 5), Halfway = RGB(56, 80, 0);
    std::vector<COLORREF> Pixels;
    for (int A = 0; A < 16; ++A)
        for (int G = 0; G < 16; ++G)
            Pixels.insert(Pixels.end(), 2, RGB(16 * A, 16 * G, 0));
    Pixels.push_back(Second);
    Pixels.push_back(Near);
    Pixels.push_back(Halfway);
    // The extra W + 1 leaves room for at least two more pixels of First, which keeps it ahead of
    // Second's three. Here 515 pixels become 17 rows of 32, so First is seen 31 times.
    const int W = 32, H = static_cast<int>(Pixels.size() + W + 1) / W;
    Pixels.resize(static_cast<std::size_t>(W * H), First);
    auto B = MakeBitmap(W, H, [&](int X, int Y) { return Pixels[static_cast<std::size_t>(Y * W + X)]; });
    const TBytes F = Reduce(B.get(), rmHistogram);
    // Gives the position of the first pixel with a colour, which must occur in the picture: for
    // one that doesn't, the search runs to the end and the row lies below the last.
    const auto Where = [&](COLORREF C) {
        const std::size_t I =
            static_cast<std::size_t>(std::find(Pixels.begin(), Pixels.end(), C) - Pixels.begin());
        return std::pair{static_cast<int>(I) % W, static_cast<int>(I) / W};
    };
    // The tie check relies on these two places, so the test stops here if they differ. Halfway is
    // 8 away in red from both 64 and 48, and index 0 shows that the earlier entry wins.
    ASSERT_EQ(IndexAt(F, Where(First).first, Where(First).second), 0);
    ASSERT_EQ(IndexAt(F, Where(Second).first, Where(Second).second), 1);
    EXPECT_EQ(ColorAt(F, Where(Near).first, Where(Near).second), RGB(32, 16, 0));
    EXPECT_EQ(IndexAt(F, Where(Halfway).first, Where(Halfway).second), 0) << "the first entry on a tie";
    // Every palette colour keeps its own entry.
    for (int A = 0; A < 16; ++A)
        for (int G = 0; G < 16; ++G) {
            const auto [X, Y] = Where(RGB(16 * A, 16 * G, 0));
            ASSERT_EQ(ColorAt(F, X, Y), RGB(16 * A, 16 * G, 0)) << A << "," << G;
        }
}
