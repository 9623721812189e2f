// Playing enhanced and Windows metafiles on a DC (layouts in Metafile.h).
// The bytes come from files and blobs: every field is read against the
// record's own size, object ids against the table's, and sizes are capped
// so that no record makes the player allocate or draw without bound.
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"
#include "platform/win/WmfRecords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace WmfRecord;
// Bounds that keep a hostile picture from stalling the rasteriser.
constexpr int MaxCoord = 8192;
// An enhanced metafile states its handle count in 16 bits, so it can claim 65535 slots. The table
// stops at this size, and objects meant for slots beyond it are deleted in Store.
constexpr int MaxObjects = 4096;
constexpr int MaxFontHeight = 512;
constexpr int MaxPenWidth = 256;
constexpr int MaxSaveDepth = 256;
// 2048 by 2048 pixels reach this limit exactly.
constexpr long long MaxDibPixels = 1LL << 22;
// Drawing work one playing may do, in pixels of shape extents, line lengths,
// glyph heights and picture areas; the records beyond it are skipped. A page
// of ordinary drawing stays far below.
constexpr long long WorkBudget = 1LL << 22;

// Little-endian fields of one record, out-of-range reads give 0 and clear Ok.
struct TFields {
    // Borrowed from the caller's bytes, which must outlive the view.
    const std::uint8_t* P = nullptr;
    std::size_t N = 0;
    // Mutable, so that the const readers can record a failure. It stays false through later good
    // reads, so a run of fields can be read first and checked once.
    mutable bool Ok = true;
    // Compares by subtraction, because At + Len could wrap around. With N = 10, At = 8 and Len =
    // 4, two bytes are left and the answer is false.
    bool Has(std::size_t At, std::size_t Len) const { return At <= N && Len <= N - At; }
    std::uint32_t U32(std::size_t At) const {
        if (!Has(At, 4)) return Ok = false, 0;
        // The top byte is widened to unsigned before the shift. As an int, a value of 0x80 or more
        // would run into the sign bit.
        return P[At] | (P[At + 1] << 8) | (P[At + 2] << 16) | (static_cast<std::uint32_t>(P[At + 3]) << 24);
    }
    std::int32_t I32(std::size_t At) const { return static_cast<std::int32_t>(U32(At)); }
    std::uint16_t U16(std::size_t At) const {
        if (!Has(At, 2)) return Ok = false, 0;
        return static_cast<std::uint16_t>(P[At] | (P[At + 1] << 8));
    }
    // The bytes FF FF read as 65535 and become -1.
    std::int16_t I16(std::size_t At) const { return static_cast<std::int16_t>(U16(At)); }
    std::uint8_t U8(std::size_t At) const {
        if (!Has(At, 1)) return Ok = false, 0;
        return P[At];
    }
};

// Rounds to the nearest integer within -Limit to Limit, halves away from zero: 2.5 gives 3 and
// -2.5 gives -3. NaN, the one value unequal to itself, gives 0. Limiting comes before rounding, so
// the result fits an int.
int Clamp(double V, int Limit) {
    if (!(V == V)) return 0;
    return static_cast<int>(
        std::lround(std::clamp(V, -static_cast<double>(Limit), static_cast<double>(Limit))));
}

// The state of one playing: the mapping from the picture's coordinates to
// the DC's, the object table and the saved states.
class TMetaPlayer {
public:
    TMetaPlayer(HDC ADC, const TRect& ADest, int Objects) : DC(ADC), Dest(ADest) {
        // At least one slot, even when the header claims none.
        Table.assign(static_cast<std::size_t>(std::clamp(Objects, 1, MaxObjects)), nullptr);
        Saved = SaveDC(DC);
        // Playing only ever narrows the clip, so this bounds what can show.
        GetClipBox(DC, &Visible);
        // Worth is given shape outlines without their pens. The margin keeps a shape just outside
        // the clip box whose thick outline still reaches into it.
        InflateRect(&Visible, MaxPenWidth, MaxPenWidth);
    }
    // Restoring the DC comes first: it deselects the picture's objects, and GDI does not delete a
    // pen or brush properly while a DC holds it. Going back to the level saved by the constructor
    // also drops any levels the picture saved and left open.
    ~TMetaPlayer() {
        RestoreDC(DC, Saved);
        if (StartClip) DeleteObject(StartClip);
        for (HGDIOBJ O : Table)
            if (O) DeleteObject(O);
        for (HGDIOBJ O : Retired)
            DeleteObject(O);
    }
    // A copy would restore the DC and delete the same handles a second time.
    TMetaPlayer(const TMetaPlayer&) = delete;
    TMetaPlayer& operator=(const TMetaPlayer&) = delete;

    // The picture's origin and its scale to the destination; the frame's
    // corner and the picture's own window and viewport origins make up OX, OY.
    double OX = 0, OY = 0, SX = 1, SY = 1;
    double FrameX = 0, FrameY = 0;
    TPoint Win, View;
    // Used by the enhanced player, which must call it after changing FrameX, FrameY, Win or View.
    // With FrameX = 10, Win.X = 100 and View.X = 30, OX becomes 80. The Windows metafile player
    // sets OX and OY directly instead.
    void MoveOrigin() {
        OX = FrameX + Win.X - View.X;
        OY = FrameY + Win.Y - View.Y;
    }

    // Takes the distance from the picture's origin, scales it and adds the destination corner.
    // With Dest.Left = 50, OX = 10 and SX = 2, X = 30 lands at 50 + 20 * 2 = 90.
    TPoint Map(int X, int Y) const {
        return {Clamp(Dest.Left + (X - OX) * SX, MaxCoord), Clamp(Dest.Top + (Y - OY) * SY, MaxCoord)};
    }
    // Maps the two corners separately and does not sort them: under a negative scale Left ends up
    // greater than Right.
    TRect MapRect(int L, int T, int R, int B) const {
        TPoint A = Map(L, T), C = Map(R, B);
        return {A.X, A.Y, C.X, C.Y};
    }
    // Uses the size of the scale without its sign, so mirroring does not turn a pen width or
    // corner size negative. The sign of W itself is kept.
    int MapWidth(int W) const { return Clamp(W * std::abs(SX), MaxCoord); }
    int MapHeight(int H) const { return Clamp(H * std::abs(SY), MaxCoord); }

    HDC GetDC() const { return DC; }

    // False (and nothing to draw) when R, with any pen around it, misses the
    // DC's clip box or the playing has spent its work budget.
    bool Worth(TRect R) {
        // Sorts a local copy, since a mirrored rectangle arrives with its edges swapped and would
        // fail the comparisons below.
        R = {std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
             std::max(R.Top, R.Bottom)};
        if (R.Right < Visible.Left || R.Left > Visible.Right || R.Bottom < Visible.Top ||
            R.Top > Visible.Bottom)
            return false;
        // Charges width plus height plus one, so even an empty shape costs something: 100 by 50
        // costs 151 units. Shapes rejected above cost nothing.
        return Spend(static_cast<long long>(R.Right - R.Left) + (R.Bottom - R.Top) + 1);
    }
    bool Spend(long long Units) {
        // Refused units stay counted. Once the total has passed the budget, later charged drawing
        // is refused as well, however small it is.
        Work += Units;
        return Work <= WorkBudget;
    }

