// GIF files assembled byte by byte for the reader's tests.
#pragma once

#include "ImageToolsSupport.h"

#include <initializer_list>
#include <string>

// "GIF89a", a W x H screen with a two-colour global table (black, white),
// Body, and the trailer when Trailer is set.
TBytes GifFile(const TBytes& Body, int W = 1, int H = 1, bool Trailer = true);
// An image block of a 1 x 1 picture of index 0 (code size 2: clear, 0, end).
TBytes OnePixelImage();
// A graphic-control extension.
TBytes GraphicControl(int Flags, int Delay, int TransparentIndex);
// An extension of Label whose body is the given fixed bytes and sub-blocks.
TBytes Extension(int Label, const TBytes& Fixed, std::initializer_list<std::string> Blocks);
TBytes Cat(std::initializer_list<TBytes> Parts);
