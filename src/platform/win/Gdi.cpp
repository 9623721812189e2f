/*
 * Draws in software on 32-bit pixel surfaces behind the GDI calls. Pens, brushes, fonts, bitmaps,
 * regions and device contexts live in one handle table, and a context stores handles that are
 * looked up again when something is drawn. Drawing calls typically turn logical coordinates into
 * device ones, build a region or line, and hand it to PatternOp, DrawLine or a blit loop, which
 * clips it and adds the context's origin to reach the surface. Sections that are not 32 bits deep
 * have a second buffer for the caller, synchronised with the surface at selection, blits and
 * GdiFlush.
 */
#include "platform/win/Gdi.h"

#include "platform/win/GdiInternal.h"
#include "platform/win/SysColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

// ------------------------------------------------------------ handle table
namespace {

// The table owns the objects. Since it holds them by unique_ptr, an object's address stays the
// same when the map grows, so a pointer from GdiLookup is good until its handle is erased.
std::unordered_map<std::uintptr_t, std::unique_ptr<TGdiObject>>& Table() {
    static std::unordered_map<std::uintptr_t, std::unique_ptr<TGdiObject>> T;
    return T;
}
// Handles start at 0x10000, well above the small numbers that BrushArg reads as a system colour
// index plus one. They advance by 4 and are not handed out again, so a stale handle finds nothing
// in the table rather than a newer object.
std::uintptr_t NextHandle = 0x10000;

// Indexed by the stock object constants. The DC_BRUSH slot is used differently: it holds the 1 x 1
// bitmap for new memory DCs, which is why GetStockObject refuses that index.
HGDIOBJ StockObjects[20] = {};

TPenObject* PenOf(HPEN H) {
    return GdiLookupAs<TPenObject>(H, TGdiKind::Pen);
}
TBrushObject* BrushOf(HBRUSH H) {
    return GdiLookupAs<TBrushObject>(H, TGdiKind::Brush);
}
TBitmapObject* BitmapOf(HBITMAP H) {
    return GdiLookupAs<TBitmapObject>(H, TGdiKind::Bitmap);
}

void SyncForeignToSurface(TBitmapObject& B);
void SyncSurfaceToForeign(TBitmapObject& B);

} // namespace

HGDIOBJ GdiAddObject(std::unique_ptr<TGdiObject> Object) {
    std::uintptr_t H = NextHandle;
    NextHandle += 4;
    Table()[H] = std::move(Object);
    return reinterpret_cast<HGDIOBJ>(H);
}

TGdiObject* GdiLookup(HGDIOBJ Handle) {
    auto It = Table().find(reinterpret_cast<std::uintptr_t>(Handle));
    return It == Table().end() ? nullptr : It->second.get();
}

