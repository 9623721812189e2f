// Feeds arbitrary bytes to the WAVE parser that sndPlaySound uses: it must
// either refuse them or describe samples that lie inside them, in whole
// frames of a format it accepts.
#include "platform/os/Wave.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TWaveSound Sound;
    if (!ParseWave(Data, Size, Sound)) return 0;
    const Byte* End = Data + Size;
    if (Sound.Samples < Data || Sound.Samples > End || Sound.SampleBytes > std::size_t(End - Sound.Samples))
        abort();
    if (Sound.Format.BlockAlign == 0 || Sound.SampleBytes % Sound.Format.BlockAlign != 0) abort();
    // Touch every sample byte, as a player would.
    unsigned Sum = 0;
    for (std::size_t I = 0; I < Sound.SampleBytes; ++I)
        Sum += Sound.Samples[I];
    return Sum == 0xFFFFFFFFu ? 1 : 0;
}
