// Device-independent bits read a row at a time: every depth and layout
// against a reader that takes one pixel at a time, as the bits say.
#include "platform/win/Gdi.h"
#include "platform/win/WinInternal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace WinImpl;

namespace {

// One pixel of a row in its own format; indices past the colour table read
// black, as do depths without a reading.
std::uint32_t PixelOf(const BYTE* Row, int X, int Bits, const std::vector<RGBQUAD>& Colors) {
    auto Quad = [&](int I) -> std::uint32_t {
        if (I >= static_cast<int>(Colors.size())) return 0;
        return (std::uint32_t(Colors[I].rgbRed) << 16) | (std::uint32_t(Colors[I].rgbGreen) << 8) |
               Colors[I].rgbBlue;
    };
    switch (Bits) {
    case 1:
        return Quad((Row[X / 8] >> (7 - X % 8)) & 1);
    case 4:
        return Quad((Row[X / 2] >> (X % 2 ? 0 : 4)) & 0xF);
    case 8:
        return Quad(Row[X]);
    case 24:
        return (std::uint32_t(Row[3 * X + 2]) << 16) | (std::uint32_t(Row[3 * X + 1]) << 8) | Row[3 * X];
    case 32:
        return std::uint32_t(Row[4 * X]) | std::uint32_t(Row[4 * X + 1]) << 8 |
               std::uint32_t(Row[4 * X + 2]) << 16 | std::uint32_t(Row[4 * X + 3]) << 24;
    default:
        return 0;
    }
}

struct TDib {
    std::vector<BYTE> Info; // header and colour table
    std::vector<BYTE> Bits;
    std::vector<RGBQUAD> Colors;
    int Stride;
    BITMAPINFO* Header() { return reinterpret_cast<BITMAPINFO*>(Info.data()); }
};

// Bits that vary in every byte (padding included) and, where the depth has
// a colour table, a short one so that some indices fall past it.
TDib MakeDib(int W, int H, int Bits, bool TopDown) {
    TDib D;
    D.Stride = ((W * Bits + 31) / 32) * 4;
    const int Used = Bits > 8 ? 0 : Bits == 1 ? 2 : 3;
    D.Info.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER& I = D.Header()->bmiHeader;
    I.biSize = sizeof(BITMAPINFOHEADER);
    I.biWidth = W;
    I.biHeight = TopDown ? -H : H;
    I.biPlanes = 1;
    I.biBitCount = static_cast<WORD>(Bits);
    I.biCompression = BI_RGB;
    I.biClrUsed = static_cast<DWORD>(Used);
    for (int K = 0; K < Used; ++K) {
        RGBQUAD Q{static_cast<BYTE>(10 + 90 * K), static_cast<BYTE>(200 - 70 * K),
                  static_cast<BYTE>(33 * K + 1), 0};
        D.Colors.push_back(Q);
        std::memcpy(D.Info.data() + sizeof(BITMAPINFOHEADER) + K * sizeof(RGBQUAD), &Q, sizeof Q);
    }
    D.Bits.resize(static_cast<std::size_t>(D.Stride) * H);
    for (std::size_t K = 0; K < D.Bits.size(); ++K)
        D.Bits[K] = static_cast<BYTE>((K * 2654435761u) >> 11);
    return D;
}

const int Depths[] = {1, 4, 8, 24, 32};
const int Widths[] = {1, 3, 7, 9, 13, 33};
constexpr int H = 5;

} // namespace

TEST(GdiBitmapsTest, SetBitsReadEveryRowAsEachPixelSays) {
    for (int Bits : Depths)
        for (int W : Widths)
            for (bool TopDown : {false, true}) {
                SCOPED_TRACE(std::to_string(Bits) + " bits, width " + std::to_string(W) +
                             (TopDown ? ", top-down" : ", bottom-up"));
                TDib D = MakeDib(W, H, Bits, TopDown);
                HBITMAP B = CreateBitmap(W, H, 1, 32, nullptr);
                ASSERT_NE(B, nullptr);
                ASSERT_EQ(SetDIBits(nullptr, B, 0, H, D.Bits.data(), D.Header(), DIB_RGB_COLORS), H);
                const TSurface& S = *BitmapOf(B)->Surface;
                for (int Y = 0; Y < H; ++Y) {
                    const BYTE* Row =
                        D.Bits.data() + static_cast<std::size_t>(TopDown ? Y : H - 1 - Y) * D.Stride;
                    for (int X = 0; X < W; ++X)
                        ASSERT_EQ(S.Row(Y)[X], PixelOf(Row, X, Bits, D.Colors)) << X << "," << Y;
                }
                DeleteObject(B);
            }
}

