#include "controls/JvGIFCodec.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A code stream: the minimum code size byte, then the codes (value, bits)
// packed least significant bit first into one sub-block and the terminator.
TGIFBytes CodeStream(Byte MinCodeSize, std::initializer_list<std::pair<int, int>> Codes) {
    TGIFBytes Data;
    std::uint32_t Bits = 0;
    int Count = 0;
    for (auto [Code, Size] : Codes) {
        Bits |= static_cast<std::uint32_t>(Code) << Count;
        Count += Size;
        while (Count >= 8) {
            Data.push_back(static_cast<Byte>(Bits));
            Bits >>= 8;
            Count -= 8;
        }
    }
    if (Count > 0) Data.push_back(static_cast<Byte>(Bits));
    TGIFBytes S{MinCodeSize, static_cast<Byte>(Data.size())};
    S.insert(S.end(), Data.begin(), Data.end());
    S.push_back(0);
    return S;
}

// The pixels of a decoded 4-bit bitmap file, top row first.
std::vector<int> Pixels4(const TGIFBytes& File, int W, int H) {
    const std::size_t Offset = 54 + 4 * 16, Stride = ((static_cast<std::size_t>(W) * 4 + 31) / 32) * 4;
    std::vector<int> P;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const Byte B = File.at(Offset + static_cast<std::size_t>(H - 1 - Y) * Stride + X / 2);
            P.push_back(X % 2 ? B & 15 : B >> 4);
        }
    return P;
}

struct TReport {
    TGIFProgressStage Stage;
    int Percent;
    std::string Message;
    bool operator==(const TReport&) const = default;
};

// A 1-bit bitmap file, W x H, all pixels 0.
TGIFBytes OneBitFile(int W, int H) {
    const std::size_t Stride = ((static_cast<std::size_t>(W) + 31) / 32) * 4, Offset = 54 + 8;
    TGIFBytes F(Offset + Stride * static_cast<std::size_t>(H), 0);
    auto Put32 = [&](std::size_t At, std::uint32_t V) {
        for (int I = 0; I < 4; ++I)
            F[At + static_cast<std::size_t>(I)] = static_cast<Byte>(V >> (8 * I));
    };
    F[0] = 'B';
    F[1] = 'M';
    Put32(2, static_cast<std::uint32_t>(F.size()));
    Put32(10, static_cast<std::uint32_t>(Offset));
    Put32(14, 40);
    Put32(18, static_cast<std::uint32_t>(W));
    Put32(22, static_cast<std::uint32_t>(H));
    F[26] = 1;
    F[28] = 1;
    F[54 + 4] = F[54 + 5] = F[54 + 6] = 255;
    return F;
}

} // namespace

// With a minimum code size outside 2..9 and the tolerance on, the size is
// clamped and decoding stops at the first code that is neither a clear nor
// the code right after one.
TEST(JvGIFCodec, AClampedCodeSizeDecodesOnlyTheCodeAfterAClear) {
    struct Case {
        Byte MinCodeSize;
        std::vector<int> Pixels;
    };
    // Read with code size 2 (clear 4, end 5, 3-bit codes): clear, 1, 2, 3, end.
    const std::initializer_list<std::pair<int, int>> Codes = {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}};
    for (const Case& C : {Case{2, {1, 2, 3, 0}}, Case{1, {1, 0, 0, 0}}, Case{0, {1, 0, 0, 0}}}) {
        TGIFColorTable Colors;
        Colors.Count = 4;
        bool Corrupt = false;
        const TGIFBytes File =
            DecodeGIFFrame(CodeStream(C.MinCodeSize, Codes), 2, 2, 2, Colors, false, true, Corrupt);
        EXPECT_EQ(Pixels4(File, 2, 2), C.Pixels) << int(C.MinCodeSize);
        EXPECT_EQ(Corrupt, C.MinCodeSize != 2) << int(C.MinCodeSize);
    }
}

