// Recording metafile DCs: the drawing entry points hand their calls here and
// each becomes one or more enhanced-metafile records (layouts in Metafile.h).
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

using namespace WinImpl;

// Turns GDI drawing calls into enhanced-metafile records, held in memory until the recording is
// closed. CreateEnhMetaFileA attaches this recorder to a memory DC; the recording functions then
// build records in a TRecordWriter, append them here and grow the device bounds of what was drawn.
// Created pens, brushes and fonts occupy numbered slots, freed once neither the current nor a
// saved state selects them, so selects, saves and restores must arrive in the order they happen.
// CloseEnhMetaFileBits appends the end record, puts a header built from the collected totals in
// front, and destroys recorder and DC.
struct TMetaRecorder {
    std::vector<std::uint8_t> Bytes; // every record after the header
    // Counts what is in Bytes; the header is not included, so closing adds one for it.
    std::uint32_t Records = 0;
    bool HasFrame = false;
    TRect Frame;
    // While false, Bounds holds no box yet and the header gets an empty one.
    bool Drawn = false;
    TRect Bounds;                 // device pixels, exclusive
    std::vector<bool> Used{true}; // object table; slot 0 is never handed out
    // Created pen, brush and font in use (0: stock); those of saved states
    // stay alive until their state is restored.
    std::array<int, 3> Current{0, 0, 0};
    // One copy of Current per open save, innermost last; it must stay in step with the save and
    // restore records written.
    std::vector<std::array<int, 3>> SavedCurrent;
};

namespace {
// The reference screen: 960 pixels in 254 mm, 96 dpi exactly.
constexpr int RefPixels = 960;
constexpr int RefMillimetres = 254;

// Builds a single record: type, size, then parameters in call order. The size is unknown until
// AppendTo, so a zero holds its place at byte offset 4.
class TRecordWriter {
public:
    explicit TRecordWriter(DWORD Type) {
        Int(static_cast<std::int32_t>(Type));
        Int(0);
    }
    // Stores the low byte first by shifting, so the result does not depend on the host's byte
    // order. Returning the writer lets a record be written as one chain.
    TRecordWriter& Int(std::int32_t V) {
        for (int I = 0; I < 4; ++I)
            Data.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(V) >> (8 * I)));
        return *this;
    }
    TRecordWriter& Rect(const TRect& R) { return Int(R.Left).Int(R.Top).Int(R.Right).Int(R.Bottom); }
    TRecordWriter& Raw(const void* P, std::size_t N) {
        auto* B = static_cast<const std::uint8_t*>(P);
        Data.insert(Data.end(), B, B + N);
        return *this;
    }
    // Fills with zeros up to a multiple of four, the alignment metafile records need: 78 bytes
    // become 80, while 80 stay 80.
    void Pad() {
        while (Data.size() % 4)
            Data.push_back(0);
    }
    std::size_t Size() const { return Data.size(); }
    // Overwrites four bytes already written; At + 4 must not exceed Size().
    void Patch(std::size_t At, std::int32_t V) {
        for (int I = 0; I < 4; ++I)
            Data[At + I] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(V) >> (8 * I));
    }
    // Last step for a record. Padding comes before the size is patched in because the stored size
    // must include it; a reader steps from record to record by that number.
    void AppendTo(TMetaRecorder& R) {
        Pad();
        Patch(4, static_cast<std::int32_t>(Data.size()));
        R.Bytes.insert(R.Bytes.end(), Data.begin(), Data.end());
        ++R.Records;
    }

private:
    std::vector<std::uint8_t> Data;
};

