// The image formats besides Windows bitmaps and PNG, decoded to the pixels
// of BmpDecode.h (0xAARRGGBB, top-down rows; here the alpha is straight,
// not premultiplied). Each decoder refuses (false) data it cannot read,
// images of more than 16,777,216 pixels or wider or taller than 32,768, and
// sizes the image's data cannot stand for (ImageSizeHeld in BmpDecode.h: the
// bytes of a GIF frame's codes, an icon's image, a TIFF's strips or tiles).
//
// JPEG   through libjpeg, as the picture classes above read it; greyscale
//        and colour files, opaque.
// GIF    the first frame on the logical screen (87a and 89a): the frame's
//        colour table, else the global one; a graphic-control extension's
//        transparent index is transparent, and so is the screen outside the
//        frame. Damaged code streams decode as far as they go.
// Icon   an icon or cursor file: a directory (reserved 0, type 1 or 2,
//        count; 16-byte entries with the image's size and offset at 8 and
//        12), each image a device-independent bitmap whose height counts
//        the colour rows and the 1-bit AND mask rows (1 = transparent). The
//        largest image is taken, the one with the most colours among
//        equals; 1, 4, 8, 24 and 32 bits (a 32-bit image with any alpha
//        uses its alpha instead of the mask). An image held as PNG is
//        handed back as its bytes for the PNG reader.
// TIFF   the first page through libtiff's RGBA reader.
#pragma once

#include "platform/gdiplus/BmpDecode.h"

#include <cstddef>
#include <cstdint>

bool DecodeJpeg(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out);
bool DecodeGif(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out);
// When the chosen image is PNG data, Out stays empty and Png / PngSize
// point into Data at it.
bool DecodeIcon(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out, const std::uint8_t*& Png,
                std::size_t& PngSize);
bool DecodeTiff(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out);
