// Loading device-independent bitmaps of 1024 x 1024 pixels from memory, one
// of each stored depth, as a file and as bits handed to a bitmap, beside
// copying the 32-bit pixels they load into once (the floor: a load cannot
// write less).
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 1024, H = 1024;

void Put32(std::vector<Byte>& V, std::size_t At, std::uint32_t X) {
    for (int I = 0; I < 4; ++I)
        V[At + I] = static_cast<Byte>(X >> (8 * I));
}

// A bottom-up file of Bits per pixel with a grey palette where it has one
// and pixel bytes that vary.
std::vector<Byte> File(int Bits) {
    const std::size_t Palette = Bits <= 8 ? (std::size_t(1) << Bits) * 4 : 0;
    const std::size_t RowBytes = ((std::size_t(W) * Bits + 31) / 32) * 4;
    const std::size_t Offset = 54 + Palette;
    std::vector<Byte> F(Offset + RowBytes * H);
    F[0] = 'B';
    F[1] = 'M';
    Put32(F, 2, static_cast<std::uint32_t>(F.size()));
    Put32(F, 10, static_cast<std::uint32_t>(Offset));
    Put32(F, 14, 40);
    Put32(F, 18, W);
    Put32(F, 22, H);
    F[26] = 1;
    F[28] = static_cast<Byte>(Bits);
    for (std::size_t I = 0; I < Palette / 4; ++I)
        F[54 + 4 * I] = F[55 + 4 * I] = F[56 + 4 * I] = static_cast<Byte>(I * 255 / (Palette / 4 - 1));
    for (std::size_t I = Offset; I < F.size(); ++I)
        F[I] = static_cast<Byte>(I * 2654435761u >> 13);
    return F;
}

void LoadBitmap(benchmark::State& State) {
    InitPlatformOS();
    const std::vector<Byte> F = File(static_cast<int>(State.range(0)));
    TMemoryStream S;
    S.Write(F.data(), static_cast<LongInt>(F.size()));
    for (auto _ : State) {
        S.SetPosition(0);
        TBitmap B;
        B.LoadFromStream(&S);
        benchmark::DoNotOptimize(B.GetScanLine(0));
    }
    State.SetBytesProcessed(State.iterations() * std::int64_t(W) * H * 4);
}
BENCHMARK(LoadBitmap)
    ->ArgName("bits")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(24)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);

// The same pixels handed to a 32-bit bitmap as device-independent bits.
void SetBitmapBits(benchmark::State& State) {
    InitPlatformOS();
    const std::vector<Byte> F = File(static_cast<int>(State.range(0)));
    std::vector<Byte> Info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    std::memcpy(Info.data(), &F[14], Info.size());
    std::uint32_t Offset;
    std::memcpy(&Offset, &F[10], sizeof Offset);
    auto* I = reinterpret_cast<BITMAPINFO*>(Info.data());
    HBITMAP B = CreateBitmap(W, H, 1, 32, nullptr);
    for (auto _ : State)
        benchmark::DoNotOptimize(SetDIBits(nullptr, B, 0, H, &F[Offset], I, DIB_RGB_COLORS));
    DeleteObject(B);
    State.SetBytesProcessed(State.iterations() * std::int64_t(W) * H * 4);
}
BENCHMARK(SetBitmapBits)
    ->ArgName("bits")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(24)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);

void MemcpyFloor1024x1024(benchmark::State& State) {
    std::vector<std::uint32_t> From(std::size_t(W) * H, 0x123456), To(From.size());
    for (auto _ : State) {
        std::memcpy(To.data(), From.data(), From.size() * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * std::int64_t(W) * H * 4);
}
BENCHMARK(MemcpyFloor1024x1024)->Unit(benchmark::kMicrosecond);

} // namespace