// Box is in the DC's logical coordinates, whereas Grow is applied after the conversion and so
// counts device pixels on each side. The box may come in with its edges swapped.
void AddBounds(TDCObject& DC, TRect Box, int Grow = 0) {
    TMetaRecorder& R = *DC.Recorder;
    Box = Normalized(ToDevice(DC, Box));
    InflateRect(&Box, Grow, Grow);
    // A box without area must not set Drawn, or an empty rectangle would become the starting
    // bounds.
    if (Box.Left >= Box.Right || Box.Top >= Box.Bottom) return;
    if (!R.Drawn)
        R.Bounds = Box;
    else
        UnionRect(&R.Bounds, &R.Bounds, &Box);
    R.Drawn = true;
}

// Takes the lowest free slot and extends the table only when there is none. The table never
// shrinks, so its final size is the handle count the header needs, slot 0 included.
int NewSlot(TMetaRecorder& R) {
    for (std::size_t I = 1; I < R.Used.size(); ++I)
        if (!R.Used[I]) {
            R.Used[I] = true;
            return static_cast<int>(I);
        }
    R.Used.push_back(true);
    return static_cast<int>(R.Used.size() - 1);
}

// Deletes every created object that neither the current state nor a saved
// one selects.
void ReleaseUnused(TMetaRecorder& R) {
    auto Selected = [&](int Slot) {
        auto In = [Slot](const std::array<int, 3>& A) {
            return std::find(A.begin(), A.end(), Slot) != A.end();
        };
        return In(R.Current) || std::any_of(R.SavedCurrent.begin(), R.SavedCurrent.end(), In);
    };
    // Callers update Current and SavedCurrent first. The delete record then follows the select or
    // restore that let go of the object, so playback never deletes one still in use.
    for (std::size_t I = 1; I < R.Used.size(); ++I)
        if (R.Used[I] && !Selected(static_cast<int>(I))) {
            TRecordWriter(EMR_DELETEOBJECT).Int(static_cast<std::int32_t>(I)).AppendTo(R);
            R.Used[I] = false;
        }
}

// Stock objects are recognised by comparing handles; the index found is what a select record
// stores in place of a slot.
int StockIndex(HGDIOBJ Object) {
    for (int I = WHITE_BRUSH; I <= DC_PEN; ++I)
        if (GetStockObject(I) == Object) return I;
    return -1;
}

// Writes the creation record of Object into a new slot; 0 when the object
// is of no kind a metafile holds.
int CreateRecord(TMetaRecorder& R, TGdiObject& O) {
    switch (O.Kind) {
    case TGdiKind::Pen: {
        auto& P = static_cast<TPenObject&>(O);
        int Slot = NewSlot(R);
        // The record holds the width as a point, of which only x counts; hence the zero after it.
        TRecordWriter(EMR_CREATEPEN)
            .Int(Slot)
            .Int(static_cast<std::int32_t>(P.Style))
            .Int(P.Width)
            .Int(0)
            .Int(static_cast<std::int32_t>(P.Color))
            .AppendTo(R);
        return Slot;
    }
    case TGdiKind::Brush: {
        auto& B = static_cast<TBrushObject&>(O);
        int Slot = NewSlot(R);
        // Pattern brushes have no place in the record; their colour stands in.
        UINT Style = B.Style == BS_NULL || B.Style == BS_HATCHED ? B.Style : BS_SOLID;
        // A system colour is looked up now and stored as a plain colour, so playback shows the one
        // in force while recording.
        COLORREF Color = B.SysColorIndex >= 0 ? ResolveColor(GetSysColor(B.SysColorIndex)) : B.Color;
        TRecordWriter(EMR_CREATEBRUSHINDIRECT)
            .Int(Slot)
            .Int(static_cast<std::int32_t>(Style))
            .Int(static_cast<std::int32_t>(Color))
            .Int(B.Hatch)
            .AppendTo(R);
        return Slot;
    }
    case TGdiKind::Font: {
        auto& F = static_cast<TFontObject&>(O).Font;
        int Slot = NewSlot(R);
        TRecordWriter W(EMR_EXTCREATEFONTINDIRECTW);
        W.Int(Slot).Int(F.lfHeight).Int(F.lfWidth).Int(F.lfEscapement).Int(F.lfOrientation).Int(F.lfWeight);
        // Copies the eight one-byte fields from lfItalic to lfPitchAndFamily in one go; this
        // relies on their being adjacent in LOGFONT.
        W.Raw(&F.lfItalic, 8);
        // The record wants 16-bit characters, so each byte of the name gets a zero high byte. The
        // last unit is forced to zero, which keeps the name terminated even if it fills the array.
        for (int I = 0; I < LF_FACESIZE; ++I) {
            std::uint8_t C = static_cast<std::uint8_t>(I < LF_FACESIZE - 1 ? F.lfFaceName[I] : 0);
            std::uint8_t Unit[2] = {C, 0};
            W.Raw(Unit, 2);
        }
        W.AppendTo(R);
        return Slot;
    }
    default:
        return 0;
    }
}

