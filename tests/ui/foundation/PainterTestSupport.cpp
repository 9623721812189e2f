/*
 * Gives painter tests a bitmap to draw on through a library canvas and lets them check the result
 * as pixels or as recorded primitives. A hook on the canvas appends what it reports to Drawn, and
 * clearing repaints the bitmap and then empties that list.
 */
#include "PainterTestSupport.h"

#include "platform/win/Gdi.h"

TPaintSurface::TPaintSurface(int W, int H, TColor Background) : Bitmap(W, H), Canvas(Bitmap.GetCanvas()) {
    Bitmap.SetPixelFormat(pf32bit);
    // The hook holds this pointer, so the surface must stay where it was built; a copy would still
    // record into the first one.
    Canvas.SetHook([this](const TcxCanvasPrimitive& P) { Drawn.push_back(P); });
    Clear(Background);
}

void TPaintSurface::Clear(TColor Background) {
    TCanvas* C = Bitmap.GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Background);
    C->FillRect(TRect{0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()});
    Drawn.clear();
}

COLORREF TPaintSurface::Pixel(int X, int Y) {
    // GDI may batch drawing calls, so they are flushed before the bitmap's memory is read.
    GdiFlush();
    return Bitmap.PixelAt(X, Y) & 0xFFFFFF;
}

int TPaintSurface::Count(TColor C, TRect R) {
    // The default R has Right -1 below Left 0 and selects the whole surface. A rectangle with
    // Right equal to Left is taken as it is and counts 0.
    if (R.Right < R.Left) R = TRect{0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()};
    const COLORREF Want = Rgb(C);
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            if (Pixel(X, Y) == Want) ++N;
    return N;
}

COLORREF TPaintSurface::Rgb(TColor C) {
    return ColorToRGB(C) & 0xFFFFFF;
}

std::vector<TcxCanvasPrimitive> TPaintSurface::OfKind(TcxCanvasPrimitiveKind Kind) const {
    std::vector<TcxCanvasPrimitive> Result;
    for (const TcxCanvasPrimitive& P : Drawn)
        if (P.Kind == Kind) Result.push_back(P);
    return Result;
}
