// What the drawing code and the window manager share inside the layer: the
// handle table of drawing objects and the state of a device context.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/Region.h"
#include "platform/win/Surface.h"
#include "platform/win/WinDefs.h"

#include <memory>
#include <optional>
#include <vector>

enum class TGdiKind { Pen, Brush, Font, Bitmap, Region, DC };

struct TGdiObject {
    explicit TGdiObject(TGdiKind AKind) : Kind(AKind) {}
    virtual ~TGdiObject() = default;
    TGdiKind Kind;
    bool Stock = false;
};

struct TPenObject : TGdiObject {
    TPenObject() : TGdiObject(TGdiKind::Pen) {}
    UINT Style = PS_SOLID; // with the end-cap/join/type bits
    int Width = 1;
    COLORREF Color = 0;
    UINT BaseStyle() const { return Style & PS_STYLE_MASK; }
};

struct TBitmapObject;

struct TBrushObject : TGdiObject {
    TBrushObject() : TGdiObject(TGdiKind::Brush) {}
    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    int Hatch = 0;
    int SysColorIndex = -1; // a system-colour brush follows the scheme
    std::shared_ptr<TSurface> Pattern;
    bool PatternMono = false;
};

struct TFontObject : TGdiObject {
    TFontObject() : TGdiObject(TGdiKind::Font) {}
    LOGFONTA Font;
};

struct TBitmapObject : TGdiObject {
    TBitmapObject() : TGdiObject(TGdiKind::Bitmap) {}
    std::shared_ptr<TSurface> Surface = std::make_shared<TSurface>();
    int BitsPixel = 32;
    bool IsDIBSection = false;
    BITMAPINFOHEADER DIBHeader{};
    std::vector<RGBQUAD> DIBColors;
    // Bits handed out for a section whose format is not 32-bit.
    std::vector<BYTE> ForeignBits;
    // ForeignBits as last synchronised: a difference means the caller wrote
    // them, and they are read back before the pixels are used.
    std::vector<BYTE> ForeignShadow;
    HDC SelectedInto = nullptr;
};

struct TRegionObject : TGdiObject {
    TRegionObject() : TGdiObject(TGdiKind::Region) {}
    TRegionData Data;
};

enum class TDCKind { Window, Memory, Screen, Info };

struct TDCState {
    HPEN Pen = nullptr;
    HBRUSH Brush = nullptr;
    HFONT Font = nullptr;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    int StretchMode = BLACKONWHITE;
    int MapMode = MM_TEXT;
    UINT TextAlign = 0;
    int CharExtra = 0;
    int BreakExtra = 0;
    int BreakCount = 0;
    TPoint WindowOrg;
    TPoint ViewportOrg;
    TPoint BrushOrg;
    TPoint CurPos;
    // Device coordinates; none: no clipping of the application's own.
    std::optional<TRegionData> ClipRgn;
};

struct TDCObject : TGdiObject {
    TDCObject() : TGdiObject(TGdiKind::DC) {}
    TDCKind DCKind = TDCKind::Memory;
    HWND Wnd = nullptr;
    HBITMAP Bitmap = nullptr; // memory DCs
    TSurface* Target = nullptr;
    int BitsPixel = 32;
    int Dpi = 96;
    bool Printer = false;
    // Where device (0, 0) lies in the target surface.
    TPoint Origin;
    // The part of the device the system lets the DC draw on (device
    // coordinates); the application's clip region narrows it further.
    TRegionData VisRgn;
    TDCState State;
    std::vector<TDCState> Saved;
    // Path bracket: figures in device coordinates; a closed figure is a
    // polygon, an open one a polyline.
    bool PathOpen = false;
    bool PathReady = false;
    struct TFigure {
        std::vector<TPoint> Points;
        bool Closed = false;
    };
    std::vector<TFigure> Path;
};

// Calls Visit(X, Y, Pixel) for each point (X, Y) of Area (device
// coordinates) that lies on the DC's surface, with its pixel there.
// Requires: DC.Target is set.
template <class Fn> void ForEachPixel(TDCObject& DC, const TRegionData& Area, Fn Visit) {
    for (const TRect& R : Area.GetRects())
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                int SX = X + DC.Origin.X, SY = Y + DC.Origin.Y;
                if (DC.Target->Inside(SX, SY)) Visit(X, Y, DC.Target->Row(SY)[SX]);
            }
}

// Handle table.
HGDIOBJ GdiAddObject(std::unique_ptr<TGdiObject> Object);
TGdiObject* GdiLookup(HGDIOBJ Handle);
template <class T> T* GdiLookupAs(HGDIOBJ Handle, TGdiKind Kind) {
    TGdiObject* Object = GdiLookup(Handle);
    return Object && Object->Kind == Kind ? static_cast<T*>(Object) : nullptr;
}
inline TDCObject* GdiDC(HDC DC) {
    return GdiLookupAs<TDCObject>(DC, TGdiKind::DC);
}
inline TRegionObject* GdiRegion(HRGN Rgn) {
    return GdiLookupAs<TRegionObject>(Rgn, TGdiKind::Region);
}

// A DC over a window's surface (the window manager fills in target, origin
// and visible region); default objects selected.
HDC GdiCreateWindowDC(HWND Wnd, TSurface* Target, TPoint Origin, const TRegionData& VisRgn);
// A printer DC is going away: its job ends (Printer.cpp).
void GdiPrinterDCDeleted(HDC DC);
// Frees a window DC (ReleaseDC, EndPaint).
void GdiFreeWindowDC(HDC DC);
// Fills Region (device coordinates of DC) with Brush under the DC's clip.
void GdiFillRegion(HDC DC, const TRegionData& Region, HBRUSH Brush);
// Copies the pixels of Src inside Area (surface coordinates) to DX, DY.
void GdiScrollSurface(TSurface& Surface, const TRect& Area, int DX, int DY);
// The system colour brush of Index (COLOR_*), never freed.
HBRUSH GdiSysColorBrush(int Index);
// A new bitmap with Source's size, depth class and pixels; null for no
// bitmap (Icons.cpp; the clipboard keeps copies too).
HBITMAP GdiCopyBitmap(HBITMAP Source);

// Text entry points shared by the text and shape code.
struct TFontMetrics {
    int Height = 0;
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0;
    int ExternalLeading = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
    int Weight = FW_NORMAL;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool FixedPitch = false;
};
TFontMetrics GdiFontMetrics(HDC DC);
// Advances of the characters of Text (8-bit, code page 1252) in the DC's font.
std::vector<int> GdiCharAdvances(HDC DC, const AnsiString& Text);
