// A painting surface for the painter tests: a 32-bit bitmap with a library
// canvas over it that records every primitive, and pixel read-back.
#pragma once

#include "ui/foundation/cxCanvas.h"

#include <cstdint>
#include <vector>

struct TPaintSurface {
    explicit TPaintSurface(int W = 80, int H = 60, TColor Background = clWhite);
    // Fills the surface and forgets what was recorded.
    void Clear(TColor Background = clWhite);
    // The pixel as 0x00BBGGRR.
    COLORREF Pixel(int X, int Y);
    // How many pixels of R (the whole surface by default) show C.
    int Count(TColor C, TRect R = TRect{0, 0, -1, -1});
    // The colour as the surface stores it.
    static COLORREF Rgb(TColor C);
    // The fills recorded, in order.
    std::vector<TcxCanvasPrimitive> OfKind(TcxCanvasPrimitiveKind Kind) const;
    TBitmap Bitmap;
    TcxCanvas Canvas;
    std::vector<TcxCanvasPrimitive> Drawn;
};
