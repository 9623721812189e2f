/*
 * Checks a RIFF WAVE image in memory and finds its format and samples without copying them.
 * ParseWave walks the chunks once, reading fields through the little-endian helpers, and judges
 * the format only after the walk. The sample pointer leads into the caller's bytes, so those must
 * outlive the TWaveSound.
 */
#include "platform/os/Wave.h"

#include <cstring>

namespace {

// The top byte is widened first: shifted by 24 as a signed int, a byte of 0x80 or more would reach
// the sign bit.
Cardinal Le32(const Byte* P) {
    return P[0] | (P[1] << 8) | (P[2] << 16) | (Cardinal(P[3]) << 24);
}
Word Le16(const Byte* P) {
    return static_cast<Word>(P[0] | (P[1] << 8));
}

bool Fail(AnsiString* Error, const char* Why) {
    if (Error) *Error = Why;
    return false;
}

} // namespace

bool ParseWave(const void* Bytes, std::size_t Size, TWaveSound& Sound, AnsiString* Error) {
    Sound = TWaveSound();
    const Byte* P = static_cast<const Byte*>(Bytes);
    if (!P || Size < 12 || std::memcmp(P, "RIFF", 4) != 0 || std::memcmp(P + 8, "WAVE", 4) != 0)
        return Fail(Error, "not a RIFF WAVE");
    // The RIFF size may only shorten what we have.
    std::size_t End = Size;
    std::size_t Claimed = std::size_t(Le32(P + 4)) + 8;
    // A size field of 0 gives 8, less than the header itself, and is ignored in favour of Size.
    if (Claimed >= 12 && Claimed < End) End = Claimed;

    bool HaveFormat = false, HaveData = false;
    TWaveFormat Format;
    const Byte* Samples = nullptr;
    std::size_t SampleBytes = 0;
    std::size_t Pos = 12;
    while (Pos + 8 <= End && !(HaveFormat && HaveData)) {
        const Byte* Chunk = P + Pos;
        std::size_t ChunkSize = Le32(Chunk + 4);
        std::size_t Available = End - (Pos + 8);
        std::size_t Body = ChunkSize < Available ? ChunkSize : Available;
        if (std::memcmp(Chunk, "fmt ", 4) == 0 && !HaveFormat) {
            if (Body < 16) return Fail(Error, "format chunk too short");
            const Byte* F = Chunk + 8;
            Format.FormatTag = Le16(F);
            Format.Channels = Le16(F + 2);
            Format.SamplesPerSec = Le32(F + 4);
            Format.BlockAlign = Le16(F + 12);
            Format.BitsPerSample = Le16(F + 14);
            if (Format.FormatTag == 0xFFFE) {
                if (Body < 26) return Fail(Error, "extensible format chunk too short");
                Format.FormatTag = Le16(F + 24);
            }
            HaveFormat = true;
        } else if (std::memcmp(Chunk, "data", 4) == 0 && !HaveData) {
            Samples = Chunk + 8;
            SampleBytes = Body;
            HaveData = true;
        }
        if (ChunkSize > Available) break; // the rest is cut off
        // Chunks start on even offsets: a 5-byte body advances 8 + 5 + 1 = 14.
        Pos += 8 + ChunkSize + (ChunkSize & 1);
    }
    if (!HaveFormat) return Fail(Error, "no format chunk");
    if (!HaveData) return Fail(Error, "no data chunk");
    const bool Pcm = Format.FormatTag == 1 && (Format.BitsPerSample == 8 || Format.BitsPerSample == 16 ||
                                               Format.BitsPerSample == 24 || Format.BitsPerSample == 32);
    const bool Float = Format.FormatTag == 3 && Format.BitsPerSample == 32;
    if (!Pcm && !Float) return Fail(Error, "unsupported sample format");
    if (Format.Channels < 1 || Format.Channels > 8) return Fail(Error, "unsupported channel count");
    if (Format.SamplesPerSec < 1000 || Format.SamplesPerSec > 384000)
        return Fail(Error, "unsupported sample rate");
    // Stereo at 16 bits needs 2 * 2 = 4. Passing this also makes BlockAlign nonzero for the
    // remainder below.
    if (Format.BlockAlign != Format.Channels * (Format.BitsPerSample / 8))
        return Fail(Error, "bad block align");
    // Filled in only after the last check, so a failed parse leaves the empty sound set at the
    // top.
    Sound.Format = Format;
    Sound.Samples = Samples;
    // 10 bytes with a block align of 4 keep 8.
    Sound.SampleBytes = SampleBytes - SampleBytes % Format.BlockAlign;
    return true;
}