// Rows wider than the bitmap are cut at its width; pixels past the rows
// handed over keep what they held.
TEST(GdiBitmapsTest, SetBitsStopAtTheBitmapsWidthAndTheRowsGiven) {
    TDib D = MakeDib(9, H, 8, true);
    HBITMAP B = CreateBitmap(6, H, 1, 32, nullptr);
    ASSERT_NE(B, nullptr);
    TSurface& S = *BitmapOf(B)->Surface;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < 6; ++X)
            S.Row(Y)[X] = 0xABCDEF;
    ASSERT_EQ(SetDIBits(nullptr, B, 0, 2, D.Bits.data(), D.Header(), DIB_RGB_COLORS), 2);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < 6; ++X)
            ASSERT_EQ(S.Row(Y)[X], Y < 2 ? PixelOf(&D.Bits[Y * D.Stride], X, 8, D.Colors) : 0xABCDEFu)
                << X << "," << Y;
    DeleteObject(B);
}

TEST(GdiBitmapsTest, SectionBitsWrittenByTheCallerReadAsEachPixelSays) {
    for (int Bits : {1, 4, 8, 24})
        for (int W : Widths)
            for (bool TopDown : {false, true}) {
                SCOPED_TRACE(std::to_string(Bits) + " bits, width " + std::to_string(W) +
                             (TopDown ? ", top-down" : ", bottom-up"));
                TDib D = MakeDib(W, H, Bits, TopDown);
                void* Section = nullptr;
                HBITMAP B = CreateDIBSection(nullptr, D.Header(), DIB_RGB_COLORS, &Section, nullptr, 0);
                ASSERT_NE(B, nullptr);
                std::memcpy(Section, D.Bits.data(), D.Bits.size());
                SyncForeignToSurface(*BitmapOf(B));
                const TSurface& S = *BitmapOf(B)->Surface;
                for (int Y = 0; Y < H; ++Y) {
                    const BYTE* Row =
                        D.Bits.data() + static_cast<std::size_t>(TopDown ? Y : H - 1 - Y) * D.Stride;
                    for (int X = 0; X < W; ++X)
                        ASSERT_EQ(S.Row(Y)[X], PixelOf(Row, X, Bits, D.Colors)) << X << "," << Y;
                }
                DeleteObject(B);
            }
}

// What the caller wrote into a section reaches its pixels when that one
// bitmap is flushed.
TEST(GdiBitmapsTest, AFlushOfOneBitmapReadsTheSectionBitsTheCallerWrote) {
    for (int Bits : {1, 8, 24}) {
        SCOPED_TRACE(std::to_string(Bits) + " bits");
        TDib D = MakeDib(13, H, Bits, true);
        void* Section = nullptr;
        HBITMAP B = CreateDIBSection(nullptr, D.Header(), DIB_RGB_COLORS, &Section, nullptr, 0);
        ASSERT_NE(B, nullptr);
        std::memcpy(Section, D.Bits.data(), D.Bits.size());
        EXPECT_TRUE(GdiFlushBitmap(B));
        const TSurface& S = *BitmapOf(B)->Surface;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < 13; ++X)
                ASSERT_EQ(S.Row(Y)[X],
                          PixelOf(&D.Bits[static_cast<std::size_t>(Y) * D.Stride], X, Bits, D.Colors))
                    << X << "," << Y;
        DeleteObject(B);
    }
    EXPECT_FALSE(GdiFlushBitmap(nullptr));
}

// Device-dependent bits: rows padded to 16 bits, top-down, one bit black
// and white or 32 bits without their fourth byte.
TEST(GdiBitmapsTest, DeviceBitsReadAsEachPixelSays) {
    const std::vector<RGBQUAD> Mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    for (int Bits : {1, 32})
        for (int W : Widths) {
            SCOPED_TRACE(std::to_string(Bits) + " bits, width " + std::to_string(W));
            const int Stride = ((W * Bits + 15) / 16) * 2;
            std::vector<BYTE> Src(static_cast<std::size_t>(Stride) * H);
            for (std::size_t K = 0; K < Src.size(); ++K)
                Src[K] = static_cast<BYTE>((K * 2654435761u) >> 9);
            HBITMAP B = CreateBitmap(W, H, 1, Bits, Src.data());
            ASSERT_NE(B, nullptr);
            const TSurface& S = *BitmapOf(B)->Surface;
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W; ++X)
                    ASSERT_EQ(S.Row(Y)[X], PixelOf(&Src[Y * Stride], X, Bits, Mono) & 0xFFFFFF)
                        << X << "," << Y;
            DeleteObject(B);
        }
}