namespace {

HGDIOBJ AddStock(std::unique_ptr<TGdiObject> Object) {
    // The mark makes DeleteObject report success without freeing anything, so code that deletes
    // whatever it was handed does not take a shared object away from others.
    Object->Stock = true;
    return GdiAddObject(std::move(Object));
}

void InitStock() {
    // WHITE_BRUSH has index 0 and is filled first, so a non-null first slot means the set has been
    // made. GetStockObject, StockBitmap and SelectDefaults can therefore call this as often as
    // they like.
    if (StockObjects[0]) return;
    auto Solid = [](COLORREF C) {
        auto B = std::make_unique<TBrushObject>();
        B->Color = C;
        return AddStock(std::move(B));
    };
    StockObjects[WHITE_BRUSH] = Solid(RGB(255, 255, 255));
    StockObjects[LTGRAY_BRUSH] = Solid(RGB(192, 192, 192));
    StockObjects[GRAY_BRUSH] = Solid(RGB(128, 128, 128));
    StockObjects[DKGRAY_BRUSH] = Solid(RGB(64, 64, 64));
    StockObjects[BLACK_BRUSH] = Solid(RGB(0, 0, 0));
    {
        auto B = std::make_unique<TBrushObject>();
        B->Style = BS_NULL;
        StockObjects[NULL_BRUSH] = AddStock(std::move(B));
    }
    auto Pen = [](UINT Style, COLORREF C) {
        auto P = std::make_unique<TPenObject>();
        P->Style = Style;
        P->Color = C;
        return AddStock(std::move(P));
    };
    StockObjects[WHITE_PEN] = Pen(PS_SOLID, RGB(255, 255, 255));
    StockObjects[BLACK_PEN] = Pen(PS_SOLID, 0);
    StockObjects[NULL_PEN] = Pen(PS_NULL, 0);
    auto Font = [](const char* Face, int Height, bool Fixed) {
        auto F = std::make_unique<TFontObject>();
        F->Font.lfHeight = Height;
        F->Font.lfWeight = FW_NORMAL;
        F->Font.lfPitchAndFamily = Fixed ? FIXED_PITCH : VARIABLE_PITCH;
        std::strncpy(F->Font.lfFaceName, Face, LF_FACESIZE - 1);
        return AddStock(std::move(F));
    };
    StockObjects[OEM_FIXED_FONT] = Font("Courier New", -13, true);
    StockObjects[ANSI_FIXED_FONT] = Font("Courier New", -13, true);
    StockObjects[ANSI_VAR_FONT] = Font("MS Sans Serif", -11, false);
    StockObjects[SYSTEM_FONT] = Font("MS Sans Serif", -13, false);
    StockObjects[DEVICE_DEFAULT_FONT] = Font("MS Sans Serif", -13, false);
    StockObjects[SYSTEM_FIXED_FONT] = Font("Courier New", -13, true);
    StockObjects[DEFAULT_GUI_FONT] = Font("MS Sans Serif", -11, false);
    {
        // The 1 x 1 monochrome bitmap every new memory DC starts with.
        auto B = std::make_unique<TBitmapObject>();
        B->Surface->Allocate(1, 1, 0xFFFFFF);
        B->BitsPixel = 1;
        StockObjects[DEFAULT_PALETTE] = nullptr;
        StockObjects[DC_BRUSH] = AddStock(std::move(B));
    }
}

HBITMAP StockBitmap() {
    InitStock();
    return static_cast<HBITMAP>(StockObjects[DC_BRUSH]);
}

void SelectDefaults(TDCObject& DC) {
    InitStock();
    DC.State.Pen = static_cast<HPEN>(StockObjects[BLACK_PEN]);
    DC.State.Brush = static_cast<HBRUSH>(StockObjects[WHITE_BRUSH]);
    DC.State.Font = static_cast<HFONT>(StockObjects[SYSTEM_FONT]);
}

// ---------------------------------------------------------- raster maths
std::uint32_t Rop3(BYTE Code, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
    switch (Code) {
    case 0xCC:
        return S;
    case 0xF0:
        return P;
    case 0xAA:
        return D;
    case 0x55:
        return ~D;
    case 0x33:
        return ~S;
    case 0x88:
        return S & D;
    case 0xEE:
        return S | D;
    case 0x66:
        return S ^ D;
    case 0x5A:
        return P ^ D;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFF;
    default:
        break;
    }
    std::uint32_t R = 0;
    for (int I = 0; I < 8; ++I)
        if (Code & (1 << I)) R |= ((I & 4) ? P : ~P) & ((I & 2) ? S : ~S) & ((I & 1) ? D : ~D);
    return R;
}

std::uint32_t Rop2Apply(int Mode, std::uint32_t P, std::uint32_t D) {
    if (Mode == R2_COPYPEN) return P;
    // Modes run from 1 to 16, and the mode less one is a four-entry truth table with P as the high
    // bit of the index and D as the low one. R2_XORPEN is 7, giving 6 or binary 0110: the result
    // is 1 where just one of P and D is 1.
    int Code = std::clamp(Mode, 1, 16) - 1;
    std::uint32_t R = 0;
    for (int I = 0; I < 4; ++I)
        if (Code & (1 << I)) R |= ((I & 2) ? P : ~P) & ((I & 1) ? D : ~D);
    return R;
}

// Keeps the pixel's alpha byte; the colour bits come from Value.
inline void Store(std::uint32_t& Pixel, std::uint32_t Value) {
    Pixel = (Pixel & 0xFF000000u) | (Value & 0x00FFFFFFu);
}

COLORREF ResolveColor(COLORREF C) {
    // A colour with the top bit set carries a system colour index in its low byte, so 0x8000000F
    // means system colour 15, looked up at this moment. For other colours the top byte is dropped.
    if (C & 0x80000000u) return GetSysColor(static_cast<int>(C & 0xFF));
    return C & 0x00FFFFFF;
}

bool IsMonoWhite(std::uint32_t Pixel) {
    return (Pixel & 0xFFFFFF) == 0xFFFFFF;
}

// The effective clip of a DC: visible region narrowed by the application's.
TRegionData EffectiveClip(const TDCObject& DC) {
    // Both regions are in device coordinates. Without an application clip the visible region alone
    // applies. A clip that is present but empty is a different state from no clip: it lets nothing
    // through.
    if (!DC.State.ClipRgn) return DC.VisRgn;
    return DC.VisRgn.Intersect(*DC.State.ClipRgn);
}

TPoint ToDevice(const TDCObject& DC, int X, int Y) {
    // X = 12 with window origin 10 and viewport origin 3 lands on 12 - 10 + 3 = 5. The map mode
    // takes no part, so a logical unit is one pixel. The context's Origin is not added here: it
    // leads from device to surface coordinates and is applied when a pixel is touched.
    return {X - DC.State.WindowOrg.X + DC.State.ViewportOrg.X,
            Y - DC.State.WindowOrg.Y + DC.State.ViewportOrg.Y};
}

TRect ToDevice(const TDCObject& DC, const TRect& R) {
    TPoint A = ToDevice(DC, R.Left, R.Top), B = ToDevice(DC, R.Right, R.Bottom);
    return {A.X, A.Y, B.X, B.Y};
}

TRect Normalized(TRect R) {
    // Callers may name the corners in either order; what comes out has Left <= Right and Top <=
    // Bottom.
    if (R.Left > R.Right) std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
    return R;
}

const BYTE HatchPatterns[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // \ (forward diagonal, top-left to bottom-right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // /
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

// The brush colour at a device pixel; false where a hatched brush on a
// transparent background leaves the pixel alone.
struct TBrushSampler {
    // Not owned. A sampler is built for one drawing call and must not outlive the brush.
    const TBrushObject* Brush = nullptr;
    std::uint32_t Solid = 0;
    std::uint32_t Fore = 0, Back = 0;
    bool Opaque = true;
    TPoint Org;

    // Colours are resolved once here rather than for each pixel. A brush with a system colour
    // index reads the present value of that colour, so a changed scheme shows without making a new
    // brush. With a null brush the colours keep their defaults and At reports false.
    TBrushSampler(const TDCObject& DC, const TBrushObject* B) : Brush(B) {
        Org = DC.State.BrushOrg;
        Opaque = DC.State.BkMode == OPAQUE;
        if (!B) return;
        COLORREF C = B->SysColorIndex >= 0 ? GetSysColor(B->SysColorIndex) : ResolveColor(B->Color);
        Solid = ColorToPixel(C);
        Fore = ColorToPixel(ResolveColor(DC.State.TextColor));
        Back = ColorToPixel(ResolveColor(DC.State.BkColor));
    }
    bool IsNull() const { return !Brush || Brush->Style == BS_NULL; }
    bool At(int X, int Y, std::uint32_t& Out) const {
        if (!Brush) return false;
        switch (Brush->Style) {
        case BS_SOLID:
            Out = Solid;
            return true;
        case BS_HATCHED: {
            // Adding 8 after the first remainder keeps the result within 0 to 7 for pixels left of
            // or above the brush origin: a distance of -3 gives -3 % 8 = -3 and then 5. The
            // pattern thus repeats without a seam across the origin.
            int PX = ((X - Org.X) % 8 + 8) % 8, PY = ((Y - Org.Y) % 8 + 8) % 8;
            int H = std::clamp(Brush->Hatch, 0, 5);
            if (HatchPatterns[H][PY] & (0x80 >> PX)) {
                Out = Solid;
                return true;
            }
            if (!Opaque) return false;
            Out = Back;
            return true;
        }
        case BS_PATTERN:
        case BS_DIBPATTERN: {
            const TSurface& S = *Brush->Pattern;
            // A pattern made from an empty bitmap paints nothing, and the test also keeps the
            // remainders below from dividing by zero.
            if (S.Width <= 0 || S.Height <= 0) return false;
            int PX = ((X - Org.X) % S.Width + S.Width) % S.Width;
            int PY = ((Y - Org.Y) % S.Height + S.Height) % S.Height;
            std::uint32_t V = S.Row(PY)[PX];
            // A monochrome pattern has no colours of its own: white takes the background colour of
            // the DC and black its text colour.
            if (Brush->PatternMono) V = IsMonoWhite(V) ? Back : Fore;
            Out = V;
            return true;
        }
        default:
            return false;
        }
    }
};

// Applies a ternary raster operation with pattern and destination (no
// source) over Region (device coordinates) under the DC's clip.
void PatternOp(TDCObject& DC, const TRegionData& Region, const TBrushObject* Brush, BYTE Code) {
    if (!DC.Target) return;
    // Clipping happens here, so callers pass their whole shape in device coordinates without
    // cutting it first.
    TRegionData Area = Region.Intersect(EffectiveClip(DC));
    TBrushSampler Sampler(DC, Brush);
    // The upper four bits of the code cover P = 1 and the lower four P = 0, so equal halves mean
    // the brush cannot affect the result. For 0x55 both are 5, which is why the invert calls can
    // pass a null brush. For 0xF0 they differ, and a pixel the sampler declines is skipped.
    bool UsesPattern = ((Code >> 4) & 0xF) != (Code & 0xF);
    for (const TRect& R : Area.GetRects()) {
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            int SY = Y + DC.Origin.Y;
            // A window DC gets its visible region and its surface independently, so row and column
            // are tested against the surface as well as the clip.
            if (SY < 0 || SY >= DC.Target->Height) continue;
            std::uint32_t* Row = DC.Target->Row(SY);
            for (int X = R.Left; X < R.Right; ++X) {
                int SX = X + DC.Origin.X;
                if (SX < 0 || SX >= DC.Target->Width) continue;
                std::uint32_t P = 0;
                if (UsesPattern && !Sampler.At(X, Y, P)) continue;
                Store(Row[SX], Rop3(Code, P, 0, Row[SX]));
            }
        }
    }
    // A monochrome bitmap holds black and white only.
    if (DC.BitsPixel == 1)
        ForEachPixel(DC, Area, [](int, int, std::uint32_t& Px) {
            Store(Px, (Px & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0);
        });
}

// Pen plotting under the clip with the DC's mix mode.
struct TPlotter {
    TDCObject& DC;
    TRegionData Clip;
    std::uint32_t Color;
    int Mode;
    // Clip, colour and mix mode are taken once, so the plotter has to be made after the DC's state
    // is settled and serves a single drawing call. On a monochrome target pure white stays white
    // and any other pen colour becomes black.
    TPlotter(TDCObject& ADC, COLORREF C)
        : DC(ADC), Clip(EffectiveClip(ADC)), Color(ColorToPixel(C)), Mode(ADC.State.Rop2) {
        if (DC.BitsPixel == 1) Color = (Color & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
    }
    void Plot(int X, int Y, std::uint32_t C) {
        // A pixel outside the clip or the surface is dropped silently, so a line may start, run or
        // end off the visible area without the caller checking.
        if (!DC.Target || !Clip.Contains(X, Y)) return;
        int SX = X + DC.Origin.X, SY = Y + DC.Origin.Y;
        if (!DC.Target->Inside(SX, SY)) return;
        std::uint32_t& Px = DC.Target->Row(SY)[SX];
        Store(Px, Rop2Apply(Mode, C, Px));
    }
    void Plot(int X, int Y) { Plot(X, Y, Color); }
};

// Dash patterns of cosmetic pens, in pixels on / off.
const std::vector<int>& DashPattern(UINT Style) {
    static const std::vector<int> None;
    static const std::vector<int> Dash{18, 6};
    static const std::vector<int> Dot{3, 3};
    static const std::vector<int> DashDot{9, 6, 3, 6};
    static const std::vector<int> DashDotDot{9, 3, 3, 3, 3, 3};
    static const std::vector<int> Alternate{1, 1};
    // Entries alternate between drawn and skipped lengths, beginning with drawn, so a list needs
    // an even number of them to repeat properly. Other styles, PS_SOLID among them, get the empty
    // list, which DrawLine takes as an unbroken line.
    switch (Style) {
    case PS_DASH:
        return Dash;
    case PS_DOT:
        return Dot;
    case PS_DASHDOT:
        return DashDot;
    case PS_DASHDOTDOT:
        return DashDotDot;
    case PS_ALTERNATE:
        return Alternate;
    default:
        return None;
    }
}

// Draws the line from A to B (device coordinates) without its end point.
void DrawLine(TDCObject& DC, TPoint A, TPoint B, int& DashPos) {
    // Steps along the line with Bresenham's method: from (0, 0) to (4, 2) it plots (0, 0), (1, 1),
    // (2, 1) and (3, 2). Leaving out the end lets connected segments share a corner without
    // plotting it twice, which in an XOR mix mode would undo it. A line from a point to itself
    // draws nothing.
    TPenObject* Pen = PenOf(DC.State.Pen);
    if (!Pen || Pen->BaseStyle() == PS_NULL) return;
    TPlotter Plotter(DC, ResolveColor(Pen->Color));
    // Dashes are for pens up to one pixel wide; a wider pen is drawn unbroken whatever its style.
    const std::vector<int>& Pattern = Pen->Width <= 1 ? DashPattern(Pen->BaseStyle()) : DashPattern(PS_SOLID);
    int PatternLen = 0;
    for (int V : Pattern)
        PatternLen += V;
    std::uint32_t Back = ColorToPixel(ResolveColor(DC.State.BkColor));
    bool OpaqueGaps = DC.State.BkMode == OPAQUE;
    int W = std::max(1, Pen->Width);
    // DY is held as a negative number, so one running error serves both axes: a horizontal step
    // lowers Err by the vertical distance, and a vertical step raises it by the horizontal
    // distance. Both may happen in the same pass, which gives a diagonal step.
    int DX = std::abs(B.X - A.X), DY = -std::abs(B.Y - A.Y);
    int SX = A.X < B.X ? 1 : -1, SY = A.Y < B.Y ? 1 : -1;
    int Err = DX + DY;
    int X = A.X, Y = A.Y;
    while (!(X == B.X && Y == B.Y)) {
        bool On = true;
        if (PatternLen > 0) {
            // DashPos belongs to the caller, so the pattern carries on round the corners of a
            // polygon instead of starting afresh. With lengths 18 and 6, position 20 leaves 2
            // after the first entry and falls in entry 1, which is a gap.
            int P = DashPos % PatternLen, I = 0;
            while (P >= Pattern[I])
                P -= Pattern[I++];
            On = (I % 2) == 0;
            ++DashPos;
        }
        // In opaque mode the gaps are painted with the background colour; in transparent mode they
        // are skipped, though the dash position still advances.
        if (On || OpaqueGaps) {
            std::uint32_t C = On ? Plotter.Color : Back;
            // A wide line is a W x W square stamped at each step. It reaches W / 2 pixels up and
            // left, so W = 3 covers -1 to +1 and W = 4 covers -2 to +1.
            if (W == 1)
                Plotter.Plot(X, Y, C);
            else
                for (int PY = Y - W / 2; PY < Y - W / 2 + W; ++PY)
                    for (int PX = X - W / 2; PX < X - W / 2 + W; ++PX)
                        Plotter.Plot(PX, PY, C);
        }
        int E2 = 2 * Err;
        if (E2 >= DY) {
            Err += DY;
            X += SX;
        }
        if (E2 <= DX) {
            Err += DX;
            Y += SY;
        }
    }
}

// Fills Area with the pen colour under the DC's mix mode (outlines of
// closed shapes).
void FillWithPen(TDCObject& DC, const TRegionData& Area) {
    TPenObject* Pen = PenOf(DC.State.Pen);
    if (!Pen || Pen->BaseStyle() == PS_NULL) return;
    TPlotter Plotter(DC, ResolveColor(Pen->Color));
    // Cutting the area to the clip first saves walking over pixels that Plot would reject one by
    // one.
    TRegionData Clipped = Area.Intersect(Plotter.Clip);
    for (const TRect& R : Clipped.GetRects())
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                Plotter.Plot(X, Y);
}

int PenWidth(const TDCObject& DC) {
    TPenObject* Pen = PenOf(DC.State.Pen);
    // Zero tells ClosedShape that there is no outline to draw. A visible pen counts as at least
    // one pixel wide, even when it was created with width 0.
    if (!Pen || Pen->BaseStyle() == PS_NULL) return 0;
    return std::max(1, Pen->Width);
}

TBrushObject* CurrentBrush(const TDCObject& DC) {
    return BrushOf(DC.State.Brush);
}

BYTE RopCode(DWORD Rop) {
    // Bits 16 to 23 of a raster operation hold its truth table, so SRCCOPY, 0x00CC0020, gives
    // 0xCC. MaskBlt relies on this when it builds operations by shifting a bare code into that
    // place.
    return static_cast<BYTE>((Rop >> 16) & 0xFF);
}

} // namespace

HBRUSH GdiSysColorBrush(int Index) {
    // One brush per index, made on first use and then kept, so repeated calls do not fill the
    // table. It stores the index rather than a colour and is marked as stock; it therefore follows
    // colour changes and survives DeleteObject.
    static std::unordered_map<int, HBRUSH> Brushes;
    if (Index < 0 || Index > COLOR_ENDCOLORS) return nullptr;
    auto It = Brushes.find(Index);
    if (It != Brushes.end()) return It->second;
    auto B = std::make_unique<TBrushObject>();
    B->SysColorIndex = Index;
    B->Stock = true;
    HBRUSH H = static_cast<HBRUSH>(GdiAddObject(std::move(B)));
    Brushes[Index] = H;
    return H;
}

namespace {
// A brush argument may be a system colour index + 1.
TBrushObject* BrushArg(HBRUSH Brush) {
    // COLOR_WINDOW + 1, for example, arrives as 6 and becomes the brush for index 5. Zero is
    // outside the range and goes to the ordinary handle lookup.
    auto V = reinterpret_cast<std::uintptr_t>(Brush);
    if (V >= 1 && V <= COLOR_ENDCOLORS + 1) return BrushOf(GdiSysColorBrush(static_cast<int>(V - 1)));
    return BrushOf(Brush);
}
} // namespace

// -------------------------------------------------------------- objects
HGDIOBJ GetStockObject(int Index) {
    InitStock();
    if (Index < 0 || Index >= 20 || Index == DEFAULT_PALETTE || Index == DC_BRUSH) return nullptr;
    // DC_PEN has no object of its own and is answered with the black pen.
    if (Index == DC_PEN) return StockObjects[BLACK_PEN];
    return StockObjects[Index];
}

BOOL DeleteObject(HGDIOBJ Object) {
    TGdiObject* O = GdiLookup(Object);
    // DCs are refused because they go through DeleteDC or GdiFreeWindowDC. A selected bitmap is
    // refused further down because the DC's Target points straight at its surface. Pens, brushes
    // and fonts have no such bar: a DC holds just their handles and looks them up when drawing.
    if (!O || O->Kind == TGdiKind::DC) return FALSE;
    if (O->Stock) return TRUE;
    if (O->Kind == TGdiKind::Bitmap && static_cast<TBitmapObject*>(O)->SelectedInto) return FALSE;
    Table().erase(reinterpret_cast<std::uintptr_t>(Object));
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ Object) {
    TGdiObject* O = GdiLookup(Object);
    if (!O) return 0;
    switch (O->Kind) {
    case TGdiKind::Pen:
        return OBJ_PEN;
    case TGdiKind::Brush:
        return OBJ_BRUSH;
    case TGdiKind::Font:
        return OBJ_FONT;
    case TGdiKind::Bitmap:
        return OBJ_BITMAP;
    case TGdiKind::Region:
        return OBJ_REGION;
    case TGdiKind::DC:
        return static_cast<TDCObject*>(O)->DCKind == TDCKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

HGDIOBJ SelectObject(HDC Handle, HGDIOBJ Object) {
    TDCObject* DC = GdiDC(Handle);
    TGdiObject* O = GdiLookup(Object);
    // The previous object of the same kind is returned so that the caller can put it back. A
    // region differs: its contents go into the clip, and the value returned is the region kind,
    // not a handle to restore.
    if (!DC || !O) return nullptr;
    switch (O->Kind) {
    case TGdiKind::Pen:
        return std::exchange(DC->State.Pen, static_cast<HPEN>(Object));
    case TGdiKind::Brush:
        return std::exchange(DC->State.Brush, static_cast<HBRUSH>(Object));
    case TGdiKind::Font:
        return std::exchange(DC->State.Font, static_cast<HFONT>(Object));
    case TGdiKind::Region: {
        int Kind = SelectClipRgn(Handle, static_cast<HRGN>(Object));
        return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(Kind));
    }
    case TGdiKind::Bitmap: {
        if (DC->DCKind != TDCKind::Memory) return nullptr;
        auto* B = static_cast<TBitmapObject*>(O);
        // A bitmap can be in one DC at a time. Selecting it again into the same DC is allowed, and
        // the stock bitmap is exempt because new memory DCs share it.
        if (B->SelectedInto && B->SelectedInto != Handle && !B->Stock) return nullptr;
        HBITMAP Old = DC->Bitmap;
        // Order matters: the old bitmap's drawing is written to its caller-visible bits before it
        // is let go, and the new bitmap's bits are read in before anything is drawn on it.
        if (TBitmapObject* OldB = BitmapOf(Old)) {
            SyncSurfaceToForeign(*OldB);
            OldB->SelectedInto = nullptr;
        }
        SyncForeignToSurface(*B);
        // The shared stock bitmap is left without a holder, since several DCs can have it selected
        // together.
        B->SelectedInto = B->Stock ? nullptr : Handle;
        DC->Bitmap = static_cast<HBITMAP>(Object);
        DC->Target = B->Surface.get();
        DC->BitsPixel = B->BitsPixel;
        // The bitmap sets the new limits: the visible region becomes its full size, and an earlier
        // clip, made for another bitmap, is dropped.
        DC->VisRgn = TRegionData({0, 0, B->Surface->Width, B->Surface->Height});
        DC->State.ClipRgn.reset();
        return Old;
    }
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC Handle, UINT Type) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return nullptr;
    switch (Type) {
    case OBJ_PEN:
        return DC->State.Pen;
    case OBJ_BRUSH:
        return DC->State.Brush;
    case OBJ_FONT:
        return DC->State.Font;
    case OBJ_BITMAP:
        return DC->Bitmap;
    default:
        return nullptr;
    }
}

int GetObject(HGDIOBJ Object, int Size, LPVOID Buffer) {
    TGdiObject* O = GdiLookup(Object);
    // A null buffer asks for the size needed. For pens, brushes and bitmaps a buffer that is too
    // small gives 0 and is left untouched, while a font copies as many bytes as fit.
    if (!O) return 0;
    switch (O->Kind) {
    case TGdiKind::Pen: {
        auto* P = static_cast<TPenObject*>(O);
        LOGPEN L{P->Style, {P->Width, 0}, P->Color};
        if (!Buffer) return sizeof(L);
        if (Size < static_cast<int>(sizeof(L))) return 0;
        std::memcpy(Buffer, &L, sizeof(L));
        return sizeof(L);
    }
    case TGdiKind::Brush: {
        auto* B = static_cast<TBrushObject*>(O);
        LOGBRUSH L{B->Style, B->SysColorIndex >= 0 ? GetSysColor(B->SysColorIndex) : B->Color,
                   static_cast<ULONG_PTR>(B->Hatch)};
        if (!Buffer) return sizeof(L);
        if (Size < static_cast<int>(sizeof(L))) return 0;
        std::memcpy(Buffer, &L, sizeof(L));
        return sizeof(L);
    }
    case TGdiKind::Font: {
        auto* F = static_cast<TFontObject*>(O);
        if (!Buffer) return sizeof(LOGFONTA);
        int N = std::min<int>(Size, sizeof(LOGFONTA));
        std::memcpy(Buffer, &F->Font, N);
        return N;
    }
    case TGdiKind::Bitmap: {
        auto* B = static_cast<TBitmapObject*>(O);
        BITMAP BM{};
        BM.bmType = 0;
        BM.bmWidth = B->Surface->Width;
        BM.bmHeight = B->Surface->Height;
        BM.bmPlanes = 1;
        BM.bmBitsPixel = static_cast<WORD>(B->BitsPixel);
        // Rows of an ordinary bitmap are padded to 16 bits and those of a section to 32. A
        // monochrome bitmap 13 pixels wide has (13 + 15) / 16 * 2 = 2 bytes a row; as a section it
        // has (13 + 31) / 32 * 4 = 4.
        BM.bmWidthBytes = ((BM.bmWidth * B->BitsPixel + 15) / 16) * 2;
        if (B->IsDIBSection) {
            BM.bmWidthBytes = ((BM.bmWidth * B->BitsPixel + 31) / 32) * 4;
            // A 32-bit section exposes the surface's own memory, other depths the separate buffer
            // in their own format.
            BM.bmBits = B->BitsPixel == 32 ? static_cast<void*>(B->Surface->Bits) : B->ForeignBits.data();
        }
        if (!Buffer) return B->IsDIBSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
        // With room for a DIBSECTION the caller gets the full record; a section asked for with a
        // smaller buffer falls through to the plain BITMAP.
        if (B->IsDIBSection && Size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION DS{};
            DS.dsBm = BM;
            DS.dsBmih = B->DIBHeader;
            std::memcpy(Buffer, &DS, sizeof(DS));
            return sizeof(DS);
        }
        if (Size < static_cast<int>(sizeof(BITMAP))) return 0;
        std::memcpy(Buffer, &BM, sizeof(BM));
        return sizeof(BM);
    }
    default:
        return 0;
    }
}

HPEN CreatePen(int Style, int Width, COLORREF Color) {
    auto P = std::make_unique<TPenObject>();
    P->Style = static_cast<UINT>(Style);
    // A negative width is taken as 0, which PenWidth and DrawLine then treat as one pixel.
    P->Width = std::max(0, Width);
    P->Color = Color;
    return static_cast<HPEN>(GdiAddObject(std::move(P)));
}

HPEN CreatePenIndirect(const LOGPEN* Pen) {
    return Pen ? CreatePen(static_cast<int>(Pen->lopnStyle), Pen->lopnWidth.X, Pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF Color) {
    auto B = std::make_unique<TBrushObject>();
    B->Color = Color;
    return static_cast<HBRUSH>(GdiAddObject(std::move(B)));
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
    // An unknown hatch is refused here; the clamp in TBrushSampler::At is a second guard for the
    // index into the pattern table.
    if (Hatch < HS_HORIZONTAL || Hatch > HS_DIAGCROSS) return nullptr;
    auto B = std::make_unique<TBrushObject>();
    B->Style = BS_HATCHED;
    B->Hatch = Hatch;
    B->Color = Color;
    return static_cast<HBRUSH>(GdiAddObject(std::move(B)));
}

HBRUSH CreatePatternBrush(HBITMAP Bitmap) {
    TBitmapObject* Bm = BitmapOf(Bitmap);
    if (!Bm) return nullptr;
    auto B = std::make_unique<TBrushObject>();
    B->Style = BS_PATTERN;
    // The brush keeps its own copy: the bitmap may be freed afterwards.
    B->Pattern = std::make_shared<TSurface>();
    B->Pattern->Allocate(Bm->Surface->Width, Bm->Surface->Height);
    for (int Y = 0; Y < Bm->Surface->Height; ++Y)
        std::copy_n(Bm->Surface->Row(Y), Bm->Surface->Width, B->Pattern->Row(Y));
    // Remembered separately because the 32-bit copy no longer shows that it came from a monochrome
    // bitmap, and such patterns take their colours from the DC.
    B->PatternMono = Bm->BitsPixel == 1;
    return static_cast<HBRUSH>(GdiAddObject(std::move(B)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* Brush) {
    if (!Brush) return nullptr;
    switch (Brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(Brush->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(Brush->lbHatch), Brush->lbColor);
    case BS_PATTERN:
        // For a pattern brush the hatch field carries the bitmap handle instead of a hatch number.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(Brush->lbHatch));
    case BS_NULL:
        // Answers with the shared stock brush, so deleting the result leaves it in place.
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default:
        return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONTA* Font) {
    if (!Font) return nullptr;
    auto F = std::make_unique<TFontObject>();
    F->Font = *Font;
    // The last character is forced to zero so that a name filling the whole array is still
    // terminated. CreateFont relies on this, since strncpy adds no terminator when it cuts a long
    // name.
    F->Font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(GdiAddObject(std::move(F)));
}

HFONT CreateFont(int Height, int Width, int Escapement, int Orientation, int Weight, DWORD Italic,
                 DWORD Underline, DWORD StrikeOut, DWORD CharSet, DWORD OutPrecision, DWORD ClipPrecision,
                 DWORD Quality, DWORD PitchAndFamily, LPCSTR FaceName) {
    LOGFONTA L;
    L.lfHeight = Height;
    L.lfWidth = Width;
    L.lfEscapement = Escapement;
    L.lfOrientation = Orientation;
    L.lfWeight = Weight;
    L.lfItalic = static_cast<BYTE>(Italic != 0);
    L.lfUnderline = static_cast<BYTE>(Underline != 0);
    L.lfStrikeOut = static_cast<BYTE>(StrikeOut != 0);
    L.lfCharSet = static_cast<BYTE>(CharSet);
    L.lfOutPrecision = static_cast<BYTE>(OutPrecision);
    L.lfClipPrecision = static_cast<BYTE>(ClipPrecision);
    L.lfQuality = static_cast<BYTE>(Quality);
    L.lfPitchAndFamily = static_cast<BYTE>(PitchAndFamily);
    if (FaceName) std::strncpy(L.lfFaceName, FaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&L);
}

// -------------------------------------------------------------- bitmaps
namespace {

HBITMAP NewBitmap(int W, int H, int BitsPixel) {
    // Widening before the multiplication keeps the product from overflowing. The limit is 2^28
    // pixels, which 16384 x 16384 just meets; a zero width or height is accepted. Whatever
    // BitsPixel says, the surface keeps 32 bits for a pixel, and the depth governs conversions and
    // the black-and-white rule.
    if (W < 0 || H < 0 || static_cast<long long>(W) * H > (1LL << 28)) return nullptr;
    auto B = std::make_unique<TBitmapObject>();
    B->Surface->Allocate(W, H, 0);
    B->BitsPixel = BitsPixel;
    return static_cast<HBITMAP>(GdiAddObject(std::move(B)));
}

int RowBytes(int Width, int Bits) {
    // Rounds up to whole 32-bit words, as DIB rows require: 5 pixels of 24 bits are 120 bits, (120
    // + 31) / 32 = 4 words, so 16 bytes.
    return ((Width * Bits + 31) / 32) * 4;
}

// Reads one pixel of a DIB row in its own format.
std::uint32_t ReadDIBPixel(const BYTE* Row, int X, int Bits, const RGBQUAD* Colors, int ColorCount) {
    auto FromQuad = [&](int Index) -> std::uint32_t {
        // An index beyond the colour table reads as black instead of reaching past its end.
        if (Index < 0 || Index >= ColorCount) return 0;
        const RGBQUAD& Q = Colors[Index];
        return (std::uint32_t(Q.rgbRed) << 16) | (std::uint32_t(Q.rgbGreen) << 8) | Q.rgbBlue;
    };
    switch (Bits) {
    case 1:
        // The leftmost pixel sits in the highest bits. Pixel 10 of a 1-bit row is in byte 1 and is
        // shifted down by 7 - 2 = 5. Of the two 4-bit pixels in a byte, the one with the even X is
        // the upper half.
        return FromQuad((Row[X / 8] >> (7 - X % 8)) & 1);
    case 4:
        return FromQuad((Row[X / 2] >> (X % 2 ? 0 : 4)) & 0xF);
    case 8:
        return FromQuad(Row[X]);
    case 24:
        // The bytes lie in the order blue, green, red and are put together with red in bits 16 to
        // 23, the layout the surface uses.
        return (std::uint32_t(Row[X * 3 + 2]) << 16) | (std::uint32_t(Row[X * 3 + 1]) << 8) | Row[X * 3];
    case 32: {
        std::uint32_t V;
        // Copied as bytes, since a row in the caller's buffer need not be aligned for a 32-bit
        // read. The top byte comes along unchanged.
        std::memcpy(&V, Row + X * 4, 4);
        return V;
    }
    default:
        return 0;
    }
}

int NearestIndex(std::uint32_t Pixel, const RGBQUAD* Colors, int Count) {
    // Compares squared distances over red, green and blue, which spares a square root. On a tie
    // the lower index wins, because a later entry has to be strictly closer. An empty table gives
    // 0.
    int Best = 0;
    long BestD = -1;
    for (int I = 0; I < Count; ++I) {
        long DR = long((Pixel >> 16) & 0xFF) - Colors[I].rgbRed;
        long DG = long((Pixel >> 8) & 0xFF) - Colors[I].rgbGreen;
        long DB = long(Pixel & 0xFF) - Colors[I].rgbBlue;
        long D = DR * DR + DG * DG + DB * DB;
        if (BestD < 0 || D < BestD) {
            BestD = D;
            Best = I;
        }
    }
    return Best;
}

void WriteDIBPixel(BYTE* Row, int X, int Bits, std::uint32_t Pixel, const RGBQUAD* Colors, int ColorCount) {
    switch (Bits) {
    case 1: {
        int I = NearestIndex(Pixel, Colors, ColorCount);
        BYTE Mask = static_cast<BYTE>(0x80 >> (X % 8));
        // Several pixels share a byte at 1 and 4 bits, so just this pixel's bits are replaced and
        // its neighbours are kept. The pixels of a row can thus be written in any order.
        Row[X / 8] = static_cast<BYTE>(I ? (Row[X / 8] | Mask) : (Row[X / 8] & ~Mask));
        break;
    }
    case 4: {
        int I = NearestIndex(Pixel, Colors, ColorCount);
        BYTE& B = Row[X / 2];
        B = static_cast<BYTE>(X % 2 ? ((B & 0xF0) | I) : ((B & 0x0F) | (I << 4)));
        break;
    }
    case 8:
        Row[X] = static_cast<BYTE>(NearestIndex(Pixel, Colors, ColorCount));
        break;
    case 24:
        Row[X * 3] = Pixel & 0xFF;
        Row[X * 3 + 1] = (Pixel >> 8) & 0xFF;
        Row[X * 3 + 2] = (Pixel >> 16) & 0xFF;
        break;
    case 32:
        std::memcpy(Row + X * 4, &Pixel, 4);
        break;
    default:
        break;
    }
}

int DIBColorCount(const BITMAPINFOHEADER& H) {
    // Depths above 8 have no table. A count of 0 in the header stands for the full table, and a
    // count larger than the depth can address is cut: at 8 bits 300 becomes 256, while 16 stays
    // 16.
    if (H.biBitCount > 8) return 0;
    int Max = 1 << H.biBitCount;
    return H.biClrUsed ? std::min<int>(H.biClrUsed, Max) : Max;
}

// A section of a format other than 32-bit keeps its caller-visible bits in
// ForeignBits; the surface is brought up to date before every use.
void SyncForeignToSurface(TBitmapObject& B) {
    // ForeignShadow is the copy of the bits at the last synchronisation. Equal buffers mean that
    // the caller has written nothing since, and the surface, which may hold newer drawing, has to
    // be left as it is. A 32-bit section needs no copying because its bits are the surface.
    if (!B.IsDIBSection || B.BitsPixel == 32 || B.ForeignBits.empty() || B.ForeignBits == B.ForeignShadow)
        return;
    B.ForeignShadow = B.ForeignBits;
    const BITMAPINFOHEADER& H = B.DIBHeader;
    int W = B.Surface->Width, Ht = B.Surface->Height;
    int Stride = RowBytes(W, H.biBitCount);
    for (int Y = 0; Y < Ht; ++Y) {
        // A positive height stores the bottom row first: with 10 rows, surface row 0 is memory row
        // 9. With a negative height the rows run top-down and match.
        int MemRow = H.biHeight < 0 ? Y : Ht - 1 - Y;
        const BYTE* Row = B.ForeignBits.data() + static_cast<std::size_t>(MemRow) * Stride;
        for (int X = 0; X < W; ++X)
            B.Surface->Row(Y)[X] =
                ReadDIBPixel(Row, X, H.biBitCount, B.DIBColors.data(), static_cast<int>(B.DIBColors.size()));
    }
}

void SyncSurfaceToForeign(TBitmapObject& B) {
    // The opposite direction, converting to the section's depth and, where there is a colour
    // table, to its nearest entry. The surface itself is not rounded to match, so it may go on
    // holding colours that the bits cannot express.
    if (!B.IsDIBSection || B.BitsPixel == 32 || B.ForeignBits.empty()) return;
    const BITMAPINFOHEADER& H = B.DIBHeader;
    int W = B.Surface->Width, Ht = B.Surface->Height;
    int Stride = RowBytes(W, H.biBitCount);
    for (int Y = 0; Y < Ht; ++Y) {
        int MemRow = H.biHeight < 0 ? Y : Ht - 1 - Y;
        BYTE* Row = B.ForeignBits.data() + static_cast<std::size_t>(MemRow) * Stride;
        for (int X = 0; X < W; ++X)
            WriteDIBPixel(Row, X, H.biBitCount, B.Surface->Row(Y)[X], B.DIBColors.data(),
                          static_cast<int>(B.DIBColors.size()));
    }
    // Taking the shadow after writing stops the next SyncForeignToSurface from mistaking these
    // bytes for a change made by the caller.
    B.ForeignShadow = B.ForeignBits;
}

} // namespace

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitsPixel, const void* Bits) {
    if (Planes != 1) return nullptr;
    // A depth of 0 is treated as monochrome.
    int BPP = BitsPixel <= 1 ? 1 : static_cast<int>(BitsPixel);
    HBITMAP H = NewBitmap(Width, Height, BPP);
    TBitmapObject* B = BitmapOf(H);
    if (B && Bits) {
        // Device-dependent bits: rows padded to 16 bits, top-down.
        int Stride = ((Width * BPP + 15) / 16) * 2;
        // Entry 0 is black and entry 1 white, so a set bit in monochrome data becomes a white
        // pixel.
        static const RGBQUAD Mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        const BYTE* Src = static_cast<const BYTE*>(Bits);
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                B->Surface->Row(Y)[X] =
                    ReadDIBPixel(Src + static_cast<std::size_t>(Y) * Stride, X, BPP == 1 ? 1 : BPP, Mono, 2) &
                    0xFFFFFF;
    }
    return H;
}

HBITMAP CreateCompatibleBitmap(HDC Handle, int Width, int Height) {
    TDCObject* DC = GdiDC(Handle);
    // A fresh memory DC holds the 1 x 1 monochrome stock bitmap, so a bitmap made compatible with
    // it is monochrome too. A null DC gives 32 bits, and so does any depth other than 1.
    int BPP = DC ? DC->BitsPixel : 32;
    return NewBitmap(Width, Height, BPP == 1 ? 1 : 32);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* Info, UINT Usage, void** Bits, HANDLE, DWORD) {
    // Cleared before the checks, so that a failing call does not leave an old pointer with the
    // caller.
    if (Bits) *Bits = nullptr;
    if (!Info || Usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    // The sign of the height gives the row order alone; the bitmap takes the absolute value.
    int W = H.biWidth, Ht = H.biHeight < 0 ? -H.biHeight : H.biHeight;
    int BPP = H.biBitCount;
    if (W <= 0 || Ht <= 0 || (BPP != 1 && BPP != 4 && BPP != 8 && BPP != 24 && BPP != 32)) return nullptr;
    if (H.biCompression != BI_RGB && !(H.biCompression == BI_BITFIELDS && BPP == 32)) return nullptr;
    HBITMAP Handle = NewBitmap(W, Ht, BPP);
    TBitmapObject* B = BitmapOf(Handle);
    if (!B) return nullptr;
    B->IsDIBSection = true;
    B->DIBHeader = H;
    B->DIBHeader.biSizeImage = static_cast<DWORD>(RowBytes(W, BPP) * Ht);
    int Colors = DIBColorCount(H);
    for (int I = 0; I < Colors; ++I)
        B->DIBColors.push_back(Info->bmiColors[I]);
    if (BPP == 32) {
        // The caller gets the surface memory itself, so the row order is set on the surface
        // instead of being converted in a copy.
        B->Surface->BottomUp = H.biHeight > 0;
        if (Bits) *Bits = B->Surface->Bits;
    } else {
        // Given its final size once: the caller keeps the pointer, and later synchronisation
        // writes into the buffer without moving it. The shadow is still empty, so the call below
        // sees a difference and fills the surface, which gives indexed formats the colour of table
        // entry 0 from the start.
        B->ForeignBits.assign(static_cast<std::size_t>(RowBytes(W, BPP)) * Ht, 0);
        SyncForeignToSurface(*B);
        if (Bits) *Bits = B->ForeignBits.data();
    }
    return Handle;
}

BOOL GdiFlush() {
    for (auto& [H, O] : Table())
        if (O->Kind == TGdiKind::Bitmap) {
            auto* B = static_cast<TBitmapObject*>(O.get());
            // Bits that differ from the shadow were written by the caller; that version wins and
            // is read into the surface. Otherwise the surface is written out, which is how drawing
            // done since the last synchronisation becomes visible through the section's pointer.
            // Call this between drawing and direct access to the bits.
            if (B->ForeignBits != B->ForeignShadow)
                SyncForeignToSurface(*B);
            else
                SyncSurfaceToForeign(*B);
        }
    return TRUE;
}

int GetDIBits(HDC, HBITMAP Bitmap, UINT StartScan, UINT Lines, LPVOID Bits, BITMAPINFO* Info, UINT Usage) {
    TBitmapObject* B = BitmapOf(Bitmap);
    if (!B || !Info || Usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& H = Info->bmiHeader;
    int W = B->Surface->Width, Ht = B->Surface->Height;
    // The depth reported is 1 or 32 even for a section of 4, 8 or 24 bits, since the surface
    // behind it holds 32. The colour table and Bits are left untouched.
    if (H.biBitCount == 0) {
        // Only the format is asked.
        H.biWidth = W;
        H.biHeight = Ht;
        H.biPlanes = 1;
        H.biBitCount = static_cast<WORD>(B->BitsPixel == 1 ? 1 : 32);
        H.biCompression = BI_RGB;
        H.biSizeImage = static_cast<DWORD>(RowBytes(W, H.biBitCount) * Ht);
        return Ht;
    }
    int BPP = H.biBitCount;
    if (BPP != 1 && BPP != 4 && BPP != 8 && BPP != 24 && BPP != 32) return 0;
    // Picks up what the caller wrote through a section's pointer before the pixels are read.
    SyncForeignToSurface(*B);
    int Colors = DIBColorCount(H);
    if (Colors > 0) {
        if (BPP == 1) {
            Info->bmiColors[0] = {0, 0, 0, 0};
            Info->bmiColors[1] = {255, 255, 255, 0};
        } else {
            // A fixed palette: the first entries grey levels, then a colour cube.
            for (int I = 0; I < Colors; ++I) {
                // Spreads the entries evenly from black to white: with 16 colours the step is 17,
                // so entry 1 is 17 and entry 15 is 255. The max keeps a one-colour table from
                // dividing by zero. The caller's Info must have room for the table, as it is
                // written here.
                BYTE V = static_cast<BYTE>(I * 255 / std::max(1, Colors - 1));
                Info->bmiColors[I] = {V, V, V, 0};
            }
        }
    }
    // Without a buffer the call has still filled in the colour table, and it reports the number of
    // rows.
    if (!Bits) return Ht;
    int Stride = RowBytes(W, BPP);
    int DestH = H.biHeight < 0 ? -H.biHeight : H.biHeight;
    UINT Done = 0;
    for (UINT L = 0; L < Lines; ++L) {
        int Scan = static_cast<int>(StartScan + L); // scan lines count from the bottom for bottom-up
        if (Scan >= Ht || Scan >= DestH) break;
        // Scan 2 of a 10-row bottom-up image is surface row 7. Output begins at the start of Bits
        // whatever StartScan is, so a picture can be fetched in bands into a small buffer.
        int Y = H.biHeight < 0 ? Scan : Ht - 1 - Scan;
        BYTE* Row = static_cast<BYTE*>(Bits) + static_cast<std::size_t>(L) * Stride;
        for (int X = 0; X < W && X < H.biWidth; ++X)
            WriteDIBPixel(Row, X, BPP, B->Surface->Row(Y)[X], Info->bmiColors, Colors);
        ++Done;
    }
    return static_cast<int>(Done);
}

int SetDIBits(HDC, HBITMAP Bitmap, UINT StartScan, UINT Lines, const void* Bits, const BITMAPINFO* Info,
              UINT Usage) {
    TBitmapObject* B = BitmapOf(Bitmap);
    if (!B || !Info || !Bits || Usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    int BPP = H.biBitCount;
    if (BPP != 1 && BPP != 4 && BPP != 8 && BPP != 24 && BPP != 32) return 0;
    int W = B->Surface->Width, Ht = B->Surface->Height;
    int SrcH = H.biHeight < 0 ? -H.biHeight : H.biHeight;
    int Stride = RowBytes(H.biWidth, BPP);
    int Colors = DIBColorCount(H);
    UINT Done = 0;
    for (UINT L = 0; L < Lines; ++L) {
        int Scan = static_cast<int>(StartScan + L);
        if (Scan >= SrcH) break;
        int Y = H.biHeight < 0 ? Scan : SrcH - 1 - Scan;
        // A source taller than the bitmap has rows without a target; they are passed over and not
        // counted in the result. The loop below limits the width in the same way.
        if (Y >= Ht) continue;
        const BYTE* Row = static_cast<const BYTE*>(Bits) + static_cast<std::size_t>(L) * Stride;
        for (int X = 0; X < W && X < H.biWidth; ++X)
            B->Surface->Row(Y)[X] = ReadDIBPixel(Row, X, BPP, Info->bmiColors, Colors);
        ++Done;
    }
    // Brings a section's caller-visible bits into line with the rows just set.
    SyncSurfaceToForeign(*B);
    return static_cast<int>(Done);
}

LONG GetBitmapBits(HBITMAP Bitmap, LONG Size, LPVOID Bits) {
    TBitmapObject* B = BitmapOf(Bitmap);
    if (!B || !Bits) return 0;
    int BPP = B->BitsPixel == 1 ? 1 : 32;
    int Stride = ((B->Surface->Width * BPP + 15) / 16) * 2;
    static const RGBQUAD Mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    LONG Written = 0;
    std::vector<BYTE> Row(Stride);
    // Writes whole rows while the next one still fits in Size, so a short buffer ends at a row
    // boundary. Three 32-bit pixels take 12 bytes a row, and a Size of 30 then yields two rows and
    // a result of 24.
    for (int Y = 0; Y < B->Surface->Height && Written + Stride <= Size; ++Y) {
        std::fill(Row.begin(), Row.end(), 0);
        for (int X = 0; X < B->Surface->Width; ++X)
            WriteDIBPixel(Row.data(), X, BPP, B->Surface->Row(Y)[X], Mono, 2);
        std::memcpy(static_cast<BYTE*>(Bits) + Written, Row.data(), Stride);
        Written += Stride;
    }
    return Written;
}

// ------------------------------------------------------- device contexts
HDC GdiCreateWindowDC(HWND Wnd, TSurface* Target, TPoint Origin, const TRegionData& VisRgn) {
    auto DC = std::make_unique<TDCObject>();
    // Target is borrowed, so the surface has to stay alive as long as the DC. Origin is where the
    // DC's device point (0, 0) lies on that surface; VisRgn is in device coordinates, before
    // Origin is added.
    DC->DCKind = Wnd ? TDCKind::Window : TDCKind::Screen;
    DC->Wnd = Wnd;
    DC->Target = Target;
    DC->Origin = Origin;
    DC->VisRgn = VisRgn;
    SelectDefaults(*DC);
    return static_cast<HDC>(GdiAddObject(std::move(DC)));
}

void GdiFreeWindowDC(HDC Handle) {
    // Printer and memory DCs are left alone. DeleteDC does work for them that a plain erase would
    // skip: the printer callback and the release of the selected bitmap.
    if (TDCObject* P = GdiDC(Handle); P && P->Printer) return;
    TDCObject* DC = GdiDC(Handle);
    if (DC && DC->DCKind != TDCKind::Memory) Table().erase(reinterpret_cast<std::uintptr_t>(Handle));
}

HDC CreateCompatibleDC(HDC) {
    auto DC = std::make_unique<TDCObject>();
    DC->DCKind = TDCKind::Memory;
    SelectDefaults(*DC);
    // The DC has to be in the table before SelectObject can find it by handle. Selecting the stock
    // bitmap sets target, depth and visible region, so until the caller selects another bitmap the
    // DC is 1 x 1 and monochrome.
    HDC H = static_cast<HDC>(GdiAddObject(std::move(DC)));
    SelectObject(H, StockBitmap());
    return H;
}

BOOL DeleteDC(HDC Handle) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return FALSE;
    // The printer side is told while the handle still resolves.
    if (DC->Printer) GdiPrinterDCDeleted(Handle);
    // The bitmap outlives the DC. Its drawing goes out to the caller's bits and its holder is
    // cleared, since a bitmap left marked with a dead DC could neither be deleted nor selected
    // elsewhere.
    if (TBitmapObject* B = BitmapOf(DC->Bitmap)) {
        SyncSurfaceToForeign(*B);
        B->SelectedInto = nullptr;
    }
    Table().erase(reinterpret_cast<std::uintptr_t>(Handle));
    return TRUE;
}

int SaveDC(HDC Handle) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return 0;
    // State covers the origins, colours, modes, object handles and the clip. The selected bitmap
    // and a path being recorded are kept outside it and are not saved. The result is the depth of
    // the stack, so the first save returns 1.
    DC->Saved.push_back(DC->State);
    return static_cast<int>(DC->Saved.size());
}

BOOL RestoreDC(HDC Handle, int Saved) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return FALSE;
    int Count = static_cast<int>(DC->Saved.size());
    // A positive number names a level and a negative one counts back from the latest: with three
    // saved, 3 and -1 both pick index 2, while 1 picks index 0. The chosen level and those above
    // it are then discarded.
    int Index = Saved < 0 ? Count + Saved : Saved - 1;
    if (Index < 0 || Index >= Count) return FALSE;
    DC->State = DC->Saved[Index];
    DC->Saved.resize(Index);
    return TRUE;
}

int GetDeviceCaps(HDC Handle, int Index) {
    TDCObject* DC = GdiDC(Handle);
    // A handle that does not resolve is answered for the screen, with 32 bits, the system's screen
    // size and 96 dots per inch.
    int BPP = DC ? DC->BitsPixel : 32;
    int W = DC && DC->Target ? DC->Target->Width : GetSystemMetrics(SM_CXSCREEN);
    int H = DC && DC->Target ? DC->Target->Height : GetSystemMetrics(SM_CYSCREEN);
    int Dpi = DC ? DC->Dpi : 96;
    switch (Index) {
    case TECHNOLOGY:
        return DC && DC->Printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
        return W;
    case VERTRES:
        return H;
    case HORZSIZE:
        // Pixels to millimetres at 25.4 to the inch, with both sides scaled by ten to stay in
        // integers: 1920 pixels at 96 dots are 1920 * 254 / 960 = 508.
        return W * 254 / (Dpi * 10);
    case VERTSIZE:
        return H * 254 / (Dpi * 10);
    case BITSPIXEL:
        return BPP;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return Dpi;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    case RASTERCAPS:
        return 0x7E99;
    case SIZEPALETTE:
        return 0;
    case PHYSICALWIDTH:
        return W;
    case PHYSICALHEIGHT:
        return H;
    default:
        return 0;
    }
}

// Declares DC from a parameter that has to be called Handle and returns Ret if the lookup fails.
// It expands to more than one statement, the last without its semicolon, so it belongs in a
// function body and not under an unbraced if.
#define DC_OR(Ret)                                                                                           \
    TDCObject* DC = GdiDC(Handle);                                                                           \
    if (!DC) return Ret

namespace {
// The window and viewport origins move alike: reports the old origin, then
// sets it to (X, Y) or, when Relative, offsets it by that much.
BOOL MoveOrigin(HDC Handle, TPoint TDCState::*Origin, int X, int Y, bool Relative, LPPOINT Old) {
    DC_OR(FALSE);
    TPoint& Org = DC->State.*Origin;
    if (Old) *Old = Org;
    if (Relative) {
        Org.X += X;
        Org.Y += Y;
    } else {
        Org = {X, Y};
    }
    return TRUE;
}
} // namespace

BOOL SetWindowOrgEx(HDC Handle, int X, int Y, LPPOINT Old) {
    return MoveOrigin(Handle, &TDCState::WindowOrg, X, Y, false, Old);
}
BOOL GetWindowOrgEx(HDC Handle, LPPOINT Org) {
    // An offset of zero changes nothing and reports the current origin through the last argument.
    return MoveOrigin(Handle, &TDCState::WindowOrg, 0, 0, true, Org);
}
BOOL OffsetWindowOrgEx(HDC Handle, int DX, int DY, LPPOINT Old) {
    return MoveOrigin(Handle, &TDCState::WindowOrg, DX, DY, true, Old);
}
BOOL SetViewportOrgEx(HDC Handle, int X, int Y, LPPOINT Old) {
    return MoveOrigin(Handle, &TDCState::ViewportOrg, X, Y, false, Old);
}
BOOL GetViewportOrgEx(HDC Handle, LPPOINT Org) {
    return MoveOrigin(Handle, &TDCState::ViewportOrg, 0, 0, true, Org);
}
BOOL OffsetViewportOrgEx(HDC Handle, int DX, int DY, LPPOINT Old) {
    return MoveOrigin(Handle, &TDCState::ViewportOrg, DX, DY, true, Old);
}
int SetMapMode(HDC Handle, int Mode) {
    DC_OR(0);
    return std::exchange(DC->State.MapMode, Mode);
}
int GetMapMode(HDC Handle) {
    DC_OR(0);
    return DC->State.MapMode;
}
BOOL LPtoDP(HDC Handle, LPPOINT Points, int Count) {
    DC_OR(FALSE);
    for (int I = 0; I < Count; ++I)
        Points[I] = ToDevice(*DC, Points[I].X, Points[I].Y);
    return TRUE;
}
BOOL DPtoLP(HDC Handle, LPPOINT Points, int Count) {
    DC_OR(FALSE);
    for (int I = 0; I < Count; ++I) {
        // The reverse of ToDevice: with window origin 10 and viewport origin 3, device 5 goes back
        // to 5 + 10 - 3 = 12.
        Points[I].X += DC->State.WindowOrg.X - DC->State.ViewportOrg.X;
        Points[I].Y += DC->State.WindowOrg.Y - DC->State.ViewportOrg.Y;
    }
    return TRUE;
}
COLORREF SetBkColor(HDC Handle, COLORREF Color) {
    DC_OR(CLR_INVALID);
    return std::exchange(DC->State.BkColor, Color);
}
COLORREF GetBkColor(HDC Handle) {
    DC_OR(CLR_INVALID);
    return DC->State.BkColor;
}
int SetBkMode(HDC Handle, int Mode) {
    DC_OR(0);
    // An unknown mode returns 0 and changes nothing, so this call stores one of the two modes the
    // drawing code compares against.
    if (Mode != OPAQUE && Mode != TRANSPARENT) return 0;
    return std::exchange(DC->State.BkMode, Mode);
}
int GetBkMode(HDC Handle) {
    DC_OR(0);
    return DC->State.BkMode;
}
COLORREF SetTextColor(HDC Handle, COLORREF Color) {
    DC_OR(CLR_INVALID);
    return std::exchange(DC->State.TextColor, Color);
}
COLORREF GetTextColor(HDC Handle) {
    DC_OR(CLR_INVALID);
    return DC->State.TextColor;
}
int SetROP2(HDC Handle, int Mode) {
    DC_OR(0);
    // Keeps the stored mode within 1 to 16, the range that Rop2Apply turns into a truth table.
    if (Mode < R2_BLACK || Mode > R2_WHITE) return 0;
    return std::exchange(DC->State.Rop2, Mode);
}
int GetROP2(HDC Handle) {
    DC_OR(0);
    return DC->State.Rop2;
}
int SetPolyFillMode(HDC Handle, int Mode) {
    DC_OR(0);
    return std::exchange(DC->State.PolyFillMode, Mode);
}
int GetPolyFillMode(HDC Handle) {
    DC_OR(0);
    return DC->State.PolyFillMode;
}
int SetStretchBltMode(HDC Handle, int Mode) {
    DC_OR(0);
    return std::exchange(DC->State.StretchMode, Mode);
}
int GetStretchBltMode(HDC Handle) {
    DC_OR(0);
    return DC->State.StretchMode;
}
BOOL SetBrushOrgEx(HDC Handle, int X, int Y, LPPOINT Old) {
    DC_OR(FALSE);
    if (Old) *Old = DC->State.BrushOrg;
    DC->State.BrushOrg = {X, Y};
    return TRUE;
}
BOOL GetBrushOrgEx(HDC Handle, LPPOINT Org) {
    DC_OR(FALSE);
    if (Org) *Org = DC->State.BrushOrg;
    return TRUE;
}
UINT SetTextAlign(HDC Handle, UINT Align) {
    DC_OR(0xFFFFFFFFu);
    return std::exchange(DC->State.TextAlign, Align);
}
UINT GetTextAlign(HDC Handle) {
    DC_OR(0xFFFFFFFFu);
    return DC->State.TextAlign;
}
int SetTextCharacterExtra(HDC Handle, int Extra) {
    // Zero is a valid spacing, so failure needs a value of its own.
    DC_OR(0x80000000);
    return std::exchange(DC->State.CharExtra, Extra);
}
int GetTextCharacterExtra(HDC Handle) {
    DC_OR(0x80000000);
    return DC->State.CharExtra;
}
BOOL SetTextJustification(HDC Handle, int BreakExtra, int BreakCount) {
    DC_OR(FALSE);
    DC->State.BreakExtra = BreakExtra;
    DC->State.BreakCount = BreakCount;
    return TRUE;
}
BOOL GetCurrentPositionEx(HDC Handle, LPPOINT Pos) {
    DC_OR(FALSE);
    if (Pos) *Pos = DC->State.CurPos;
    return TRUE;
}
COLORREF GetNearestColor(HDC Handle, COLORREF Color) {
    DC_OR(CLR_INVALID);
    COLORREF C = ResolveColor(Color);
    // On a monochrome target the sum of the components decides: (128, 128, 128) adds up to 384 and
    // becomes white, (127, 127, 127) to 381 and becomes black. SetPixel depends on this to put
    // just black or white on such a surface.
    if (DC->BitsPixel == 1)
        return (GetRValue(C) + GetGValue(C) + GetBValue(C)) >= 384 ? RGB(255, 255, 255) : 0;
    return C;
}

// -------------------------------------------------------------- clipping
int SelectClipRgn(HDC Handle, HRGN Rgn) {
    return ExtSelectClipRgn(Handle, Rgn, RGN_COPY);
}

namespace {
int ClipKind(const TDCObject& DC) {
    return EffectiveClip(DC).GetKind();
}
} // namespace

int ExtSelectClipRgn(HDC Handle, HRGN Rgn, int Mode) {
    DC_OR(ERROR);
    TRegionObject* R = GdiRegion(Rgn);
    // A null region with RGN_COPY removes the application's clip. With another mode there is
    // nothing to combine, and the call fails with the clip unchanged.
    if (!R) {
        if (Mode != RGN_COPY) return ERROR;
        DC->State.ClipRgn.reset();
        return ClipKind(*DC);
    }
    if (Mode == RGN_COPY) {
        // The region is taken as device coordinates and copied, so the caller may change or delete
        // it afterwards.
        DC->State.ClipRgn = R->Data;
    } else {
        // With no clip set, the visible region stands in as the first operand.
        TRegionData Current = DC->State.ClipRgn ? *DC->State.ClipRgn : DC->VisRgn;
        DC->State.ClipRgn = TRegionData::Combine(Current, R->Data, Mode);
    }
    return ClipKind(*DC);
}

int GetClipRgn(HDC Handle, HRGN Rgn) {
    DC_OR(-1);
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return -1;
    // Three outcomes: -1 for a handle that does not resolve, 0 for no clip, in which case Rgn
    // keeps its contents, and 1 with the clip copied into Rgn.
    if (!DC->State.ClipRgn) return 0;
    R->Data = *DC->State.ClipRgn;
    return 1;
}

int IntersectClipRect(HDC Handle, int Left, int Top, int Right, int Bottom) {
    DC_OR(ERROR);
    // The rectangle is logical, unlike the region of ExtSelectClipRgn, so it is converted first.
    // The clip is stored in device coordinates, and moving an origin later does not move it.
    TRegionData R(Normalized(ToDevice(*DC, TRect{Left, Top, Right, Bottom})));
    DC->State.ClipRgn = DC->State.ClipRgn ? DC->State.ClipRgn->Intersect(R) : DC->VisRgn.Intersect(R);
    return ClipKind(*DC);
}

int ExcludeClipRect(HDC Handle, int Left, int Top, int Right, int Bottom) {
    DC_OR(ERROR);
    TRegionData R(Normalized(ToDevice(*DC, TRect{Left, Top, Right, Bottom})));
    DC->State.ClipRgn = (DC->State.ClipRgn ? *DC->State.ClipRgn : DC->VisRgn).Subtract(R);
    return ClipKind(*DC);
}

int OffsetClipRgn(HDC Handle, int DX, int DY) {
    DC_OR(ERROR);
    // The distance is in device pixels. Without an application clip nothing moves; the visible
    // region is not shifted.
    if (DC->State.ClipRgn) DC->State.ClipRgn->Offset(DX, DY);
    return ClipKind(*DC);
}

int GetClipBox(HDC Handle, LPRECT R) {
    DC_OR(ERROR);
    TRegionData Clip = EffectiveClip(*DC);
    TRect Box = Clip.GetBox();
    // Back to logical coordinates.
    TPoint Shift{DC->State.WindowOrg.X - DC->State.ViewportOrg.X,
                 DC->State.WindowOrg.Y - DC->State.ViewportOrg.Y};
    if (!Clip.IsEmpty()) OffsetRect(&Box, Shift.X, Shift.Y);
    if (R) *R = Box;
    return Clip.GetKind();
}

BOOL RectVisible(HDC Handle, LPCRECT R) {
    DC_OR(FALSE);
    if (!R) return FALSE;
    return EffectiveClip(*DC).IntersectsRect(Normalized(ToDevice(*DC, *R)));
}

BOOL PtVisible(HDC Handle, int X, int Y) {
    DC_OR(FALSE);
    TPoint P = ToDevice(*DC, X, Y);
    return EffectiveClip(*DC).Contains(P.X, P.Y);
}

// --------------------------------------------------------------- regions
namespace {
HRGN NewRegion(TRegionData Data) {
    auto R = std::make_unique<TRegionObject>();
    R->Data = std::move(Data);
    return static_cast<HRGN>(GdiAddObject(std::move(R)));
}
} // namespace

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
    return NewRegion(TRegionData(Normalized({Left, Top, Right, Bottom})));
}
HRGN CreateRectRgnIndirect(LPCRECT R) {
    return R ? CreateRectRgn(R->Left, R->Top, R->Right, R->Bottom) : nullptr;
}
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom) {
    return NewRegion(TRegionData::Ellipse({Left, Top, Right, Bottom}));
}
HRGN CreateEllipticRgnIndirect(LPCRECT R) {
    return R ? CreateEllipticRgn(R->Left, R->Top, R->Right, R->Bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight) {
    return NewRegion(TRegionData::RoundRect({Left, Top, Right, Bottom}, EllipseWidth, EllipseHeight));
}
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode) {
    // Too few points give an empty region with a valid handle rather than a failure, so the caller
    // still has something to delete.
    if (!Points || Count < 2) return NewRegion({});
    return NewRegion(TRegionData::Polygon(Points, &Count, 1, FillMode));
}
HRGN CreatePolyPolygonRgn(const TPoint* Points, const INT* Counts, int PolyCount, int FillMode) {
    if (!Points || !Counts || PolyCount <= 0) return NewRegion({});
    return NewRegion(TRegionData::Polygon(Points, Counts, PolyCount, FillMode));
}
BOOL SetRectRgn(HRGN Rgn, int Left, int Top, int Right, int Bottom) {
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return FALSE;
    R->Data = TRegionData(Normalized({Left, Top, Right, Bottom}));
    return TRUE;
}
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode) {
    TRegionObject* D = GdiRegion(Dest);
    TRegionObject* A = GdiRegion(Src1);
    // Dest has to exist already and may be one of the sources, as RadioRing uses it: the result is
    // built as a new value and assigned last. For RGN_COPY the second source is not looked up at
    // all.
    if (!D || !A) return ERROR;
    if (Mode == RGN_COPY) {
        D->Data = A->Data;
        return D->Data.GetKind();
    }
    TRegionObject* B = GdiRegion(Src2);
    if (!B || Mode < RGN_AND || Mode > RGN_DIFF) return ERROR;
    D->Data = TRegionData::Combine(A->Data, B->Data, Mode);
    return D->Data.GetKind();
}
int OffsetRgn(HRGN Rgn, int DX, int DY) {
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return ERROR;
    R->Data.Offset(DX, DY);
    return R->Data.GetKind();
}
int GetRgnBox(HRGN Rgn, LPRECT Box) {
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return ERROR;
    if (Box) *Box = R->Data.GetBox();
    return R->Data.GetKind();
}
BOOL EqualRgn(HRGN A, HRGN B) {
    TRegionObject* RA = GdiRegion(A);
    TRegionObject* RB = GdiRegion(B);
    if (!RA || !RB) return ERROR;
    return RA->Data == RB->Data;
}
BOOL PtInRegion(HRGN Rgn, int X, int Y) {
    TRegionObject* R = GdiRegion(Rgn);
    return R && R->Data.Contains(X, Y);
}
BOOL RectInRegion(HRGN Rgn, LPCRECT Rect) {
    TRegionObject* R = GdiRegion(Rgn);
    return R && Rect && R->Data.IntersectsRect(Normalized(*Rect));
}
DWORD GetRegionData(HRGN Rgn, DWORD Count, RGNDATA* Data) {
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return 0;
    const auto& Rects = R->Data.GetRects();
    // The size of a header followed by the rectangles. A null Data asks for this number; a Count
    // below it returns 0 with nothing written.
    DWORD Needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + Rects.size() * sizeof(TRect));
    if (!Data) return Needed;
    if (Count < Needed) return 0;
    Data->rdh.dwSize = sizeof(RGNDATAHEADER);
    Data->rdh.iType = RDH_RECTANGLES;
    Data->rdh.nCount = static_cast<DWORD>(Rects.size());
    Data->rdh.nRgnSize = static_cast<DWORD>(Rects.size() * sizeof(TRect));
    Data->rdh.rcBound = R->Data.GetBox();
    if (!Rects.empty()) std::memcpy(Data->Buffer, Rects.data(), Rects.size() * sizeof(TRect));
    return Needed;
}

namespace {
TRegionData RegionToDevice(const TDCObject& DC, TRegionData Data) {
    // The place where logical (0, 0) lands is the distance to move, which is enough because the
    // mapping has no scaling. Data is a copy, so the region object itself keeps its position.
    TPoint D = ToDevice(DC, 0, 0);
    Data.Offset(D.X, D.Y);
    return Data;
}
} // namespace

void GdiFillRegion(HDC Handle, const TRegionData& Region, HBRUSH Brush) {
    TDCObject* DC = GdiDC(Handle);
    // Region is already in device coordinates, so it skips the conversion that FillRgn makes.
    if (DC) PatternOp(*DC, Region, BrushArg(Brush), 0xF0);
}

BOOL FillRgn(HDC Handle, HRGN Rgn, HBRUSH Brush) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    TBrushObject* B = BrushArg(Brush);
    if (!R || !B) return FALSE;
    PatternOp(*DC, RegionToDevice(*DC, R->Data), B, 0xF0);
    return TRUE;
}

BOOL PaintRgn(HDC Handle, HRGN Rgn) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return FALSE;
    PatternOp(*DC, RegionToDevice(*DC, R->Data), CurrentBrush(*DC), 0xF0);
    return TRUE;
}

