// Drawing a photograph-sized JPEG (3264 x 2448, as a camera writes it) at
// 300 x 225, as a report picture is drawn in the preview: the first drawing
// decodes at the codec's eighth scale; a repaint draws the picture the
// image kept, beside stretching and blitting a bitmap kept by hand (what a
// repaint cannot beat); the same for forty such pictures drawn in turn, as
// a page of them is repainted. And a progressive file with its scans repeated to
// 298, refused before any is decoded.
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int PhotoW = 3264, PhotoH = 2448;
const TRect Drawn{10, 10, 310, 235};

// Smooth shades with fine grain, so the codec has detail to work through.
std::vector<Byte> Encode(int W, int H, bool Progressive) {
    TBitmap B(W, H);
    std::uint32_t Seed = 12345;
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(B.GetScanLine(Y));
        for (int X = 0; X < W; ++X) {
            Seed = Seed * 1664525u + 1013904223u;
            const std::uint32_t Grain = (Seed >> 27) & 15;
            const std::uint32_t R = (X * 255 / W + Grain) & 255, G = (Y * 255 / H + Grain) & 255,
                                Bl = ((X + Y) * 127 / (W + H) + 64 + Grain) & 255;
            Row[X] = (R << 16) | (G << 8) | Bl;
        }
    }
    TJPEGImage J;
    J.SetProgressiveEncoding(Progressive);
    J.Assign(&B);
    J.JPEGNeeded();
    return J.GetData();
}

const std::vector<Byte>& Photo() {
    static const std::vector<Byte> Data = Encode(PhotoW, PhotoH, false);
    return Data;
}

void Load(TJPEGImage& J, const std::vector<Byte>& Data) {
    TMemoryStream S;
    S.Write(Data.data(), static_cast<LongInt>(Data.size()));
    S.SetPosition(0);
    J.LoadFromStream(&S);
}

// Every drawing decodes: a new image each time (its data copied in, about
// a millisecond of the figure).
void JpegDrawDecoding(benchmark::State& State) {
    InitPlatformOS();
    TJPEGImage Source;
    Load(Source, Photo());
    TBitmap Sheet(320, 245);
    for (auto _ : State) {
        TJPEGImage J;
        J.Assign(&Source);
        J.Draw(Sheet.GetCanvas(), Drawn);
    }
}
BENCHMARK(JpegDrawDecoding)->Unit(benchmark::kMillisecond);

// The repaint: the image drawn before draws what it kept.
void JpegRepaint(benchmark::State& State) {
    InitPlatformOS();
    TJPEGImage J;
    Load(J, Photo());
    TBitmap Sheet(320, 245);
    J.Draw(Sheet.GetCanvas(), Drawn);
    const UInt64 Decodes = TJPEGImage::DecodeCount();
    for (auto _ : State)
        J.Draw(Sheet.GetCanvas(), Drawn);
    if (TJPEGImage::DecodeCount() != Decodes) State.SkipWithError("a repaint decoded");
}
BENCHMARK(JpegRepaint)->Unit(benchmark::kMicrosecond);

// A bitmap of the eighth scale (408 x 306) kept by hand, stretched.
void KeptBitmapStretched(benchmark::State& State) {
    InitPlatformOS();
    TJPEGImage J;
    Load(J, Photo());
    J.SetScale(jsEighth);
    TBitmap Kept;
    Kept.Assign(J.GetBitmap());
    TBitmap Sheet(320, 245);
    for (auto _ : State)
        Sheet.GetCanvas()->StretchDraw(Drawn, &Kept);
}
BENCHMARK(KeptBitmapStretched)->Unit(benchmark::kMicrosecond);

// A bitmap already of the drawn size, blitted.
void KeptBitmapBlitted(benchmark::State& State) {
    InitPlatformOS();
    TJPEGImage J;
    Load(J, Photo());
    J.SetScale(jsEighth);
    TBitmap Kept(Drawn.Right - Drawn.Left, Drawn.Bottom - Drawn.Top);
    Kept.GetCanvas()->StretchDraw(TRect{0, 0, Kept.GetWidth(), Kept.GetHeight()}, J.GetBitmap());
    TBitmap Sheet(320, 245);
    for (auto _ : State)
        Sheet.GetCanvas()->Draw(Drawn.Left, Drawn.Top, &Kept);
}
BENCHMARK(KeptBitmapBlitted)->Unit(benchmark::kMicrosecond);

