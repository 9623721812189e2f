// The JPEG reader's bounds on untrusted data: a header claiming a huge
// image, or a large one out of proportion to the bytes that follow, and a
// file with an absurd number of scans are refused with the codec's error
// number before the work is done; files within the bounds still decode.
#include "platform/rtl/Stream.h"
#include "platform/vcl/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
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
        {"progressive with scans repeated 5 times", WithScansRepeated(5), 0},
        {"progressive with scans repeated 200 times", WithScansRepeated(200), JERR_BAD_PROGRESSION},
    };
    for (const TBoundCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Expected = C.Code ? "JPEG error #" + std::to_string(C.Code) : "";
        EXPECT_EQ(DecodeError(C.Data), Expected);
    }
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
// that still covers the rectangle, and keeps nothing: the decoded pixels
// held come back to what they were. Decoding holds the codec's rows and the
// bitmap at once, so the peak is twice the decoded size.
TEST(JpegBounds, DrawingDecodesNoLargerThanDrawnAndKeepsNothing) {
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
        TJPEGImage Loaded;
        Loaded.LoadFromStream(&S);
        TBitmap Sheet(64, 64);
        const UInt64 Before = TJPEGImage::DecodedPixelsHeld();
        TJPEGImage::ResetDecodedPixelsPeak();
        Loaded.Draw(Sheet.GetCanvas(), C.Drawn);
        EXPECT_EQ(TJPEGImage::DecodedPixelsPeak() - Before, 2 * C.Decoded);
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