// A clear code in the middle starts a new run: the code after it is
// decoded again under a clamped size.
TEST(JvGIFCodec, AClampedCodeSizeDecodesTheCodeAfterEachClear) {
    TGIFColorTable Colors;
    Colors.Count = 4;
    bool Corrupt = false;
    const TGIFBytes File = DecodeGIFFrame(CodeStream(1, {{4, 3}, {1, 3}, {4, 3}, {2, 3}, {3, 3}, {5, 3}}), 2,
                                          2, 2, Colors, false, true, Corrupt);
    EXPECT_EQ(Pixels4(File, 2, 2), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_TRUE(Corrupt);
}

TEST(JvGIFCodec, TheEncoderReportsItsEnd) {
    const TGIFBytes File = OneBitFile(3, 4);
    std::vector<TReport> Reports;
    bool Abort = false;
    const TGIFProgress Progress = [&](TGIFProgressStage Stage, Byte Percent, const AnsiString& Message) {
        Reports.push_back({Stage, Percent, Message});
        if (Abort && Stage == gpsRunning && Percent >= 50) throw EAbort("Operation aborted");
    };
    TGIFColorTable Colors;
    Integer W = 0, H = 0;
    EncodeGIFFrame(File, Colors, W, H, Progress);
    EXPECT_EQ(Reports, (std::vector<TReport>{{gpsStarting, 0, ""},
                                             {gpsRunning, 25, ""},
                                             {gpsRunning, 50, ""},
                                             {gpsRunning, 75, ""},
                                             {gpsRunning, 100, ""},
                                             {gpsEnding, 100, ""}}));
    // An abort from the handler ends the run with 0 and the abort's message.
    Reports.clear();
    Abort = true;
    EXPECT_THROW(EncodeGIFFrame(File, Colors, W, H, Progress), EAbort);
    EXPECT_EQ(Reports, (std::vector<TReport>{{gpsStarting, 0, ""},
                                             {gpsRunning, 25, ""},
                                             {gpsRunning, 50, ""},
                                             {gpsEnding, 0, "Operation aborted"}}));
    // A file refused before encoding starts reports nothing.
    Reports.clear();
    TGIFBytes Bad = File;
    Bad[28] = 24;
    EXPECT_THROW(EncodeGIFFrame(Bad, Colors, W, H, Progress), Exception);
    EXPECT_TRUE(Reports.empty());
}

namespace {

// The pixel words of a decoded bitmap file of Bpp bits, top row first,
// through its own palette.
std::vector<std::uint32_t> FileWords(const TGIFBytes& File, int W, int H, int Bpp) {
    const std::size_t Colours = std::size_t(1) << Bpp, Offset = 54 + 4 * Colours;
    const std::size_t Stride = ((static_cast<std::size_t>(W) * Bpp + 31) / 32) * 4;
    std::vector<std::uint32_t> Words;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const Byte* Row = &File.at(Offset + static_cast<std::size_t>(H - 1 - Y) * Stride);
            const int PerByte = 8 / Bpp;
            const int Index = (Row[X / PerByte] >> ((PerByte - 1 - X % PerByte) * Bpp)) & ((1 << Bpp) - 1);
            const Byte* Q = &File.at(54 + 4 * static_cast<std::size_t>(Index));
            Words.push_back((std::uint32_t(Q[2]) << 16) | (std::uint32_t(Q[1]) << 8) | Q[0]);
        }
    return Words;
}

} // namespace

