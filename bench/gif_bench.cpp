// Figures of the GIF codec on a 1024 x 768 picture of 256 colours, beside
// the Python imaging library's codec decoding and encoding the same file in
// its own process (gif_pil.py, timed there in-process; its medians show
// here as manual times), and the load of a tiny file that declares a large
// frame beside copying that frame's pixels.
#include "controls/JvGIF.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Stream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 1024, H = 768;

// A picture with smooth areas, edges and some noise, as photographs reduced
// to 256 colours look.
std::unique_ptr<TBitmap> Picture() {
    InitPlatformOS();
    auto B = std::make_unique<TBitmap>(W, H);
    B->SetPixelFormat(pf24bit);
    std::mt19937 Rng(5);
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(B->GetScanLine(Y));
        for (int X = 0; X < W; ++X) {
            const int R = (X / 128) * 36, G = (Y / 96) * 36, Bl = ((X + Y) / 256) * 60 + (Rng() % 8 == 0 ? 2 : 0);
            Row[X] = static_cast<std::uint32_t>((R << 16) | (G << 8) | Bl);
        }
    }
    B->SetPixelFormat(pf8bit);
    return B;
}

struct TFixture {
    std::unique_ptr<TBitmap> Bitmap = Picture();
    std::string Dir;
    std::string Gif;
    std::vector<Byte> Bytes;
    TFixture() {
        Dir = (std::filesystem::temp_directory_path() / ("keldro-gif-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(Dir);
        Gif = Dir + "/x.gif";
        TJvGIFImage G;
        G.Assign(Bitmap.get());
        TMemoryStream S;
        G.SaveToStream(&S);
        S.SaveToFile(Gif);
        Bytes.assign(static_cast<const Byte*>(S.GetMemory()), static_cast<const Byte*>(S.GetMemory()) + S.GetSize());
    }
    ~TFixture() {
        std::error_code E;
        std::filesystem::remove_all(Dir, E);
    }
};

TFixture& Fixture() {
    static TFixture F;
    return F;
}

void DecodeOurs(benchmark::State& State) {
    TFixture& F = Fixture();
    for (auto _ : State) {
        TMemoryStream S;
        S.Write(F.Bytes.data(), static_cast<LongInt>(F.Bytes.size()));
        S.SetPosition(0);
        TJvGIFImage G;
        G.LoadFromStream(&S);
        benchmark::DoNotOptimize(G.CurrentBitmap());
    }
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(DecodeOurs)->Unit(benchmark::kMillisecond);

void EncodeOurs(benchmark::State& State) {
    TFixture& F = Fixture();
    for (auto _ : State) {
        TJvGIFImage G;
        G.Assign(F.Bitmap.get());
        TMemoryStream S;
        G.SaveToStream(&S);
        benchmark::DoNotOptimize(S.GetSize());
    }
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(EncodeOurs)->Unit(benchmark::kMillisecond);

// The library's medians (decode, encode) in nanoseconds, timed once.
struct TPilFigures {
    double Decode = 0, Encode = 0;
    bool Ok = false;
};
const TPilFigures& PilFigures() {
    static const TPilFigures Figures = [] {
        TPilFigures F;
        const std::string Command =
            "/usr/bin/python3 '" KELDRO_BENCH_DIR "/gif_pil.py' '" + Fixture().Gif + "' 15";
        FILE* Pipe = ::popen(Command.c_str(), "r");
        if (!Pipe) return F;
        F.Ok = std::fscanf(Pipe, "%lf %lf", &F.Decode, &F.Encode) == 2;
        F.Ok = ::pclose(Pipe) == 0 && F.Ok;
        return F;
    }();
    return Figures;
}

void DecodePil(benchmark::State& State) {
    const TPilFigures& F = PilFigures();
    if (!F.Ok) State.SkipWithError("gif_pil.py failed (python3-pil missing?)");
    for (auto _ : State)
        State.SetIterationTime(F.Decode * 1e-9);
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(DecodePil)->Unit(benchmark::kMillisecond)->UseManualTime();

void EncodePil(benchmark::State& State) {
    const TPilFigures& F = PilFigures();
    if (!F.Ok) State.SkipWithError("gif_pil.py failed (python3-pil missing?)");
    for (auto _ : State)
        State.SetIterationTime(F.Encode * 1e-9);
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(EncodePil)->Unit(benchmark::kMillisecond)->UseManualTime();

// 35 bytes: a 1 x 1 screen and one image descriptor of 1025 x 8968 pixels
// (under the pixel cap) whose code stream ends at once.
const Byte LargeFrame[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00,
                           0x01, 0x04, 0x08, 0x23, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
constexpr int LargeW = 1025, LargeH = 8968;

void LoadDeclaredLargeFrame(benchmark::State& State) {
    InitPlatformOS();
    for (auto _ : State) {
        TMemoryStream S;
        S.Write(LargeFrame, sizeof(LargeFrame));
        S.SetPosition(0);
        TJvGIFImage G;
        G.LoadFromStream(&S);
        TBitmap* B = G.CurrentBitmap();
        if (!B || B->GetWidth() != LargeW || B->GetHeight() != LargeH) State.SkipWithError("not loaded");
        benchmark::DoNotOptimize(B);
    }
    State.SetBytesProcessed(State.iterations() * std::int64_t(LargeW) * LargeH * 4);
}
BENCHMARK(LoadDeclaredLargeFrame)->Unit(benchmark::kMillisecond);

// The floor of any load: copying the frame's 32-bit pixels once.
void MemcpyFloorLargeFrame(benchmark::State& State) {
    std::vector<std::uint32_t> From(std::size_t(LargeW) * LargeH, 0xFFFFFF), To(From.size());
    for (auto _ : State) {
        std::memcpy(To.data(), From.data(), From.size() * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * std::int64_t(LargeW) * LargeH * 4);
}
BENCHMARK(MemcpyFloorLargeFrame)->Unit(benchmark::kMillisecond);

} // namespace
