// Region objects and filling, painting, inverting and framing them on a DC.
#include "platform/win/Gdi.h"

#include "platform/win/Metafile.h"
#include "platform/win/WinInternal.h"

#include <cstring>

using namespace WinImpl;

// Keeps regions as handle-owned objects, each wrapping one region value, and draws them on a DC.
// Creation calls build the value and register it as a new object, while the other region calls
// look the handle up again and read or replace the value in place, so a handle stays the same when
// its shape changes. The drawing calls check their handles first, then either pass the call to the
// DC's recorder or move a copy of the region to device coordinates and hand it to the pattern
// fill. A failed lookup ends a call before anything is changed or drawn.
HRGN WinImpl::NewRegion(TRegionData Data) {
    auto R = std::make_unique<TRegionObject>();
    R->Data = std::move(Data);
    return static_cast<HRGN>(GdiAddObject(std::move(R)));
}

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
    // Missing or too few points still give a region handle, holding default data, rather than
    // null.
    if (!Points || Count < 2) return NewRegion({});
    // One polygon is passed as a list of one, so the address of Count serves as the counts array.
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
    if (!D || !A) return ERROR;
    // Copying is settled before Src2 is looked up, so Src2 may be null in this mode. It also has
    // to precede the range test below, because RGN_COPY lies above RGN_DIFF.
    if (Mode == RGN_COPY) {
        D->Data = A->Data;
        return D->Data.GetKind();
    }
    TRegionObject* B = GdiRegion(Src2);
    if (!B || Mode < RGN_AND || Mode > RGN_DIFF) return ERROR;
    // The result is complete before it is assigned, so Dest may be the same region as either
    // source.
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
    // ERROR is zero in the Windows headers, so a bad handle reads as FALSE to the caller.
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
    // With a 32-byte header and 16-byte rectangles, a region of three rectangles needs 32 + 3 * 16
    // = 80 bytes. Callers can ask for this size with a null Data, then call again with a buffer.
    DWORD Needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + Rects.size() * sizeof(TRect));
    if (!Data) return Needed;
    // A short buffer is left untouched; there is no partial copy.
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
    // The image of the logical origin serves as the offset for the whole region, so this is a pure
    // shift. Data is a by-value copy, which keeps the caller's region object in logical
    // coordinates.
    TPoint D = ToDevice(DC, 0, 0);
    Data.Offset(D.X, D.Y);
    return Data;
}
} // namespace

void GdiFillRegion(HDC Handle, const TRegionData& Region, HBRUSH Brush) {
    TDCObject* DC = GdiDC(Handle);
    // The region is used as given, without RegionToDevice, so callers pass device coordinates.
    if (DC) PatternOp(*DC, Region, BrushArg(Brush), 0xF0);
}

BOOL FillRgn(HDC Handle, HRGN Rgn, HBRUSH Brush) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    TBrushObject* B = BrushArg(Brush);
    if (!R || !B) return FALSE;
    if (DC->Recorder) {
        // The recorder gets the region handle itself, before any shift to device coordinates.
        MetaRecordRegion(*DC, EMR_FILLRGN, Rgn, Brush, 0, 0, 0);
        return TRUE;
    }
    PatternOp(*DC, RegionToDevice(*DC, R->Data), B, 0xF0);
    return TRUE;
}

BOOL PaintRgn(HDC Handle, HRGN Rgn) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return FALSE;
    if (DC->Recorder) {
        MetaRecordRegion(*DC, EMR_PAINTRGN, Rgn, nullptr, 0, 0, 0);
        return TRUE;
    }
    PatternOp(*DC, RegionToDevice(*DC, R->Data), CurrentBrush(*DC), 0xF0);
    return TRUE;
}

BOOL InvertRgn(HDC Handle, HRGN Rgn) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return FALSE;
    if (DC->Recorder) {
        MetaRecordRegion(*DC, EMR_INVERTRGN, Rgn, nullptr, 0, 0, 0);
        return TRUE;
    }
    PatternOp(*DC, RegionToDevice(*DC, R->Data), nullptr, 0x55);
    return TRUE;
}

BOOL FrameRgn(HDC Handle, HRGN Rgn, HBRUSH Brush, int Width, int Height) {
    DC_OR(FALSE);
    TRegionObject* R = GdiRegion(Rgn);
    TBrushObject* B = BrushArg(Brush);
    // Sizes must be positive also because the loops below step by Width and Height: a zero step
    // would never end.
    if (!R || !B || Width <= 0 || Height <= 0) return FALSE;
    if (DC->Recorder) {
        MetaRecordRegion(*DC, EMR_FRAMERGN, Rgn, Brush, Width, Height, 0);
        return TRUE;
    }
    // The frame is the region minus the region shrunk by Width x Height: a
    // pixel stays inside when its whole neighbourhood is in the region.
    TRegionData Inner = R->Data;
    // Visits -Width, 0 and Width. For a region spanning columns 0 to 10 and Width 2, the shifted
    // copies span -2 to 8 and 2 to 12, which leaves 2 to 8 as the inside.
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
    // The subtraction is done in logical coordinates and only the result is moved. A rectangle 3
    // wide framed with Width 2 has no inside left, so all of it is painted.
    PatternOp(*DC, RegionToDevice(*DC, R->Data.Subtract(Inner)), B, 0xF0);
    return TRUE;
}