    // Puts a new object into Slot (or the lowest free slot for -1).
    void Store(int Slot, HGDIOBJ Object) {
        // Takes ownership of Object: it ends up in the table or is deleted here. A null handle
        // from a failed creation leaves the slot as it was.
        if (!Object) return;
        // Create records of Windows metafiles carry no slot number. Their objects take the lowest
        // free slot, and later records refer to them by that position, so the search order
        // matters.
        if (Slot < 0) {
            auto Free = std::find(Table.begin(), Table.end(), nullptr);
            Slot = Free == Table.end() ? -1 : static_cast<int>(Free - Table.begin());
        }
        // Reached with a full table or a slot number outside it. Deleting the object here keeps
        // the handle from leaking.
        if (Slot < 0 || Slot >= static_cast<int>(Table.size())) {
            DeleteObject(Object);
            return;
        }
        // The previous occupant may still be selected into the DC, so it is set aside and not
        // deleted.
        Retire(Slot);
        Table[static_cast<std::size_t>(Slot)] = Object;
    }
    void Select(std::uint32_t Id) {
        // The high bit marks a stock object and the other bits give its number: 0x80000007 means
        // stock object 7, BLACK_PEN.
        if (Id & 0x80000000u) {
            std::uint32_t Stock = Id & 0x7FFFFFFFu;
            // The default palette is left out because SelectObject does not take palettes.
            if (Stock <= static_cast<std::uint32_t>(DC_PEN) && Stock != DEFAULT_PALETTE) {
                if (HGDIOBJ O = GetStockObject(static_cast<int>(Stock))) SelectObject(DC, O);
            }
            return;
        }
        // An id outside the table, or of an empty slot, leaves the current selection in place.
        if (Id < Table.size() && Table[Id]) SelectObject(DC, Table[Id]);
    }
    // The object may still be selected: it goes when the playing ends.
    // The object of a table slot or a stock object; null for none.
    HGDIOBJ Object(std::uint32_t Id) const {
        // Unlike Select this lets any stock number up to DC_PEN through, and a table slot can hold
        // any kind of object. The caller must check the type before using the handle as a brush.
        if (Id & 0x80000000u) {
            std::uint32_t Stock = Id & 0x7FFFFFFFu;
            return Stock <= static_cast<std::uint32_t>(DC_PEN) ? GetStockObject(static_cast<int>(Stock))
                                                               : nullptr;
        }
        return Id < Table.size() ? Table[Id] : nullptr;
    }

    // A region from its record data (header and rectangles), mapped into
    // the destination; null when the data is malformed.
    HRGN Region(const TFields& F, std::size_t At, std::size_t Size) {
        // A view of the region data alone, so the reads below cannot stray into the rest of the
        // record. If the data does not fit, the view is empty and its first read clears D.Ok.
        TFields D{F.P + (F.Has(At, Size) ? At : 0), F.Has(At, Size) ? Size : 0};
        std::uint32_t HeaderSize = D.U32(0), Count = D.U32(8);
        // Each rectangle takes 16 bytes, and dividing the space left avoids overflow in Count *
        // 16. Data of 64 bytes with a 32-byte header can hold two. HeaderSize is compared with D.N
        // first, so the subtraction cannot wrap.
        if (!D.Ok || HeaderSize < 32 || HeaderSize > D.N || Count > (D.N - HeaderSize) / 16) return nullptr;
        // Charged before the loop, because each rectangle costs a region union. A spent budget
        // gives null, just like malformed data.
        if (!Spend(static_cast<long long>(Count) + 1)) return nullptr;
        // The caller owns this region and must delete it. A count of zero returns it empty, which
        // is different from null.
        HRGN Result = CreateRectRgn(0, 0, 0, 0);
        HRGN Part = CreateRectRgn(0, 0, 0, 0);
        for (std::uint32_t I = 0; I < Count; ++I) {
            std::size_t R = HeaderSize + 16 * static_cast<std::size_t>(I);
            TRect M = MapRect(D.I32(R), D.I32(R + 4), D.I32(R + 8), D.I32(R + 12));
            SetRectRgn(Part, M.Left, M.Top, M.Right, M.Bottom);
            CombineRgn(Result, Result, Part, RGN_OR);
        }
        DeleteObject(Part);
        return Result;
    }
    // Selects a clip region in Mode, never reaching beyond the clip the
    // playing started with (null with RGN_COPY: back to that clip).
    void Clip(HRGN Rgn, int Mode) {
        if (!StartClip) {
            // GetClipRgn fills an existing region, so an empty one is made first. It returns 1
            // only when the DC has a clip region; otherwise the widened clip box stands in. The
            // region is kept for later calls and deleted by the destructor.
            StartClip = CreateRectRgn(0, 0, 0, 0);
            if (GetClipRgn(DC, StartClip) != 1)
                SetRectRgn(StartClip, Visible.Left, Visible.Top, Visible.Right, Visible.Bottom);
        }
        if (!Rgn) {
            if (Mode == RGN_COPY) SelectClipRgn(DC, StartClip);
            return;
        }
        TPoint O{0, 0}; // clip regions are in device pixels
        LPtoDP(DC, &O, 1);
        // Moves the caller's own region. The caller still deletes it, which is possible right
        // after this call because the DC keeps a copy.
        OffsetRgn(Rgn, O.X, O.Y);
        // RGN_OR, RGN_XOR or RGN_COPY could widen the clip, so the result is cut back to StartClip
        // afterwards.
        if (ExtSelectClipRgn(DC, Rgn, Mode) != ERROR) ExtSelectClipRgn(DC, StartClip, RGN_AND);
    }

    // Empties the slot at once, so Store can give it to the next object, while the handle itself
    // lives on in Retired. Ids come straight from the file; one outside the table or of an empty
    // slot does nothing.
    void Retire(std::size_t Slot) {
        if (Slot < Table.size() && Table[Slot]) Retired.push_back(std::exchange(Table[Slot], nullptr));
    }

    void Pen(int Slot, UINT Style, int Width, COLORREF Color) {
        // Zero asks GDI for a pen one pixel wide at any scale, and negative widths are treated the
        // same. A positive width stays at least 1: width 3 at scale 0.1 rounds to 0 and is raised
        // to 1.
        int W = Width > 0 ? std::clamp(MapWidth(Width), 1, MaxPenWidth) : 0;
        // The high byte of a COLORREF selects palette lookups, so the mask leaves just the plain
        // RGB value.
        Store(Slot, CreatePen(static_cast<int>(Style & 0xFFFF), W, Color & 0xFFFFFF));
    }
    void Brush(int Slot, UINT Style, COLORREF Color, int Hatch) {
        // Pattern and DIB brushes need a bitmap handle or memory pointer in the hatch field, which
        // a number from a file cannot supply. Styles other than null and hatched therefore become
        // solid. Hatch is held to the six standard patterns, 0 to 5.
        LOGBRUSH B{Style == BS_NULL || Style == BS_HATCHED ? Style : BS_SOLID, Color & 0xFFFFFF,
                   static_cast<ULONG_PTR>(std::clamp(Hatch, 0, 5))};
        Store(Slot, CreateBrushIndirect(&B));
    }
    void Font(int Slot, LOGFONTA F) {
        // A height of 0 asks for the default size and is passed on unscaled.
        if (F.lfHeight) {
            int H = Clamp(F.lfHeight * std::abs(SY), MaxFontHeight);
            // A small font must not shrink to 0, which would bring back the default size. The sign
            // is kept because it tells character height (negative) from cell height: -3 at scale
            // 0.1 rounds to 0 and becomes -1.
            F.lfHeight = H ? H : (F.lfHeight < 0 ? -1 : 1);
        }
        // Width 0 lets the font mapper choose the width, and negative widths fall back to it.
        F.lfWidth = std::clamp(MapWidth(F.lfWidth), 0, MaxFontHeight);
        F.lfFaceName[LF_FACESIZE - 1] = 0;
        Store(Slot, CreateFontIndirectA(&F));
    }