// Rows of one-byte indexes through a full table with all four bytes of its
// words set, every way the processor allows against one lookup a pixel:
// widths below, at and past each way's block (8 and 64 pixels) with every
// remainder, rows starting at odd addresses, and nothing written past N.
TEST(GdiBitmapsTest, IndexRowsReadEveryWayAsTheTableSays) {
    std::mt19937 Random(3);
    std::uint32_t Lut[256];
    for (std::uint32_t& L : Lut)
        L = static_cast<std::uint32_t>(Random());
    std::vector<std::uint8_t> Src(2200);
    for (std::uint8_t& B : Src)
        B = static_cast<std::uint8_t>(Random());
    // Every index at least once.
    for (int I = 0; I < 256; ++I)
        Src[static_cast<std::size_t>(I) * 7 % Src.size()] = static_cast<std::uint8_t>(I);
    std::vector<int> Widths;
    for (int W = 0; W <= 200; ++W)
        Widths.push_back(W);
    for (int W : {255, 256, 257, 1023, 1024, 1025, 2100})
        Widths.push_back(W);
    TIndexRowExpander Full(Lut);
    for (int Way = Full.Way(); Way >= 0; --Way) {
        TIndexRowExpander Expand(Lut);
        Expand.Limit(Way);
        ASSERT_EQ(Expand.Way(), Way);
        for (int W : Widths)
            for (int Shift : {0, 1, 3}) {
                SCOPED_TRACE(testing::Message() << "way " << Way << ", width " << W << ", shift " << Shift);
                std::vector<std::uint32_t> Dst(static_cast<std::size_t>(W) + 8, 0xDEADBEEFu);
                Expand(Dst.data() + Shift, Src.data() + Shift, W);
                for (int X = 0; X < Shift; ++X)
                    ASSERT_EQ(Dst[static_cast<std::size_t>(X)], 0xDEADBEEFu);
                for (int X = 0; X < W; ++X)
                    ASSERT_EQ(Dst[static_cast<std::size_t>(Shift + X)], Lut[Src[static_cast<std::size_t>(Shift + X)]])
                        << X;
                for (std::size_t X = static_cast<std::size_t>(Shift + W); X < Dst.size(); ++X)
                    ASSERT_EQ(Dst[X], 0xDEADBEEFu);
            }
    }
}

// Bits of 8 with a full colour table, a row as wide as one block of the
// widest way and more: every pixel as the table says.
TEST(GdiBitmapsTest, SetBitsOfFullColourTablesReadEveryIndex) {
    for (int W : {64, 77, 200}) {
        SCOPED_TRACE(W);
        TDib D = MakeDib(W, H, 8, false);
        D.Header()->bmiHeader.biClrUsed = 0;
        D.Colors.clear();
        for (int K = 0; K < 256; ++K) {
            RGBQUAD Q{static_cast<BYTE>(K), static_cast<BYTE>(255 - K), static_cast<BYTE>(K * 37), 0};
            D.Colors.push_back(Q);
            std::memcpy(D.Info.data() + sizeof(BITMAPINFOHEADER) + K * sizeof(RGBQUAD), &Q, sizeof Q);
        }
        HBITMAP B = CreateBitmap(W, H, 1, 32, nullptr);
        ASSERT_NE(B, nullptr);
        ASSERT_EQ(SetDIBits(nullptr, B, 0, H, D.Bits.data(), D.Header(), DIB_RGB_COLORS), H);
        const TSurface& S = *BitmapOf(B)->Surface;
        for (int Y = 0; Y < H; ++Y) {
            const BYTE* Row = D.Bits.data() + static_cast<std::size_t>(H - 1 - Y) * D.Stride;
            for (int X = 0; X < W; ++X)
                ASSERT_EQ(S.Row(Y)[X], PixelOf(Row, X, 8, D.Colors)) << X << "," << Y;
        }
        DeleteObject(B);
    }
}
