// The drawing interface: device contexts, pens, brushes, fonts, bitmaps,
// regions, clipping, shapes, raster operations and text. Right and bottom
// edges of rectangles are exclusive and lines leave out their end point.
// Coordinates are logical: device = logical - window origin + viewport
// origin (MM_TEXT).
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"

#include <cstdint>

// ------------------------------------------------------------- objects
HGDIOBJ GetStockObject(int Index);
BOOL DeleteObject(HGDIOBJ Object);
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object);
int GetObject(HGDIOBJ Object, int Size, LPVOID Buffer);
inline int GetObjectA(HGDIOBJ Object, int Size, LPVOID Buffer) {
    return GetObject(Object, Size, Buffer);
}
DWORD GetObjectType(HGDIOBJ Object);
HGDIOBJ GetCurrentObject(HDC DC, UINT Type);

HPEN CreatePen(int Style, int Width, COLORREF Color);
HPEN CreatePenIndirect(const LOGPEN* Pen);
HBRUSH CreateSolidBrush(COLORREF Color);
HBRUSH CreateHatchBrush(int Hatch, COLORREF Color);
HBRUSH CreatePatternBrush(HBITMAP Bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* Brush);
// A solid brush or a pen of the given values that every caller asking for
// the same values shares, so that painting which changes colours cell by
// cell does not make and free an object each time. A shared object is a
// stock object: DeleteObject leaves it alone. Once many distinct values are
// shared, further ones come back as new objects of the caller's own, freed
// with DeleteObject as usual.
HBRUSH GdiSharedSolidBrush(COLORREF Color);
HPEN GdiSharedPen(int Style, int Width, COLORREF Color);
HFONT CreateFontIndirect(const LOGFONTA* Font);
inline HFONT CreateFontIndirectA(const LOGFONTA* Font) {
    return CreateFontIndirect(Font);
}
HFONT CreateFont(int Height, int Width, int Escapement, int Orientation, int Weight, DWORD Italic,
                 DWORD Underline, DWORD StrikeOut, DWORD CharSet, DWORD OutPrecision, DWORD ClipPrecision,
                 DWORD Quality, DWORD PitchAndFamily, LPCSTR FaceName);

// Bitmaps. Every bitmap keeps 32-bit pixels; BitsPixel is what it reports
// and how blits convert (1: monochrome, black 0 / white 1).
HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitsPixel, const void* Bits);
HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height);
// 32-bit sections share their pixels with *Bits (top-down when biHeight < 0);
// 1, 4, 8 and 24-bit sections hand out a buffer of their own format that
// GdiFlush / drawing reads back (see Gdi.cpp).
HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, UINT Usage, void** Bits, HANDLE Section,
                         DWORD Offset);
// A 32-bit top-down section as CreateDIBSection makes one, but its pixels
// are left unset: for a decoder that writes every one before anything reads
// them, saving a pass over a large picture.
HBITMAP GdiCreateUnsetSection(int Width, int Height, void** Bits);
int GetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, LPVOID Bits, BITMAPINFO* Info, UINT Usage);
int SetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, const void* Bits, const BITMAPINFO* Info,
              UINT Usage);
LONG GetBitmapBits(HBITMAP Bitmap, LONG Size, LPVOID Bits);
BOOL GdiFlush();
// GdiFlush for one bitmap: a reader of one bitmap's bits, pixel by pixel,
// need not walk every bitmap there is.
BOOL GdiFlushBitmap(HBITMAP Bitmap);

