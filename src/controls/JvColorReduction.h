// Colour reduction: a bitmap written as a bitmap file in memory with a
// requested pixel format, true colour reduced to an 8-bit palette by one of
// six methods.
//
// Bitmap file in memory (little-endian):
//   file header  0 "BM" | 2 total size 4 | 6 reserved 4 | 10 offset of the pixels 4
//   info header  14: 40 bytes (size, width, height > 0, planes 1, bit count,
//                compression 0, image size, 2 x resolution, colours used,
//                colours important)
//   palette      2^bits entries of blue, green, red, 0 for 1/4/8 bits
//   pixels       rows bottom-up, each padded to 4 bytes; 24-bit pixels are
//                blue, green, red
#pragma once

#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <vector>

class TMemoryStream;

enum TColorReductionMethod : Byte {
    rmHistogram,
    rmMedianCut,
    rmTrunc7R8G4B,
    rmTrunc6R6G6B,
    rmChannelPattern,
    rmGrayscale
};
K_ENUM_INFO(TColorReductionMethod, rmHistogram, rmMedianCut, rmTrunc7R8G4B, rmTrunc6R6G6B, rmChannelPattern,
            rmGrayscale)

// The method the picture classes reduce with.
extern TColorReductionMethod DefaultColorReduction;

// A palette entry in file order.
struct TPaletteEntry {
    Byte Blue = 0, Green = 0, Red = 0, Reserved = 0;
};

// An 8-bit picture made by a method: 256 palette entries, the colours the
// method produced (0 when it does not count them) and one index per pixel,
// rows in the same order as the source rows.
struct TReducedPixels {
    TPaletteEntry Palette[256];
    Integer ColorCount = 0;
    std::vector<Byte> Indexes;
};

// Reduces Width x Height 24-bit pixels (blue, green, red; rows of Stride
// bytes, bottom-up) by Method.
// Requires: Pixels holds Height rows of Stride >= 3 x Width bytes.
TReducedPixels ReducePixels(const Byte* Pixels, Integer Width, Integer Height, Integer Stride,
                            TColorReductionMethod Method);

// The bitmap as a bitmap file of PixelFormat (pf1bit, pf4bit, pf8bit,
// pf24bit); the caller owns the stream, which is at position 0.
// EInvalidGraphic "Bitmap image is not valid" for an empty bitmap;
// EJvException for other pixel formats.
TMemoryStream* BitmapToMemoryStream(TBitmap* Bitmap, TPixelFormat PixelFormat, TColorReductionMethod Method);
// BitmapToMemoryStream with pf1bit for at most 2 colours, pf4bit for at
// most 16, pf8bit up to 256 and pf24bit above, by DefaultColorReduction.
TMemoryStream* ReduceBitmapColors(TBitmap* Bitmap, Integer Colors);
