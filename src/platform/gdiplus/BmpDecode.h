// Windows bitmap files decoded to 32-bit pixels (0xAARRGGBB, opaque).
//
//   offset size  field (little-endian)
//   0      2     "BM"
//   2      4     file size (not trusted)
//   10     4     offset of the pixel rows from the file's start
//   14     4     info header size: 12 (core: 16-bit width and height), 40 or more
//   18     4|2   width  (core: 2)
//   22     4|2   height (core: 2); negative: rows stored top-down
//   26     2     planes (1)
//   28     2     bits per pixel: 1, 4, 8, 16, 24, 32
//   30     4     compression: 0 none, 3 bit fields (16 and 32 bits)
//   46     4     colours used (0: 2^bits)
//   54     ...   bit-field masks (compression 3, when the header is 40 bytes),
//                then the palette: 4 bytes per entry (core: 3), B G R x
// Rows are padded to 4 bytes. Pixels outside what the file holds, and palette
// indices past the palette, read as black. Compressed (RLE) files fail, and
// so do images of more than 16,777,216 pixels or wider or taller than 32,768,
// and sizes the file's bytes cannot stand for (ImageSizeHeld).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TBmpPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // top-down rows
};

// The size every decoder of the module keeps to: 1 to 32,768 pixels wide and
// high and at most 16,777,216 pixels.
bool ImageSizeAllowed(std::int64_t Width, std::int64_t Height);
// An allowed size that Bytes of image data can stand for: a few bytes may
// hold a large blank image, but not any size at all. Above 4,194,304 pixels
// a size needs a byte of data for every 1,024 pixels (so a 35-byte header
// cannot cost 200 MB), as the framework's JPEG reader asks.
bool ImageSizeHeld(std::int64_t Width, std::int64_t Height, std::size_t Bytes);

// False when the data is not a bitmap this decoder reads.
bool DecodeBmp(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out);
