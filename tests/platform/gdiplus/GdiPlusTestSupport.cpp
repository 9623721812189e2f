/*
 * Gives tests a white bitmap that they draw on through the module and read straight from memory,
 * with helpers to load fixtures and decode bytes. SetUp starts the module before making the
 * canvas, and TearDown frees the graphics object before shutting the module down. Graphics()
 * creates its object on first use, so a pointer obtained before Make is dead afterwards.
 */
#include "GdiPlusTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>

void TGpCanvas::SetUp() {
    GdiplusInstall();
    GdiplusStartupInput Input;
    GdiplusStartupOutput Output;
    ASSERT_EQ(GdiplusStartup(&Token, &Input, &Output), GpStatus::Ok);
    Make(40, 40);
}

void TGpCanvas::TearDown() {
    if (FGraphics) GdipDeleteGraphics(FGraphics);
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
    GdiplusShutdown(Token);
}

void TGpCanvas::Make(int W, int H, bool BottomUp) {
    if (DC) {
        if (FGraphics) GdipDeleteGraphics(FGraphics);
        FGraphics = nullptr;
        // The bitmap must be out of the DC before it can be deleted.
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = W;
    // A negative height makes the section top-down, with row 0 first in memory.
    Info.bmiHeader.biHeight = BottomUp ? H : -H;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    DC = CreateCompatibleDC(nullptr);
    Bitmap = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
    ASSERT_NE(Bitmap, nullptr);
    Old = SelectObject(DC, Bitmap);
    Width = W;
    Height = H;
    IsBottomUp = BottomUp;
    for (int I = 0; I < W * H; ++I)
        Bits[I] = 0xFFFFFF;
}

std::uint32_t TGpCanvas::Pixel(int X, int Y) const {
    // On a bottom-up canvas of height 40, Y 0 is stored in row 39. X and Y must lie inside the
    // canvas.
    int Row = IsBottomUp ? Height - 1 - Y : Y;
    return Bits[Row * Width + X] & 0xFFFFFF;
}

GpGraphics* TGpCanvas::Graphics() {
    if (!FGraphics) {
        EXPECT_EQ(GdipCreateFromHDC(DC, &FGraphics), GpStatus::Ok);
    }
    return FGraphics;
}

std::vector<std::uint8_t> ReadFixture(const char* Name) {
    std::ifstream In(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/" + Name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(In), {});
}

GpImage* LoadImageBytes(const std::vector<std::uint8_t>& Data, GpStatus* Status) {
    IStream* S = CreateMemoryStream();
    ULONG Written = 0;
    S->Write(Data.data(), static_cast<ULONG>(Data.size()), &Written);
    // Writing leaves the position at the end, so the decoder would otherwise find nothing to read.
    S->Seek(0, 0, nullptr);
    GpImage* Image = nullptr;
    GpStatus St = GdipLoadImageFromStream(S, &Image);
    if (Status) *Status = St;
    S->Release();
    return Image;
}
