// Figures of the GIF codec on a 1024 x 768 picture of 256 colours, beside
// ImageMagick's convert decoding and encoding the same file as whole
// processes in the same run.
#include "controls/JvGIF.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Stream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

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
        // ImageMagick's encode starts from the same pixels.
        std::system(("/usr/bin/convert '" + Gif + "' '" + Dir + "/x.ppm'").c_str());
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

void DecodeImageMagick(benchmark::State& State) {
    TFixture& F = Fixture();
    const std::string Command = "/usr/bin/convert '" + F.Gif + "' '" + F.Dir + "/out.ppm'";
    for (auto _ : State)
        if (std::system(Command.c_str()) != 0) State.SkipWithError("convert failed");
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(DecodeImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

void EncodeImageMagick(benchmark::State& State) {
    TFixture& F = Fixture();
    const std::string Command = "/usr/bin/convert '" + F.Dir + "/x.ppm' '" + F.Dir + "/out.gif'";
    for (auto _ : State)
        if (std::system(Command.c_str()) != 0) State.SkipWithError("convert failed");
    State.SetItemsProcessed(State.iterations() * W * H);
}
BENCHMARK(EncodeImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
