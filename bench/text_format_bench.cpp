// The text routines on the program's hot paths: the hex log line of every HID report (64 bytes as
// "%.2x "), numbers shown in grid cells (FormatFloat, FloatToStrF) and read back (StrToFloat).
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Format.h"

#include <benchmark/benchmark.h>

static void BM_HexLogLine(benchmark::State& State) {
    Byte Report[64];
    for (int I = 0; I < 64; ++I)
        Report[I] = static_cast<Byte>(I * 7);
    for (auto _ : State) {
        AnsiString Line = Format("R%.2x  ", {0x11});
        for (Byte B : Report)
            Line += Format("%.2x ", {B});
        benchmark::DoNotOptimize(Line);
    }
}
BENCHMARK(BM_HexLogLine);

static void BM_FormatFloatThousands(benchmark::State& State) {
    Extended V = 1234567.891;
    for (auto _ : State) {
        benchmark::DoNotOptimize(FormatFloat("#,##0.00;(#,##0.00)", V));
        V += 0.01;
    }
}
BENCHMARK(BM_FormatFloatThousands);

static void BM_FloatToStr(benchmark::State& State) {
    Extended V = 0.1;
    for (auto _ : State) {
        benchmark::DoNotOptimize(FloatToStr(V));
        V += 1.37;
    }
}
BENCHMARK(BM_FloatToStr);

static void BM_StrToFloat(benchmark::State& State) {
    const AnsiString Text = "  -12345.6789E-3 ";
    for (auto _ : State)
        benchmark::DoNotOptimize(StrToFloat(Text));
}
BENCHMARK(BM_StrToFloat);