// A 32-bit top-down picture and where it goes.
void EmitPixels(TDCObject& DC, const TRect& Dest, int Width, int Height,
                const std::vector<std::uint32_t>& Pixels, DWORD Rop) {
    TMetaRecorder& R = *DC.Recorder;
    BITMAPINFOHEADER H{};
    H.biSize = sizeof(H);
    H.biWidth = Width;
    // A negative height marks the rows as running from top to bottom, matching the buffer
    // CapturePixels fills.
    H.biHeight = -Height;
    H.biPlanes = 1;
    H.biBitCount = 32;
    H.biCompression = BI_RGB;
    // Bytes before the bitmap header: 8 for type and size, 16 for bounds, 24 for positions and
    // source size, 16 for offsets and sizes, 8 for usage and raster operation, 8 for destination
    // size. Adding a field means changing this, as both offsets below derive from it.
    constexpr std::int32_t Fixed = 80;
    auto BitsSize = static_cast<std::int32_t>(Pixels.size() * 4);
    TRecordWriter W(EMR_STRETCHDIBITS);
    // The record's bounds are in device pixels, while the destination that follows stays logical
    // and is mapped again at playback.
    W.Rect(Normalized(ToDevice(DC, Dest)));
    W.Int(Dest.Left).Int(Dest.Top).Int(0).Int(0).Int(Width).Int(Height);
    W.Int(Fixed).Int(sizeof(H)).Int(Fixed + static_cast<std::int32_t>(sizeof(H))).Int(BitsSize);
    W.Int(DIB_RGB_COLORS).Int(static_cast<std::int32_t>(Rop));
    W.Int(Dest.Right - Dest.Left).Int(Dest.Bottom - Dest.Top);
    W.Raw(&H, sizeof(H));
    W.Raw(Pixels.data(), Pixels.size() * 4);
    W.AppendTo(R);
    AddBounds(DC, Dest);
}

// Larger pictures are left out of the recording rather than exhaust memory.
constexpr long long MaxPixels = 1LL << 24;

// Copies Source of Src (or of a device-independent picture drawn by Draw)
// into a 32-bit buffer.
template <class Fn> bool CapturePixels(int Width, int Height, std::vector<std::uint32_t>& Pixels, Fn Draw) {
    // Multiplying as long long keeps large sizes from overflowing. 4096 by 4096 is exactly the
    // limit and still passes; one more row is refused.
    if (Width <= 0 || Height <= 0 || static_cast<long long>(Width) * Height > MaxPixels) return false;
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    HBITMAP B = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!B) return false;
    HDC Tmp = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(Tmp, B);
    Draw(Tmp);
    // GDI may batch drawing, so it has to be flushed before the section's memory is read directly.
    GdiFlush();
    SelectObject(Tmp, Old);
    DeleteDC(Tmp);
    // The bits belong to the bitmap, so they are copied before it is deleted. Rows of 32-bit
    // pixels need no padding, which makes Width * Height the whole picture.
    Pixels.assign(static_cast<const std::uint32_t*>(Bits),
                  static_cast<const std::uint32_t*>(Bits) + static_cast<std::size_t>(Width) * Height);
    DeleteObject(B);
    return true;
}
} // namespace