// ------------------------------------------------------ device contexts
HDC CreateCompatibleDC(HDC DC);
BOOL DeleteDC(HDC DC);
int SaveDC(HDC DC);
BOOL RestoreDC(HDC DC, int Saved);
int GetDeviceCaps(HDC DC, int Index);
BOOL SetWindowOrgEx(HDC DC, int X, int Y, LPPOINT Old);
BOOL GetWindowOrgEx(HDC DC, LPPOINT Org);
BOOL OffsetWindowOrgEx(HDC DC, int DX, int DY, LPPOINT Old);
BOOL SetViewportOrgEx(HDC DC, int X, int Y, LPPOINT Old);
BOOL GetViewportOrgEx(HDC DC, LPPOINT Org);
BOOL OffsetViewportOrgEx(HDC DC, int DX, int DY, LPPOINT Old);
int SetMapMode(HDC DC, int Mode);
int GetMapMode(HDC DC);
BOOL LPtoDP(HDC DC, LPPOINT Points, int Count);
BOOL DPtoLP(HDC DC, LPPOINT Points, int Count);
COLORREF SetBkColor(HDC DC, COLORREF Color);
COLORREF GetBkColor(HDC DC);
int SetBkMode(HDC DC, int Mode);
int GetBkMode(HDC DC);
COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);
int SetROP2(HDC DC, int Mode);
int GetROP2(HDC DC);
int SetPolyFillMode(HDC DC, int Mode);
int GetPolyFillMode(HDC DC);
int SetStretchBltMode(HDC DC, int Mode);
int GetStretchBltMode(HDC DC);
BOOL SetBrushOrgEx(HDC DC, int X, int Y, LPPOINT Old);
BOOL GetBrushOrgEx(HDC DC, LPPOINT Org);
UINT SetTextAlign(HDC DC, UINT Align);
UINT GetTextAlign(HDC DC);
int SetTextCharacterExtra(HDC DC, int Extra);
int GetTextCharacterExtra(HDC DC);
BOOL SetTextJustification(HDC DC, int BreakExtra, int BreakCount);
BOOL GetCurrentPositionEx(HDC DC, LPPOINT Pos);
COLORREF GetNearestColor(HDC DC, COLORREF Color);

// ------------------------------------------------------------ clipping
// Clip regions are in device coordinates.
int SelectClipRgn(HDC DC, HRGN Rgn);
int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode);
// 1 with a copy of the clip region in Rgn, 0 when there is none, -1 on error.
int GetClipRgn(HDC DC, HRGN Rgn);
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int OffsetClipRgn(HDC DC, int DX, int DY);
int GetClipBox(HDC DC, LPRECT R);
BOOL RectVisible(HDC DC, LPCRECT R);
BOOL PtVisible(HDC DC, int X, int Y);

// ------------------------------------------------------------- regions
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(LPCRECT R);
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateEllipticRgnIndirect(LPCRECT R);
HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight);
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode);
HRGN CreatePolyPolygonRgn(const TPoint* Points, const INT* Counts, int PolyCount, int FillMode);
BOOL SetRectRgn(HRGN Rgn, int Left, int Top, int Right, int Bottom);
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
int OffsetRgn(HRGN Rgn, int DX, int DY);
int GetRgnBox(HRGN Rgn, LPRECT R);
BOOL EqualRgn(HRGN A, HRGN B);
BOOL PtInRegion(HRGN Rgn, int X, int Y);
BOOL RectInRegion(HRGN Rgn, LPCRECT R);
DWORD GetRegionData(HRGN Rgn, DWORD Count, RGNDATA* Data);
BOOL FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush);
BOOL FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, int Width, int Height);
BOOL PaintRgn(HDC DC, HRGN Rgn);
BOOL InvertRgn(HDC DC, HRGN Rgn);

// -------------------------------------------------------------- shapes
COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color);
BOOL SetPixelV(HDC DC, int X, int Y, COLORREF Color);
COLORREF GetPixel(HDC DC, int X, int Y);
BOOL MoveToEx(HDC DC, int X, int Y, LPPOINT Old);
BOOL LineTo(HDC DC, int X, int Y);
BOOL Polyline(HDC DC, const TPoint* Points, int Count);
BOOL PolyPolyline(HDC DC, const TPoint* Points, const DWORD* Counts, DWORD PolyCount);
BOOL Polygon(HDC DC, const TPoint* Points, int Count);
BOOL PolyPolygon(HDC DC, const TPoint* Points, const INT* Counts, int PolyCount);
BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom);
BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight);
BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom);
// Brush may be a system colour index + 1 (the class-brush convention).
int FillRect(HDC DC, LPCRECT R, HBRUSH Brush);
int FrameRect(HDC DC, LPCRECT R, HBRUSH Brush);
BOOL InvertRect(HDC DC, LPCRECT R);
BOOL DrawFocusRect(HDC DC, LPCRECT R);
BOOL DrawEdge(HDC DC, LPRECT R, UINT Edge, UINT Flags);

