// A memory device context over a 32-bit section cleared to white, with the
// 2-D module started, for pixel tests of the module.
#pragma once

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class TGpCanvas : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Requires: called before drawing; replaces the canvas.
    void Make(int W, int H, bool BottomUp = false);
    // 0x00RRGGBB of the pixel.
    std::uint32_t Pixel(int X, int Y) const;
    GpGraphics* Graphics();

    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    std::uint32_t* Bits = nullptr;
    int Width = 0, Height = 0;
    bool IsBottomUp = false;
    ULONG_PTR Token = 0;
    GpGraphics* FGraphics = nullptr;
};

// A file of the test fixtures, read whole.
std::vector<std::uint8_t> ReadFixture(const char* Name);
// An image decoded from bytes (null when the module refuses them).
GpImage* LoadImageBytes(const std::vector<std::uint8_t>& Data, GpStatus* Status = nullptr);
