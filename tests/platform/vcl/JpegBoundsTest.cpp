// The JPEG reader's bounds on untrusted data: a header claiming a huge
// image, or a large one out of proportion to the bytes that follow, and a
// file with an absurd number of scans are refused with the codec's error
// number before the work is done; files within the bounds still decode.
#include "platform/rtl/Stream.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <jerror.h>
}

namespace {
using TBytes = std::vector<Byte>;

TBytes EncodeSample(bool Progressive) {
    TBitmap B(32, 16);
    B.GetCanvas()->GetBrush()->SetColor(RGB(200, 40, 40));
    B.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    B.GetCanvas()->GetBrush()->SetColor(RGB(30, 60, 220));
    B.GetCanvas()->FillRect(TRect{16, 0, 32, 16});
    TJPEGImage J;
    J.SetProgressiveEncoding(Progressive);
    J.Assign(&B);
    J.JPEGNeeded();
    return J.GetData();
}

// The offset of the first marker segment with the code (FF Code), walking
// the segments from after SOI; npos when absent.
std::size_t FindSegment(const TBytes& D, Byte Code) {
    std::size_t I = 2;
    while (I + 4 <= D.size() && D[I] == 0xFF) {
        if (D[I + 1] == Code) return I;
        I += 2 + ((std::size_t(D[I + 2]) << 8) | D[I + 3]);
    }
    return std::string::npos;
}

// The sample with its frame header claiming Width x Height.
TBytes WithSize(bool Progressive, Word Width, Word Height) {
    TBytes D = EncodeSample(Progressive);
    std::size_t Sof = FindSegment(D, Progressive ? 0xC2 : 0xC0);
    EXPECT_NE(Sof, std::string::npos);
    if (Sof == std::string::npos) return D;
    D[Sof + 5] = static_cast<Byte>(Height >> 8);
    D[Sof + 6] = static_cast<Byte>(Height);
    D[Sof + 7] = static_cast<Byte>(Width >> 8);
    D[Sof + 8] = static_cast<Byte>(Width);
    return D;
}

// The progressive sample with all its scans repeated Times times.
TBytes WithScansRepeated(int Times) {
    TBytes D = EncodeSample(true);
    std::size_t Sos = FindSegment(D, 0xDA);
    EXPECT_NE(Sos, std::string::npos);
    EXPECT_GE(D.size(), Sos + 2);
    if (Sos == std::string::npos || D.size() < Sos + 2) return D;
    TBytes Scans(D.begin() + static_cast<std::ptrdiff_t>(Sos), D.end() - 2); // up to EOI
    TBytes R(D.begin(), D.begin() + static_cast<std::ptrdiff_t>(Sos));
    for (int I = 0; I < Times; ++I)
        R.insert(R.end(), Scans.begin(), Scans.end());
    R.push_back(0xFF);
    R.push_back(0xD9);
    return R;
}

TBytes FileBytes(const char* Path) {
    std::ifstream In(std::string(KELDRO_SOURCE_DIR) + "/" + Path, std::ios::binary);
    EXPECT_TRUE(In.good()) << Path;
    return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

struct TBoundCase {
    const char* Name;
    TBytes Data;
    int Code; // the expected error number; 0: decodes
};

std::string DecodeError(const TBytes& Data) {
    TMemoryStream S;
    S.Write(Data.data(), static_cast<LongInt>(Data.size()));
    S.SetPosition(0);
    TJPEGImage J;
    try {
        J.LoadFromStream(&S);
        J.DIBNeeded();
    } catch (const EJPEG& E) {
        return E.GetMessage();
    }
    return "";
}
} // namespace

TEST(JpegBounds, HugeHeadersAndEndlessScansAreRefusedNormalFilesDecode) {
    const std::vector<TBoundCase> Cases = {
        {"baseline as it is", EncodeSample(false), 0},
        {"progressive as it is", EncodeSample(true), 0},
        {"baseline claiming 65535 x 65535", WithSize(false, 65535, 65535), JERR_IMAGE_TOO_BIG},
        {"progressive claiming 60000 x 60000", WithSize(true, 60000, 60000), JERR_IMAGE_TOO_BIG},
        {"progressive claiming 8193 x 8192", WithSize(true, 8193, 8192), JERR_IMAGE_TOO_BIG},
        {"progressive claiming 2000 x 1000 (short data)", WithSize(true, 2000, 1000), 0},
        {"baseline claiming 2048 x 2048 (short data)", WithSize(false, 2048, 2048), 0},
        {"baseline claiming 2049 x 2048 (short data)", WithSize(false, 2049, 2048), JERR_IMAGE_TOO_BIG},
        {"progressive claiming 4096 x 4096 (short data)", WithSize(true, 4096, 4096), JERR_IMAGE_TOO_BIG},
        {"713 bytes claiming 8192 x 8192", FileBytes("tests/fixtures/vcl/oversized_header.jpg"),
         JERR_IMAGE_TOO_BIG},
        // A comment of 65,536 bytes once bought 8192 x 8192: only coded
        // image data counts against the size a header claims.
        {"baseline claiming 8192 x 8192 padded by a comment",
         FileBytes("tests/fixtures/seeds/graphic_load_fuzz/jpeg-comment-padding-baseline.jpg"),
         JERR_IMAGE_TOO_BIG},
        {"progressive claiming 8192 x 8192 padded by a comment",
         FileBytes("tests/fixtures/seeds/graphic_load_fuzz/jpeg-comment-padding-progressive.jpg"),
         JERR_IMAGE_TOO_BIG},
        // Enough coded data for the size claimed, but more pixels than any
        // picture may have: the header bound alone refuses these.
        {"baseline claiming 8200 x 8200 with its coded data",
         FileBytes("tests/fixtures/seeds/graphic_load_fuzz/jpeg-over-max-pixels-baseline.jpg"),
         JERR_IMAGE_TOO_BIG},
        {"progressive claiming 8200 x 8200 with its coded data",
         FileBytes("tests/fixtures/seeds/graphic_load_fuzz/jpeg-over-max-pixels-progressive.jpg"),
         JERR_IMAGE_TOO_BIG},
        // The sample has 10 scans: 60 decode, 70 are more than real files hold.
        {"progressive with scans repeated 5 times", WithScansRepeated(5), 0},
        {"progressive with scans repeated 6 times", WithScansRepeated(6), 0},
        {"progressive with scans repeated 7 times", WithScansRepeated(7), JERR_BAD_PROGRESSION},
        {"progressive with scans repeated 30 times", WithScansRepeated(30), JERR_BAD_PROGRESSION},
        {"progressive with scans repeated 200 times", WithScansRepeated(200), JERR_BAD_PROGRESSION},
        // A file of another encoder, its 10 scans repeated to 70.
        {"another encoder's scans repeated to 70",
         FileBytes("tests/fixtures/seeds/graphic_load_fuzz/jpeg-scans-repeated.jpg"), JERR_BAD_PROGRESSION},
    };
    for (const TBoundCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Expected = C.Code ? "JPEG error #" + std::to_string(C.Code) : "";
        const UInt64 Before = TJPEGImage::DecodedPixelsHeld();
        TJPEGImage::ResetDecodedPixelsPeak();
        EXPECT_EQ(DecodeError(C.Data), Expected);
        // A refused file leaves nothing decoded behind.
        if (C.Code) {
            EXPECT_EQ(TJPEGImage::DecodedPixelsPeak(), Before);
        }
    }
}

// A file with its scans repeated past the bound draws nothing, every time,
// and costs no decoding; a repaint does not try it again.
TEST(JpegBounds, TooManyScansAreRefusedWhenDrawnToo) {
    const TBytes D = WithScansRepeated(7);
    TMemoryStream S;
    S.Write(D.data(), static_cast<LongInt>(D.size()));
    S.SetPosition(0);
    TJPEGImage J;
    J.LoadFromStream(&S);
    TBitmap Sheet(40, 20);
    for (int I = 0; I < 2; ++I) {
        const UInt64 Before = TJPEGImage::DecodedPixelsHeld();
        const UInt64 Tries = TJPEGImage::DecodeCount();
        TJPEGImage::ResetDecodedPixelsPeak();
        try {
            J.Draw(Sheet.GetCanvas(), TRect{0, 0, 32, 16});
            ADD_FAILURE() << "drawn";
        } catch (const EJPEG& E) {
            EXPECT_EQ(E.GetMessage(), "JPEG error #" + std::to_string(JERR_BAD_PROGRESSION));
        }
        EXPECT_EQ(TJPEGImage::DecodedPixelsPeak(), Before);
        EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Before);
        EXPECT_EQ(TJPEGImage::DecodeCount() - Tries, I == 0 ? 1u : 0u) << "tried once";
    }
    // New data is tried afresh.
    TMemoryStream Good;
    const TBytes G = EncodeSample(true);
    Good.Write(G.data(), static_cast<LongInt>(G.size()));
    Good.SetPosition(0);
    J.LoadFromStream(&Good);
    J.Draw(Sheet.GetCanvas(), TRect{0, 0, 32, 16});
    EXPECT_GT(GetBValue(Sheet.GetCanvas()->GetPixel(24, 8)), 150) << "the new picture is drawn";
}

