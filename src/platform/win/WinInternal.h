// What the files of the window layer share inside it: the handle table of
// drawing objects, the state of a device context and the pixel engine under
// the drawing calls; the window records and the window manager's state.
// Nothing above the layer includes this header.
#pragma once

#include <cairo.h>

#include "platform/rtl/Types.h"
#include "platform/win/Region.h"
#include "platform/win/Surface.h"
#include "platform/win/WindowDefs.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TWinBackend;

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
    // The face the text code resolved Font to, valid while FaceSetup equals
    // the text code's setup count (Text.cpp); Font never changes after
    // creation.
    void* Face = nullptr;
    unsigned FaceSetup = 0;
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

// The records of a metafile DC (GdiMetafileRecord.cpp).
struct TMetaRecorder;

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
    // Printer contexts: the sheet and its printable area in device pixels
    // (GetDeviceCaps answers from them).
    struct {
        int Width = 0, Height = 0, OffsetX = 0, OffsetY = 0, PrintWidth = 0, PrintHeight = 0;
    } Sheet;
    // Where device (0, 0) lies in the target surface.
    TPoint Origin;
    // The part of the device the system lets the DC draw on (device
    // coordinates); the application's clip region narrows it further.
    TRegionData VisRgn;
    TDCState State;
    std::vector<TDCState> Saved;
    // EffectiveClip's last answer and the two regions it was made from.
    struct TClipCache {
        bool Valid = false;
        TRegionData Vis;
        TRegionData Clip;
        TRegionData Result;
    };
    mutable TClipCache ClipCache;
    // Path bracket: figures in device coordinates; a closed figure is a
    // polygon, an open one a polyline.
    bool PathOpen = false;
    bool PathReady = false;
    struct TFigure {
        std::vector<TPoint> Points;
        bool Closed = false;
    };
    std::vector<TFigure> Path;
    // Set on a metafile DC: drawing calls append records to it.
    TMetaRecorder* Recorder = nullptr;
    // Set on a printer DC: the box (surface pixels) that holds every pixel
    // drawn since the page last went into the document, so that only that
    // part of the sheet is read back.
    TRect* Drawn = nullptr;
    // Set on the screen's DC (with Drawn): called with the box (surface
    // pixels) a drawing is about to change, before it reads or writes them.
    void (*BeforeDrawing)(const TRect& Box) = nullptr;
};

// Drawing over Area (device coordinates) may change those pixels of DC's
// surface: a printer DC (and the screen's) widens its box of drawn pixels by
// them. Called before the drawing touches them.
inline void NoteDrawn(const TDCObject& DC, const TRect& Area) {
    if (!DC.Drawn || Area.Left >= Area.Right || Area.Top >= Area.Bottom) return;
    const TRect S{Area.Left + DC.Origin.X, Area.Top + DC.Origin.Y, Area.Right + DC.Origin.X,
                  Area.Bottom + DC.Origin.Y};
    if (DC.BeforeDrawing) DC.BeforeDrawing(S);
    TRect& D = *DC.Drawn;
    if (D.Left >= D.Right || D.Top >= D.Bottom) {
        D = S;
        return;
    }
    D.Left = std::min(D.Left, S.Left);
    D.Top = std::min(D.Top, S.Top);
    D.Right = std::max(D.Right, S.Right);
    D.Bottom = std::max(D.Bottom, S.Bottom);
}
inline void NoteDrawn(const TDCObject& DC, int X, int Y) {
    if (DC.Drawn) NoteDrawn(DC, TRect{X, Y, X + 1, Y + 1});
}

