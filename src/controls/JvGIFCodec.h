// The LZW codec of GIF frames and the bitmap files it reads and writes.
//
// A frame's code stream, as stored in the file and kept by the frame:
//   minimum code size  1 byte (2..9 read; 2, 4 or 8 written)
//   data sub-blocks    a length byte 1..255 and that many bytes, repeated,
//                      ended by a zero length byte
// Codes are packed least significant bit first. Clear = 2^m, end = clear + 1;
// codes grow from m + 1 bits up to 12.
//
// Bitmap file in memory (little-endian):
//   0 "BM" | 2 total size 4 | 6 reserved 4 | 10 offset of the pixels 4
//   14 info header 40 bytes: width, height (positive: rows bottom-up),
//      planes 1, bit count 1/4/8, compression 0, image size, ...
//   54 palette of 2^bits entries blue, green, red, 0 (or the count of the
//      colours-used field when it is not 0)
//   pixels, rows padded to 4 bytes; 4-bit pixels high nibble first, 1-bit
//   pixels most significant bit first
#pragma once

#include "platform/rtl/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using TGIFBytes = std::vector<std::uint8_t>;

// Progress of a decode or an encode: started (0), running (percent),
// ended (100, or 0 with the error's message).
enum TGIFProgressStage { gpsStarting, gpsRunning, gpsEnding };
using TGIFProgress = std::function<void(TGIFProgressStage Stage, Byte Percent, const AnsiString& Message)>;

// An RGB colour table of up to 256 entries.
struct TGIFColorTable {
    Integer Count = 0;
    Byte Colors[256][3] = {}; // red, green, blue
};

// The smallest b >= 1 with 2^b >= Count (1 for 0..2; 8 for 129..256).
Integer ColorsToBits(Integer Count);

// Frames of more pixels than this (4096 x 4096; a bitmap keeps 4 bytes a
// pixel) are refused instead of allocated.
constexpr std::uint64_t MaxGIFPixels = 16u * 1024 * 1024;

// The bitmap file of a frame: Width x Height pixels at the bit count for
// FrameBits (1 -> 1, 2..4 -> 4, 5..8 -> 8), the palette filled with 128 and
// then the table's colours, the pixels decoded from CodeStream. Corrupt
// becomes true for damaged data decoded as far as it goes (Tolerate) and
// the missing pixels stay 0.
// EInvalidGraphicOperation: "Wrong number of colors; must be a power of 2",
// "GIF code size not in range 2 to 9", "GIF encoded data is corrupt", and
// "GIF image is too large" for a frame of more than MaxGIFPixels.
TGIFBytes DecodeGIFFrame(const TGIFBytes& CodeStream, Integer Width, Integer Height, Integer FrameBits,
                         const TGIFColorTable& Colors, bool Interlaced, bool Tolerate, bool& Corrupt,
                         const TGIFProgress& Progress = nullptr);

// The palette of that bitmap file as pixel words 0x00RRGGBB: 2^bits entries,
// grey 128 past the table's colours. Throws as DecodeGIFFrame for FrameBits.
std::vector<std::uint32_t> GIFFramePalette(Integer FrameBits, const TGIFColorTable& Colors);

// The same frame decoded straight into Pixels, Width x Height words from the
// top row down: each pixel its Palette word; every pixel is written, those
// the data does not reach with Palette[0]. Throws as DecodeGIFFrame.
void DecodeGIFFramePixels(const TGIFBytes& CodeStream, Integer Width, Integer Height, Integer FrameBits,
                          const std::vector<std::uint32_t>& Palette, bool Interlaced, bool Tolerate, bool& Corrupt,
                          std::uint32_t* Pixels, const TGIFProgress& Progress = nullptr);

// The code stream of a 1, 4 or 8-bit bitmap file; Colors receives its
// palette (2, 16 or 256 entries).
// EInvalidGraphicOperation "GIF image encoding error" for other bit counts
// or a file too short for its header.
TGIFBytes EncodeGIFFrame(const TGIFBytes& BitmapFile, TGIFColorTable& Colors, Integer& Width, Integer& Height,
                         const TGIFProgress& Progress = nullptr);