TEST(JpegBounds, TheClaimedSizeIsStillReportedAfterLoading) {
    TBytes D = WithSize(true, 60000, 50000);
    TMemoryStream S;
    S.Write(D.data(), static_cast<LongInt>(D.size()));
    S.SetPosition(0);
    TJPEGImage J;
    J.LoadFromStream(&S);
    EXPECT_EQ(J.GetWidth(), 60000);
    EXPECT_EQ(J.GetHeight(), 50000);
    EXPECT_THROW(J.DIBNeeded(), EJPEG);
}

// Drawing decodes at the smallest of the codec's scales (1, 1/2, 1/4, 1/8)
// that still covers the rectangle and keeps that picture alone: the pixels
// held grow by it and come back when the image goes. The codec writes its
// rows straight into the bitmap, so the peak is the decoded size.
TEST(JpegBounds, DrawingDecodesNoLargerThanDrawnAndKeepsThatPicture) {
    TBitmap Source(1024, 768);
    Source.GetCanvas()->GetBrush()->SetColor(RGB(30, 160, 60));
    Source.GetCanvas()->FillRect(TRect{0, 0, 1024, 768});
    TJPEGImage J;
    J.Assign(&Source);
    J.JPEGNeeded();
    TMemoryStream S;
    S.Write(J.GetData().data(), static_cast<LongInt>(J.GetData().size()));
    const struct {
        TRect Drawn;
        UInt64 Decoded; // pixels
    } Cases[] = {
        {{0, 0, 100, 60}, 128 * 96},      {{0, 0, 128, 96}, 128 * 96},   {{0, 0, 129, 96}, 256 * 192},
        {{0, 0, 200, 100}, 256 * 192},    {{0, 0, 300, 100}, 512 * 384}, {{0, 0, 600, 300}, 1024 * 768},
        {{0, 0, 2048, 1536}, 1024 * 768},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Drawn.Right - C.Drawn.Left) + " x " +
                     std::to_string(C.Drawn.Bottom - C.Drawn.Top));
        S.SetPosition(0);
        TBitmap Sheet(64, 64);
        const UInt64 Before = TJPEGImage::DecodedPixelsHeld();
        {
            TJPEGImage Loaded;
            Loaded.LoadFromStream(&S);
            TJPEGImage::ResetDecodedPixelsPeak();
            Loaded.Draw(Sheet.GetCanvas(), C.Drawn);
            EXPECT_EQ(TJPEGImage::DecodedPixelsPeak() - Before, C.Decoded);
            EXPECT_EQ(TJPEGImage::DecodedPixelsHeld() - Before, C.Decoded);
        }
        EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Before);
        const COLORREF P = Sheet.GetCanvas()->GetPixel(20, 20);
        EXPECT_GT(GetGValue(P), 120) << "the picture was drawn";
        EXPECT_LT(GetRValue(P), 80);
    }
    // The bitmap asked for is the whole picture, and is kept until the data changes.
    S.SetPosition(0);
    TJPEGImage Loaded;
    Loaded.LoadFromStream(&S);
    const UInt64 Before = TJPEGImage::DecodedPixelsHeld();
    EXPECT_EQ(Loaded.GetBitmap()->GetWidth(), 1024);
    EXPECT_EQ(TJPEGImage::DecodedPixelsHeld() - Before, 1024u * 768u);
    Loaded.SetScale(jsHalf);
    EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Before);
}