    // Saves the DC and the mapping together, since the DC knows nothing of the picture's scale and
    // origin. At the limit it changes neither, so Depth stays equal to the size of SavedOrigins.
    bool Save() {
        if (Depth >= MaxSaveDepth) return false;
        SaveDC(DC);
        SavedOrigins.push_back({OX, OY, SX, SY});
        ++Depth;
        return true;
    }
    void Restore(int Relative) {
        // Accepts just negative counts that stay within the picture's own saves. A deeper one,
        // such as -3 at Depth 2, would pop the level the destructor needs.
        if (Relative >= 0 || -Relative > Depth) return;
        RestoreDC(DC, Relative);
        Depth += Relative;
        const auto& O = SavedOrigins[static_cast<std::size_t>(Depth)];
        OX = O[0], OY = O[1], SX = O[2], SY = O[3];
        SavedOrigins.resize(static_cast<std::size_t>(Depth));
    }

    // Draws Count characters for both formats. The caller must have checked that Text holds them
    // all, at two bytes each when Wide. Dx is null when the record has no advances; otherwise they
    // start at DxAt, DxStep bytes apart (4 or 2).
    void Text(bool Wide, int X, int Y, UINT Options, const TRect& Clip, const std::uint8_t* Text, int Count,
              const TFields* Dx, std::size_t DxAt, int DxStep) {
        if (Options & ETO_GLYPH_INDEX) return; // glyph numbers of another machine's fonts
        TEXTMETRICA Metrics{};
        GetTextMetricsA(DC, &Metrics);
        // Charges each character the height of the current font plus one: ten characters at height
        // 16 cost 170 units.
        if (!Spend(static_cast<long long>(Count) * (std::abs(Metrics.tmHeight) + 1))) return;
        Options &= ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING;
        TPoint P = Map(X, Y);
        TRect R = MapRect(Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
        std::vector<INT> Advances;
        if (Dx) {
            Advances.resize(static_cast<std::size_t>(Count));
            for (int I = 0; I < Count; ++I) {
                std::size_t At = DxAt + static_cast<std::size_t>(I) * static_cast<std::size_t>(DxStep);
                int V = DxStep == 4 ? Dx->I32(At) : Dx->I16(At);
                // Each advance is scaled and rounded by itself: 7 at scale 1.5 is 10.5 and becomes
                // 11.
                Advances[static_cast<std::size_t>(I)] = Clamp(V * SX, MaxCoord);
            }
        }
        const INT* A = Dx ? Advances.data() : nullptr;
        // Without one of these two flags the rectangle means nothing and may be empty, so it is
        // not passed on.
        const TRect* RP = Options & (ETO_OPAQUE | ETO_CLIPPED) ? &R : nullptr;
        if (Wide) {
            // Built up byte by byte, because the text can start at an odd address inside the
            // record.
            std::u16string W(static_cast<std::size_t>(Count), u'\0');
            for (int I = 0; I < Count; ++I)
                W[static_cast<std::size_t>(I)] = static_cast<char16_t>(Text[2 * I] | (Text[2 * I + 1] << 8));
            ExtTextOutW(DC, P.X, P.Y, Options, RP, reinterpret_cast<LPCWSTR>(W.data()),
                        static_cast<UINT>(Count), A);
        } else {
            ExtTextOutA(DC, P.X, P.Y, Options, RP, reinterpret_cast<LPCSTR>(Text), static_cast<UINT>(Count),
                        A);
        }
    }

    void Poly(bool Closed, std::vector<TPoint>& Points) {
        if (Points.empty()) return;
        long long Length = 0;
        // Charges each segment its horizontal plus vertical distance plus one: (0, 0) to (3, 4)
        // costs 8. The points are already mapped and limited, so one segment costs at most 16384 +
        // 16384 + 1 units.
        for (std::size_t I = 1; I < Points.size(); ++I)
            Length += std::abs(Points[I].X - Points[I - 1].X) + std::abs(Points[I].Y - Points[I - 1].Y) + 1;
        if (!Spend(Length)) return;
        if (Closed)
            Polygon(DC, Points.data(), static_cast<int>(Points.size()));
        else
            Polyline(DC, Points.data(), static_cast<int>(Points.size()));
    }

    // A device-independent picture at Bits (of BitsSize bytes) described by
    // the header at Info (of InfoSize bytes); refused unless its rows fit.
    void DIBits(const TRect& To, int SrcX, int SrcY, int SrcW, int SrcH, const std::uint8_t* Info,
                std::size_t InfoSize, const std::uint8_t* Bits, std::size_t BitsSize, DWORD Rop) {
        TFields H{Info, InfoSize};
        std::uint32_t HeaderSize = H.U32(0);
        std::int32_t Width = H.I32(4), Height = H.I32(8);
        std::uint16_t Count = H.U16(14);
        std::uint32_t Compression = H.U32(16), Used = H.U32(32);
        // Only uncompressed pictures with at least the 40-byte BITMAPINFOHEADER go on. H.Ok covers
        // all the reads above.
        if (!H.Ok || HeaderSize < 40 || HeaderSize > InfoSize || Compression != BI_RGB) return;
        // A negative height means the rows run from top to bottom and is allowed. INT32_MIN is
        // refused because it has no positive 32-bit counterpart.
        if (Width <= 0 || Height == 0 || Height == INT32_MIN) return;
        long long Rows = std::llabs(Height);
        if (static_cast<long long>(Width) * Rows > MaxDibPixels) return;
        if (Count != 1 && Count != 4 && Count != 8 && Count != 24 && Count != 32) return;
        // Up to 8 bits per pixel there is a colour table. A used count of 0, or one larger than
        // the depth allows, means the full table: at 4 bits, 10 gives 10 colours, while 0 and 300
        // both give 16.
        std::size_t Colors = Count <= 8 ? (Used && Used <= (1u << Count) ? Used : 1u << Count) : 0;
        if (!H.Has(HeaderSize, Colors * 4)) return;
        // Rows are padded to whole groups of four bytes. Five pixels of 24 bits are 120 bits, and
        // (120 + 31) / 32 * 4 gives 16 bytes.
        long long Stride = (static_cast<long long>(Width) * Count + 31) / 32 * 4;
        if (Stride * Rows > static_cast<long long>(BitsSize)) return;
        // The source part must lie wholly inside the picture. Subtracting the size from the
        // picture's width avoids overflow in SrcX + SrcW.
        if (SrcW <= 0 || SrcH <= 0 || SrcX < 0 || SrcY < 0 || SrcX > Width - SrcW || SrcY > Rows - SrcH)
            return;
        // A header of the standard size with its colours, aligned.
        std::vector<std::uint8_t> Header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        // Copies the first 40 bytes only, so extra fields of a longer header are dropped. The
        // colours are taken from behind the header's real size, and biSize is then set to match
        // the new layout.
        std::memcpy(Header.data(), Info, sizeof(BITMAPINFOHEADER));
        std::memcpy(Header.data() + sizeof(BITMAPINFOHEADER), Info + HeaderSize, Colors * 4);
        auto* BI = reinterpret_cast<BITMAPINFO*>(Header.data());
        BI->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        BI->bmiHeader.biClrUsed = static_cast<DWORD>(Colors);
        // Tested before the pixels are copied, so a picture out of view costs no allocation. The
        // whole picture is charged, even if a small part is shown, since all its rows are copied.
        if (!Worth(To) || !Spend(static_cast<long long>(Width) * Rows)) return;
        std::vector<std::uint8_t> Copy(Bits, Bits + Stride * Rows);
        StretchDIBits(DC, To.Left, To.Top, To.Right - To.Left, To.Bottom - To.Top, SrcX, SrcY, SrcW, SrcH,
                      Copy.data(), BI, DIB_RGB_COLORS, Rop);
    }

private:
    HDC DC;
    TRect Dest;
    // The level from the constructor's SaveDC, to which the destructor returns.
    int Saved = 0;
    // Saves made by the picture and still open; equal to the size of SavedOrigins.
    int Depth = 0;
    TRect Visible;
    long long Work = 0;
    // Owns its objects; null marks a free slot.
    std::vector<HGDIOBJ> Table;
    // Objects out of the table that the DC or one of its saved states may still hold. The
    // destructor deletes them.
    std::vector<HGDIOBJ> Retired;
    HRGN StartClip = nullptr;
    // One entry of OX, OY, SX and SY for each open save.
    std::vector<std::array<double, 4>> SavedOrigins;
};

// ---------------------------------------------------------------- EMF
struct TEmfHeader {
    // Bounds is in device pixels with its right and bottom edges included; Frame is in hundredths
    // of a millimetre.
    TRect Bounds, Frame;
    std::uint32_t Bytes = 0;
    int Handles = 0;
    // An inch has 2540 hundredths of a millimetre, so this is 96 pixels per inch. It stays in
    // force when the header gives no usable device size.
    double PixelsPerHundredthX = 96.0 / 2540, PixelsPerHundredthY = 96.0 / 2540;
};

bool ReadEmfHeader(const std::uint8_t* Data, std::size_t Size, TEmfHeader& H) {
    TFields F{Data, Size};
    if (F.U32(0) != EMR_HEADER || F.U32(40) != ENHMETA_SIGNATURE || !F.Ok) return false;
    std::uint32_t HeaderSize = F.U32(4);
    // The fields read below end at byte 88. Longer headers are accepted and their additional
    // fields ignored.
    if (HeaderSize < 88 || HeaderSize % 4 || HeaderSize > Size) return false;
    H.Bounds = {F.I32(8), F.I32(12), F.I32(16), F.I32(20)};
    H.Frame = {F.I32(24), F.I32(28), F.I32(32), F.I32(36)};
    H.Bytes = F.U32(48);
    H.Handles = F.U16(56);
    std::int32_t DevX = F.I32(72), DevY = F.I32(76), MmX = F.I32(80), MmY = F.I32(84);
    if (DevX > 0 && DevY > 0 && MmX > 0 && MmY > 0) {
        // Pixels divided by hundredths of a millimetre: 1920 pixels across 508 mm give 1920 /
        // 50800, about 0.0378, which matches 96 per inch.
        H.PixelsPerHundredthX = DevX / (MmX * 100.0);
        H.PixelsPerHundredthY = DevY / (MmY * 100.0);
    }
    return F.Ok;
}

LOGFONTA ReadLogFont(const TFields& F, std::size_t At, bool Wide) {
    LOGFONTA L;
    L.lfHeight = F.I32(At);
    L.lfWidth = F.I32(At + 4);
    L.lfEscapement = F.I32(At + 8);
    L.lfOrientation = F.I32(At + 12);
    L.lfWeight = F.I32(At + 16);
    // The eight one-byte fields from lfItalic to lfPitchAndFamily lie next to each other both in
    // the structure and in the record, so they are filled as one run.
    BYTE* Bytes = &L.lfItalic;
    for (int I = 0; I < 8; ++I)
        Bytes[I] = F.U8(At + 20 + static_cast<std::size_t>(I));
    // Stops one short of the array, leaving room for the terminator that TMetaPlayer::Font writes.
    for (int I = 0; I < LF_FACESIZE - 1; ++I) {
        unsigned C = Wide ? F.U16(At + 28 + 2 * static_cast<std::size_t>(I))
                          : F.U8(At + 28 + static_cast<std::size_t>(I));
        if (!F.Ok || C == 0) break;
        L.lfFaceName[I] = static_cast<CHAR>(C < 256 ? C : '?');
    }
    F.Ok = true; // a short face name is no fault
    return L;
}

// F covers the whole record, with its type and size in the first 8 bytes, so the parameters start
// at offset 8. Cases that do not check the length get 0 for missing fields.
void PlayEmfRecord(TMetaPlayer& P, DWORD Type, const TFields& F) {
    HDC DC = P.GetDC();
    switch (Type) {
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTORGEX: {
        (Type == EMR_SETWINDOWORGEX ? P.Win : P.View) = {F.I32(8), F.I32(12)};
        // Map uses OX and OY, so without this call the new origin would have no effect.
        P.MoveOrigin();
        break;
    }
    case EMR_SETPIXELV: {
        TPoint Pt = P.Map(F.I32(8), F.I32(12));
        SetPixelV(DC, Pt.X, Pt.Y, F.U32(16) & 0xFFFFFF);
        break;
    }
    case EMR_SETBKMODE:
        SetBkMode(DC, F.I32(8));
        break;
    case EMR_SETPOLYFILLMODE:
        SetPolyFillMode(DC, F.I32(8) == WINDING ? WINDING : ALTERNATE);
        break;
    case EMR_SETROP2:
        SetROP2(DC, F.I32(8));
        break;
    case EMR_SETSTRETCHBLTMODE:
        SetStretchBltMode(DC, F.I32(8));
        break;
    case EMR_SETTEXTALIGN:
        SetTextAlign(DC, F.U32(8) &
                             (TA_UPDATECP | TA_RIGHT | TA_CENTER | TA_BOTTOM | TA_BASELINE | TA_RTLREADING));
        break;
    case EMR_SETTEXTCOLOR:
        SetTextColor(DC, F.U32(8) & 0xFFFFFF);
        break;
    case EMR_SETBKCOLOR:
        SetBkColor(DC, F.U32(8) & 0xFFFFFF);
        break;
    case EMR_MOVETOEX: {
        TPoint Pt = P.Map(F.I32(8), F.I32(12));
        // The current position is kept by the DC in mapped coordinates, so LINETO needs just its
        // end point.
        MoveToEx(DC, Pt.X, Pt.Y, nullptr);
        break;
    }
    case EMR_LINETO: {
        TPoint Pt = P.Map(F.I32(8), F.I32(12));
        LineTo(DC, Pt.X, Pt.Y);
        break;
    }
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
        TRect R = P.MapRect(F.I32(8), F.I32(12), F.I32(16), F.I32(20));
        if (Type == EMR_INTERSECTCLIPRECT)
            IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
        else
            ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
        break;
    }
    case EMR_SAVEDC:
        P.Save();
        break;
    case EMR_RESTOREDC:
        P.Restore(F.I32(8));
        break;
    case EMR_SELECTOBJECT:
        P.Select(F.U32(8));
        break;
    case EMR_DELETEOBJECT:
        P.Retire(F.U32(8));
        break;
    case EMR_CREATEPEN:
        // Slot, style, width, an unused second width coordinate at 20, then the colour at 24.
        if (F.Has(8, 20)) P.Pen(F.I32(8), F.U32(12), F.I32(16), F.U32(24));
        break;
    case EMR_CREATEBRUSHINDIRECT:
        if (F.Has(8, 16)) P.Brush(F.I32(8), F.U32(12), F.U32(16), F.I32(20));
        break;
    case EMR_EXTCREATEFONTINDIRECTW:
        // Requires the slot number and the 28 fixed bytes of the font; the face name behind them
        // may be cut short.
        if (F.Has(8, 4 + 28)) P.Font(F.I32(8), ReadLogFont(F, 12, true));
        break;
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE: {
        if (!F.Has(8, 16)) break;
        TRect R = P.MapRect(F.I32(8), F.I32(12), F.I32(16), F.I32(20));
        if (!P.Worth(R)) break;
        if (Type == EMR_RECTANGLE)
            Rectangle(DC, R.Left, R.Top, R.Right, R.Bottom);
        else if (Type == EMR_ELLIPSE)
            Ellipse(DC, R.Left, R.Top, R.Right, R.Bottom);
        else if (Type == EMR_ROUNDRECT) {
            if (F.Has(24, 8))
                RoundRect(DC, R.Left, R.Top, R.Right, R.Bottom, P.MapWidth(F.I32(24)),
                          P.MapHeight(F.I32(28)));
        } else if (F.Has(24, 16)) {
            TPoint S = P.Map(F.I32(24), F.I32(28)), E = P.Map(F.I32(32), F.I32(36));
            // The three functions share one signature, so a single call serves them all.
            auto Fn = Type == EMR_ARC ? Arc : Type == EMR_CHORD ? Chord : Pie;
            Fn(DC, R.Left, R.Top, R.Right, R.Bottom, S.X, S.Y, E.X, E.Y);
        }
        break;
    }
    case EMR_POLYLINE:
    case EMR_POLYGON: {
        std::uint32_t Count = F.U32(24);
        // Each point takes 8 bytes from offset 28, so a 44-byte record can hold two. F.Ok shows
        // that bytes 24 to 27 exist, which keeps the subtraction from wrapping.
        if (!F.Ok || Count > (F.N - 28) / 8) break;
        std::vector<TPoint> Points;
        for (std::uint32_t I = 0; I < Count; ++I)
            Points.push_back(P.Map(F.I32(28 + 8 * I), F.I32(32 + 8 * I)));
        P.Poly(Type == EMR_POLYGON, Points);
        break;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        bool Wide = Type == EMR_EXTTEXTOUTW;
        std::uint32_t Count = F.U32(44), Off = F.U32(48), Options = F.U32(52), OffDx = F.U32(72);
        // Both offsets count from the start of the record. Comparing Count with the record size
        // first keeps the byte counts small and lets Count be converted to int below.
        if (!F.Ok || Count > F.N || !F.Has(Off, static_cast<std::size_t>(Count) * (Wide ? 2 : 1))) break;
        bool HasDx = OffDx != 0;
        if (HasDx && !F.Has(OffDx, static_cast<std::size_t>(Count) * 4)) break;
        TRect Clip{F.I32(56), F.I32(60), F.I32(64), F.I32(68)};
        P.Text(Wide, F.I32(36), F.I32(40), Options, Clip, F.P + Off, static_cast<int>(Count),
               HasDx ? &F : nullptr, OffDx, 4);
        break;
    }
    case EMR_POLYPOLYGON: {
        std::uint32_t Polys = F.U32(24), Total = F.U32(28);
        // Rough limits first, so that the exact size on the next line is computed from small
        // numbers.
        if (!F.Ok || Polys == 0 || Polys > F.N / 4 || Total > F.N / 8) break;
        if (!F.Has(32, static_cast<std::size_t>(Polys) * 4 + static_cast<std::size_t>(Total) * 8)) break;
        std::vector<INT> Counts;
        long long Sum = 0, Length = 0;
        for (std::uint32_t I = 0; I < Polys; ++I) {
            std::int32_t C = F.I32(32 + 4 * static_cast<std::size_t>(I));
            if (C < 0) break;
            Counts.push_back(C);
            Sum += C;
        }
        // A negative count left the loop early and shows up here as a missing entry. The counts
        // must also add up to Total, because PolyPolygon reads that many points: counts of 3 and 4
        // need a Total of 7.
        if (Counts.size() != Polys || Sum != Total) break;
        std::size_t At = 32 + static_cast<std::size_t>(Polys) * 4;
        std::vector<TPoint> Points;
        for (std::uint32_t I = 0; I < Total; ++I) {
            Points.push_back(P.Map(F.I32(At + 8 * I), F.I32(At + 8 * I + 4)));
            if (I)
                Length +=
                    std::abs(Points[I].X - Points[I - 1].X) + std::abs(Points[I].Y - Points[I - 1].Y) + 1;
        }
        if (!P.Spend(Length + 1)) break;
        PolyPolygon(DC, Points.data(), Counts.data(), static_cast<int>(Polys));
        break;
    }
    case EMR_BEGINPATH:
        BeginPath(DC);
        break;
    case EMR_ENDPATH:
        EndPath(DC);
        break;
    case EMR_ABORTPATH:
        AbortPath(DC);
        break;
    case EMR_CLOSEFIGURE:
        CloseFigure(DC);
        break;
    case EMR_FILLPATH:
        FillPath(DC);
        break;
    case EMR_STROKEPATH:
        StrokePath(DC);
        break;
    case EMR_STROKEANDFILLPATH:
        StrokeAndFillPath(DC);
        break;
    case EMR_SELECTCLIPPATH: {
        // The path becomes a region first, so that the clip stays inside the playing's own.
        int Mode = F.I32(8);
        if (Mode < RGN_AND || Mode > RGN_COPY) break;
        if (HRGN R = PathToRegion(DC)) {
            P.Clip(R, Mode);
            DeleteObject(R);
        }
        break;
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        bool WithBrush = Type == EMR_FILLRGN || Type == EMR_FRAMERGN;
        // The brush number takes four bytes at 28, and a frame record adds its width and height at
        // 32 and 36. The region data therefore starts at 28, 32 or 40.
        std::size_t DataAt = Type == EMR_FRAMERGN ? 40 : WithBrush ? 32 : 28;
        std::uint32_t Size = F.U32(24);
        if (!F.Ok || !F.Has(DataAt, Size)) break;
        HBRUSH Brush = WithBrush ? static_cast<HBRUSH>(P.Object(F.U32(28))) : nullptr;
        // The slot number comes from the file and may name a pen or a font, so the type is checked
        // before the handle is used as a brush.
        if (WithBrush && (!Brush || GetObjectType(Brush) != OBJ_BRUSH)) break;
        HRGN R = P.Region(F, DataAt, Size);
        if (!R) break;
        // The frame's thickness is kept at 1 pixel or more, so it does not vanish when the picture
        // is scaled down.
        if (Type == EMR_FILLRGN)
            FillRgn(DC, R, Brush);
        else if (Type == EMR_FRAMERGN)
            FrameRgn(DC, R, Brush, std::max(1, P.MapWidth(F.I32(32))), std::max(1, P.MapHeight(F.I32(36))));
        else if (Type == EMR_INVERTRGN)
            InvertRgn(DC, R);
        else
            PaintRgn(DC, R);
        DeleteObject(R);
        break;
    }
    case EMR_EXTSELECTCLIPRGN: {
        std::uint32_t Size = F.U32(8);
        int Mode = F.I32(12);
        if (!F.Ok || Mode < RGN_AND || Mode > RGN_COPY || !F.Has(16, Size)) break;
        // No region data: with RGN_COPY this resets the clip, and in the other modes Clip ignores
        // it.
        if (Size == 0) {
            P.Clip(nullptr, Mode);
            break;
        }
        if (HRGN R = P.Region(F, 16, Size)) {
            P.Clip(R, Mode);
            DeleteObject(R);
        }
        break;
    }
    case EMR_BITBLT: {
        // Only pattern blits: a source picture of another device is not kept.
        if (!F.Has(0, 100) || F.U32(88) != 0) break;
        DWORD Rop = F.U32(40);
        // The operation's index byte holds results for source 0 and source 1 two bits apart; if
        // they differ, the source matters. PATCOPY has F0, whose pairs agree, and is drawn;
        // SRCCOPY has CC, whose pairs differ, and is skipped.
        if (((Rop >> 2) ^ Rop) & 0x330000) break; // the operation reads a source
        int X = F.I32(24), Y = F.I32(28), CX = F.I32(32), CY = F.I32(36);
        if (std::abs(static_cast<long long>(CX)) > MaxCoord ||
            std::abs(static_cast<long long>(CY)) > MaxCoord)
            break;
        TRect R = P.MapRect(X, Y, X + CX, Y + CY);
        if (!P.Worth(R)) break;
        PatBlt(DC, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, Rop);
        break;
    }
    case EMR_STRETCHDIBITS: {
        if (!F.Has(0, 80)) break;
        std::uint32_t OffBmi = F.U32(48), CbBmi = F.U32(52), OffBits = F.U32(56), CbBits = F.U32(60);
        // Checks only that the header and the bits lie inside the record; DIBits then checks what
        // they contain.
        if (F.U32(64) != DIB_RGB_COLORS || !F.Has(OffBmi, CbBmi) || !F.Has(OffBits, CbBits)) break;
        int X = F.I32(24), Y = F.I32(28), CX = F.I32(72), CY = F.I32(76);
        if (CX <= 0 || CY <= 0 || CX > MaxCoord || CY > MaxCoord) break;
        TRect To = P.MapRect(X, Y, X + CX, Y + CY);
        P.DIBits(To, F.I32(32), F.I32(36), F.I32(40), F.I32(44), F.P + OffBmi, CbBmi, F.P + OffBits, CbBits,
                 F.U32(68));
        break;
    }
    default:
        break; // records of no meaning here are stepped over
    }
}

