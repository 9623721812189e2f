// RIFF WAVE sounds, as sndPlaySound gets them. Layout (little-endian):
//
//   offset size
//   0      4    "RIFF"
//   4      4    bytes that follow (file size - 8)
//   8      4    "WAVE"
//   12     ...  chunks: 4-byte id, 4-byte size, the data, one pad byte when
//               the size is odd
//   chunk "fmt " (at least 16 bytes):
//     0 2 format: 1 PCM, 3 IEEE float, 0xFFFE extensible (then the
//         sub-format's first 2 bytes, at chunk offset 24, say which;
//         the chunk must then hold 26 bytes)
//     2 2 channels          4 4 samples per second   8 4 bytes per second
//     12 2 block align (bytes per frame)             14 2 bits per sample
//   chunk "data": the frames, interleaved
//   other chunks are skipped.
//
// Nothing is trusted: the RIFF size only narrows the bytes at hand, a chunk
// that runs past the end is cut to what is there (the samples to whole
// frames), and the format must make sense (PCM with 8, 16, 24 or 32 bits or
// float with 32 bits; 1 to 8 channels; 1,000 to 384,000 samples per second;
// block align = channels x bits / 8).
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>

struct TWaveFormat {
    Word FormatTag = 0; // 1 PCM, 3 float (an extensible file's sub-format)
    Word Channels = 0;
    Cardinal SamplesPerSec = 0;
    Word BlockAlign = 0;
    Word BitsPerSample = 0;
};

struct TWaveSound {
    TWaveFormat Format;
    const Byte* Samples = nullptr; // inside the parsed bytes
    std::size_t SampleBytes = 0;   // whole frames
};

// True when Bytes hold a playable WAVE; Error (optional) says why not.
bool ParseWave(const void* Bytes, std::size_t Size, TWaveSound& Sound, AnsiString* Error = nullptr);