BOOL InvertRgn(HDC Handle, HRGN Rgn) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return FALSE;
    // The code 0x55 inverts the destination and needs no brush; doing it twice restores the
    // pixels.
    PatternOp(*DC, RegionToDevice(*DC, R->Data), nullptr, 0x55);
    return TRUE;
}

BOOL FrameRgn(HDC Handle, HRGN Rgn, HBRUSH Brush, int Width, int Height) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    TBrushObject* B = BrushArg(Brush);
    // Besides refusing an empty frame, the size test is what lets the loops below end, as they
    // step by Width and Height.
    if (!R || !B || Width <= 0 || Height <= 0) return FALSE;
    // The frame is the region minus the region shrunk by Width x Height: a
    // pixel stays inside when its whole neighbourhood is in the region.
    TRegionData Inner = R->Data;
    // The loop visits -Width, 0 and Width. For a region spanning columns 0 to 9 and a Width of 1,
    // the shifted copies leave columns 1 to 8 inside, so columns 0 and 9 belong to the frame.
    for (int DX = -Width; DX <= Width; DX += Width) {
        TRegionData Shifted = R->Data;
        Shifted.Offset(DX, 0);
        Inner = Inner.Intersect(Shifted);
    }
    for (int DY = -Height; DY <= Height; DY += Height) {
        TRegionData Shifted = R->Data;
        Shifted.Offset(0, DY);
        Inner = Inner.Intersect(Shifted);
    }
    PatternOp(*DC, RegionToDevice(*DC, R->Data.Subtract(Inner)), B, 0xF0);
    return TRUE;
}