// ---------------------------------------------------------------- WMF

struct TWmfHeader {
    std::size_t Start = 0; // the first record
    bool Placeable = false;
    TRect Box;
    int UnitsPerInch = 0;
    int Objects = 0;
};

bool ReadWmfHeader(const std::uint8_t* Data, std::size_t Size, TWmfHeader& H) {
    TFields F{Data, Size};
    std::size_t At = 0;
    // The optional placeable header takes 22 bytes and pushes the standard one behind it.
    if (F.U32(0) == WMF_PLACEABLE_KEY) {
        H.Placeable = true;
        H.Box = {F.I16(6), F.I16(8), F.I16(10), F.I16(12)};
        H.UnitsPerInch = F.U16(14);
        At = 22;
    }
    F.Ok = true;
    std::uint16_t Type = F.U16(At), Words = F.U16(At + 2);
    // The standard header has type 1 or 2 and states its own length as 9 words, the 18 bytes
    // skipped below.
    if (!F.Ok || (Type != 1 && Type != 2) || Words != 9) return false;
    H.Objects = F.U16(At + 10);
    H.Start = At + 18;
    return F.Has(At, 18);
}

// Parameter I of a WMF record (words after the function).
struct TWmfParams {
    TFields F;
    // Six bytes of size and function come first, so parameter 2 is at byte 10.
    std::int16_t operator[](std::size_t I) const { return F.I16(6 + 2 * I); }
    // A record of 14 bytes has 4 parameter words. The test keeps the unsigned subtraction from
    // wrapping on a shorter one.
    std::size_t Words() const { return F.N < 6 ? 0 : (F.N - 6) / 2; }
};