void WinImpl::MetaRecord(TDCObject& DC, DWORD Type, std::initializer_list<std::int32_t> Params) {
    TRecordWriter W(Type);
    for (std::int32_t P : Params)
        W.Int(P);
    W.AppendTo(*DC.Recorder);
    if (Type == EMR_LINETO && Params.size() == 2) {
        // The line starts at the current position, so this must run before the caller moves it to
        // the end point.
        TPoint From = DC.State.CurPos;
        TPoint To{Params.begin()[0], Params.begin()[1]};
        AddBounds(DC, Normalized(TRect{From.X, From.Y, To.X + 1, To.Y + 1}), PenWidth(DC));
    } else if (Type == EMR_SETPIXELV && Params.size() >= 2) {
        AddBounds(DC, {Params.begin()[0], Params.begin()[1], Params.begin()[0] + 1, Params.begin()[1] + 1});
    }
}

void WinImpl::MetaRecordBox(TDCObject& DC, DWORD Type, const TRect& Box,
                            std::initializer_list<std::int32_t> More) {
    TRecordWriter W(Type);
    W.Rect(Box);
    for (std::int32_t P : More)
        W.Int(P);
    W.AppendTo(*DC.Recorder);
    // Clipping draws nothing, so these two leave the picture's bounds alone.
    if (Type != EMR_INTERSECTCLIPRECT && Type != EMR_EXCLUDECLIPRECT) AddBounds(DC, Normalized(Box));
}

void WinImpl::MetaRecordPoly(TDCObject& DC, DWORD Type, const TPoint* Points, int Count) {
    if (!Points || Count <= 0) return;
    // Right and bottom are exclusive, hence the + 1: a single point at (3, 4) gives the box 3, 4,
    // 4, 5, which has an area and therefore counts as drawn.
    TRect Box{Points[0].X, Points[0].Y, Points[0].X + 1, Points[0].Y + 1};
    for (int I = 1; I < Count; ++I) {
        Box.Left = std::min(Box.Left, Points[I].X);
        Box.Top = std::min(Box.Top, Points[I].Y);
        Box.Right = std::max(Box.Right, Points[I].X + 1);
        Box.Bottom = std::max(Box.Bottom, Points[I].Y + 1);
    }
    TRecordWriter W(Type);
    W.Rect(Normalized(ToDevice(DC, Box))).Int(Count);
    for (int I = 0; I < Count; ++I)
        W.Int(Points[I].X).Int(Points[I].Y);
    W.AppendTo(*DC.Recorder);
    AddBounds(DC, Box, PenWidth(DC));
}

// Selecting a created object writes a fresh creation record even if the same handle was selected
// before. With a pen in slot 1 and no saves, the next pen is created in slot 2 and selected, then
// slot 1 is deleted and becomes free again.
void WinImpl::MetaRecordSelect(TDCObject& DC, HGDIOBJ Object) {
    TMetaRecorder& R = *DC.Recorder;
    TGdiObject* O = GdiLookup(Object);
    if (!O) return;
    int Kind = O->Kind == TGdiKind::Pen     ? 0
               : O->Kind == TGdiKind::Brush ? 1
               : O->Kind == TGdiKind::Font  ? 2
                                            : -1;
    if (Kind < 0) return;
    int Stock = O->Stock ? StockIndex(Object) : -1;
    int Slot = 0;
    if (Stock >= 0) {
        // The high bit tells a player that the number is a stock index and not a slot.
        TRecordWriter(EMR_SELECTOBJECT)
            .Int(static_cast<std::int32_t>(0x80000000u | static_cast<DWORD>(Stock)))
            .AppendTo(R);
    } else {
        Slot = CreateRecord(R, *O);
        TRecordWriter(EMR_SELECTOBJECT).Int(Slot).AppendTo(R);
    }
    // A stock object leaves 0 here, which refers to no slot, so the created object it replaces can
    // be released.
    R.Current[static_cast<std::size_t>(Kind)] = Slot;
    ReleaseUnused(R);
}