// ---------------------------------------------------------------- shapes
COLORREF SetPixel(HDC Handle, int X, int Y, COLORREF Color) {
    DC_OR(CLR_INVALID);
    TPoint P = ToDevice(*DC, X, Y);
    // CLR_INVALID means that nothing was written because the pixel is clipped or off the surface.
    // On success the result is the colour actually stored, which on a monochrome target can differ
    // from the one asked for.
    if (!DC->Target || !EffectiveClip(*DC).Contains(P.X, P.Y)) return CLR_INVALID;
    int SX = P.X + DC->Origin.X, SY = P.Y + DC->Origin.Y;
    if (!DC->Target->Inside(SX, SY)) return CLR_INVALID;
    COLORREF C = GetNearestColor(Handle, Color);
    Store(DC->Target->Row(SY)[SX], ColorToPixel(C));
    return C;
}

BOOL SetPixelV(HDC Handle, int X, int Y, COLORREF Color) {
    return SetPixel(Handle, X, Y, Color) != CLR_INVALID;
}

COLORREF GetPixel(HDC Handle, int X, int Y) {
    DC_OR(CLR_INVALID);
    TPoint P = ToDevice(*DC, X, Y);
    // Reading is limited by the visible region and not by the application's clip, which restricts
    // drawing.
    if (!DC->Target || !DC->VisRgn.Contains(P.X, P.Y)) return CLR_INVALID;
    int SX = P.X + DC->Origin.X, SY = P.Y + DC->Origin.Y;
    if (!DC->Target->Inside(SX, SY)) return CLR_INVALID;
    if (DC->Bitmap) SyncForeignToSurface(*BitmapOf(DC->Bitmap));
    return PixelToColor(DC->Target->Row(SY)[SX]);
}