void UpdateWmfMapping(TMetaPlayer& P, const TRect& Dest, TPoint Org, TPoint Ext) {
    P.OX = Org.X;
    P.OY = Org.Y;
    // A destination 200 wide and an extent of 1000 give a scale of 0.2. A negative extent mirrors
    // the picture, and a zero one gives scale 1 in place of a division by zero.
    P.SX = Ext.X ? static_cast<double>(Dest.Right - Dest.Left) / Ext.X : 1;
    P.SY = Ext.Y ? static_cast<double>(Dest.Bottom - Dest.Top) / Ext.Y : 1;
}

void PlayWmfRecord(TMetaPlayer& P, std::uint16_t Fn, const TWmfParams& W, const TRect& Dest, TPoint& Org,
                   TPoint& Ext) {
    HDC DC = P.GetDC();
    // Missing words would read as 0 and draw something wrong, so the cases that take parameters
    // compare N with the number they need. Most records store their arguments last to first, which
    // is why Y comes before X below.
    std::size_t N = W.Words();
    auto Colour = [&](std::size_t I) {
        // Low word first. The casts to unsigned stop a negative low word from spreading ones over
        // the high one.
        return static_cast<COLORREF>(static_cast<std::uint16_t>(W[I]) |
                                     (static_cast<std::uint16_t>(W[I + 1]) << 16)) &
               0xFFFFFF;
    };
    switch (Fn) {
    case META_SAVEDC:
        P.Save();
        break;
    case META_RESTOREDC:
        if (N >= 1) P.Restore(W[0]);
        break;
    case META_SETBKMODE:
        if (N >= 1) SetBkMode(DC, W[0]);
        break;
    case META_SETROP2:
        if (N >= 1) SetROP2(DC, W[0]);
        break;
    case META_SETPOLYFILLMODE:
        if (N >= 1) SetPolyFillMode(DC, W[0] == WINDING ? WINDING : ALTERNATE);
        break;
    case META_SETSTRETCHBLTMODE:
        if (N >= 1) SetStretchBltMode(DC, W[0]);
        break;
    case META_SETTEXTALIGN:
        if (N >= 1)
            SetTextAlign(DC, static_cast<std::uint16_t>(W[0]) &
                                 (TA_UPDATECP | TA_RIGHT | TA_CENTER | TA_BOTTOM | TA_BASELINE));
        break;
    case META_SETBKCOLOR:
        if (N >= 2) SetBkColor(DC, Colour(0));
        break;
    case META_SETTEXTCOLOR:
        if (N >= 2) SetTextColor(DC, Colour(0));
        break;
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
        if (N >= 2) {
            (Fn == META_SETWINDOWORG ? Org : Ext) = {W[1], W[0]};
            // Origin and extent arrive in separate records, so the caller keeps both and each
            // change recomputes the whole mapping.
            UpdateWmfMapping(P, Dest, Org, Ext);
        }
        break;
    case META_SELECTOBJECT:
        // Without the cast, an id of 0x8000 or more would be sign-extended and taken for a stock
        // object.
        if (N >= 1) P.Select(static_cast<std::uint16_t>(W[0]));
        break;
    case META_DELETEOBJECT:
        if (N >= 1) P.Retire(static_cast<std::uint16_t>(W[0]));
        break;
    case META_CREATEPENINDIRECT:
        if (N >= 5) P.Pen(-1, static_cast<std::uint16_t>(W[0]), W[1], Colour(3));
        break;
    case META_CREATEBRUSHINDIRECT:
        if (N >= 4) P.Brush(-1, static_cast<std::uint16_t>(W[0]), Colour(1), W[3]);
        break;
    case META_CREATEFONTINDIRECT:
        // Five 16-bit fields and eight single bytes make up nine words. With the 6-byte record
        // head, the single bytes start at 16 and the face name at 24.
        if (N >= 9) {
            LOGFONTA L;
            L.lfHeight = W[0];
            L.lfWidth = W[1];
            L.lfEscapement = W[2];
            L.lfOrientation = W[3];
            L.lfWeight = W[4];
            BYTE* Bytes = &L.lfItalic;
            for (int I = 0; I < 8; ++I)
                Bytes[I] = W.F.U8(16 + static_cast<std::size_t>(I));
            for (int I = 0; I < LF_FACESIZE - 1; ++I) {
                std::uint8_t C = W.F.U8(24 + static_cast<std::size_t>(I));
                if (!W.F.Ok || C == 0) break;
                L.lfFaceName[I] = static_cast<CHAR>(C);
            }
            P.Font(-1, L);
        }
        break;
    case META_MOVETO:
    case META_LINETO:
        if (N >= 2) {
            TPoint Pt = P.Map(W[1], W[0]);
            if (Fn == META_MOVETO)
                MoveToEx(DC, Pt.X, Pt.Y, nullptr);
            else
                LineTo(DC, Pt.X, Pt.Y);
        }
        break;
    case META_SETPIXEL:
        if (N >= 4) {
            TPoint Pt = P.Map(W[3], W[2]);
            SetPixelV(DC, Pt.X, Pt.Y, Colour(0));
        }
        break;
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT:
    case META_RECTANGLE:
    case META_ELLIPSE:
        if (N >= 4) {
            TRect R = P.MapRect(W[3], W[2], W[1], W[0]);
            // Clip records skip this test: intersecting with a rectangle out of view must still
            // empty the clip.
            if ((Fn == META_RECTANGLE || Fn == META_ELLIPSE) && !P.Worth(R)) break;
            if (Fn == META_INTERSECTCLIPRECT)
                IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
            else if (Fn == META_EXCLUDECLIPRECT)
                ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
            else if (Fn == META_RECTANGLE)
                Rectangle(DC, R.Left, R.Top, R.Right, R.Bottom);
            else
                Ellipse(DC, R.Left, R.Top, R.Right, R.Bottom);
        }
        break;
    case META_ROUNDRECT:
        if (N >= 6) {
            TRect R = P.MapRect(W[5], W[4], W[3], W[2]);
            if (!P.Worth(R)) break;
            RoundRect(DC, R.Left, R.Top, R.Right, R.Bottom, P.MapWidth(W[1]), P.MapHeight(W[0]));
        }
        break;
    case META_ARC:
    case META_PIE:
    case META_CHORD:
        if (N >= 8) {
            TRect R = P.MapRect(W[7], W[6], W[5], W[4]);
            if (!P.Worth(R)) break;
            TPoint S = P.Map(W[3], W[2]), E = P.Map(W[1], W[0]);
            auto Draw = Fn == META_ARC ? Arc : Fn == META_CHORD ? Chord : Pie;
            Draw(DC, R.Left, R.Top, R.Right, R.Bottom, S.X, S.Y, E.X, E.Y);
        }
        break;
    case META_POLYGON:
    case META_POLYLINE:
        if (N >= 1) {
            auto Count = static_cast<std::uint16_t>(W[0]);
            // Two words per point after the count: with N = 7 there is room for 3.
            if (Count > (N - 1) / 2) break;
            std::vector<TPoint> Points;
            for (std::size_t I = 0; I < Count; ++I)
                Points.push_back(P.Map(W[1 + 2 * I], W[2 + 2 * I]));
            P.Poly(Fn == META_POLYGON, Points);
        }
        break;
    case META_TEXTOUT:
        if (N >= 1) {
            auto Count = static_cast<std::uint16_t>(W[0]);
            // The string is padded to a whole word, so 5 characters take 3 words. Y and X follow
            // the padding.
            std::size_t Words = (Count + 1u) / 2;
            if (N < 1 + Words + 2) break;
            P.Text(false, W[2 + Words], W[1 + Words], 0, {}, W.F.P + 8, Count, nullptr, 0, 2);
        }
        break;
    case META_EXTTEXTOUT:
        if (N >= 4) {
            int Y = W[0], X = W[1];
            auto Count = static_cast<std::uint16_t>(W[2]);
            auto Options = static_cast<std::uint16_t>(W[3]);
            std::size_t At = 4;
            TRect Clip{};
            // The rectangle is in the record only when one of these options is set, and it moves
            // the string from word 4 to word 8.
            if (Options & (ETO_OPAQUE | ETO_CLIPPED)) {
                if (N < 8) break;
                Clip = {W[4], W[5], W[6], W[7]};
                At = 8;
            }
            std::size_t Words = (Count + 1u) / 2;
            if (N < At + Words) break;
            // No flag announces the advances; they are there if the record is long enough. Five
            // characters without a rectangle need 4 + 3 + 5 = 12 words.
            bool HasDx = N >= At + Words + Count;
            P.Text(false, X, Y, Options, Clip, W.F.P + 6 + 2 * At, Count, HasDx ? &W.F : nullptr,
                   6 + 2 * (At + Words), 2);
        }
        break;
    case META_STRETCHDIB:
        if (N >= 11) {
            DWORD Rop = static_cast<std::uint16_t>(W[0]) |
                        (static_cast<DWORD>(static_cast<std::uint16_t>(W[1])) << 16);
            if (W[2] != DIB_RGB_COLORS) break;
            int SrcH = W[3], SrcW = W[4], SrcY = W[5], SrcX = W[6], DH = W[7], DW = W[8], DY = W[9],
                DX = W[10];
            TRect To = P.MapRect(DX, DY, DX + DW, DY + DH);
            // The picture follows the 6-byte head and the 11 parameter words.
            std::size_t At = 6 + 22;
            if (At > W.F.N) break;
            std::uint32_t HeaderSize = W.F.U32(At);
            if (!W.F.Ok || HeaderSize < 40 || !W.F.Has(At, HeaderSize)) break;
            TFields H{W.F.P + At, W.F.N - At};
            std::uint16_t Bits = H.U16(14);
            std::uint32_t Used = H.U32(32);
            // The same rule as in DIBits, and the two must agree: the record gives no offset for
            // the pixels, so their start is worked out from the header and this colour count.
            std::size_t Colors = Bits <= 8 ? (Used && Used <= (1u << Bits) ? Used : 1u << Bits) : 0;
            std::size_t Info = HeaderSize + Colors * 4;
            if (!H.Has(0, Info)) break;
            P.DIBits(To, SrcX, SrcY, SrcW, SrcH, W.F.P + At, Info, W.F.P + At + Info, W.F.N - At - Info, Rop);
        }
        break;
    default:
        break;
    }
}
} // namespace