void WinImpl::MetaRecordSave(TDCObject& DC) {
    TMetaRecorder& R = *DC.Recorder;
    TRecordWriter(EMR_SAVEDC).AppendTo(R);
    R.SavedCurrent.push_back(R.Current);
}

void WinImpl::MetaRecordRestore(TDCObject& DC, int Relative) {
    TMetaRecorder& R = *DC.Recorder;
    auto Count = static_cast<int>(R.SavedCurrent.size());
    // Only relative restores within the recorded saves are written; others leave both the records
    // and the stack untouched.
    if (Relative >= 0 || -Relative > Count) return;
    TRecordWriter(EMR_RESTOREDC).Int(Relative).AppendTo(R);
    // With three saves, -1 takes entry 2 and keeps two; -2 takes entry 1 and keeps one. The state
    // is read before resize drops it.
    R.Current = R.SavedCurrent[static_cast<std::size_t>(Count + Relative)];
    R.SavedCurrent.resize(static_cast<std::size_t>(Count + Relative));
    ReleaseUnused(R);
}

void WinImpl::MetaRecordText(TDCObject& DC, HDC Handle, bool Wide, int X, int Y, UINT Options, LPCRECT Rect,
                             const void* Text, int Count, const INT* Dx) {
    // Missing text or a negative count still yields a record with no characters, as an opaque
    // rectangle may have to be filled without text.
    if (!Text) Count = 0;
    Count = std::max(0, Count);
    TSize Extent{};
    if (Wide)
        GetTextExtentPoint32W(Handle, static_cast<LPCWSTR>(Text), Count, &Extent);
    else
        GetTextExtentPoint32A(Handle, static_cast<LPCSTR>(Text), Count, &Extent);
    // Explicit advances replace the measured width: 8, 8 and 10 make a text 26 wide.
    if (Dx) {
        Extent.cx = 0;
        for (int I = 0; I < Count; ++I)
            Extent.cx += Dx[I];
    }
    TEXTMETRICA Metrics{};
    GetTextMetricsA(Handle, &Metrics);
    UINT Align = DC.State.TextAlign;
    // TA_CENTER contains the TA_RIGHT bit, so the full mask is compared first. For X = 100 and a
    // width of 40, centred text starts at 80 and right-aligned text at 60. TA_BASELINE and
    // TA_BOTTOM overlap in the same way below.
    int Left = (Align & TA_CENTER) == TA_CENTER ? X - Extent.cx / 2 : (Align & TA_RIGHT) ? X - Extent.cx : X;
    int Top = (Align & TA_BASELINE) == TA_BASELINE ? Y - Metrics.tmAscent
              : (Align & TA_BOTTOM)                ? Y - Extent.cy
                                                   : Y;
    TRect Box{Left, Top, Left + Extent.cx, Top + Extent.cy};
    if (Rect && (Options & ETO_OPAQUE)) UnionRect(&Box, &Box, Rect);
    if (Rect && (Options & ETO_CLIPPED)) IntersectRect(&Box, &Box, Rect);

    // Bytes before the characters, counting type and size; the text offset, and the one for the
    // advances, are measured from the record's start.
    constexpr std::int32_t Fixed = 76;
    std::size_t TextBytes = static_cast<std::size_t>(Count) * (Wide ? 2 : 1);
    // The advances begin on a four-byte boundary: five single-byte characters take 8 bytes,
    // placing the advances at 76 + 8 = 84.
    std::size_t Padded = (TextBytes + 3) / 4 * 4;
    TRecordWriter W(Wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA);
    W.Rect(Normalized(ToDevice(DC, Box)));
    W.Int(GM_COMPATIBLE).Int(0).Int(0);
    W.Int(X).Int(Y).Int(Count).Int(Fixed).Int(static_cast<std::int32_t>(Options));
    W.Rect(Rect ? *Rect : TRect{});
    W.Int(Dx ? Fixed + static_cast<std::int32_t>(Padded) : 0);
    W.Raw(Text, TextBytes);
    // Must come before the advances, or they would not start at the offset written above.
    W.Pad();
    if (Dx) W.Raw(Dx, static_cast<std::size_t>(Count) * 4);
    W.AppendTo(*DC.Recorder);
    AddBounds(DC, Box);
}