// Drawn smaller than it is, a JPEG decodes at the smallest of the codec's
// scales that still covers the rectangle (the counters say which), and
// shows what its full decode stretched there shows, within what the
// codec's averaging of blocks makes of picking pixels: every channel within
// 48 of it and, over the rectangle, within 4 on average.
TEST(JpegBounds, ReducedScalesShowWhatTheFullDecodeStretchedShows) {
    TBitmap Source(256, 192);
    for (int Y = 0; Y < 192; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(Source.GetScanLine(Y));
        for (int X = 0; X < 256; ++X)
            Row[X] = (std::uint32_t(X) << 16) | (std::uint32_t(Y) << 8) | std::uint32_t((X + Y) / 2);
    }
    TJPEGImage Encoder;
    Encoder.SetCompressionQuality(95);
    Encoder.Assign(&Source);
    Encoder.JPEGNeeded();
    TMemoryStream S;
    S.Write(Encoder.GetData().data(), static_cast<LongInt>(Encoder.GetData().size()));
    S.SetPosition(0);
    TJPEGImage Full;
    Full.LoadFromStream(&S);
    TBitmap* FullBits = Full.GetBitmap();
    ASSERT_EQ(FullBits->GetWidth(), 256);
    const struct {
        TRect Drawn;
        TJPEGScale Scale;
    } Cases[] = {
        {{3, 2, 259, 194}, jsFullSize}, {{3, 2, 131, 98}, jsHalf},   {{3, 2, 67, 50}, jsQuarter},
        {{3, 2, 35, 26}, jsEighth},     {{3, 2, 103, 92}, jsHalf},   {{3, 2, 36, 26}, jsQuarter},
        {{3, 2, 20, 10}, jsEighth},     {{3, 2, 303, 202}, jsFullSize},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Drawn.Right - C.Drawn.Left) + " x " +
                     std::to_string(C.Drawn.Bottom - C.Drawn.Top));
        TBitmap Stretched(310, 210), Drawn(310, 210);
        for (TBitmap* B : {&Stretched, &Drawn}) {
            B->GetCanvas()->GetBrush()->SetColor(clWhite);
            B->GetCanvas()->FillRect(TRect{0, 0, 310, 210});
        }
        Stretched.GetCanvas()->StretchDraw(C.Drawn, FullBits);
        S.SetPosition(0);
        TJPEGImage J;
        J.LoadFromStream(&S);
        UInt64 Before[4];
        for (int I = 0; I < 4; ++I)
            Before[I] = TJPEGImage::DecodeCountAt(TJPEGScale(I));
        J.Draw(Drawn.GetCanvas(), C.Drawn);
        for (int I = 0; I < 4; ++I)
            EXPECT_EQ(TJPEGImage::DecodeCountAt(TJPEGScale(I)) - Before[I], I == int(C.Scale) ? 1u : 0u)
                << "decodes at 1/" << (1 << I);
        int Worst = 0;
        long long Sum = 0, Channels = 0;
        for (int Y = C.Drawn.Top; Y < C.Drawn.Bottom; ++Y)
            for (int X = C.Drawn.Left; X < C.Drawn.Right; ++X) {
                const COLORREF A = Stretched.GetCanvas()->GetPixel(X, Y), B = Drawn.GetCanvas()->GetPixel(X, Y);
                for (int D : {int(GetRValue(A)) - GetRValue(B), int(GetGValue(A)) - GetGValue(B),
                              int(GetBValue(A)) - GetBValue(B)}) {
                    Worst = std::max(Worst, std::abs(D));
                    Sum += std::abs(D);
                    ++Channels;
                }
            }
        EXPECT_LE(Worst, 48);
        EXPECT_LE(Sum, 4 * Channels);
        EXPECT_EQ(Drawn.GetCanvas()->GetPixel(C.Drawn.Right, C.Drawn.Bottom), clWhite) << "nothing beyond";
    }
}

