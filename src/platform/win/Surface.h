// A 32-bit pixel buffer: each pixel one little-endian word 0xAARRGGBB, so the
// bytes in memory are B, G, R, A (the layout of 32-bit device-independent
// bitmaps and of Cairo's image surfaces). Rows are Stride words apart; a
// bottom-up buffer (a DIB with positive height) keeps row 0 last in memory.
// The alpha byte is carried, never interpreted, by the drawing operations.
#pragma once

#include "platform/rtl/Assert.h"
#include "platform/win/DrawDefs.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct TSurface {
    int Width = 0;
    int Height = 0;
    int Stride = 0; // in pixels
    std::uint32_t* Bits = nullptr;
    bool BottomUp = false;
    struct TFreePixels {
        void operator()(std::uint32_t* Pixels) const noexcept;
    };
    using TPixels = std::unique_ptr<std::uint32_t[], TFreePixels>;
    TPixels Own;

    // Count pixels, left unset (std::bad_alloc when there is no room).
    static TPixels NewPixels(std::size_t Count);
    static TPixels NewZeroedPixels(std::size_t Count);

    void Allocate(int W, int H, std::uint32_t Fill = 0) {
        AllocateUnset(W, H);
        std::fill_n(Bits, static_cast<std::size_t>(Width) * Height, Fill);
    }
    // Every pixel 0, from memory the system hands over already cleared
    // where it can: pages never written cost nothing.
    void AllocateZeroed(int W, int H) { Adopt(W, H, NewZeroedPixels); }
    // The pixels are left as the allocator gives them: only for a caller
    // that sets every one before anything reads them (a decoder), which
    // saves a pass over a large picture.
    void AllocateUnset(int W, int H) { Adopt(W, H, NewPixels); }
    // Keeps the pixels that fit the new size; new ones take Fill.
    void Resize(int W, int H, std::uint32_t Fill) {
        TSurface Old = std::move(*this);
        Allocate(W, H, Fill);
        for (int Y = 0; Y < Height && Y < Old.Height; ++Y)
            for (int X = 0; X < Width && X < Old.Width; ++X)
                Row(Y)[X] = Old.Row(Y)[X];
    }
    // Requires: 0 <= Y < Height.
    std::uint32_t* Row(int Y) {
        KELDRO_ASSERT(Y >= 0 && Y < Height);
        return Bits + static_cast<std::ptrdiff_t>(BottomUp ? Height - 1 - Y : Y) * Stride;
    }
    const std::uint32_t* Row(int Y) const {
        KELDRO_ASSERT(Y >= 0 && Y < Height);
        return Bits + static_cast<std::ptrdiff_t>(BottomUp ? Height - 1 - Y : Y) * Stride;
    }
    bool Inside(int X, int Y) const { return X >= 0 && Y >= 0 && X < Width && Y < Height; }

private:
    void Adopt(int W, int H, TPixels (*Make)(std::size_t)) {
        Width = W > 0 ? W : 0;
        Height = H > 0 ? H : 0;
        Stride = Width;
        const std::size_t Count = static_cast<std::size_t>(Width) * Height;
        Own = Count ? Make(Count) : nullptr;
        Bits = Own.get();
        BottomUp = false;
    }
};

// Rows of one-byte colour indexes into surface words through a table of
// 256 (Dst[X] = Lut[Src[X]]); made once for a picture, since the widest
// way reshapes the table.
class TIndexRowExpander {
public:
    explicit TIndexRowExpander(const std::uint32_t* Lut);
    void operator()(std::uint32_t* Dst, const std::uint8_t* Src, int N) const;
    // 0 plain, 1 by vector inserts, 2 by byte permutes (as the processor allows).
    int Way() const { return FWay; }
    // For tests: the same rows taken at most Way's way.
    void Limit(int Way) { FWay = std::min(FWay, Way); }

private:
    std::uint32_t FLut[256];
    std::uint8_t FPlanes[4][256] = {};
    int FWay = 0;
};

inline std::uint32_t ColorToPixel(COLORREF C) {
    return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
inline COLORREF PixelToColor(std::uint32_t P) {
    return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16);
}