void WinImpl::MetaRecordFillRect(TDCObject& DC, const TRect& Rect, HBRUSH Brush) {
    TMetaRecorder& R = *DC.Recorder;
    TBrushObject* B = BrushArg(Brush);
    // Leaving before the save keeps saves and restores paired.
    if (!B) return;
    // A pen-less rectangle one pixel larger fills exactly the rectangle.
    MetaRecordSave(DC);
    // The slot is taken after the save, so no saved state names it. The restore below therefore
    // leaves it unselected and writes its delete record.
    int Slot = CreateRecord(R, *B);
    TRecordWriter(EMR_SELECTOBJECT).Int(Slot).AppendTo(R);
    TRecordWriter(EMR_SELECTOBJECT).Int(static_cast<std::int32_t>(0x80000000u | NULL_PEN)).AppendTo(R);
    R.Current = {0, Slot, R.Current[2]};
    TRecordWriter(EMR_RECTANGLE).Rect({Rect.Left, Rect.Top, Rect.Right + 1, Rect.Bottom + 1}).AppendTo(R);
    MetaRecordRestore(DC, -1);
    AddBounds(DC, Normalized(Rect));
}

// Stores a snapshot of the source, so later changes to Src do not alter the recording. The copy
// uses SRCCOPY; Rop goes into the record and is applied at playback. An empty source records
// nothing.
void WinImpl::MetaRecordBlt(TDCObject& DC, const TRect& Dest, HDC Src, const TRect& Source, DWORD Rop) {
    if (!Src) return;
    int W = Source.Right - Source.Left, H = Source.Bottom - Source.Top;
    std::vector<std::uint32_t> Pixels;
    if (!CapturePixels(W, H, Pixels,
                       [&](HDC Tmp) { BitBlt(Tmp, 0, 0, W, H, Src, Source.Left, Source.Top, SRCCOPY); }))
        return;
    EmitPixels(DC, Dest, W, H, Pixels, Rop);
}

void WinImpl::MetaRecordPolyPolygon(TDCObject& DC, const TPoint* Points, const INT* Counts, int PolyCount) {
    if (!Points || !Counts || PolyCount <= 0) return;
    long long Total = 0;
    for (int I = 0; I < PolyCount; ++I) {
        if (Counts[I] < 0) return;
        // Summed in 64 bits, since the individual counts could together exceed an int. Points must
        // hold this many entries, one polygon after another.
        Total += Counts[I];
    }
    if (Total <= 0 || Total > (1 << 24)) return;
    TRect Box{Points[0].X, Points[0].Y, Points[0].X + 1, Points[0].Y + 1};
    for (long long I = 1; I < Total; ++I) {
        Box.Left = std::min(Box.Left, Points[I].X);
        Box.Top = std::min(Box.Top, Points[I].Y);
        Box.Right = std::max(Box.Right, Points[I].X + 1);
        Box.Bottom = std::max(Box.Bottom, Points[I].Y + 1);
    }
    TRecordWriter W(EMR_POLYPOLYGON);
    W.Rect(Normalized(ToDevice(DC, Box))).Int(PolyCount).Int(static_cast<std::int32_t>(Total));
    for (int I = 0; I < PolyCount; ++I)
        W.Int(Counts[I]);
    for (long long I = 0; I < Total; ++I)
        W.Int(Points[I].X).Int(Points[I].Y);
    W.AppendTo(*DC.Recorder);
    AddBounds(DC, Box, PenWidth(DC));
}