// Arcs run counter-clockwise from the radial through (XStart, YStart) to
// the radial through (XEnd, YEnd) on the ellipse inside the box.
BOOL Arc(HDC DC, int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
BOOL Pie(HDC DC, int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
BOOL Chord(HDC DC, int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
constexpr UINT FLOODFILLBORDER = 0;
constexpr UINT FLOODFILLSURFACE = 1;
BOOL ExtFloodFill(HDC DC, int X, int Y, COLORREF Color, UINT Type);
BOOL FloodFill(HDC DC, int X, int Y, COLORREF Border);

// Paths: between BeginPath and EndPath, lines, polylines, polygons,
// rectangles, ellipses and the outlines of text are recorded instead of drawn.
BOOL BeginPath(HDC DC);
BOOL EndPath(HDC DC);
BOOL AbortPath(HDC DC);
BOOL CloseFigure(HDC DC);
BOOL StrokePath(HDC DC);
BOOL FillPath(HDC DC);
BOOL StrokeAndFillPath(HDC DC);
BOOL SelectClipPath(HDC DC, int Mode);
HRGN PathToRegion(HDC DC);

// Classic-look frame controls drawn by the layer: push buttons, check boxes
// and radio buttons (DFC_BUTTON), scroll arrows and the size grip
// (DFC_SCROLL), the caption's close box (DFC_CAPTION).
BOOL DrawFrameControl(HDC DC, LPRECT R, UINT Type, UINT State);

// System bitmaps drawn by the layer. OBM_CHECKBOXES is the sheet of 13 x 13
// glyphs, four across: column 0 normal, 1 checked, 2 pushed, 3 pushed and
// checked; row 0 check boxes, row 1 radio buttons, row 2 three-state boxes.
constexpr int OBM_CHECKBOXES = 32759;
HBITMAP LoadBitmapA(HINSTANCE Instance, LPCSTR Name);
inline HBITMAP LoadBitmap(HINSTANCE Instance, LPCSTR Name) {
    return LoadBitmapA(Instance, Name);
}
inline LPCSTR MakeIntResource(int Id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(Id));
}

// Icons and cursors built from a mask and a colour bitmap.
HICON CreateIconIndirect(const ICONINFO* Info);
BOOL GetIconInfo(HICON Icon, ICONINFO* Info);
HICON CopyIcon(HICON Icon);
BOOL DestroyIcon(HICON Icon);
BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height, UINT Step, HBRUSH Flicker,
                UINT Flags);
BOOL DrawIcon(HDC DC, int X, int Y, HICON Icon);
// The system's stock icons, drawn by the layer: IDI_APPLICATION and
// IDI_WINLOGO both give the picture of a small application window, 32 x 32.
// The handle is shared, as the system's are: DestroyIcon leaves it. Icons by
// name belong to the resource layer: null.
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_WINLOGO = 32517;
HICON LoadIconA(HINSTANCE Instance, LPCSTR Name);

// --------------------------------------------------------------- blits
BOOL PatBlt(HDC DC, int X, int Y, int Width, int Height, DWORD Rop);
BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, DWORD Rop);
BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                int SrcHeight, DWORD Rop);
// Copies the source rectangle onto the parallelogram Points[0] (top-left),
// Points[1] (top-right), Points[2] (bottom-left); with a monochrome mask,
// only where the mask is white.
BOOL PlgBlt(HDC Dest, const TPoint* Points, HDC Src, int SrcX, int SrcY, int Width, int Height, HBITMAP Mask,
            int MaskX, int MaskY);
// The foreground operation (low 24 bits of Rop) where the mask is white, the
// background one (high byte) where it is black.
constexpr DWORD MAKEROP4(DWORD Fore, DWORD Back) {
    return ((Back << 8) & 0xFF000000u) | Fore;
}
BOOL MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, HBITMAP Mask,
             int MaskX, int MaskY, DWORD Rop);
int StretchDIBits(HDC DC, int X, int Y, int Width, int Height, int SrcX, int SrcY, int SrcWidth,
                  int SrcHeight, const void* Bits, const BITMAPINFO* Info, UINT Usage, DWORD Rop);