// A repaint draws the picture kept from the last drawing: at the same size,
// or any size that needs the same scale, nothing is decoded; a size that
// needs another scale decodes once more and keeps that one beside it, so a
// step back to the first size decodes nothing; a change of a decoding
// option or of the data drops what is kept.
TEST(JpegBounds, RepaintsDrawTheKeptPicture) {
    TBitmap Source(1024, 768);
    Source.GetCanvas()->GetBrush()->SetColor(RGB(200, 40, 40));
    Source.GetCanvas()->FillRect(TRect{0, 0, 1024, 768});
    TJPEGImage Encoder;
    Encoder.Assign(&Source);
    Encoder.JPEGNeeded();
    TMemoryStream S;
    S.Write(Encoder.GetData().data(), static_cast<LongInt>(Encoder.GetData().size()));
    S.SetPosition(0);
    TJPEGImage J;
    J.LoadFromStream(&S);
    const UInt64 Held = TJPEGImage::DecodedPixelsHeld();
    const struct {
        const char* What;
        TRect Drawn;
        UInt64 Decodes; // decodes this drawing begins
        UInt64 Kept;    // pixels kept after it
    } Steps[] = {
        {"first drawing", {0, 0, 120, 90}, 1, 128 * 96},
        {"same size", {0, 0, 120, 90}, 0, 128 * 96},
        {"same size elsewhere", {10, 5, 130, 95}, 0, 128 * 96},
        {"smaller, same scale", {0, 0, 100, 60}, 0, 128 * 96},
        {"larger, another scale", {0, 0, 300, 200}, 1, 128 * 96 + 512 * 384},
        {"that size again", {0, 0, 300, 200}, 0, 128 * 96 + 512 * 384},
        {"back to the first", {0, 0, 120, 90}, 0, 128 * 96 + 512 * 384},
    };
    TBitmap Sheet(320, 220);
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.What);
        const UInt64 Before = TJPEGImage::DecodeCount();
        Sheet.GetCanvas()->GetBrush()->SetColor(clWhite);
        Sheet.GetCanvas()->FillRect(TRect{0, 0, 320, 220});
        J.Draw(Sheet.GetCanvas(), Step.Drawn);
        EXPECT_EQ(TJPEGImage::DecodeCount() - Before, Step.Decodes);
        EXPECT_EQ(TJPEGImage::DecodedPixelsHeld() - Held, Step.Kept);
        const COLORREF P = Sheet.GetCanvas()->GetPixel(Step.Drawn.Left + 30, Step.Drawn.Top + 30);
        EXPECT_GT(GetRValue(P), 160) << "the picture was drawn";
        EXPECT_LT(GetGValue(P), 80);
    }
    // What a repaint copies is what stretching the decoded picture draws.
    {
        TJPEGImage Eighth;
        S.SetPosition(0);
        Eighth.LoadFromStream(&S);
        Eighth.SetScale(jsEighth);
        TBitmap Direct(320, 220), Repainted(320, 220);
        for (TBitmap* B : {&Direct, &Repainted}) {
            B->GetCanvas()->GetBrush()->SetColor(clWhite);
            B->GetCanvas()->FillRect(TRect{0, 0, 320, 220});
        }
        const TRect R{7, 5, 127, 95};
        Direct.GetCanvas()->StretchDraw(R, Eighth.GetBitmap());
        J.Draw(Repainted.GetCanvas(), R);
        J.Draw(Repainted.GetCanvas(), R);
        int Differ = 0;
        for (int Y = 0; Y < 220; ++Y)
            for (int X = 0; X < 320; ++X)
                Differ += Direct.GetCanvas()->GetPixel(X, Y) != Repainted.GetCanvas()->GetPixel(X, Y);
        EXPECT_EQ(Differ, 0);
    }
    // A metafile records the decoded picture itself, not a copy of the size
    // drawn: played at another size later, it keeps what the scale holds.
    for (int Time = 0; Time < 2; ++Time) {
        TMetafile Meta;
        Meta.SetWidth(200);
        Meta.SetHeight(150);
        {
            TMetafileCanvas Canvas(&Meta, nullptr);
            J.Draw(&Canvas, TRect{0, 0, 120, 90});
        }
        std::vector<std::pair<int, int>> Sources;
        EnumEnhMetaFileBits(Meta.GetData().data(), Meta.GetData().size(),
                            [&](DWORD Type, const std::uint8_t* Record, std::size_t Size) {
                                if (Type == EMR_STRETCHDIBITS && Size >= 48) {
                                    std::int32_t W = 0, H = 0;
                                    std::memcpy(&W, Record + 40, 4);
                                    std::memcpy(&H, Record + 44, 4);
                                    Sources.emplace_back(W, H);
                                }
                                return true;
                            });
        EXPECT_EQ(Sources, (std::vector<std::pair<int, int>>{{128, 96}})) << Time;
    }
    // A decoding option dropped what was kept: the next drawing decodes.
    J.SetGrayscale(true);
    EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Held);
    UInt64 Before = TJPEGImage::DecodeCount();
    J.Draw(Sheet.GetCanvas(), TRect{0, 0, 120, 90});
    EXPECT_EQ(TJPEGImage::DecodeCount() - Before, 1u);
    // So did new data.
    S.SetPosition(0);
    J.LoadFromStream(&S);
    EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Held);
    Before = TJPEGImage::DecodeCount();
    J.Draw(Sheet.GetCanvas(), TRect{0, 0, 120, 90});
    J.Draw(Sheet.GetCanvas(), TRect{0, 0, 120, 90});
    EXPECT_EQ(TJPEGImage::DecodeCount() - Before, 1u);
    // The whole bitmap, once asked for, is what drawing uses.
    EXPECT_EQ(J.GetBitmap()->GetWidth(), 1024);
    EXPECT_EQ(TJPEGImage::DecodedPixelsHeld() - Held, 1024u * 768u);
    Before = TJPEGImage::DecodeCount();
    J.Draw(Sheet.GetCanvas(), TRect{0, 0, 120, 90});
    EXPECT_EQ(TJPEGImage::DecodeCount(), Before);
}