bool IsEnhMetaFileBits(const std::uint8_t* Data, std::size_t Size) {
    TEmfHeader H;
    return Data && ReadEmfHeader(Data, Size, H);
}

bool IsWinMetaFileBits(const std::uint8_t* Data, std::size_t Size) {
    TWmfHeader H;
    return Data && ReadWmfHeader(Data, Size, H);
}

bool GetEnhMetaFileInfo(const std::uint8_t* Data, std::size_t Size, TMetaFileInfo& Info) {
    TEmfHeader H;
    if (!Data || !ReadEmfHeader(Data, Size, H)) return false;
    // The stored right and bottom edges belong to the picture; adding 1 makes them exclusive.
    Info.Bounds = {H.Bounds.Left, H.Bounds.Top, H.Bounds.Right + 1, H.Bounds.Bottom + 1};
    Info.Frame = H.Frame;
    // Subtracts as doubles, since the difference of two 32-bit edges may not fit an int. A frame
    // 2540 wide at 96 pixels per inch gives 96.
    Info.Width = Clamp((static_cast<double>(H.Frame.Right) - H.Frame.Left) * H.PixelsPerHundredthX, 1 << 24);
    Info.Height = Clamp((static_cast<double>(H.Frame.Bottom) - H.Frame.Top) * H.PixelsPerHundredthY, 1 << 24);
    return true;
}