constexpr int Forty = 40;

// Forty images of the photograph, each drawn once: a repaint of the page
// draws each from what it kept.
void JpegRepaintForty(benchmark::State& State) {
    InitPlatformOS();
    std::vector<std::unique_ptr<TJPEGImage>> Images;
    TBitmap Sheet(320, 245);
    for (int I = 0; I < Forty; ++I) {
        Images.push_back(std::make_unique<TJPEGImage>());
        Load(*Images.back(), Photo());
        Images.back()->Draw(Sheet.GetCanvas(), Drawn);
    }
    const UInt64 Decodes = TJPEGImage::DecodeCount();
    for (auto _ : State)
        for (auto& J : Images)
            J->Draw(Sheet.GetCanvas(), Drawn);
    if (TJPEGImage::DecodeCount() != Decodes) State.SkipWithError("a repaint decoded");
    State.counters["pictures/s"] = benchmark::Counter(Forty, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(JpegRepaintForty)->Unit(benchmark::kMicrosecond);

// Forty bitmaps of the drawn size kept by hand, blitted in turn.
void KeptBitmapsBlittedForty(benchmark::State& State) {
    InitPlatformOS();
    TJPEGImage J;
    Load(J, Photo());
    J.SetScale(jsEighth);
    std::vector<std::unique_ptr<TBitmap>> Kept;
    for (int I = 0; I < Forty; ++I) {
        Kept.push_back(std::make_unique<TBitmap>(Drawn.Right - Drawn.Left, Drawn.Bottom - Drawn.Top));
        Kept.back()->GetCanvas()->StretchDraw(TRect{0, 0, Kept.back()->GetWidth(), Kept.back()->GetHeight()},
                                              J.GetBitmap());
    }
    TBitmap Sheet(320, 245);
    for (auto _ : State)
        for (auto& B : Kept)
            Sheet.GetCanvas()->Draw(Drawn.Left, Drawn.Top, B.get());
    State.counters["pictures/s"] = benchmark::Counter(Forty, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(KeptBitmapsBlittedForty)->Unit(benchmark::kMicrosecond);

// A progressive picture of 1632 x 1224 whose scans are repeated to 290.
std::vector<Byte> RepeatedScans() {
    const std::vector<Byte> D = Encode(PhotoW / 2, PhotoH / 2, true);
    std::size_t I = 2, Sos = 0;
    while (I + 4 <= D.size() && D[I] == 0xFF) {
        if (D[I + 1] == 0xDA) {
            Sos = I;
            break;
        }
        I += 2 + ((std::size_t(D[I + 2]) << 8) | D[I + 3]);
    }
    std::vector<Byte> R(D.begin(), D.begin() + static_cast<std::ptrdiff_t>(Sos));
    std::size_t Scans = 0;
    for (std::size_t J = Sos; J + 1 < D.size(); ++J)
        Scans += D[J] == 0xFF && D[J + 1] == 0xDA;
    const std::vector<Byte> Body(D.begin() + static_cast<std::ptrdiff_t>(Sos), D.end() - 2);
    for (std::size_t N = 0; N + Scans <= 298; N += Scans)
        R.insert(R.end(), Body.begin(), Body.end());
    R.push_back(0xFF);
    R.push_back(0xD9);
    return R;
}

// The first drawing of such a file: a new image each time (its data copied
// in, part of the figure).
void JpegRepeatedScansRefused(benchmark::State& State) {
    InitPlatformOS();
    TJPEGImage Source;
    Load(Source, RepeatedScans());
    TBitmap Sheet(320, 245);
    for (auto _ : State) {
        TJPEGImage J;
        J.Assign(&Source);
        try {
            J.Draw(Sheet.GetCanvas(), Drawn);
            State.SkipWithError("drawn");
            break;
        } catch (const EJPEG&) {
        }
    }
}
BENCHMARK(JpegRepeatedScansRefused)->Unit(benchmark::kMicrosecond);

// Its repaint: refused again without a look at the data.
void JpegRepeatedScansRepaint(benchmark::State& State) {
    InitPlatformOS();
    TJPEGImage J;
    Load(J, RepeatedScans());
    TBitmap Sheet(320, 245);
    for (auto _ : State) {
        try {
            J.Draw(Sheet.GetCanvas(), Drawn);
            State.SkipWithError("drawn");
            break;
        } catch (const EJPEG&) {
        }
    }
}
BENCHMARK(JpegRepeatedScansRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