void WinImpl::MetaRecordFrameRect(TDCObject& DC, const TRect& R, HBRUSH Brush) {
    if (R.Left >= R.Right || R.Top >= R.Bottom) return;
    // Four one-pixel strips cover exactly what the frame paints.
    MetaRecordFillRect(DC, {R.Left, R.Top, R.Right, R.Top + 1}, Brush);
    // The height tests keep the strips from overlapping, so no pixel is filled twice. A frame 0,
    // 0, 10, 5 gives rows 0 and 4 in full, then columns 0 and 9 for rows 1 to 3; a frame one pixel
    // high is just the top strip.
    if (R.Bottom - R.Top > 1) MetaRecordFillRect(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, Brush);
    if (R.Bottom - R.Top > 2) {
        MetaRecordFillRect(DC, {R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, Brush);
        if (R.Right - R.Left > 1)
            MetaRecordFillRect(DC, {R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1}, Brush);
    }
}

void WinImpl::MetaRecordPatBlt(TDCObject& DC, const TRect& R, DWORD Rop) {
    TRecordWriter W(EMR_BITBLT);
    W.Rect(Normalized(ToDevice(DC, R)));
    W.Int(R.Left).Int(R.Top).Int(R.Right - R.Left).Int(R.Bottom - R.Top).Int(static_cast<std::int32_t>(Rop));
    // No source: its position, the identity transform, colour, usage and
    // four empty bitmap fields.
    W.Int(0).Int(0);
    const float Identity[6] = {1, 0, 0, 1, 0, 0};
    W.Raw(Identity, sizeof(Identity));
    W.Int(0).Int(DIB_RGB_COLORS).Int(0).Int(0).Int(0).Int(0);
    W.AppendTo(*DC.Recorder);
    AddBounds(DC, Normalized(R));
}

void WinImpl::MetaRecordRegion(TDCObject& DC, DWORD Type, HRGN Rgn, HBRUSH Brush, int Width, int Height,
                               int Mode) {
    TMetaRecorder& R = *DC.Recorder;
    std::vector<std::uint8_t> Data;
    if (Rgn) {
        // The first call only asks for the size, the second fills the buffer.
        DWORD Size = GetRegionData(Rgn, 0, nullptr);
        if (!Size) return;
        Data.resize(Size);
        GetRegionData(Rgn, Size, reinterpret_cast<RGNDATA*>(Data.data()));
    } else if (Type != EMR_EXTSELECTCLIPRGN) {
        return;
    }
    TRect Box{};
    if (Rgn) GetRgnBox(Rgn, &Box);
    if (Type == EMR_EXTSELECTCLIPRGN) {
        TRecordWriter W(Type);
        W.Int(static_cast<std::int32_t>(Data.size())).Int(Mode).Raw(Data.data(), Data.size());
        W.AppendTo(R);
        return;
    }
    int Slot = 0;
    if (Type == EMR_FILLRGN || Type == EMR_FRAMERGN) {
        TBrushObject* B = BrushArg(Brush);
        if (!B) return;
        // The brush lives in a saved state so that what the picture selects stays.
        MetaRecordSave(DC);
        // The region records name their brush by slot, so no select record is needed; the object
        // just has to exist before the record that uses it.
        Slot = CreateRecord(R, *B);
    }
    TRecordWriter W(Type);
    W.Rect(Normalized(ToDevice(DC, Box))).Int(static_cast<std::int32_t>(Data.size()));
    if (Type == EMR_FILLRGN || Type == EMR_FRAMERGN) W.Int(Slot);
    if (Type == EMR_FRAMERGN) W.Int(Width).Int(Height);
    W.Raw(Data.data(), Data.size());
    W.AppendTo(R);
    if (Slot) {
        R.Current = {R.Current[0], Slot, R.Current[2]};
        // Drops the temporary state, which also deletes the brush. It follows the region record,
        // which still needs that slot.
        MetaRecordRestore(DC, -1);
    }
    AddBounds(DC, Box);
}

void WinImpl::MetaRecorderDeleted(TDCObject& DC) {
    // The pointer is cleared as it is taken, so a second call finds null and deletes nothing.
    delete std::exchange(DC.Recorder, nullptr);
}

HDC CreateEnhMetaFileA(HDC, LPCSTR File, LPCRECT Frame, LPCSTR) {
    // Recording goes to memory only; a request for a file on disk is refused.
    if (File && *File) return nullptr;
    HDC Handle = CreateCompatibleDC(nullptr);
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return nullptr;
    // Matches the reference screen written into the header, 960 pixels over 254 mm.
    DC->Dpi = 96;
    auto* R = new TMetaRecorder;
    if (Frame) {
        R->HasFrame = true;
        R->Frame = *Frame;
    }
    DC->Recorder = R;
    return Handle;
}

std::vector<std::uint8_t> CloseEnhMetaFileBits(HDC Handle) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC || !DC->Recorder) return {};
    TMetaRecorder& R = *DC->Recorder;
    // The end record is 20 bytes long and repeats that size as its last field. It goes through
    // AppendTo, so Records already includes it when the header is filled in.
    TRecordWriter(EMR_EOF).Int(0).Int(16).Int(20).AppendTo(R);
    TRect Bounds = R.Drawn ? R.Bounds : TRect{0, 0, 0, 0};
    // Without a frame from the caller, the bounds are converted to hundredths of a millimetre: 96
    // pixels are one inch, or 2540.
    TRect Frame = R.HasFrame ? R.Frame
                             : TRect{static_cast<LONG>(std::lround(Bounds.Left * 2540.0 / 96)),
                                     static_cast<LONG>(std::lround(Bounds.Top * 2540.0 / 96)),
                                     static_cast<LONG>(std::lround(Bounds.Right * 2540.0 / 96)),
                                     static_cast<LONG>(std::lround(Bounds.Bottom * 2540.0 / 96))};
    TRecordWriter H(EMR_HEADER);
    // The header's bounds include their last pixel, unlike Bounds. With nothing drawn this gives
    // 0, 0, -1, -1, the usual empty box.
    H.Rect({Bounds.Left, Bounds.Top, Bounds.Right - 1, Bounds.Bottom - 1});
    H.Rect(Frame);
    H.Int(static_cast<std::int32_t>(ENHMETA_SIGNATURE)).Int(0x10000);
    std::size_t BytesAt = H.Size();
    H.Int(0).Int(static_cast<std::int32_t>(R.Records + 1));
    std::uint16_t Handles[2] = {static_cast<std::uint16_t>(std::min<std::size_t>(R.Used.size(), 0xFFFF)), 0};
    H.Raw(Handles, 4);
    H.Int(0).Int(0).Int(0);
    H.Int(RefPixels).Int(RefPixels).Int(RefMillimetres).Int(RefMillimetres);
    std::size_t HeaderSize = H.Size();
    // The total can be filled in only now that the header's own length is known: 88 bytes plus all
    // records.
    H.Patch(BytesAt, static_cast<std::int32_t>(HeaderSize + R.Bytes.size()));
    TMetaRecorder Out;
    H.AppendTo(Out);
    Out.Bytes.insert(Out.Bytes.end(), R.Bytes.begin(), R.Bytes.end());
    // R refers to the recorder destroyed here, so everything needed from it has to be copied out
    // by now.
    MetaRecorderDeleted(*DC);
    DeleteDC(Handle);
    // Bytes is a member, not a local variable, so without the move the whole picture would be
    // copied.
    return std::move(Out.Bytes);
}
