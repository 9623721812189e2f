// Device contexts: creation and release, saved states, attributes,
// coordinate origins and the clip region.
#include "platform/win/Gdi.h"

#include "platform/win/Metafile.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <utility>

using namespace WinImpl;

// Makes device contexts, hands them out as handles and keeps the state that drawing works from.
// Attributes, origins and the clip region live in State, which SaveDC and RestoreDC copy as one
// value; the surface, visible region and selected bitmap sit on the object itself and stay outside
// that copy. While a Recorder is attached, many of the setters also write a metafile record of the
// change. The clip region is kept in device coordinates and narrows VisRgn, so the origins matter
// only when rectangles or points are converted on the way in or out.
HDC GdiCreateWindowDC(HWND Wnd, TSurface* Target, TPoint Origin, const TRegionData& VisRgn) {
    auto DC = std::make_unique<TDCObject>();
    DC->DCKind = Wnd ? TDCKind::Window : TDCKind::Screen;
    DC->Wnd = Wnd;
    DC->Target = Target;
    DC->Origin = Origin;
    DC->VisRgn = VisRgn;
    SelectDefaults(*DC);
    return static_cast<HDC>(GdiAddObject(std::move(DC)));
}

// Releases only window and screen DCs. A printer or memory DC is left alone, as is a handle that
// resolves to nothing; those two kinds end through DeleteDC, which has more to undo.
void GdiFreeWindowDC(HDC Handle) {
    if (TDCObject* P = GdiDC(Handle); P && P->Printer) return;
    TDCObject* DC = GdiDC(Handle);
    if (DC && DC->DCKind != TDCKind::Memory) GdiRemoveObject(Handle);
}

// The DC passed in has no effect on the result, so null serves as well as a real one.
HDC CreateCompatibleDC(HDC) {
    auto DC = std::make_unique<TDCObject>();
    DC->DCKind = TDCKind::Memory;
    SelectDefaults(*DC);
    HDC H = static_cast<HDC>(GdiAddObject(std::move(DC)));
    // SelectObject works on a handle, so the stock bitmap can go in only after the DC has been
    // registered.
    SelectObject(H, StockBitmap());
    return H;
}

BOOL DeleteDC(HDC Handle) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return FALSE;
    // The recorder and printer hooks run first because they still need the live object, which
    // GdiRemoveObject takes away at the end.
    if (DC->Recorder) MetaRecorderDeleted(*DC);
    if (DC->Printer) GdiPrinterDCDeleted(Handle);
    // The bitmap outlives the DC. Its pixels are synced while it is still selected, then the back
    // link is cleared, or it would go on naming a DC that is gone.
    if (TBitmapObject* B = BitmapOf(DC->Bitmap)) {
        SyncSurfaceToForeign(*B);
        B->SelectedInto = nullptr;
    }
    GdiRemoveObject(Handle);
    return TRUE;
}

int SaveDC(HDC Handle) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return 0;
    if (DC->Recorder) MetaRecordSave(*DC);
    DC->Saved.push_back(DC->State);
    // The new depth doubles as the identifier of this state: the first save returns 1, and
    // RestoreDC accepts that number. 0 is left free to mean failure.
    return static_cast<int>(DC->Saved.size());
}

BOOL RestoreDC(HDC Handle, int Saved) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return FALSE;
    int Count = static_cast<int>(DC->Saved.size());
    // Negative values count back from the newest state, positive ones are the numbers SaveDC
    // returned. With three states saved, -1 gives index 2 and 1 gives index 0; 0 gives -1 and is
    // refused by the range check.
    int Index = Saved < 0 ? Count + Saved : Saved - 1;
    if (Index < 0 || Index >= Count) return FALSE;
    // The record takes the distance from the top of the stack, always negative here: index 0 of
    // three states is written as -3, whichever form the caller used.
    if (DC->Recorder) MetaRecordRestore(*DC, Index - Count);
    DC->State = DC->Saved[Index];
    // Drops the restored state together with those saved after it, so their numbers become invalid
    // and the next SaveDC reuses this one.
    DC->Saved.resize(Index);
    return TRUE;
}