namespace {
// The budget of what drawing keeps, for one test.
struct TBudgetScope {
    explicit TBudgetScope(UInt64 Pixels) : Saved(TJPEGImage::KeptPixelsBudget()) {
        TJPEGImage::SetKeptPixelsBudget(Pixels);
    }
    ~TBudgetScope() { TJPEGImage::SetKeptPixelsBudget(Saved); }
    UInt64 Saved;
};

TBytes Encoded(int Width, int Height, COLORREF Colour) {
    TBitmap Source(Width, Height);
    Source.GetCanvas()->GetBrush()->SetColor(TColor(Colour));
    Source.GetCanvas()->FillRect(TRect{0, 0, Width, Height});
    TJPEGImage J;
    J.Assign(&Source);
    J.JPEGNeeded();
    return J.GetData();
}

void LoadInto(TJPEGImage& J, const TBytes& Data) {
    TMemoryStream S;
    S.Write(Data.data(), static_cast<LongInt>(Data.size()));
    S.SetPosition(0);
    J.LoadFromStream(&S);
}
} // namespace

// Drawing keeps each image's decode and its copy at the drawn size, held to
// one budget across the images: a drawing that would pass it drops what the
// least recently drawn others keep, their decodes first (a copy at the
// drawn size repaints without one), then their copies, which decode again
// when next drawn.
TEST(JpegBounds, WhatDrawingKeepsStaysWithinTheBudgetDroppingTheLeastRecentlyDrawn) {
    // 1024 x 768 drawn at 120 x 90: a decode of 128 x 96 and a copy of 120 x 90.
    constexpr UInt64 Decoded = 128 * 96, Copy = 120 * 90, Each = Decoded + Copy;
    const TRect R{0, 0, 120, 90};
    const UInt64 Before = TJPEGImage::KeptPixels();
    TBudgetScope Budget(Before + 3 * Each);
    const COLORREF Colours[5] = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200), RGB(200, 200, 40),
                                 RGB(40, 200, 200)};
    std::vector<std::unique_ptr<TJPEGImage>> Images(5);
    auto Load = [&] {
        for (int I = 0; I < 5; ++I) {
            Images[I] = std::make_unique<TJPEGImage>();
            LoadInto(*Images[I], Encoded(1024, 768, Colours[I]));
        }
    };
    Load();
    TBitmap Sheet(130, 100);
    // Draws image I (at Rect) and says how often it decoded; the sheet
    // shows its colour and what is kept stays within the budget.
    auto Draw = [&](int I, const TRect& Rect, bool Fits = true) {
        SCOPED_TRACE(I);
        const UInt64 Decodes = TJPEGImage::DecodeCount();
        Sheet.GetCanvas()->GetBrush()->SetColor(clWhite);
        Sheet.GetCanvas()->FillRect(TRect{0, 0, 130, 100});
        Images[I]->Draw(Sheet.GetCanvas(), Rect);
        const COLORREF P = Sheet.GetCanvas()->GetPixel(Rect.Left + 50, Rect.Top + 40);
        EXPECT_NEAR(GetRValue(P), GetRValue(Colours[I]), 12);
        EXPECT_NEAR(GetGValue(P), GetGValue(Colours[I]), 12);
        EXPECT_NEAR(GetBValue(P), GetBValue(Colours[I]), 12);
        if (Fits) {
            EXPECT_LE(TJPEGImage::KeptPixels(), TJPEGImage::KeptPixelsBudget()) << "within the budget";
        }
        return TJPEGImage::DecodeCount() - Decodes;
    };
    // Five drawn: every copy kept, the decodes of the four drawn first dropped.
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(Draw(I, R), 1u);
    EXPECT_EQ(TJPEGImage::KeptPixels() - Before, 5 * Copy + Decoded);
    for (int I : {0, 1, 2, 3, 4})
        EXPECT_EQ(Draw(I, R), 0u) << "a repaint copies";
    EXPECT_EQ(Draw(0, TRect{0, 0, 100, 60}), 1u) << "another size needs the decode";

    // Room for three copies and a decode: the least recently drawn lose
    // their copies too.
    Load();
    EXPECT_EQ(TJPEGImage::KeptPixels(), Before);
    TJPEGImage::SetKeptPixelsBudget(Before + 3 * Copy + Decoded);
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(Draw(I, R), 1u);
    // 2 and 3 keep their copies, 4 its copy and decode.
    const struct {
        int Image;
        UInt64 Decodes;
    } Steps[] = {{2, 0}, {3, 0}, {4, 0}, {0, 1}, {3, 0}, {4, 0}, {2, 1}, {0, 1}};
    for (const auto& Step : Steps)
        EXPECT_EQ(Draw(Step.Image, R), Step.Decodes) << Step.Image;

    // A smaller budget drops at once, the most recently drawn copy last;
    // freed images give back what they kept.
    TJPEGImage::SetKeptPixelsBudget(Before + Copy);
    EXPECT_EQ(TJPEGImage::KeptPixels() - Before, Copy);
    EXPECT_EQ(Draw(0, R), 0u) << "the most recent stays";
    for (auto& Image : Images)
        Image.reset();
    EXPECT_EQ(TJPEGImage::KeptPixels(), Before);
    Load();
    // Where a copy fits but not its decode too, the image just drawn keeps
    // its copy alone; where not even a copy fits, it still keeps that, until
    // another is drawn.
    for (const UInt64 Room : {Copy + 1, Copy / 2}) {
        SCOPED_TRACE(Room);
        TJPEGImage::SetKeptPixelsBudget(Before + Room);
        EXPECT_EQ(Draw(4, R, Room > Copy), 1u);
        EXPECT_EQ(TJPEGImage::KeptPixels() - Before, Copy);
        EXPECT_EQ(Draw(4, R, Room > Copy), 0u);
        EXPECT_EQ(Draw(1, R, Room > Copy), 1u);
        EXPECT_EQ(TJPEGImage::KeptPixels() - Before, Copy);
        EXPECT_EQ(Draw(4, R, Room > Copy), 1u);
    }
}