// Decoding straight into pixel words gives what the bitmap file gives, for
// every frame depth, plain and interlaced, whole and cut short (the pixels
// the data does not reach take the first colour), with a short colour table.
TEST(JvGIFCodec, PixelWordsAgreeWithTheBitmapFile) {
    std::uint32_t Seed = 12345;
    auto Next = [&Seed] {
        Seed = Seed * 1103515245u + 12345u;
        return Seed >> 16;
    };
    for (int FrameBits : {1, 2, 3, 4, 5, 8})
        for (auto [W, H] : {std::pair{1, 1}, {5, 3}, {13, 9}, {40, 17}})
            for (bool Interlaced : {false, true})
                for (bool Cut : {false, true}) {
                    SCOPED_TRACE(std::to_string(FrameBits) + " bits " + std::to_string(W) + "x" + std::to_string(H) +
                                 (Interlaced ? " interlaced" : "") + (Cut ? " cut" : ""));
                    const int Bpp = FrameBits == 1 ? 1 : FrameBits <= 4 ? 4 : 8;
                    // A picture of random indices below 2^FrameBits, coded by the encoder.
                    TGIFBytes Picture;
                    const std::size_t Colours = std::size_t(1) << Bpp, Offset = 54 + 4 * Colours;
                    const std::size_t Stride = ((static_cast<std::size_t>(W) * Bpp + 31) / 32) * 4;
                    Picture.assign(Offset + Stride * static_cast<std::size_t>(H), 0);
                    Picture[0] = 'B';
                    Picture[1] = 'M';
                    const std::uint32_t Header[] = {static_cast<std::uint32_t>(Picture.size()), 0,
                                                    static_cast<std::uint32_t>(Offset), 40,
                                                    static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H)};
                    for (std::size_t I = 0; I < 6; ++I)
                        for (int B = 0; B < 4; ++B)
                            Picture[2 + 4 * I + static_cast<std::size_t>(B)] = static_cast<Byte>(Header[I] >> (8 * B));
                    Picture[26] = 1;
                    Picture[28] = static_cast<Byte>(Bpp);
                    for (std::size_t I = 0; I < Colours; ++I)
                        for (int B = 0; B < 3; ++B)
                            Picture[54 + 4 * I + static_cast<std::size_t>(B)] = static_cast<Byte>(Next());
                    const int PerByte = 8 / Bpp;
                    for (int Y = 0; Y < H; ++Y)
                        for (int X = 0; X < W; ++X) {
                            const int Index = static_cast<int>(Next() % (1u << FrameBits));
                            Picture[Offset + static_cast<std::size_t>(Y) * Stride + static_cast<std::size_t>(X / PerByte)] |=
                                static_cast<Byte>(Index << ((PerByte - 1 - X % PerByte) * Bpp));
                        }
                    TGIFColorTable Table;
                    Integer EW = 0, EH = 0;
                    TGIFBytes Stream = EncodeGIFFrame(Picture, Table, EW, EH);
                    ASSERT_EQ(EW, W);
                    ASSERT_EQ(EH, H);
                    // Fewer colours than the depth holds: the rest read grey.
                    Table.Count = std::max<Integer>(1, Table.Count - 1);
                    if (Cut) Stream.resize(std::max<std::size_t>(3, Stream.size() / 2));

                    bool FileCorrupt = false, WordsCorrupt = false;
                    const TGIFBytes File =
                        DecodeGIFFrame(Stream, W, H, FrameBits, Table, Interlaced, true, FileCorrupt);
                    const std::vector<std::uint32_t> Palette = GIFFramePalette(FrameBits, Table);
                    ASSERT_EQ(Palette.size(), Colours);
                    std::vector<std::uint32_t> Words(static_cast<std::size_t>(W) * H, 0xDEADBEEFu);
                    DecodeGIFFramePixels(Stream, W, H, FrameBits, Palette, Interlaced, true, WordsCorrupt,
                                         Words.data());
                    EXPECT_EQ(WordsCorrupt, FileCorrupt);
                    EXPECT_EQ(Words, FileWords(File, W, H, Bpp));
                }
}

// Without the tolerance, a damaged stream fails the same way on both paths.
TEST(JvGIFCodec, PixelWordsFailAsTheBitmapFileDoes) {
    const TGIFBytes Stream = CodeStream(12, {{0, 13}});
    TGIFColorTable Table;
    Table.Count = 4;
    bool Corrupt = false;
    std::vector<std::uint32_t> Words(4);
    EXPECT_THROW(DecodeGIFFrame(Stream, 2, 2, 2, Table, false, false, Corrupt), EInvalidGraphicOperation);
    EXPECT_THROW(DecodeGIFFramePixels(Stream, 2, 2, 2, GIFFramePalette(2, Table), false, false, Corrupt, Words.data()),
                 EInvalidGraphicOperation);
    EXPECT_THROW(GIFFramePalette(9, Table), EInvalidGraphicOperation);
}