int GetDeviceCaps(HDC Handle, int Index) {
    // An unresolved handle is not an error here: the answers then describe a 32-bit screen at 96
    // dpi.
    TDCObject* DC = GdiDC(Handle);
    int BPP = DC ? DC->BitsPixel : 32;
    int W = DC && DC->Target ? DC->Target->Width : GetSystemMetrics(SM_CXSCREEN);
    int H = DC && DC->Target ? DC->Target->Height : GetSystemMetrics(SM_CYSCREEN);
    int Dpi = DC ? DC->Dpi : 96;
    // Once a printer DC has a sheet, the page measures come from it. Other indexes leave this
    // switch and get the common answers below, as does a printer DC whose sheet has no width yet.
    if (DC && DC->Printer && DC->Sheet.Width > 0) {
        switch (Index) {
        case HORZRES:
            return DC->Sheet.PrintWidth;
        case VERTRES:
            return DC->Sheet.PrintHeight;
        case PHYSICALWIDTH:
            return DC->Sheet.Width;
        case PHYSICALHEIGHT:
            return DC->Sheet.Height;
        case PHYSICALOFFSETX:
            return DC->Sheet.OffsetX;
        case PHYSICALOFFSETY:
            return DC->Sheet.OffsetY;
        case HORZSIZE:
            return DC->Sheet.PrintWidth * 254 / (Dpi * 10);
        case VERTSIZE:
            return DC->Sheet.PrintHeight * 254 / (Dpi * 10);
        default:
            break;
        }
    }
    switch (Index) {
    case TECHNOLOGY:
        return DC && DC->Printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
        return W;
    case VERTRES:
        return H;
    case HORZSIZE:
        // Pixels to whole millimetres, with 25.4 mm to the inch kept in integers: 1920 pixels at
        // 96 dpi give 487680 / 960 = 508.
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

namespace {
// The window and viewport origins move alike: reports the old origin, then
// sets it to (X, Y) or, when Relative, offsets it by that much.
BOOL MoveOrigin(HDC Handle, TPoint TDCState::*Origin, int X, int Y, bool Relative, LPPOINT Old) {
    DC_OR(FALSE);
    TPoint& Org = DC->State.*Origin;
    // Org is a reference into the state, so the old value has to be copied out before the change
    // below.
    if (Old) *Old = Org;
    if (Relative) {
        Org.X += X;
        Org.Y += Y;
    } else {
        Org = {X, Y};
    }
    // The getters come through here as a relative move by (0, 0), which changes nothing and must
    // leave no record. Setting the origin to (0, 0) is a real change and is recorded. Offsets are
    // written as the resulting absolute origin: (10, 20) moved by (5, -5) is recorded as (15, 15).
    if (DC->Recorder && (X || Y || !Relative))
        MetaRecord(*DC, Origin == &TDCState::WindowOrg ? EMR_SETWINDOWORGEX : EMR_SETVIEWPORTORGEX, {Org.X, Org.Y});
    return TRUE;
}
} // namespace

BOOL SetWindowOrgEx(HDC Handle, int X, int Y, LPPOINT Old) {
    return MoveOrigin(Handle, &TDCState::WindowOrg, X, Y, false, Old);
}
BOOL GetWindowOrgEx(HDC Handle, LPPOINT Org) {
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
// Undoes the shift between the two origins in place, without any scaling. With a window origin of
// 100 and a viewport origin of 20, device X 30 becomes 30 + 100 - 20 = 110.
BOOL DPtoLP(HDC Handle, LPPOINT Points, int Count) {
    DC_OR(FALSE);
    for (int I = 0; I < Count; ++I) {
        Points[I].X += DC->State.WindowOrg.X - DC->State.ViewportOrg.X;
        Points[I].Y += DC->State.WindowOrg.Y - DC->State.ViewportOrg.Y;
    }
    return TRUE;
}
COLORREF SetBkColor(HDC Handle, COLORREF Color) {
    DC_OR(CLR_INVALID);
    if (DC->Recorder) MetaRecord(*DC, EMR_SETBKCOLOR, {static_cast<std::int32_t>(Color)});
    // std::exchange stores the new value and returns the previous one, which callers keep to put
    // back later; the other attribute setters do the same.
    return std::exchange(DC->State.BkColor, Color);
}
COLORREF GetBkColor(HDC Handle) {
    DC_OR(CLR_INVALID);
    return DC->State.BkColor;
}
int SetBkMode(HDC Handle, int Mode) {
    DC_OR(0);
    // Checked before recording, so a refused mode reaches neither the metafile nor the state.
    if (Mode != OPAQUE && Mode != TRANSPARENT) return 0;
    if (DC->Recorder) MetaRecord(*DC, EMR_SETBKMODE, {Mode});
    return std::exchange(DC->State.BkMode, Mode);
}
int GetBkMode(HDC Handle) {
    DC_OR(0);
    return DC->State.BkMode;
}
COLORREF SetTextColor(HDC Handle, COLORREF Color) {
    DC_OR(CLR_INVALID);
    if (DC->Recorder) MetaRecord(*DC, EMR_SETTEXTCOLOR, {static_cast<std::int32_t>(Color)});
    return std::exchange(DC->State.TextColor, Color);
}
COLORREF GetTextColor(HDC Handle) {
    DC_OR(CLR_INVALID);
    return DC->State.TextColor;
}
int SetROP2(HDC Handle, int Mode) {
    DC_OR(0);
    if (Mode < R2_BLACK || Mode > R2_WHITE) return 0;
    if (DC->Recorder) MetaRecord(*DC, EMR_SETROP2, {Mode});
    return std::exchange(DC->State.Rop2, Mode);
}
int GetROP2(HDC Handle) {
    DC_OR(0);
    return DC->State.Rop2;
}
int SetPolyFillMode(HDC Handle, int Mode) {
    DC_OR(0);
    if (DC->Recorder) MetaRecord(*DC, EMR_SETPOLYFILLMODE, {Mode});
    return std::exchange(DC->State.PolyFillMode, Mode);
}
int GetPolyFillMode(HDC Handle) {
    DC_OR(0);
    return DC->State.PolyFillMode;
}
int SetStretchBltMode(HDC Handle, int Mode) {
    DC_OR(0);
    if (DC->Recorder) MetaRecord(*DC, EMR_SETSTRETCHBLTMODE, {Mode});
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
    if (DC->Recorder) MetaRecord(*DC, EMR_SETTEXTALIGN, {static_cast<std::int32_t>(Align)});
    return std::exchange(DC->State.TextAlign, Align);
}
UINT GetTextAlign(HDC Handle) {
    DC_OR(0xFFFFFFFFu);
    return DC->State.TextAlign;
}
int SetTextCharacterExtra(HDC Handle, int Extra) {
    // The failure value is the lowest int, since 0 and small negative spacings are ordinary
    // results.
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
    // A monochrome DC has only black and white, chosen by the unweighted sum of the channels
    // against half of 768: (128, 128, 128) sums to 384 and turns white, (127, 128, 128) to 383 and
    // turns black.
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
    // A null region is recorded only with RGN_COPY, where it means removing the clip; with other
    // modes the call fails below and must leave no record.
    if (DC->Recorder && (R || Mode == RGN_COPY))
        MetaRecordRegion(*DC, EMR_EXTSELECTCLIPRGN, R ? Rgn : nullptr, nullptr, 0, 0, Mode);
    if (!R) {
        if (Mode != RGN_COPY) return ERROR;
        // No clip region differs from an empty one: without it VisRgn alone limits drawing, while
        // an empty region hides everything.
        DC->State.ClipRgn.reset();
        return ClipKind(*DC);
    }
    if (Mode == RGN_COPY) {
        DC->State.ClipRgn = R->Data;
    } else {
        // With no clip region set, the visible region stands in as the left operand, so RGN_DIFF,
        // for example, cuts a hole in what can be seen. The region's data is used as device
        // coordinates, with no conversion by the origins.
        TRegionData Current = DC->State.ClipRgn ? *DC->State.ClipRgn : DC->VisRgn;
        DC->State.ClipRgn = TRegionData::Combine(Current, R->Data, Mode);
    }
    return ClipKind(*DC);
}

int GetClipRgn(HDC Handle, HRGN Rgn) {
    DC_OR(-1);
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return -1;
    // 0 means that no clip region is set, and Rgn keeps its old contents. An empty clip region
    // still counts as set and returns 1.
    if (!DC->State.ClipRgn) return 0;
    R->Data = *DC->State.ClipRgn;
    return 1;
}

int IntersectClipRect(HDC Handle, int Left, int Top, int Right, int Bottom) {
    DC_OR(ERROR);
    // The record keeps the caller's logical corners; only the region built below is in device
    // coordinates.
    if (DC->Recorder) MetaRecordBox(*DC, EMR_INTERSECTCLIPRECT, {Left, Top, Right, Bottom}, {});
    TRegionData R(Normalized(ToDevice(*DC, TRect{Left, Top, Right, Bottom})));
    DC->State.ClipRgn = DC->State.ClipRgn ? DC->State.ClipRgn->Intersect(R) : DC->VisRgn.Intersect(R);
    return ClipKind(*DC);
}

int ExcludeClipRect(HDC Handle, int Left, int Top, int Right, int Bottom) {
    DC_OR(ERROR);
    if (DC->Recorder) MetaRecordBox(*DC, EMR_EXCLUDECLIPRECT, {Left, Top, Right, Bottom}, {});
    TRegionData R(Normalized(ToDevice(*DC, TRect{Left, Top, Right, Bottom})));
    DC->State.ClipRgn = (DC->State.ClipRgn ? *DC->State.ClipRgn : DC->VisRgn).Subtract(R);
    return ClipKind(*DC);
}

int OffsetClipRgn(HDC Handle, int DX, int DY) {
    DC_OR(ERROR);
    // Moves the application's clip region by device units. VisRgn stays where it is, so without a
    // clip region nothing moves and only the kind is reported.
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
    // The clip is in device coordinates, the result in logical ones: with a window origin of 100
    // and a viewport origin of 0, a box from 0 to 50 becomes 100 to 150. An empty clip has no
    // position, so its box is left unshifted.
    if (!Clip.IsEmpty()) OffsetRect(&Box, Shift.X, Shift.Y);
    if (R) *R = Box;
    return Clip.GetKind();
}

BOOL RectVisible(HDC Handle, LPCRECT R) {
    DC_OR(FALSE);
    if (!R) return FALSE;
    // Tests against the clip region and VisRgn together, so one shared pixel is enough for TRUE
    // even if most of the rectangle is hidden.
    return EffectiveClip(*DC).IntersectsRect(Normalized(ToDevice(*DC, *R)));
}

BOOL PtVisible(HDC Handle, int X, int Y) {
    DC_OR(FALSE);
    TPoint P = ToDevice(*DC, X, Y);
    return EffectiveClip(*DC).Contains(P.X, P.Y);
}