constexpr DWORD CBM_INIT = 4;
HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits,
                       const BITMAPINFO* Info, UINT Usage);
BOOL TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                    int SrcHeight, UINT Transparent);

// ---------------------------------------------------------------- text
BOOL TextOutA(HDC DC, int X, int Y, LPCSTR Text, int Count);
BOOL TextOutW(HDC DC, int X, int Y, LPCWSTR Text, int Count);
BOOL ExtTextOutA(HDC DC, int X, int Y, UINT Options, LPCRECT R, LPCSTR Text, UINT Count, const INT* Dx);
BOOL ExtTextOutW(HDC DC, int X, int Y, UINT Options, LPCRECT R, LPCWSTR Text, UINT Count, const INT* Dx);
BOOL GetTextExtentPoint32A(HDC DC, LPCSTR Text, int Count, LPSIZE Size);
BOOL GetTextExtentPoint32W(HDC DC, LPCWSTR Text, int Count, LPSIZE Size);
BOOL GetTextExtentExPointA(HDC DC, LPCSTR Text, int Count, int MaxExtent, LPINT Fit, LPINT Dx, LPSIZE Size);
BOOL GetTextMetricsA(HDC DC, TEXTMETRICA* Metrics);
// Tests: fonts of the named face report themselves as raster (not outline)
// fonts in their text metrics while Raster is set; every face is an outline
// font otherwise.
void SetFaceReportsRasterForTesting(const AnsiString& Face, bool Raster);
// Tests: how often fontconfig has been asked for a face that has a
// character a font's own face lacks.
unsigned long CharFaceMatchesForTesting();
inline BOOL GetTextMetrics(HDC DC, TEXTMETRICA* Metrics) {
    return GetTextMetricsA(DC, Metrics);
}
BOOL GetCharWidth32A(HDC DC, UINT First, UINT Last, LPINT Widths);
inline BOOL GetCharWidthA(HDC DC, UINT First, UINT Last, LPINT Widths) {
    return GetCharWidth32A(DC, First, Last, Widths);
}
int DrawTextA(HDC DC, LPCSTR Text, int Count, LPRECT R, UINT Format);
int DrawTextW(HDC DC, LPCWSTR Text, int Count, LPRECT R, UINT Format);
inline int DrawText(HDC DC, LPCSTR Text, int Count, LPRECT R, UINT Format) {
    return DrawTextA(DC, Text, Count, R, Format);
}
struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};
// DrawText inside the rectangle narrowed by the margins; the tab length is
// in average character widths (with DT_TABSTOP); uiLengthDrawn receives the
// number of characters taken.
int DrawTextExA(HDC DC, LPSTR Text, int Count, LPRECT R, UINT Format, DRAWTEXTPARAMS* Params);
LONG TabbedTextOutA(HDC DC, int X, int Y, LPCSTR Text, int Count, int TabCount, const INT* Tabs,
                    int TabOrigin);
DWORD GetTabbedTextExtentA(HDC DC, LPCSTR Text, int Count, int TabCount, const INT* Tabs);

// Font families of the screen: Proc is called once per family with a
// LOGFONT naming it (and metrics of its regular face); it returns 0 to stop.
// Font->lfFaceName "" lists every family, else only that one.
constexpr DWORD DEVICE_FONTTYPE = 0x2;
constexpr DWORD TRUETYPE_FONTTYPE = 0x4;
using FONTENUMPROCA = int (*)(const LOGFONTA* Font, const TEXTMETRICA* Metrics, DWORD FontType, LPARAM Param);
int EnumFontFamiliesExA(HDC DC, const LOGFONTA* Font, FONTENUMPROCA Proc, LPARAM Param, DWORD Flags);

// Fixed font metrics for layout tests: every font measures by its height
// alone (cell height H = |lfHeight|, or 13 for 0; ascent (4H + 2) / 5; every
// character (H + 1) / 2 wide, bold or not) and each visible character
// draws as a solid box from the cell's top + 1 to the baseline, one pixel
// narrower than the cell. Off by default.
void SetFixedFontMetrics(bool Fixed);
bool GetFixedFontMetrics();
// The installed face a requested face name resolves to ("MS Sans Serif" ->
// "Liberation Sans" ...).
AnsiString MapFontFace(const AnsiString& Face);