// A file of more scans than real files hold is refused by the count before
// the codec reads any of them; within the bound every scan is read.
TEST(JpegBounds, TooManyScansAreRefusedBeforeTheFirstIsRead) {
    const struct {
        const char* Name;
        TBytes Data;
        int Code;
        UInt64 Scans; // the file holds; 0: the codec reads none
    } Cases[] = {
        {"10 scans", WithScansRepeated(1), 0, 10},
        {"60 scans", WithScansRepeated(6), 0, 60},
        {"70 scans", WithScansRepeated(7), JERR_BAD_PROGRESSION, 0},
        {"120 scans", WithScansRepeated(12), JERR_BAD_PROGRESSION, 0},
        {"another encoder's 70", FileBytes("tests/fixtures/seeds/graphic_load_fuzz/jpeg-scans-repeated.jpg"),
         JERR_BAD_PROGRESSION, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const UInt64 Before = TJPEGImage::ScansRead();
        EXPECT_EQ(DecodeError(C.Data), C.Code ? "JPEG error #" + std::to_string(C.Code) : "");
        const UInt64 Read = TJPEGImage::ScansRead() - Before;
        if (C.Scans == 0) {
            EXPECT_EQ(Read, 0u);
        } else {
            EXPECT_GE(Read, 1u);
            EXPECT_LE(Read, C.Scans);
        }
    }
}

// A picture drawn where no copy at the drawn size is made (a metafile, a
// printer) keeps only its decode: making room drops the decodes that a copy
// at the drawn size stands in for before any copy, and such a picture's
// decode goes only where the copies of the pictures drawn before it went
// too, as it is all that picture has.
TEST(JpegBounds, MakingRoomDropsDecodesThatACopyStandsInForBeforeAnyCopy) {
    constexpr UInt64 Decoded = 128 * 96, Copy = 120 * 90;
    const TRect R{0, 0, 120, 90};
    const UInt64 Before = TJPEGImage::KeptPixels();
    // Room for the screen picture's decode and copy and the recorded one's
    // decode: a third picture's decode and copy need the first's decode and
    // its copy too.
    TBudgetScope Budget(Before + Decoded + Copy + Decoded);
    TJPEGImage OnScreen, Recorded, Third;
    LoadInto(OnScreen, Encoded(1024, 768, RGB(200, 40, 40)));
    LoadInto(Recorded, Encoded(1024, 768, RGB(40, 200, 40)));
    LoadInto(Third, Encoded(1024, 768, RGB(40, 40, 200)));
    TBitmap Sheet(130, 100);
    auto Record = [&] {
        const UInt64 Decodes = TJPEGImage::DecodeCount();
        TMetafile Meta;
        Meta.SetWidth(130);
        Meta.SetHeight(100);
        TMetafileCanvas Canvas(&Meta, nullptr);
        Recorded.Draw(&Canvas, R);
        return TJPEGImage::DecodeCount() - Decodes;
    };
    auto Show = [&](TJPEGImage& J) {
        const UInt64 Decodes = TJPEGImage::DecodeCount();
        J.Draw(Sheet.GetCanvas(), R);
        return TJPEGImage::DecodeCount() - Decodes;
    };
    EXPECT_EQ(Show(OnScreen), 1u);
    EXPECT_EQ(Record(), 1u);
    EXPECT_EQ(TJPEGImage::KeptPixels() - Before, Decoded + Copy + Decoded);
    EXPECT_EQ(Show(Third), 1u);
    EXPECT_LE(TJPEGImage::KeptPixels(), TJPEGImage::KeptPixelsBudget());
    EXPECT_EQ(Record(), 0u) << "the recorded picture kept its decode";
    EXPECT_EQ(Show(Third), 0u);
    EXPECT_EQ(Show(OnScreen), 1u) << "the least recently drawn lost its copy";
}

// Drawing that keeps nothing (a preview keeping its pages) decodes, draws
// and drops: nothing more is held afterwards, every drawing decodes, and
// what the image or others kept before is still used and stays.
TEST(JpegBounds, DrawingThatKeepsNothingHoldsNothingAfterwards) {
    const TBytes Red = Encoded(1024, 768, RGB(200, 40, 40)), Green = Encoded(1024, 768, RGB(40, 200, 40));
    TJPEGImage Kept, Once;
    LoadInto(Kept, Red);
    LoadInto(Once, Green);
    TBitmap Sheet(130, 100);
    const TRect R{0, 0, 120, 90};
    Kept.Draw(Sheet.GetCanvas(), R);
    const UInt64 Held = TJPEGImage::DecodedPixelsHeld(), KeptBefore = TJPEGImage::KeptPixels();
    {
        TJPEGKeepNothing Scope;
        for (int Time = 0; Time < 2; ++Time) {
            SCOPED_TRACE(Time);
            UInt64 Decodes = TJPEGImage::DecodeCount();
            TJPEGImage::ResetDecodedPixelsPeak();
            Once.Draw(Sheet.GetCanvas(), R);
            EXPECT_EQ(TJPEGImage::DecodeCount() - Decodes, 1u);
            EXPECT_EQ(TJPEGImage::DecodedPixelsPeak() - Held, 128u * 96) << "while decoding";
            EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Held);
            EXPECT_EQ(TJPEGImage::KeptPixels(), KeptBefore);
            EXPECT_GT(GetGValue(Sheet.GetCanvas()->GetPixel(50, 40)), 160) << "drawn";
            Decodes = TJPEGImage::DecodeCount();
            Kept.Draw(Sheet.GetCanvas(), R);
            Kept.Draw(Sheet.GetCanvas(), TRect{0, 0, 100, 60});
            EXPECT_EQ(TJPEGImage::DecodeCount() - Decodes, 0u) << "the copy and the decode kept serve";
            EXPECT_GT(GetRValue(Sheet.GetCanvas()->GetPixel(50, 40)), 160) << "drawn";
        }
    }
    const UInt64 Decodes = TJPEGImage::DecodeCount();
    Once.Draw(Sheet.GetCanvas(), R);
    Once.Draw(Sheet.GetCanvas(), R);
    EXPECT_EQ(TJPEGImage::DecodeCount() - Decodes, 1u) << "outside the scope drawing keeps again";
}