// Calls Visit(X, Y, Pixel) for each point (X, Y) of Area (device
// coordinates) that lies on the DC's surface, with its pixel there.
// Requires: DC.Target is set.
template <class Fn> void ForEachPixel(TDCObject& DC, const TRegionData& Area, Fn Visit) {
    NoteDrawn(DC, Area.GetBox());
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
// Surface is about to be freed: every DC still drawing on it stops drawing
// (no target, nothing visible), as a DC of a window without a surface does.
void GdiSurfaceGone(const TSurface* Surface);
// A printer DC is going away: its job ends (Printer.cpp).
void GdiPrinterDCDeleted(HDC DC);
// A run of glyphs on a printer DC's page goes into the document as text:
// Glyphs are placed from the cell's top-left corner Cell (device
// coordinates), Lines are underline and strike-out bars in the same frame,
// Clip the device region it may cover. False when the DC has no page open
// (the caller then draws the run into the pixels).
struct TPrinterGlyphs {
    cairo_font_face_t* Face = nullptr;
    double Em = 0;
    const std::vector<cairo_glyph_t>* Glyphs = nullptr;
    std::vector<TRect> Lines;
    TPoint Cell;
    COLORREF Color = 0;
};
bool GdiPrinterShowGlyphs(HDC DC, const TPrinterGlyphs& Run, const TRegionData& Clip);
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

// Everything below is the layer's own plumbing, kept out of the global
// namespace.
namespace WinImpl {

// ------------------------------------------------------------ drawing
inline TPenObject* PenOf(HPEN H) {
    return GdiLookupAs<TPenObject>(H, TGdiKind::Pen);
}
inline TBrushObject* BrushOf(HBRUSH H) {
    return GdiLookupAs<TBrushObject>(H, TGdiKind::Brush);
}
inline TBitmapObject* BitmapOf(HBITMAP H) {
    return GdiLookupAs<TBitmapObject>(H, TGdiKind::Bitmap);
}
// Removes a drawing object from the handle table.
void GdiRemoveObject(HGDIOBJ Handle);
// Counts Reuses more reuses on every free slot of the handle table, as a
// long run of objects made and freed would; for tests of handle reuse.
void GdiAgeFreeSlots(std::uint32_t Reuses);
// The pen, brush and font a new DC starts with; the 1 x 1 monochrome bitmap
// a new memory DC starts with.
void SelectDefaults(TDCObject& DC);
HBITMAP StockBitmap();
// A brush argument may be a system colour index + 1.
TBrushObject* BrushArg(HBRUSH Brush);
HRGN NewRegion(TRegionData Data);

// A section of a format other than 32-bit keeps its caller-visible bits in
// ForeignBits; the surface is brought up to date before every use, and the
// bits after every change.
void SyncForeignToSurface(TBitmapObject& B);
void SyncSurfaceToForeign(TBitmapObject& B);

// The raster operations: ternary (pattern, source, destination) and the
// binary mixes of pens, on 0x00RRGGBB pixels.
std::uint32_t Rop3(BYTE Code, std::uint32_t P, std::uint32_t S, std::uint32_t D);
std::uint32_t Rop2Apply(int Mode, std::uint32_t P, std::uint32_t D);
// Rop3 over a row: D[I] takes Rop3(Code, P[I], S[I], D[I]) in its colour
// bits and keeps its alpha byte (as Store does). P or S may be null where
// the operation does not use them (they read as 0).
void Rop3Row(BYTE Code, const std::uint32_t* P, const std::uint32_t* S, std::uint32_t* D, int N);
// The same with one pattern word for every pixel (a solid brush).
void Rop3RowSolid(BYTE Code, std::uint32_t P, const std::uint32_t* S, std::uint32_t* D, int N);
// Out[K] = From[Column[K]] for K < N, From holding FromCount readable
// words. Enlarging says Column is non-decreasing in steps of at most one
// (a source row widened), which lets neighbours be picked together.
void PickColumns(std::uint32_t* Out, const std::uint32_t* From, int FromCount, const int* Column, int N,
                 bool Enlarging);
// Each of the RowCount rows takes the colour bytes of From[Column[K]] at
// K < N and keeps its alpha byte (Rop3Row's SRCCOPY into each, the columns
// picked once for all); Enlarging as for PickColumns. Requires:
// CopiesColumnsToRows(), false where the processor has no row loop for it
// (the caller then draws row by row).
bool CopiesColumnsToRows();
void CopyColumnsToRows(std::uint32_t* const* Rows, int RowCount, const std::uint32_t* From, int FromCount,
                       const int* Column, int N, bool Enlarging);
// Each of the RowCount rows takes, at K < N, the colour bytes of the source
// pixel (Phase + K) / Factor steps from From (to the left when Mirrored)
// and keeps its alpha byte: a row widened by a whole factor, the same words
// the column copies above give for its columns. Requires: WidensToRows(),
// false where the processor has no row loop for it (the caller then copies
// columns), 1 <= Factor <= MaxWidenFactor and 0 <= Phase < Factor.
constexpr int MaxWidenFactor = 64;
bool WidensToRows();
void WidenToRows(std::uint32_t* const* Rows, int RowCount, const std::uint32_t* From, int Phase, int Factor,
                 int N, bool Mirrored);
inline BYTE RopCode(DWORD Rop) {
    return static_cast<BYTE>((Rop >> 16) & 0xFF);
}
// Keeps the pixel's alpha byte; the colour bits come from Value.
inline void Store(std::uint32_t& Pixel, std::uint32_t Value) {
    Pixel = (Pixel & 0xFF000000u) | (Value & 0x00FFFFFFu);
}
COLORREF ResolveColor(COLORREF C);
inline bool IsMonoWhite(std::uint32_t Pixel) {
    return (Pixel & 0xFFFFFF) == 0xFFFFFF;
}
// The effective clip of a DC: visible region narrowed by the application's.
// The DC's visible region under its clip region; valid until either
// changes.
const TRegionData& EffectiveClip(const TDCObject& DC);
TPoint ToDevice(const TDCObject& DC, int X, int Y);
TRect ToDevice(const TDCObject& DC, const TRect& R);
TRect Normalized(TRect R);
TBrushObject* CurrentBrush(const TDCObject& DC);
// The width of the DC's pen in pixels; 0 for the null pen.
int PenWidth(const TDCObject& DC);

// The brush colour at a device pixel; false where a hatched brush on a
// transparent background leaves the pixel alone.
struct TBrushSampler {
    const TBrushObject* Brush = nullptr;
    std::uint32_t Solid = 0;
    std::uint32_t Fore = 0, Back = 0;
    bool Opaque = true;
    TPoint Org;

    TBrushSampler(const TDCObject& DC, const TBrushObject* B);
    bool IsNull() const { return !Brush || Brush->Style == BS_NULL; }
    bool At(int X, int Y, std::uint32_t& Out) const;
};

// Pen plotting under the clip with the DC's mix mode.
struct TPlotter {
    TDCObject& DC;
    const TRegionData& Clip; // the DC's, unchanged while plotting
    std::uint32_t Color;
    int Mode;
    TPlotter(TDCObject& ADC, COLORREF C);
    void Plot(int X, int Y, std::uint32_t C);
    void Plot(int X, int Y) { Plot(X, Y, Color); }
};

// Applies a ternary raster operation with pattern and destination (no
// source) over Region (device coordinates) under the DC's clip.
void PatternOp(TDCObject& DC, const TRegionData& Region, const TBrushObject* Brush, BYTE Code);
// Fast paths of the commonest fills and copies on 32-bit surfaces under no
// clip or a rectangular one. Each gives the pixels the general raster path
// gives, and returns false for a case it leaves to that path.
// FastPatternOp: a solid brush copied (PATCOPY), BLACKNESS or WHITENESS
// over one rectangle. Requires: DC.Target is set.
bool FastPatternOp(TDCObject& DC, const TRegionData& Region, const TBrushObject* Brush, BYTE Code);
// Where a stretched blit reads and writes, in device coordinates: the
// destination block DO (DW x DH) and the source block SO (SW x SH), both
// with positive sizes; a flip mirrors the source block.
struct TBltGeometry {
    TPoint DO, SO;
    int DW = 0, DH = 0, SW = 0, SH = 0;
    bool FlipX = false, FlipY = false;
};
// Offset * Num / Den for Offset = First, First + 1, ... in turn, without a
// division a step: the source column or row of each destination one of a
// stretched blit. Requires: First >= 0, Num >= 0, Den > 0.
class TScaleSteps {
public:
    TScaleSteps(int First, int Num, int Den)
        : FQuotient(static_cast<int>(static_cast<long long>(First) * Num / Den)),
          FRemainder(static_cast<int>(static_cast<long long>(First) * Num % Den)), FStep(Num / Den),
          FStepRemainder(Num % Den), FDen(Den) {}
    int operator*() const { return FQuotient; }
    TScaleSteps& operator++() {
        FQuotient += FStep;
        FRemainder += FStepRemainder;
        if (FRemainder >= FDen) FRemainder -= FDen, ++FQuotient;
        return *this;
    }

private:
    int FQuotient, FRemainder;
    const int FStep, FStepRemainder, FDen;
};
// FastStretchBlt: SRCCOPY between colour surfaces, the source readable
// through at most one rectangle. Requires: both DCs have targets.
bool FastStretchBlt(TDCObject& D, const TDCObject& S, const TBltGeometry& G, BYTE Code);
// The fast paths are on unless turned off; the count says how many calls
// they handled. Both exist so that tests and benchmarks can set the fast
// path beside the general one.
void SetGdiFastPaths(bool On);
unsigned long GdiFastPathCalls();
// Whether row loops written for the wider vector units run (where the
// processor has them); tests turn them off to hold the plain loops beside.
void SetGdiWideRows(bool On);
bool GdiWideRows();
// Draws the line from A to B (device coordinates) without its end point;
// DashPos carries the pen's dash phase from segment to segment.
void DrawLine(TDCObject& DC, TPoint A, TPoint B, int& DashPos);
// Fills Area with the pen colour under the DC's mix mode (outlines of
// closed shapes).
void FillWithPen(TDCObject& DC, const TRegionData& Area);
// Adds a figure (device coordinates) to the DC's open path.
void PathFigure(TDCObject& DC, std::vector<TPoint> Points, bool Closed);

// Metafile recording (GdiMetafileRecord.cpp): each drawing entry point hands
// its call to the DC's recorder before drawing.
void MetaRecord(TDCObject& DC, DWORD Type, std::initializer_list<std::int32_t> Params);
void MetaRecordBox(TDCObject& DC, DWORD Type, const TRect& Box, std::initializer_list<std::int32_t> More);
void MetaRecordPoly(TDCObject& DC, DWORD Type, const TPoint* Points, int Count);
void MetaRecordSelect(TDCObject& DC, HGDIOBJ Object);
void MetaRecordText(TDCObject& DC, HDC Handle, bool Wide, int X, int Y, UINT Options, LPCRECT R,
                    const void* Text, int Count, const INT* Dx);
void MetaRecordFillRect(TDCObject& DC, const TRect& R, HBRUSH Brush);
void MetaRecordBlt(TDCObject& DC, const TRect& Dest, HDC Src, const TRect& Source, DWORD Rop);
void MetaRecordPolyPolygon(TDCObject& DC, const TPoint* Points, const INT* Counts, int PolyCount);
void MetaRecordFrameRect(TDCObject& DC, const TRect& R, HBRUSH Brush);
void MetaRecordPatBlt(TDCObject& DC, const TRect& R, DWORD Rop);
// Region records: EMR_FILLRGN (Brush), EMR_FRAMERGN (Brush, Width,
// Height), EMR_INVERTRGN, EMR_PAINTRGN, EMR_EXTSELECTCLIPRGN (Mode; a null
// region selects no clip).
void MetaRecordRegion(TDCObject& DC, DWORD Type, HRGN Rgn, HBRUSH Brush, int Width, int Height, int Mode);
void MetaRecordSave(TDCObject& DC);
// Relative: -1 the last saved state, -2 the one before ...
void MetaRecordRestore(TDCObject& DC, int Relative);
// A metafile DC is going away without being closed.
void MetaRecorderDeleted(TDCObject& DC);

} // namespace WinImpl

// Looks up the DC of Handle, or returns Ret from the calling function.
#define DC_OR(Ret)                                                                                           \
    TDCObject* DC = GdiDC(Handle);                                                                           \
    if (!DC) return Ret

namespace WinImpl {

// ------------------------------------------------------------ windows
struct TWndClass {
    WNDCLASSA Cls;
    std::string Name;
    std::string MenuName;
    ATOM Atom = 0;
};

struct TWindow {
    // The DCs still drawing on the surface stop drawing there.
    ~TWindow();
    HWND Handle = nullptr;
    TWndClass* Class = nullptr;
    WNDPROC Proc = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Parent = nullptr; // children only
    HWND Owner = nullptr;  // top-level windows only
    bool MessageOnly = false;
    std::vector<HWND> Children; // front = top of the z-order
    TRect Rect;                 // parent's client coordinates (screen for top-level)
    TRect Client;               // window coordinates
    AnsiString Text;
    LONG_PTR UserData = 0;
    LONG_PTR Id = 0;
    HINSTANCE Instance = nullptr;
    std::vector<BYTE> Extra;
    TRegionData Update; // client coordinates
    bool Erase = false;
    bool Destroying = false;
    bool Redraw = true;
    bool NcDirty = true; // the frame needs WM_NCPAINT
    bool ActiveLook = false;
    std::optional<TRegionData> WindowRgn; // window coordinates
    std::unique_ptr<TSurface> Surface;    // top-level windows
    // The box of the surface's pixels changed since the display last got
    // them (surface coordinates): a present sends only these.
    TRect Unpresented{0, 0, 0, 0};
    int ShowState = SW_SHOWNORMAL;
    TRect NormalRect;
    SCROLLINFO Scroll[2] = {{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0},
                            {sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0}};
};

struct TTimer {
    HWND Wnd;
    UINT_PTR Id;
    UINT Elapse;
    TIMERPROC Proc;
    UInt64 Due;
    // A check timer (SetCheckTimer): its procedure runs inside the wait and
    // never comes out of the queue as WM_TIMER.
    bool InWait = false;
};

struct THook {
    HHOOK Handle;
    int Id;
    HOOKPROC Proc;
};

struct TClickState {
    HWND Wnd = nullptr;
    UINT Button = 0;
    DWORD Time = 0;
    TPoint Pos;
    bool Valid = false;
};

struct TCaret {
    HWND Wnd = nullptr;
    TPoint Pos;
    int Width = 0, Height = 0;
    int HideCount = 1;
    bool Drawn = false; // the caret's pixels are inverted on the surface now
};

// The window manager's state belongs to the GUI thread, except the queue
// and the window map, which other threads reach under their locks (inside
// WindowsQueue.cpp and WindowsTree.cpp).
extern std::vector<HWND> TopLevels; // front = top
extern HWND ActiveWnd, FocusWnd, CaptureWnd;
extern bool AppActive;
// The window that was active when the program lost the display's focus: it
// gets the activation back when the focus returns.
extern HWND AppLastActive;
extern std::vector<TTimer> Timers;
extern std::vector<THook> Hooks; // newest first within each id
extern BYTE KeyState[256];
extern BYTE AsyncKeyState[256];
extern TPoint CursorPos;
extern TClickState LastClick;
extern HWND TrackLeaveWnd;
extern TCaret Caret;
// What the display's layout typed with a key press waits here for
// TranslateMessage; the key message carries the ticket in lParam's bits
// 32..63 (the bits a key message leaves free). Returns those bits.
LPARAM KeepKeyText(const WideString& Text);
// A key message left the queue: the texts of the keys taken out before it,
// never translated, go.
void KeyMessageTaken(LPARAM KeyData);

// Keyboard input waits in the queue under this target: it goes to whichever
// window has the focus when it is taken out, so keys typed ahead follow a
// focus change made by the keys before them.
inline const HWND KeyboardTarget = reinterpret_cast<HWND>(-2);
// The mouse buttons and shift keys held now, as a client mouse message's
// flags.
WPARAM MouseKeyFlags();
// Mouse input is aimed when it is queued (hit test, activation, cursor) but
// belongs to the window that has the capture when it is taken out: input
// queued behind the press that sets the capture (a quick drag while the
// program is busy) must reach the capturing window, as a client message,
// wherever the pointer was. Input over none of our windows is queued with
// no window for such a capture to claim. Leaves M as it is without a
// capture.
void AimMouseAtCapture(MSG& M);
// Whether Wnd is disabled or lies inside a disabled window (no mouse input).
bool InDisabledWindow(HWND Wnd);

TWinBackend* Backend();
// SetPresentHook's hook.
extern std::function<void(HWND, const TRect&)> PresentHook;
// The X11 backend found its display's connection broken: calls the handler
// of SetDisplayLostHandler, once (ends the process when there is none).
void NoteDisplayLost();
// Registers the built-in classes and wakes the loop for hand-overs from
// worker threads; runs once.
void InitOnce();
// A further display connection the GUI thread serves (the tray's own): a
// wait for messages also ends when Fd becomes readable, and the message
// loop calls Serve whenever Fd is readable or Queued says events were
// already read off it, so that nothing needs to poll it on a timer.
void WatchConnection(int Fd, std::function<bool()> Queued, std::function<void()> Serve);
void UnwatchConnection(int Fd);

// The window tree.
TWindow* Find(HWND Wnd);
// Find, setting the last error for a handle that is not a window.
TWindow* Valid(HWND Wnd);
TWindow* Root(TWindow* W);
// The window's (client area's) top-left corner in screen coordinates.
TPoint ScreenOrigin(const TWindow* W);
TPoint ClientScreenOrigin(const TWindow* W);
bool IsVisibleChain(const TWindow* W);
std::vector<HWND>& Siblings(TWindow* W);
void CollectTree(TWindow* W, std::vector<HWND>& Out);
bool InTree(HWND Root, HWND Wnd);
// Drops every window record (the reset between tests).
void ForgetAllWindows();

// Stacking of top-level windows: every owned window is kept above its
// visible owner (one found below it goes just above it, the owner's owned
// windows keeping their order among themselves); true when the order
// changed.
bool KeepOwnedAbove();
// Tells the backend the order of the visible top-level windows.
void ShowStacking();
// A window activated by a click comes to the top of its band (top-most or
// not), its owned windows above it; no messages, as activation sends its
// own.
void RaiseTopLevel(HWND Wnd);

// Frames and client areas.
int BorderWidth(DWORD Style, DWORD ExStyle);
int CaptionHeight(DWORD Style, DWORD ExStyle);
TRect DefaultClient(const TWindow* W, const TRect& WindowRect);
// Asks the window for its client area (WM_NCCALCSIZE) and stores it in
// window coordinates.
void CalcClient(TWindow* W);
void InvalidateParentArea(TWindow* W, const TRect& R);

// Messages and the queue.
LRESULT CallProc(TWindow* W, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT CallHookFrom(std::size_t Start, int Id, int Code, WPARAM WParam, LPARAM LParam);
bool HasHook(int Id);
MSG MakeMsg(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostInternal(const MSG& M);
// Keys and mouse messages: taken after every posted message.
void PostInput(const MSG& M);
HWND KeyboardTargetNow();
bool IsMouseMsg(UINT M);
bool IsKeyMsg(UINT M);
bool WndFilter(HWND MsgWnd, HWND Filter);
// Empties the queue and forgets a pending quit.
void ClearQueue();
// The first visible window (parents before children, top of the z-order
// first) with something to paint, under Filter.
// Set whenever a window may have got an update region to paint (one
// invalidated, or shown, moved, restyled or reparented with one kept):
// while it is clear no window has one, and the queue's look for a paint
// (after every message) need not walk every window.
extern bool PaintMayBePending;
TWindow* FindPaintWindow(const std::vector<HWND>& List, HWND Filter);
TTimer* DueTimer(HWND Filter, UInt64 Now);
// Runs the procedures of the check timers due at Now (each set for its next
// tick first); true when any ran.
bool RunCheckTimers(UInt64 Now);
// Counts every message a window procedure was handed and every timer set or
// killed: a check timer's procedure that changed either left work for the
// loop.
extern UInt64 WindowActivity;

// Activation.
void SendActivation(HWND New, bool Click);
// Activates the owner or the first other window that can take it.
void ActivateOther(HWND Leaving);

// Painting.
// The region of W's client area (whole window) that drawing may touch, in
// W's client (window) coordinates.
TRegionData VisibleClientRegion(TWindow* W, bool WholeWindow);
TSurface* SurfaceOf(TWindow* W, TPoint& OriginInSurface, bool WholeWindow);
// Pixels of the top-level window Top changed in Box (surface coordinates)
// other than through a DC over it (which notes what it draws itself).
void NoteUnpresented(TWindow* Top, const TRect& Box);
// The screen's DC. Reading and drawing reach the program's visible top-level
// windows as they last painted themselves, the top one where they overlap,
// and the screen's own pixels where no window is. Drawing reaches them when
// the DC is released or read (the windows then show it).
HDC ScreenDC();
bool IsScreenDC(const TDCObject& DC);
int ReleaseScreenDC(HDC DC);
// Before the screen's DC is read in Area (surface pixels): what was drawn
// there goes to the windows, and the area shows them as they are now. Other
// contexts are left alone.
void PrepareScreenForReading(const TDCObject& DC, const TRect& Area);
void AddInvalid(TWindow* W, const TRegionData& Rgn, bool Erase, bool Children);
// The frames of W (and with Children of its visible descendants) are drawn
// again at their next paint.
void MarkFramesDirty(TWindow* W, bool Children);
// Shows the painted pixels of Wnd's top-level window on a native display.
void PresentWindow(HWND Wnd);
// The caret comes off the surface while something paints under it.
void LiftCaret();
void DropCaret();

} // namespace WinImpl
