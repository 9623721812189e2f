// PNG snapshots of top-level windows, written by Cairo.
#include "platform/win/Backend.h"

#include "platform/rtl/ScopeGuard.h"

#include <cairo.h>

// Refuses a null path before the window is read, then hands the pixels and the size filled in by
// the read to SavePixelsPng.
bool SaveWindowPng(HWND Wnd, const char* Path) {
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    if (!Path || !ReadWindowPixels(Wnd, Pixels, W, H)) return false;
    return SavePixelsPng(Pixels, W, H, Path);
}

bool SavePixelsPng(const std::vector<std::uint32_t>& Pixels, int W, int H, const char* Path) {
    // Widening W first keeps W * H from overflowing int; surplus pixels are ignored.
    if (!Path || W <= 0 || H <= 0 || Pixels.size() < static_cast<std::size_t>(W) * H) return false;
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    // Cairo reports failure through an error surface, not null, so the guard can precede the
    // status check.
    ScopeGuard Free([S] { cairo_surface_destroy(S); });
    if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(S);
    unsigned char* Data = cairo_image_surface_get_data(S);
    int Stride = cairo_image_surface_get_stride(S);
    // Source rows are W words apart, Cairo's Stride bytes: with W = 3, pixel (1, 2) is word 7.
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            reinterpret_cast<std::uint32_t*>(Data + static_cast<std::ptrdiff_t>(Y) * Stride)[X] =
                Pixels[static_cast<std::size_t>(Y) * W + X] | 0xFF000000u;
    cairo_surface_mark_dirty(S);
    return cairo_surface_write_to_png(S, Path) == CAIRO_STATUS_SUCCESS;
}