// A picture drawn larger than any bitmap may be (a copy at that size
// cannot be made) is stretched from its decode: what the canvas shows of it
// is drawn, and only the decode is kept.
TEST(JpegBounds, APictureDrawnLargerThanABitmapMayBeIsDrawnAsFarAsTheCanvasShows) {
    TJPEGImage J;
    LoadInto(J, Encoded(64, 64, RGB(40, 40, 200)));
    const UInt64 Before = TJPEGImage::KeptPixels();
    const struct {
        const char* What;
        TRect Drawn;
    } Cases[] = {
        {"12000 x 12000", {-100, -100, 11900, 11900}},
        {"9000 x 8192", {0, 0, 9000, 8192}},
        {"80000 x 900", {-40000, 0, 40000, 900}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TBitmap Sheet(200, 150);
        Sheet.GetCanvas()->GetBrush()->SetColor(clWhite);
        Sheet.GetCanvas()->FillRect(TRect{0, 0, 200, 150});
        EXPECT_NO_THROW(J.Draw(Sheet.GetCanvas(), C.Drawn));
        for (const TPoint P : {TPoint{0, 0}, TPoint{199, 149}, TPoint{100, 75}}) {
            const COLORREF Pixel = Sheet.GetCanvas()->GetPixel(P.X, P.Y);
            EXPECT_GT(GetBValue(Pixel), 160) << P.X << "," << P.Y;
            EXPECT_LT(GetRValue(Pixel), 80) << P.X << "," << P.Y;
        }
        EXPECT_EQ(TJPEGImage::KeptPixels() - Before, 64u * 64u) << "the decode alone";
    }
}

// A JPEG covers its whole rectangle when drawn, unless a bitmap drawn
// transparently stands in for it or its data could not be decoded.
TEST(JpegBounds, AJpegIsOpaqueUnlessTransparentBitsStandInOrItsDataFailed) {
    TJPEGImage Empty;
    EXPECT_FALSE(Empty.GetOpaque());
    TJPEGImage J;
    LoadInto(J, Encoded(32, 16, RGB(40, 40, 200)));
    EXPECT_TRUE(J.GetOpaque());
    TBitmap Bits(32, 16);
    Bits.SetTransparent(true);
    TJPEGImage FromBits;
    FromBits.Assign(&Bits);
    EXPECT_FALSE(FromBits.GetOpaque());
    Bits.SetTransparent(false);
    FromBits.Assign(&Bits);
    EXPECT_TRUE(FromBits.GetOpaque());
    TJPEGImage Refused;
    LoadInto(Refused, WithScansRepeated(7));
    EXPECT_TRUE(Refused.GetOpaque()) << "not known before it is drawn";
    TBitmap Sheet(40, 20);
    EXPECT_THROW(Refused.Draw(Sheet.GetCanvas(), TRect{0, 0, 32, 16}), EJPEG);
    EXPECT_FALSE(Refused.GetOpaque());
}