bool GetWinMetaFileInfo(const std::uint8_t* Data, std::size_t Size, TMetaFileInfo& Info) {
    TWmfHeader H;
    if (!Data || !ReadWmfHeader(Data, Size, H)) return false;
    Info.Bounds = H.Box;
    // Without a stated resolution 1440 units make an inch, so a box 2880 wide becomes 192 pixels.
    int Inch = H.UnitsPerInch > 0 ? H.UnitsPerInch : 1440;
    Info.Width = Clamp((static_cast<double>(H.Box.Right) - H.Box.Left) * 96 / Inch, 1 << 24);
    Info.Height = Clamp((static_cast<double>(H.Box.Bottom) - H.Box.Top) * 96 / Inch, 1 << 24);
    Info.Frame = {0, 0, Clamp(Info.Width * 2540.0 / 96, 1 << 30), Clamp(Info.Height * 2540.0 / 96, 1 << 30)};
    return true;
}

// Hands Proc each record in order, the header included, up to EMR_EOF or the end of the data.
// Returns true also when Proc stops early; false means a bad header or record, and Proc has
// already seen the records before a bad one.
bool EnumEnhMetaFileBits(const std::uint8_t* Data, std::size_t Size, const TEnhMetaRecordProc& Proc) {
    TEmfHeader H;
    if (!Data || !ReadEmfHeader(Data, Size, H)) return false;
    std::size_t At = 0;
    while (At < Size) {
        TFields F{Data + At, Size - At};
        DWORD Type = F.U32(0);
        std::uint32_t Len = F.U32(4);
        // A length of at least 8 covers the type and size fields and makes sure that the loop
        // moves on.
        if (!F.Ok || Len < 8 || Len % 4 || Len > Size - At) return false;
        if (!Proc(Type, Data + At, Len)) return true;
        At += Len;
        if (Type == EMR_EOF) break;
    }
    return true;
}

