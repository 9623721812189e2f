// Image bytes from outside (pictures in form streams and files) through the
// 2-D library's decoders.
#include "platform/gdiplus/BmpDecode.h"
#include "platform/gdiplus/GdiPlusFlat.h"

#include <cstddef>
#include <cstdint>

// Runs the same bytes through two decoders: straight through DecodeBmp, then as a stream through
// the flat image calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TBmpPixels Pixels;
    DecodeBmp(Data, Size, Pixels);
    // Started once per process by the static initialiser, since the flat image calls need a
    // running library; later inputs reuse it.
    static ULONG_PTR Token = [] {
        ULONG_PTR T = 0;
        GdiplusStartupInput Input;
        GdiplusStartup(&T, &Input, nullptr);
        return T;
    }();
    (void)Token;
    IStream* S = CreateMemoryStream();
    ULONG Written = 0;
    S->Write(Data, static_cast<ULONG>(Size), &Written);
    // Writing leaves the position at the end, so the load would otherwise find nothing to read.
    S->Seek(0, 0, nullptr);
    GpImage* Image = nullptr;
    if (GdipLoadImageFromStream(S, &Image) == GpStatus::Ok) {
        UINT W = 0, H = 0;
        GdipGetImageWidth(Image, &W);
        GdipGetImageHeight(Image, &H);
        ARGB C;
        // Reads the last pixel, (2, 1) for a 3 by 2 image; with a zero side the unsigned W - 1 or
        // H - 1 would wrap.
        if (W && H) GdipBitmapGetPixel(Image, static_cast<Integer>(W - 1), static_cast<Integer>(H - 1), &C);
        GdipDisposeImage(Image);
    }
    S->Release();
    return 0;
}