namespace {
void PathFigure(TDCObject& DC, std::vector<TPoint> Points, bool Closed) {
    DC.Path.push_back({std::move(Points), Closed});
}
// An ellipse as a closed polygon, device coordinates.
std::vector<TPoint> EllipsePoints(const TRect& R) {
    std::vector<TPoint> P;
    double CX = (R.Left + R.Right) / 2.0, CY = (R.Top + R.Bottom) / 2.0;
    double A = (R.Right - R.Left) / 2.0, B = (R.Bottom - R.Top) / 2.0;
    // The outline gets 64 corners, walked counter-clockwise; the sine is subtracted because Y
    // grows downwards.
    for (int I = 0; I < 64; ++I) {
        double T = I * 2 * M_PI / 64;
        P.push_back({static_cast<LONG>(std::lround(CX + A * std::cos(T))),
                     static_cast<LONG>(std::lround(CY - B * std::sin(T)))});
    }
    return P;
}
} // namespace

BOOL MoveToEx(HDC Handle, int X, int Y, LPPOINT Old) {
    DC_OR(FALSE);
    if (Old) *Old = DC->State.CurPos;
    DC->State.CurPos = {X, Y};
    // In an open path a move begins a new figure. Points are recorded in device coordinates, so
    // changing an origin afterwards does not shift what is already there.
    if (DC->PathOpen) PathFigure(*DC, {ToDevice(*DC, X, Y)}, false);
    return TRUE;
}