BOOL PlayEnhMetaFileBits(HDC DC, const std::uint8_t* Data, std::size_t Size, LPCRECT R) {
    TEmfHeader H;
    if (!Data || !R || !ReadEmfHeader(Data, Size, H)) return FALSE;
    TMetaPlayer P(DC, *R, H.Handles);
    double FrameW = (static_cast<double>(H.Frame.Right) - H.Frame.Left) * H.PixelsPerHundredthX;
    double FrameH = (static_cast<double>(H.Frame.Bottom) - H.Frame.Top) * H.PixelsPerHundredthY;
    P.FrameX = H.Frame.Left * H.PixelsPerHundredthX;
    P.FrameY = H.Frame.Top * H.PixelsPerHundredthY;
    P.MoveOrigin();
    // A frame narrower than one pixel, or empty, keeps scale 1 and avoids dividing by almost
    // nothing.
    P.SX = std::abs(FrameW) >= 1 ? (R->Right - R->Left) / FrameW : 1;
    P.SY = std::abs(FrameH) >= 1 ? (R->Bottom - R->Top) / FrameH : 1;
    // A scale that maps the picture to whole pixels exactly is kept exact.
    if (std::abs(std::lround(FrameW) - (R->Right - R->Left)) == 0) P.SX = 1;
    // A frame of 99.6 pixels shown in 100 gets scale 1 in place of 1.004, which would shift some
    // points by a pixel through rounding.
    if (std::abs(std::lround(FrameH) - (R->Bottom - R->Top)) == 0) P.SY = 1;
    return EnumEnhMetaFileBits(Data, Size,
                               [&](DWORD Type, const std::uint8_t* Record, std::size_t Len) {
                                   // Each record gets a fresh view with Ok set, so a short record
                                   // does not spoil the next one.
                                   PlayEmfRecord(P, Type, TFields{Record, Len});
                                   return true;
                               })
               ? TRUE
               : FALSE;
}

BOOL PlayWinMetaFileBits(HDC DC, const std::uint8_t* Data, std::size_t Size, LPCRECT R) {
    TWmfHeader H;
    if (!Data || !R || !ReadWmfHeader(Data, Size, H)) return FALSE;
    TMetaPlayer P(DC, *R, H.Objects);
    // Without a placeable box the extent stays zero, meaning scale 1, until the picture sets its
    // own window.
    TPoint Org{0, 0}, Ext{0, 0};
    if (H.Placeable) {
        Org = {H.Box.Left, H.Box.Top};
        Ext = {H.Box.Right - H.Box.Left, H.Box.Bottom - H.Box.Top};
    }
    UpdateWmfMapping(P, *R, Org, Ext);
    std::size_t At = H.Start;
    while (At < Size) {
        TFields F{Data + At, Size - At};
        std::uint32_t Words = F.U32(0);
        std::uint16_t Fn = F.U16(4);
        // Sizes count 16-bit words, and 3 is the record head alone, so the loop moves on each
        // time. A malformed size ends the playing, but what is drawn stays and the result is still
        // TRUE.
        if (!F.Ok || Words < 3 || Words > (Size - At) / 2) break;
        if (Fn == META_EOF) break;
        PlayWmfRecord(P, Fn, TWmfParams{TFields{Data + At, static_cast<std::size_t>(Words) * 2}}, *R, Org,
                      Ext);
        At += static_cast<std::size_t>(Words) * 2;
    }
    return TRUE;
}