BOOL LineTo(HDC Handle, int X, int Y) {
    DC_OR(FALSE);
    if (DC->PathOpen) {
        // After CloseFigure, or when no move came since BeginPath, the line needs a figure of its
        // own, which starts at the current position.
        if (DC->Path.empty() || DC->Path.back().Closed)
            PathFigure(*DC, {ToDevice(*DC, DC->State.CurPos.X, DC->State.CurPos.Y)}, false);
        DC->Path.back().Points.push_back(ToDevice(*DC, X, Y));
        DC->State.CurPos = {X, Y};
        return TRUE;
    }
    // The dash pattern begins again with each LineTo, whereas Polyline carries one position
    // through its segments.
    int Dash = 0;
    DrawLine(*DC, ToDevice(*DC, DC->State.CurPos.X, DC->State.CurPos.Y), ToDevice(*DC, X, Y), Dash);
    DC->State.CurPos = {X, Y};
    return TRUE;
}

BOOL Polyline(HDC Handle, const TPoint* Points, int Count) {
    DC_OR(FALSE);
    // The current position is neither used nor moved by this call.
    if (!Points || Count < 2) return FALSE;
    if (DC->PathOpen) {
        std::vector<TPoint> F;
        for (int I = 0; I < Count; ++I)
            F.push_back(ToDevice(*DC, Points[I].X, Points[I].Y));
        PathFigure(*DC, std::move(F), false);
        return TRUE;
    }
    int Dash = 0;
    for (int I = 0; I + 1 < Count; ++I)
        DrawLine(*DC, ToDevice(*DC, Points[I].X, Points[I].Y),
                 ToDevice(*DC, Points[I + 1].X, Points[I + 1].Y), Dash);
    return TRUE;
}

BOOL PolyPolyline(HDC Handle, const TPoint* Points, const DWORD* Counts, DWORD PolyCount) {
    if (!Points || !Counts) return FALSE;
    for (DWORD I = 0; I < PolyCount; ++I) {
        // A list with fewer than two points stops the call, and the lines before it stay drawn.
        if (!Polyline(Handle, Points, static_cast<int>(Counts[I]))) return FALSE;
        Points += Counts[I];
    }
    return TRUE;
}

BOOL PolyPolygon(HDC Handle, const TPoint* Points, const INT* Counts, int PolyCount) {
    DC_OR(FALSE);
    if (!Points || !Counts || PolyCount <= 0) return FALSE;
    int Total = 0;
    for (int I = 0; I < PolyCount; ++I)
        Total += Counts[I];
    // Converted once, since the same points serve either the path or both the fill and the
    // outline.
    std::vector<TPoint> Dev(Total);
    for (int I = 0; I < Total; ++I)
        Dev[I] = ToDevice(*DC, Points[I].X, Points[I].Y);
    if (DC->PathOpen) {
        const TPoint* Q = Dev.data();
        for (int I = 0; I < PolyCount; ++I) {
            PathFigure(*DC, std::vector<TPoint>(Q, Q + Counts[I]), true);
            Q += Counts[I];
        }
        return TRUE;
    }
    // The polygons form one region, so where they overlap the fill mode decides, which makes holes
    // possible. The brush goes first and the outline is drawn over it.
    TRegionData Interior = TRegionData::Polygon(Dev.data(), Counts, PolyCount, DC->State.PolyFillMode);
    PatternOp(*DC, Interior, CurrentBrush(*DC), 0xF0);
    const TPoint* P = Dev.data();
    for (int I = 0; I < PolyCount; ++I) {
        int Dash = 0;
        // The remainder joins the last point back to the first. As DrawLine leaves out end points,
        // a corner is plotted as the start of its next edge and not again as the end of the
        // previous one.
        for (int J = 0; J < Counts[I]; ++J)
            DrawLine(*DC, P[J], P[(J + 1) % Counts[I]], Dash);
        P += Counts[I];
    }
    return TRUE;
}

BOOL Polygon(HDC Handle, const TPoint* Points, int Count) {
    return PolyPolygon(Handle, Points, &Count, 1);
}

namespace {
// A closed shape: the brush fills the inside, the pen a band of its width
// along the edge (the outline lies inside the bounding box, whose right and
// bottom edges are exclusive).
BOOL ClosedShape(HDC Handle, TRect R, int EW, int EH, bool IsEllipse) {
    DC_OR(FALSE);
    // Converted and put in order first, so the corners may come swapped and the path and pixel
    // branches work on the same device rectangle.
    R = Normalized(ToDevice(*DC, R));
    if (DC->PathOpen) {
        if (IsEllipse)
            PathFigure(*DC, EllipsePoints(R), true);
        else
            PathFigure(*DC, {{R.Left, R.Top}, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}},
                       true);
        return TRUE;
    }
    int W = PenWidth(*DC);
    auto Shape = [&](const TRect& Box) {
        if (IsEllipse) return TRegionData::Ellipse(Box);
        if (EW > 0 && EH > 0) return TRegionData::RoundRect(Box, EW, EH);
        return TRegionData(Box);
    };
    if (W == 0) {
        // Without a pen the filled shape is one pixel smaller.
        TRect Box{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
        PatternOp(*DC, Shape(Box), CurrentBrush(*DC), 0xF0);
        return TRUE;
    }
    TRegionData Outer = Shape(R);
    // In a 10 x 10 box a pen of width 1 leaves an inner box from 1 to 9. With width 5 nothing is
    // left, Inner stays empty, and the pen covers the whole shape.
    TRect InnerBox{R.Left + W, R.Top + W, R.Right - W, R.Bottom - W};
    TRegionData Inner;
    if (InnerBox.Left < InnerBox.Right && InnerBox.Top < InnerBox.Bottom) {
        // The corner ellipse loses the pen width on both sides, in step with the inner box. Once
        // nothing is left of it, the inside becomes a plain rectangle.
        EW = std::max(0, EW - 2 * W);
        EH = std::max(0, EH - 2 * W);
        Inner = IsEllipse
                    ? TRegionData::Ellipse(InnerBox)
                    : (EW > 0 && EH > 0 ? TRegionData::RoundRect(InnerBox, EW, EH) : TRegionData(InnerBox));
        // Keeps the brush inside the outer shape where the rounding of the two curves might
        // disagree.
        Inner = Inner.Intersect(Outer);
    }
    PatternOp(*DC, Inner, CurrentBrush(*DC), 0xF0);
    TPenObject* Pen = PenOf(DC->State.Pen);
    if (Pen && Pen->BaseStyle() != PS_SOLID && Pen->BaseStyle() != PS_INSIDEFRAME && !IsEllipse && EW == 0) {
        // Styled rectangle outlines run as lines, so the dashes show.
        int Dash = 0;
        // These are pixel positions rather than edges, hence the - 1 on the right and bottom. The
        // fifth point repeats the first to close the loop, and one dash position runs through the
        // four sides.
        TPoint C[5] = {{R.Left, R.Top},
                       {R.Right - 1, R.Top},
                       {R.Right - 1, R.Bottom - 1},
                       {R.Left, R.Bottom - 1},
                       {R.Left, R.Top}};
        for (int I = 0; I < 4; ++I)
            DrawLine(*DC, C[I], C[I + 1], Dash);
        return TRUE;
    }
    FillWithPen(*DC, Outer.Subtract(Inner));
    return TRUE;
}
} // namespace

BOOL Rectangle(HDC Handle, int Left, int Top, int Right, int Bottom) {
    return ClosedShape(Handle, {Left, Top, Right, Bottom}, 0, 0, false);
}
BOOL RoundRect(HDC Handle, int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight) {
    return ClosedShape(Handle, {Left, Top, Right, Bottom}, EllipseWidth, EllipseHeight, false);
}
BOOL Ellipse(HDC Handle, int Left, int Top, int Right, int Bottom) {
    return ClosedShape(Handle, {Left, Top, Right, Bottom}, 0, 0, true);
}

int FillRect(HDC Handle, LPCRECT R, HBRUSH Brush) {
    DC_OR(0);
    TBrushObject* B = BrushArg(Brush);
    if (!R || !B) return 0;
    PatternOp(*DC, TRegionData(ToDevice(*DC, *R)), B, 0xF0);
    return 1;
}

int FrameRect(HDC Handle, LPCRECT R, HBRUSH Brush) {
    DC_OR(0);
    TBrushObject* B = BrushArg(Brush);
    if (!R || !B) return 0;
    TRect D = ToDevice(*DC, *R);
    if (D.Left >= D.Right || D.Top >= D.Bottom) return 0;
    TRegionData Frame =
        TRegionData(D).Subtract(TRegionData({D.Left + 1, D.Top + 1, D.Right - 1, D.Bottom - 1}));
    PatternOp(*DC, Frame, B, 0xF0);
    return 1;
}

BOOL InvertRect(HDC Handle, LPCRECT R) {
    DC_OR(FALSE);
    if (!R) return FALSE;
    PatternOp(*DC, TRegionData(ToDevice(*DC, *R)), nullptr, 0x55);
    return TRUE;
}

BOOL DrawFocusRect(HDC Handle, LPCRECT R) {
    DC_OR(FALSE);
    if (!R || !DC->Target) return FALSE;
    TRect D = ToDevice(*DC, *R);
    if (D.Left >= D.Right || D.Top >= D.Bottom) return FALSE;
    TRegionData Frame =
        TRegionData(D).Subtract(TRegionData({D.Left + 1, D.Top + 1, D.Right - 1, D.Bottom - 1}));
    TRegionData Area = Frame.Intersect(EffectiveClip(*DC));
    // Every other pixel of the frame is inverted, in a checkerboard anchored
    // at the device origin, so drawing it twice restores the pixels.
    ForEachPixel(*DC, Area, [](int X, int Y, std::uint32_t& Px) {
        if (((X + Y) & 1) == 0) Store(Px, Px ^ 0xFFFFFF);
    });
    return TRUE;
}

BOOL DrawEdge(HDC Handle, LPRECT R, UINT Edge, UINT Flags) {
    DC_OR(FALSE);
    if (!R) return FALSE;
    // Works on a copy; R itself is changed just with BF_ADJUST, to the space inside the sides that
    // were drawn.
    TRect Rc = *R;
    // Colours of the outer and inner rings, left-top then right-bottom.
    auto Ring = [&](COLORREF LT, COLORREF RB) {
        // Draws a ring one pixel thick and then shrinks Rc, so the next call lands inside it.
        // Right and bottom come after left and top and so take the shared corners at top right and
        // bottom left. A side left out of Flags neither draws nor shrinks. Two full rings turn 13
        // x 13 into 9 x 9.
        HBRUSH BL = CreateSolidBrush(LT), BR = CreateSolidBrush(RB);
        if (Flags & BF_LEFT) {
            TRect S{Rc.Left, Rc.Top, Rc.Left + 1, Rc.Bottom};
            FillRect(Handle, &S, BL);
        }
        if (Flags & BF_TOP) {
            TRect S{Rc.Left, Rc.Top, Rc.Right, Rc.Top + 1};
            FillRect(Handle, &S, BL);
        }
        if (Flags & BF_RIGHT) {
            TRect S{Rc.Right - 1, Rc.Top, Rc.Right, Rc.Bottom};
            FillRect(Handle, &S, BR);
        }
        if (Flags & BF_BOTTOM) {
            TRect S{Rc.Left, Rc.Bottom - 1, Rc.Right, Rc.Bottom};
            FillRect(Handle, &S, BR);
        }
        DeleteObject(BL);
        DeleteObject(BR);
        if (Flags & BF_LEFT) ++Rc.Left;
        if (Flags & BF_TOP) ++Rc.Top;
        if (Flags & BF_RIGHT) --Rc.Right;
        if (Flags & BF_BOTTOM) --Rc.Bottom;
    };
    bool Flat = Flags & BF_FLAT, Mono = Flags & BF_MONO;
    // The outer ring has to come first, because the inner one is placed by what the outer one
    // leaves of Rc.
    if (Edge & BDR_OUTER) {
        if (Mono)
            Ring(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        else if (Flat)
            Ring(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else if (Edge & BDR_RAISEDOUTER)
            Ring(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else
            Ring(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (Edge & BDR_INNER) {
        if (Mono || Flat)
            Ring(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
        else if (Edge & BDR_RAISEDINNER)
            Ring(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        else
            Ring(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    // By now Rc lies inside the rings, so the fill does not cover them.
    if (Flags & BF_MIDDLE) FillRect(Handle, &Rc, GdiSysColorBrush(COLOR_BTNFACE));
    if (Flags & BF_ADJUST) *R = Rc;
    return TRUE;
}

// ----------------------------------------------------------------- blits
namespace {
bool RopUsesSource(BYTE Code) {
    // Shifting by two lines up the table entries for S = 1 with those for S = 0, and 0x33 keeps
    // one of each pair. For 0xCC this compares 0x33 with 0, so the source counts; for 0xF0 both
    // sides are 0x30, so it does not.
    return ((Code >> 2) & 0x33) != (Code & 0x33);
}

// The source pixel as the destination sees it (monochrome conversions).
std::uint32_t ConvertSource(const TDCObject& Src, const TDCObject& Dst, std::uint32_t S) {
    // From monochrome, white takes the destination's background colour and black its text colour.
    // In the other direction pixels equal to the source's background colour become white and the
    // rest black, so setting that colour first is the way to make a mask from a picture.
    if (Src.BitsPixel == 1 && Dst.BitsPixel != 1)
        return IsMonoWhite(S) ? ColorToPixel(ResolveColor(Dst.State.BkColor))
                              : ColorToPixel(ResolveColor(Dst.State.TextColor));
    if (Src.BitsPixel != 1 && Dst.BitsPixel == 1)
        return (S & 0xFFFFFF) == ColorToPixel(ResolveColor(Src.State.BkColor)) ? 0xFFFFFF : 0;
    return S;
}
} // namespace

BOOL PatBlt(HDC Handle, int X, int Y, int Width, int Height, DWORD Rop) {
    DC_OR(FALSE);
    TRect R = Normalized(ToDevice(*DC, Bounds(X, Y, Width, Height)));
    PatternOp(*DC, TRegionData(R), CurrentBrush(*DC), RopCode(Rop));
    return TRUE;
}

BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                int SrcHeight, DWORD Rop) {
    TDCObject* D = GdiDC(Dest);
    if (!D) return FALSE;
    BYTE Code = RopCode(Rop);
    // An operation without a source term allows a null Src, so this test has to come before the
    // source is looked up.
    if (!RopUsesSource(Code)) return PatBlt(Dest, X, Y, Width, Height, Rop);
    TDCObject* S = GdiDC(Src);
    if (!S || !S->Target || !D->Target || Width == 0 || Height == 0 || SrcWidth == 0 || SrcHeight == 0)
        return FALSE;
    // The caller may have written to the section's bits since they were last read in.
    if (S->Bitmap) SyncForeignToSurface(*BitmapOf(S->Bitmap));
    TPoint DO = ToDevice(*D, X, Y), SO = ToDevice(*S, SrcX, SrcY);
    // Mirroring: negative sizes flip the direction.
    bool FlipX = (Width < 0) != (SrcWidth < 0), FlipY = (Height < 0) != (SrcHeight < 0);
    int DW = std::abs(Width), DH = std::abs(Height), SW = std::abs(SrcWidth), SH = std::abs(SrcHeight);
    // A negative size runs left or up from the given point, so the start is moved to get an
    // ordinary box and the flip flags carry the direction. With X = 10 and Width = -4 the box
    // covers columns 6 to 9. Negative sizes on both sides cancel out.
    if (Width < 0) DO.X -= DW;
    if (Height < 0) DO.Y -= DH;
    if (SrcWidth < 0) SO.X -= SW;
    if (SrcHeight < 0) SO.Y -= SH;
    // Read the source block first: source and destination may overlap.
    std::vector<std::uint32_t> Block(static_cast<std::size_t>(SW) * SH);
    // Marks the block's pixels that really exist. Those outside the source surface or its visible
    // region leave the destination as it is instead of copying black.
    std::vector<bool> Valid(Block.size());
    for (int J = 0; J < SH; ++J)
        for (int I = 0; I < SW; ++I) {
            int SX = SO.X + I + S->Origin.X, SY = SO.Y + J + S->Origin.Y;
            if (!S->Target->Inside(SX, SY) || !S->VisRgn.Contains(SO.X + I, SO.Y + J)) continue;
            // Converted while reading, so that the raster operation below combines values that are
            // already in the destination's terms.
            Block[J * SW + I] = ConvertSource(*S, *D, S->Target->Row(SY)[SX]);
            Valid[J * SW + I] = true;
        }
    TRegionData Area = TRegionData({DO.X, DO.Y, DO.X + DW, DO.Y + DH}).Intersect(EffectiveClip(*D));
    TBrushSampler Sampler(*D, CurrentBrush(*D));
    bool UsesPattern = ((Code >> 4) & 0xF) != (Code & 0xF);
    for (const TRect& R : Area.GetRects())
        for (int DY = R.Top; DY < R.Bottom; ++DY) {
            int TY = DY + D->Origin.Y;
            if (TY < 0 || TY >= D->Target->Height) continue;
            // Nearest-pixel scaling with the fraction dropped: 4 source columns over 8 give 0, 0,
            // 1, 1, 2, 2, 3, 3, and 8 over 4 give 0, 2, 4, 6. The area lies within the destination
            // box, so the result stays within 0 to SH - 1 before and after the flip.
            int J = (DY - DO.Y) * SH / DH;
            if (FlipY) J = SH - 1 - J;
            std::uint32_t* Row = D->Target->Row(TY);
            for (int DX = R.Left; DX < R.Right; ++DX) {
                int TX = DX + D->Origin.X;
                if (TX < 0 || TX >= D->Target->Width) continue;
                int I = (DX - DO.X) * SW / DW;
                if (FlipX) I = SW - 1 - I;
                std::size_t K = static_cast<std::size_t>(J) * SW + I;
                if (!Valid[K]) continue;
                std::uint32_t P = 0;
                if (UsesPattern && !Sampler.At(DX, DY, P)) P = 0;
                std::uint32_t V = Rop3(Code, P, Block[K], Row[TX]);
                if (D->BitsPixel == 1) V = (V & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
                Store(Row[TX], V);
            }
        }
    // Drawing on a section becomes visible in its caller's buffer at once, without waiting for
    // GdiFlush.
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, DWORD Rop) {
    if (!RopUsesSource(RopCode(Rop))) return PatBlt(Dest, X, Y, Width, Height, Rop);
    // The same size on both sides makes the copy one to one, and with a negative size the two
    // signs cancel, so nothing is mirrored.
    return StretchBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, Width, Height, Rop);
}

BOOL TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                    int SrcHeight, UINT Transparent) {
    TDCObject* D = GdiDC(Dest);
    TDCObject* S = GdiDC(Src);
    // Negative sizes are refused here, so the mapping below needs no flipping.
    if (!D || !S || !D->Target || !S->Target || Width <= 0 || Height <= 0 || SrcWidth <= 0 || SrcHeight <= 0)
        return FALSE;
    std::uint32_t Key = ColorToPixel(ResolveColor(Transparent));
    TPoint DO = ToDevice(*D, X, Y), SO = ToDevice(*S, SrcX, SrcY);
    TRegionData Area = TRegionData(Bounds(DO.X, DO.Y, Width, Height)).Intersect(EffectiveClip(*D));
    for (const TRect& R : Area.GetRects())
        for (int DY = R.Top; DY < R.Bottom; ++DY)
            for (int DX = R.Left; DX < R.Right; ++DX) {
                int SX = SO.X + (DX - DO.X) * SrcWidth / Width + S->Origin.X;
                int SY = SO.Y + (DY - DO.Y) * SrcHeight / Height + S->Origin.Y;
                int TX = DX + D->Origin.X, TY = DY + D->Origin.Y;
                if (!S->Target->Inside(SX, SY) || !D->Target->Inside(TX, TY)) continue;
                std::uint32_t V = ConvertSource(*S, *D, S->Target->Row(SY)[SX]);
                // The comparison follows the conversion: for a monochrome source the key is
                // matched against the destination's text or background colour, not against black
                // or white.
                if ((V & 0xFFFFFF) == Key) continue;
                Store(D->Target->Row(TY)[TX], V);
            }
    return TRUE;
}

void GdiScrollSurface(TSurface& Surface, const TRect& Area, int DX, int DY) {
    // Area is in surface coordinates and is cut to the surface before the copy is sized by it.
    TRect Src{std::max<LONG>(Area.Left, 0), std::max<LONG>(Area.Top, 0),
              std::min<LONG>(Area.Right, Surface.Width), std::min<LONG>(Area.Bottom, Surface.Height)};
    if (Src.Left >= Src.Right || Src.Top >= Src.Bottom) return;
    // A copy of the whole area avoids reading pixels that the move has already overwritten,
    // whichever way it goes.
    std::vector<std::uint32_t> Copy(static_cast<std::size_t>(Src.Width()) * Src.Height());
    for (int Y = Src.Top; Y < Src.Bottom; ++Y)
        std::copy_n(Surface.Row(Y) + Src.Left, Src.Width(),
                    Copy.data() + static_cast<std::size_t>(Y - Src.Top) * Src.Width());
    for (int Y = Src.Top; Y < Src.Bottom; ++Y) {
        int TY = Y + DY;
        // Both ends of the move stay inside the area. Moving rows 0 to 9 by -3 puts row 3 on row
        // 0, while rows 7 to 9 keep their old pixels and are left for the caller to repaint.
        if (TY < Src.Top || TY >= Src.Bottom) continue;
        for (int X = Src.Left; X < Src.Right; ++X) {
            int TX = X + DX;
            if (TX < Src.Left || TX >= Src.Right) continue;
            Surface.Row(TY)[TX] = Copy[static_cast<std::size_t>(Y - Src.Top) * Src.Width() + (X - Src.Left)];
        }
    }
}

// ------------------------------------------------------------ arcs, fills
namespace {
// Points of the arc (logical coordinates), counter-clockwise.
std::vector<TPoint> ArcPoints(int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    // Through the pixel centres of the box, whose right and bottom edges are
    // outside it.
    double CX = (L + R - 1) / 2.0, CY = (T + B - 1) / 2.0, A = std::max(0.5, (std::abs(R - L) - 1) / 2.0),
           Bh = std::max(0.5, (std::abs(B - T) - 1) / 2.0);
    // Dividing by the half axes turns the ellipse into a circle, so the angles mark where the rays
    // from the centre through the two given points cross the curve. CY - YS makes up positive. The
    // floor of 0.5 on the axes prevents a division by zero in a box one pixel wide.
    double TS = std::atan2((CY - YS) / Bh, (XS - CX) / A), TE = std::atan2((CY - YE) / Bh, (XE - CX) / A);
    // Puts the end after the start, so that equal points give the whole ellipse rather than
    // nothing.
    if (TE <= TS) TE += 2 * M_PI;
    // About one segment for two pixels of arc: a full circle of radius 50 gets 2 * pi * 50 / 2, or
    // 157. The limits keep small arcs from turning into a few straight lines and bound the work
    // for huge ones.
    int N = std::clamp(static_cast<int>((TE - TS) * std::max(A, Bh) / 2), 8, 4096);
    std::vector<TPoint> P;
    for (int I = 0; I <= N; ++I) {
        double Th = TS + (TE - TS) * I / N;
        P.push_back({static_cast<LONG>(std::lround(CX + A * std::cos(Th))),
                     static_cast<LONG>(std::lround(CY - Bh * std::sin(Th)))});
    }
    return P;
}
} // namespace

BOOL Arc(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    std::vector<TPoint> P = ArcPoints(L, T, R, B, XS, YS, XE, YE);
    // Going through Polyline gives the arc its origin mapping, clipping, dashes and path
    // recording.
    return Polyline(DC, P.data(), static_cast<int>(P.size()));
}

BOOL Pie(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    std::vector<TPoint> P = ArcPoints(L, T, R, B, XS, YS, XE, YE);
    // The centre becomes the first corner, so closing the polygon draws both radii.
    P.insert(P.begin(), TPoint{(L + R) / 2, (T + B) / 2});
    return Polygon(DC, P.data(), static_cast<int>(P.size()));
}

BOOL Chord(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    std::vector<TPoint> P = ArcPoints(L, T, R, B, XS, YS, XE, YE);
    // Closing the polygon from the last arc point to the first supplies the straight side.
    return Polygon(DC, P.data(), static_cast<int>(P.size()));
}

BOOL ExtFloodFill(HDC Handle, int X, int Y, COLORREF Color, UINT Type) {
    DC_OR(FALSE);
    if (!DC->Target) return FALSE;
    TRegionData Clip = EffectiveClip(*DC);
    TPoint Start = ToDevice(*DC, X, Y);
    if (!Clip.Contains(Start.X, Start.Y)) return FALSE;
    if (DC->Bitmap) SyncForeignToSurface(*BitmapOf(DC->Bitmap));
    std::uint32_t Key = ColorToPixel(ResolveColor(Color)) & 0xFFFFFF;
    TRect Box = Clip.GetBox();
    int W = Box.Width(), H = Box.Height();
    auto Pixel = [&](int PX, int PY) {
        return DC->Target->Row(PY + DC->Origin.Y)[PX + DC->Origin.X] & 0xFFFFFF;
    };
    auto Fillable = [&](int PX, int PY) {
        // The bounds test has to come first because Pixel reads the surface unchecked.
        // FLOODFILLSURFACE spreads over pixels of the given colour; any other type spreads over
        // pixels that differ from it.
        if (!Clip.Contains(PX, PY) || !DC->Target->Inside(PX + DC->Origin.X, PY + DC->Origin.Y)) return false;
        return Type == FLOODFILLSURFACE ? Pixel(PX, PY) == Key : Pixel(PX, PY) != Key;
    };
    if (!Fillable(Start.X, Start.Y)) return FALSE;
    // Nothing is painted during the search; visited pixels are noted here and painted together at
    // the end. The colour tests therefore see the original picture, and a brush of the same colour
    // as the key cannot send the search round in circles.
    std::vector<char> Seen(static_cast<std::size_t>(W) * H, 0);
    std::vector<std::vector<std::pair<int, int>>> Rows(H);
    // An explicit stack replaces recursion, so a large area does not exhaust the call stack.
    std::vector<TPoint> Stack{Start};
    while (!Stack.empty()) {
        TPoint P = Stack.back();
        Stack.pop_back();
        if (P.Y < Box.Top || P.Y >= Box.Bottom || P.X < Box.Left || P.X >= Box.Right) continue;
        if (Seen[(P.Y - Box.Top) * W + (P.X - Box.Left)] || !Fillable(P.X, P.Y)) continue;
        int L = P.X, R = P.X;
        // Widens the point to the full run in its row; the pixels above and below the run are then
        // queued. Points that were seen already or cannot be filled are weeded out when they are
        // popped.
        while (L - 1 >= Box.Left && !Seen[(P.Y - Box.Top) * W + (L - 1 - Box.Left)] && Fillable(L - 1, P.Y))
            --L;
        while (R + 1 < Box.Right && !Seen[(P.Y - Box.Top) * W + (R + 1 - Box.Left)] && Fillable(R + 1, P.Y))
            ++R;
        for (int I = L; I <= R; ++I) {
            Seen[(P.Y - Box.Top) * W + (I - Box.Left)] = 1;
            Stack.push_back({I, P.Y - 1});
            Stack.push_back({I, P.Y + 1});
        }
        // The end is exclusive, like the right edge of a rectangle.
        Rows[P.Y - Box.Top].push_back({L, R + 1});
    }
    // Runs are found in stack order and not from left to right, so they are put in order before
    // the region is built.
    for (auto& Row : Rows)
        std::sort(Row.begin(), Row.end());
    PatternOp(*DC, TRegionData::FromRows(Box.Top, Rows), CurrentBrush(*DC), 0xF0);
    return TRUE;
}

BOOL FloodFill(HDC DC, int X, int Y, COLORREF Border) {
    return ExtFloodFill(DC, X, Y, Border, FLOODFILLBORDER);
}

// ----------------------------------------------------------------- paths
BOOL BeginPath(HDC Handle) {
    DC_OR(FALSE);
    // A path goes through three stages: BeginPath opens it, drawing calls record figures instead
    // of painting, and EndPath makes it ready for one call to use up. Beginning again throws away
    // a finished path that was not used.
    DC->Path.clear();
    DC->PathOpen = true;
    DC->PathReady = false;
    return TRUE;
}

BOOL EndPath(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathOpen) return FALSE;
    DC->PathOpen = false;
    DC->PathReady = true;
    return TRUE;
}

BOOL AbortPath(HDC Handle) {
    DC_OR(FALSE);
    DC->Path.clear();
    DC->PathOpen = DC->PathReady = false;
    return TRUE;
}

BOOL CloseFigure(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathOpen || DC->Path.empty()) return FALSE;
    // Just marks the figure. The closing line is drawn when the path is stroked, and the next
    // LineTo starts a new figure.
    DC->Path.back().Closed = true;
    return TRUE;
}

namespace {
TRegionData PathRegion(const TDCObject& DC) {
    std::vector<TPoint> Points;
    std::vector<int> Counts;
    for (const auto& F : DC.Path) {
        // Fewer than three points enclose no area. Whether a figure was closed makes no difference
        // here.
        if (F.Points.size() < 3) continue;
        Points.insert(Points.end(), F.Points.begin(), F.Points.end());
        Counts.push_back(static_cast<int>(F.Points.size()));
    }
    if (Counts.empty()) return {};
    return TRegionData::Polygon(Points.data(), Counts.data(), static_cast<int>(Counts.size()),
                                DC.State.PolyFillMode);
}
void StrokeFigures(TDCObject& DC) {
    for (const auto& F : DC.Path) {
        int Dash = 0;
        for (std::size_t I = 0; I + 1 < F.Points.size(); ++I)
            DrawLine(DC, F.Points[I], F.Points[I + 1], Dash);
        // With two points the closing line would run back over the first one, so it is drawn from
        // three points on. Dashes start afresh with each figure and continue into the closing
        // line.
        if (F.Closed && F.Points.size() > 2) DrawLine(DC, F.Points.back(), F.Points.front(), Dash);
    }
}
void ClearPath(TDCObject& DC) {
    // Run by the calls that consume a path; after it another one fails until a new path has been
    // ended.
    DC.Path.clear();
    DC.PathReady = false;
}
} // namespace

BOOL StrokePath(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    StrokeFigures(*DC);
    ClearPath(*DC);
    return TRUE;
}

BOOL FillPath(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    PatternOp(*DC, PathRegion(*DC), CurrentBrush(*DC), 0xF0);
    ClearPath(*DC);
    return TRUE;
}

BOOL StrokeAndFillPath(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    // The fill goes first so that the outline stays on top, and the path is cleared last because
    // both steps read it.
    PatternOp(*DC, PathRegion(*DC), CurrentBrush(*DC), 0xF0);
    StrokeFigures(*DC);
    ClearPath(*DC);
    return TRUE;
}

BOOL SelectClipPath(HDC Handle, int Mode) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    // The path is already in device coordinates, like the clip, so it is used without conversion.
    TRegionData R = PathRegion(*DC);
    if (Mode == RGN_COPY)
        DC->State.ClipRgn = R;
    else
        DC->State.ClipRgn =
            TRegionData::Combine(DC->State.ClipRgn ? *DC->State.ClipRgn : DC->VisRgn, R, Mode);
    ClearPath(*DC);
    return TRUE;
}

HRGN PathToRegion(HDC Handle) {
    DC_OR(nullptr);
    if (!DC->PathReady) return nullptr;
    // The region is in device coordinates, the form that SelectClipRgn takes, and its handle
    // belongs to the caller.
    HRGN R = NewRegion(PathRegion(*DC));
    ClearPath(*DC);
    return R;
}

// ---------------------------------------------------- affine and masked blits
BOOL PlgBlt(HDC Dest, const TPoint* Points, HDC Src, int SrcX, int SrcY, int Width, int Height, HBITMAP Mask,
            int MaskX, int MaskY) {
    TDCObject* D = GdiDC(Dest);
    TDCObject* S = GdiDC(Src);
    if (!D || !S || !Points || !D->Target || !S->Target || Width <= 0 || Height <= 0) return FALSE;
    TBitmapObject* M = Mask ? BitmapOf(Mask) : nullptr;
    if (Mask && !M) return FALSE;
    if (S->Bitmap) SyncForeignToSurface(*BitmapOf(S->Bitmap));
    // The points receive the source's top-left, top-right and bottom-left corners; the fourth
    // corner follows as P1 + P2 - P0 and is needed for the bounding box.
    TPoint P0 = ToDevice(*D, Points[0].X, Points[0].Y), P1 = ToDevice(*D, Points[1].X, Points[1].Y),
           P2 = ToDevice(*D, Points[2].X, Points[2].Y);
    // Source unit steps along x and y in the destination.
    double AX = double(P1.X - P0.X) / Width, AY = double(P1.Y - P0.Y) / Width;
    double BX = double(P2.X - P0.X) / Height, BY = double(P2.Y - P0.Y) / Height;
    // The signed area that one source pixel covers in the destination. Close to zero, the three
    // points lie on a line, and the inverse below would divide by almost nothing.
    double Det = AX * BY - AY * BX;
    if (std::abs(Det) < 1e-9) return FALSE;
    TPoint SO = ToDevice(*S, SrcX, SrcY);
    int MinX = std::min({P0.X, P1.X, P2.X, P1.X + P2.X - P0.X}),
        MaxX = std::max({P0.X, P1.X, P2.X, P1.X + P2.X - P0.X});
    int MinY = std::min({P0.Y, P1.Y, P2.Y, P1.Y + P2.Y - P0.Y}),
        MaxY = std::max({P0.Y, P1.Y, P2.Y, P1.Y + P2.Y - P0.Y});
    TRegionData Area = TRegionData({MinX, MinY, MaxX + 1, MaxY + 1}).Intersect(EffectiveClip(*D));
    for (const TRect& R : Area.GetRects())
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                // Inverse map of the pixel centre.
                double DX = X + 0.5 - P0.X, DY = Y + 0.5 - P0.Y;
                // Working back from destination to source leaves no holes when enlarging. For a 10
                // x 10 source on the points (0, 0), (20, 0) and (0, 20) the steps are 2 and Det is
                // 4; pixel (5, 0) gives U = 5.5 * 2 / 4 = 2.75 and V = 0.25, so source pixel (2,
                // 0).
                double U = (DX * BY - DY * BX) / Det, V = (AX * DY - AY * DX) / Det;
                if (U < 0 || V < 0 || U >= Width || V >= Height) continue;
                int SXi = static_cast<int>(U), SYi = static_cast<int>(V);
                if (M) {
                    // The mask is addressed in source pixels, so it is bent along with the
                    // picture. A place that is not white or lies outside the mask leaves the
                    // destination alone.
                    int MX = MaskX + SXi, MY = MaskY + SYi;
                    if (!M->Surface->Inside(MX, MY) || !IsMonoWhite(M->Surface->Row(MY)[MX])) continue;
                }
                int TX = SO.X + SXi + S->Origin.X, TY = SO.Y + SYi + S->Origin.Y;
                int OX = X + D->Origin.X, OY = Y + D->Origin.Y;
                if (!S->Target->Inside(TX, TY) || !D->Target->Inside(OX, OY)) continue;
                Store(D->Target->Row(OY)[OX], ConvertSource(*S, *D, S->Target->Row(TY)[TX]));
            }
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

BOOL MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, HBITMAP Mask,
             int MaskX, int MaskY, DWORD Rop) {
    // Without a mask the foreground operation applies throughout, and the top byte with the
    // background operation is removed.
    if (!Mask) return BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, Rop & 0x00FFFFFF);
    TDCObject* D = GdiDC(Dest);
    TBitmapObject* M = BitmapOf(Mask);
    if (!D || !M || M->BitsPixel != 1 || !D->Target) return FALSE;
    // Both operations into copies, then each pixel taken from one of them.
    BYTE Fore = RopCode(Rop), Back = static_cast<BYTE>((Rop >> 24) & 0xFF);
    TPoint DO = ToDevice(*D, X, Y);
    std::vector<std::uint32_t> Before;
    TRect Box{DO.X, DO.Y, DO.X + Width, DO.Y + Height};
    auto Snapshot = [&](std::vector<std::uint32_t>& Out) {
        Out.assign(static_cast<std::size_t>(Width) * Height, 0);
        for (int J = 0; J < Height; ++J)
            for (int I = 0; I < Width; ++I) {
                int TX = Box.Left + I + D->Origin.X, TY = Box.Top + J + D->Origin.Y;
                if (D->Target->Inside(TX, TY)) Out[J * Width + I] = D->Target->Row(TY)[TX];
            }
    };
    auto Restore = [&](const std::vector<std::uint32_t>& In) {
        for (int J = 0; J < Height; ++J)
            for (int I = 0; I < Width; ++I) {
                int TX = Box.Left + I + D->Origin.X, TY = Box.Top + J + D->Origin.Y;
                if (D->Target->Inside(TX, TY)) D->Target->Row(TY)[TX] = In[J * Width + I];
            }
    };
    Snapshot(Before);
    BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, (DWORD(Back) << 16));
    std::vector<std::uint32_t> BackResult;
    Snapshot(BackResult);
    // The second operation has to start from the same pixels as the first, since either code may
    // involve the destination.
    Restore(Before);
    BitBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, (DWORD(Fore) << 16));
    for (int J = 0; J < Height; ++J)
        for (int I = 0; I < Width; ++I) {
            int MX = MaskX + I, MY = MaskY + J;
            // Places outside the mask count as black and so take the background result. Pixels
            // that the clip excluded hold the same value in both passes, so writing them back
            // changes nothing.
            bool White = M->Surface->Inside(MX, MY) && IsMonoWhite(M->Surface->Row(MY)[MX]);
            int TX = Box.Left + I + D->Origin.X, TY = Box.Top + J + D->Origin.Y;
            if (!White && D->Target->Inside(TX, TY)) D->Target->Row(TY)[TX] = BackResult[J * Width + I];
        }
    if (D->Bitmap) SyncSurfaceToForeign(*BitmapOf(D->Bitmap));
    return TRUE;
}

int StretchDIBits(HDC DC, int X, int Y, int Width, int Height, int SrcX, int SrcY, int SrcWidth,
                  int SrcHeight, const void* Bits, const BITMAPINFO* Info, UINT Usage, DWORD Rop) {
    if (!Info || !Bits) return 0;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    int Rows = H.biHeight < 0 ? -H.biHeight : H.biHeight;
    // The image is first put on a temporary bitmap of its full size, after which StretchBlt takes
    // care of clipping, scaling and the raster operation.
    HBITMAP B = CreateCompatibleBitmap(nullptr, H.biWidth, Rows);
    if (!B || !SetDIBits(nullptr, B, 0, static_cast<UINT>(Rows), Bits, Info, Usage)) {
        DeleteObject(B);
        return 0;
    }
    // Source coordinates of a DIB count from its bottom row when bottom-up.
    if (H.biHeight > 0) SrcY = Rows - SrcY - SrcHeight;
    HDC M = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(M, B);
    BOOL Ok = StretchBlt(DC, X, Y, Width, Height, M, SrcX, SrcY, SrcWidth, SrcHeight, Rop);
    // Released in reverse order: the bitmap leaves the DC, the DC goes, then the bitmap, because
    // DeleteObject refuses one that is still selected.
    SelectObject(M, Old);
    DeleteDC(M);
    DeleteObject(B);
    // Reports the source rows asked for, not the rows drawn at the destination.
    return Ok ? std::abs(SrcHeight) : 0;
}

HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits,
                       const BITMAPINFO* Info, UINT Usage) {
    if (!Header) return nullptr;
    int Rows = Header->biHeight < 0 ? -Header->biHeight : Header->biHeight;
    // Header decides the size of the bitmap, while Info describes how Bits is laid out. Without
    // CBM_INIT the bitmap is returned as created, and Bits and Info may be null.
    HBITMAP B = CreateCompatibleBitmap(DC, Header->biWidth, Rows);
    if (B && (Init & CBM_INIT) && Bits && Info)
        SetDIBits(DC, B, 0, static_cast<UINT>(Rows), Bits, Info, Usage);
    return B;
}
