// Drawing objects: the handle table, the stock objects, pens, brushes and
// fonts, and selecting them into device contexts.
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>
#include <utility>

using namespace WinImpl;

// ------------------------------------------------------------ handle table
namespace {

// Objects live in slots a handle indexes directly: a lookup is a bounds
// check and a compare, and a freed slot is taken again by the next object.
// Each reuse bumps the slot's generation, which the handle carries, so a
// handle of a freed object never finds its successor.
struct TSlot {
    std::unique_ptr<TGdiObject> Object;
    std::uint32_t Generation = 0;
};
struct THandleTable {
    // Growing this vector may move the slots, so a TSlot pointer must not be kept across
    // GdiAddObject. The objects are held by pointer and stay where they are.
    std::vector<TSlot> Slots;
    // Indexes of empty slots, used from the back: the slot freed last is the first one taken
    // again.
    std::vector<std::uint32_t> Free;
};
// Never destroyed: objects that outlive main (a program-wide bitmap, a form
// the application still owns) free their handles at exit, after every table
// made on first use would already be gone.
THandleTable& Table() {
    static THandleTable& T = *new THandleTable;
    return T;
}

// Handles start at 0x10000 (Base << 2), clear of the small numbers that
// stand for system colour brushes, and are multiples of four.
constexpr std::uintptr_t Base = 0x4000;
// Below the generation lie two zero bits, for the multiple of four, and 32 bits of slot number
// plus Base.
constexpr int GenerationShift = 34;
// A handle carries the generation's low 30 bits: a slot's count wraps there,
// or else a slot reused that often would hand out handles naming nothing.
constexpr std::uint32_t GenerationMask = (std::uint32_t(1) << (64 - GenerationShift)) - 1;

// Slot 3 in generation 1 gives (0x4003 << 2) = 0x1000C with 1 << 34 added, that is 0x40001000C.
std::uintptr_t MakeHandle(std::uint32_t Slot, std::uint32_t Generation) {
    return (static_cast<std::uintptr_t>(Generation) << GenerationShift) |
           ((static_cast<std::uintptr_t>(Slot) + Base) << 2);
}

// The slot of Handle, or null when it names no live object.
TSlot* SlotOf(HGDIOBJ Handle) {
    const auto H = reinterpret_cast<std::uintptr_t>(Handle);
    // A value below the first handle makes this subtraction wrap to a huge number, so the one
    // bounds check below turns away small values as well as large ones. Null is refused this way
    // too.
    const std::uintptr_t Index = ((H >> 2) & 0xFFFFFFFFu) - Base;
    THandleTable& T = Table();
    if ((H & 3) != 0 || Index >= T.Slots.size()) return nullptr;
    TSlot& S = T.Slots[Index];
    if (!S.Object || S.Generation != static_cast<std::uint32_t>(H >> GenerationShift)) return nullptr;
    return &S;
}

// Indexed by the stock numbers and filled by InitStock, which each function reading it calls
// first.
HGDIOBJ StockObjects[20] = {};

} // namespace

// Takes ownership of the object and returns its handle. The generation is not touched here: it was
// already advanced when the slot's last object was removed, so the new handle differs from the old
// one.
HGDIOBJ GdiAddObject(std::unique_ptr<TGdiObject> Object) {
    THandleTable& T = Table();
    std::uint32_t Slot;
    if (!T.Free.empty()) {
        Slot = T.Free.back();
        T.Free.pop_back();
    } else {
        Slot = static_cast<std::uint32_t>(T.Slots.size());
        T.Slots.emplace_back();
    }
    T.Slots[Slot].Object = std::move(Object);
    return reinterpret_cast<HGDIOBJ>(MakeHandle(Slot, T.Slots[Slot].Generation));
}

// The pointer is only lent: the table still owns the object, and it dangles once the object is
// removed. Stale, malformed and null handles give null.
TGdiObject* GdiLookup(HGDIOBJ Handle) {
    TSlot* S = SlotOf(Handle);
    return S ? S->Object.get() : nullptr;
}

// Frees the object without asking whether it is stock or selected; DeleteObject makes those checks
// before it comes here. A handle that names nothing is ignored.
void WinImpl::GdiRemoveObject(HGDIOBJ Handle) {
    TSlot* S = SlotOf(Handle);
    if (!S) return;
    // The object goes after the slot is free: its destructor may free others.
    std::unique_ptr<TGdiObject> Gone = std::move(S->Object);
    // From here on old handles no longer match the slot. The mask keeps the count within the bits
    // a handle can carry.
    S->Generation = (S->Generation + 1) & GenerationMask;
    THandleTable& T = Table();
    T.Free.push_back(static_cast<std::uint32_t>(S - T.Slots.data()));
}

// Moves the free slots on as if each had been reused Reuses times, wrapping as removal does:
// 0x3FFFFFFF plus 1 becomes 0. Slots in use are left alone, because their handles carry the
// present generation and would stop working.
void WinImpl::GdiAgeFreeSlots(std::uint32_t Reuses) {
    THandleTable& T = Table();
    for (std::uint32_t Slot : T.Free)
        T.Slots[Slot].Generation = (T.Slots[Slot].Generation + Reuses) & GenerationMask;
}

// A DC only borrows the surface it draws on. This looks through the whole table and detaches each
// DC aimed at the surface, so none is left with a dangling pointer; the DCs themselves stay alive.
void GdiSurfaceGone(const TSurface* Surface) {
    if (!Surface) return;
    for (TSlot& S : Table().Slots) {
        if (!S.Object || S.Object->Kind != TGdiKind::DC) continue;
        auto& DC = static_cast<TDCObject&>(*S.Object);
        if (DC.Target != Surface) continue;
        DC.Target = nullptr;
        DC.VisRgn = TRegionData();
        // A window DC's box of drawn pixels lies in the window going away.
        if (DC.DCKind == TDCKind::Window) DC.Drawn = nullptr;
    }
}

namespace {

HGDIOBJ AddStock(std::unique_ptr<TGdiObject> Object) {
    // The mark makes DeleteObject report success without freeing and keeps the object out of
    // CountGdiObjects. It is set first because ownership passes to the table on the next line.
    Object->Stock = true;
    return GdiAddObject(std::move(Object));
}

void InitStock() {
    // Entry 0 is WHITE_BRUSH, filled on the first pass, so it doubles as the sign that the table
    // is ready and later calls return at once.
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
        // A negative height asks for the height of the characters themselves; a positive one would
        // mean the whole cell with its internal leading.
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
        // This entry holds the bitmap and not a brush. GetStockObject refuses the index for that
        // reason, and StockBitmap is the way to reach it.
        StockObjects[DC_BRUSH] = AddStock(std::move(B));
    }
}

} // namespace

HBITMAP WinImpl::StockBitmap() {
    InitStock();
    return static_cast<HBITMAP>(StockObjects[DC_BRUSH]);
}

// Writes the handles straight into the state and not through SelectObject, so no selection is
// recorded. The bitmap is left to the caller.
void WinImpl::SelectDefaults(TDCObject& DC) {
    InitStock();
    DC.State.Pen = static_cast<HPEN>(StockObjects[BLACK_PEN]);
    DC.State.Brush = static_cast<HBRUSH>(StockObjects[WHITE_BRUSH]);
    DC.State.Font = static_cast<HFONT>(StockObjects[SYSTEM_FONT]);
}

// The brush stores the index and not a colour, so GetObject reports whatever the system colour is
// at the time of asking. Each index gets one brush, made on first use and marked as stock so that
// DeleteObject cannot make the cached handle stale.
HBRUSH GdiSysColorBrush(int Index) {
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

TBrushObject* WinImpl::BrushArg(HBRUSH Brush) {
    auto V = reinterpret_cast<std::uintptr_t>(Brush);
    // Windows allows a system colour index plus one in place of a brush handle, the one being
    // added so that index 0 is not null. A value of 6 means index 5. Real handles start far above
    // this range.
    if (V >= 1 && V <= COLOR_ENDCOLORS + 1) return BrushOf(GdiSysColorBrush(static_cast<int>(V - 1)));
    return BrushOf(Brush);
}

// -------------------------------------------------------------- objects
HGDIOBJ GetStockObject(int Index) {
    InitStock();
    // The palette entry is null and the DC_BRUSH entry is really a bitmap, so neither may be
    // handed out.
    if (Index < 0 || Index >= 20 || Index == DEFAULT_PALETTE || Index == DC_BRUSH) return nullptr;
    // DC_PEN has no entry of its own in the table and is answered with the black pen.
    if (Index == DC_PEN) return StockObjects[BLACK_PEN];
    return StockObjects[Index];
}

// DCs are refused here. Stock objects report success but live on, so callers may delete what they
// were given without knowing whether it is shared.
BOOL DeleteObject(HGDIOBJ Object) {
    TGdiObject* O = GdiLookup(Object);
    if (!O || O->Kind == TGdiKind::DC) return FALSE;
    if (O->Stock) return TRUE;
    // The DC's Target points into this bitmap's surface, so the bitmap has to be selected out
    // before it can go.
    if (O->Kind == TGdiKind::Bitmap && static_cast<TBitmapObject*>(O)->SelectedInto) return FALSE;
    GdiRemoveObject(Object);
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
        // Memory DCs have a type of their own; the other kinds of DC are all reported as OBJ_DC.
        return static_cast<TDCObject*>(O)->DCKind == TDCKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

// Walks the slots, rebuilds each live object's handle and lets GetObjectType judge it, so
// ObjectType is one of the OBJ_ values. Stock and shared objects are left out, and the count
// covers only what callers made and still have to free.
int CountGdiObjects(DWORD ObjectType) {
    int Count = 0;
    const THandleTable& T = Table();
    for (std::size_t I = 0; I < T.Slots.size(); ++I)
        if (T.Slots[I].Object && !T.Slots[I].Object->Stock &&
            GetObjectType(reinterpret_cast<HGDIOBJ>(MakeHandle(static_cast<std::uint32_t>(I),
                                                               T.Slots[I].Generation))) == ObjectType)
            ++Count;
    return Count;
}

HGDIOBJ SelectObject(HDC Handle, HGDIOBJ Object) {
    TDCObject* DC = GdiDC(Handle);
    TGdiObject* O = GdiLookup(Object);
    if (!DC || !O) return nullptr;
    // Called before the switch, while the DC still holds its former object.
    if (DC->Recorder) MetaRecordSelect(*DC, Object);
    switch (O->Kind) {
    case TGdiKind::Pen:
        return std::exchange(DC->State.Pen, static_cast<HPEN>(Object));
    case TGdiKind::Brush:
        return std::exchange(DC->State.Brush, static_cast<HBRUSH>(Object));
    case TGdiKind::Font:
        return std::exchange(DC->State.Font, static_cast<HFONT>(Object));
    case TGdiKind::Region: {
        int Kind = SelectClipRgn(Handle, static_cast<HRGN>(Object));
        // For a region the result is the kind of clip region that SelectClipRgn reports, dressed
        // up as a handle. It is not an object to select back later.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(Kind));
    }
    case TGdiKind::Bitmap: {
        if (DC->DCKind != TDCKind::Memory) return nullptr;
        auto* B = static_cast<TBitmapObject*>(O);
        // A bitmap can be in one DC at a time, though selecting it again into the same DC is
        // allowed. The stock bitmap is exempt, because every new memory DC starts with it.
        if (B->SelectedInto && B->SelectedInto != Handle && !B->Stock) return nullptr;
        HBITMAP Old = DC->Bitmap;
        // The old bitmap is released before the new one is claimed. If both are the same,
        // SelectedInto is cleared here and set again below; the other order would leave a selected
        // bitmap marked as free.
        if (TBitmapObject* OldB = BitmapOf(Old)) {
            SyncSurfaceToForeign(*OldB);
            OldB->SelectedInto = nullptr;
        }
        SyncForeignToSurface(*B);
        B->SelectedInto = B->Stock ? nullptr : Handle;
        DC->Bitmap = static_cast<HBITMAP>(Object);
        // The surface is borrowed from the bitmap. SelectedInto, set above, makes DeleteObject
        // refuse the bitmap for as long as this pointer is in use.
        DC->Target = B->Surface.get();
        DC->BitsPixel = B->BitsPixel;
        // The visible area becomes the whole new bitmap, and any clip region is dropped, since it
        // was set for the previous one.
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

// A null Buffer asks for the size needed. Pens, brushes and bitmaps give 0 when Size is too small,
// while fonts copy as much as fits. Dead handles and other kinds of object give 0.
int GetObject(HGDIOBJ Object, int Size, LPVOID Buffer) {
    TGdiObject* O = GdiLookup(Object);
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
        // A system colour brush is resolved to its present colour here, since its own Color field
        // does not hold it.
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
        // A short buffer is allowed for fonts: with Size 20 the caller gets the first 20 bytes,
        // and the return value says so.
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
        // Rows of an ordinary bitmap are padded to 16 bits: 10 pixels of 1 bit give (10 + 15) / 16
        // * 2 = 2 bytes.
        BM.bmWidthBytes = ((BM.bmWidth * B->BitsPixel + 15) / 16) * 2;
        if (B->IsDIBSection) {
            // Rows of a DIB section are padded to 32 bits, so the same 10 pixels take (10 + 31) /
            // 32 * 4 = 4 bytes.
            BM.bmWidthBytes = ((BM.bmWidth * B->BitsPixel + 31) / 32) * 4;
            // At 32 bits the caller gets the surface's own memory. At other depths it gets the
            // separate ForeignBits buffer, which FlushBitmap has to bring into line with the
            // surface.
            BM.bmBits = B->BitsPixel == 32 ? static_cast<void*>(B->Surface->Bits) : B->ForeignBits.data();
        }
        if (!Buffer) return B->IsDIBSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
        // A DIB section answers with the long form only when the buffer has room for it; a caller
        // passing just a BITMAP gets that part alone.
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
    P->Width = std::max(0, Width);
    P->Color = Color;
    return static_cast<HPEN>(GdiAddObject(std::move(P)));
}

HPEN CreatePenIndirect(const LOGPEN* Pen) {
    // Only the x part of the width counts; y is ignored, as it is in a LOGPEN.
    return Pen ? CreatePen(static_cast<int>(Pen->lopnStyle), Pen->lopnWidth.X, Pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF Color) {
    auto B = std::make_unique<TBrushObject>();
    B->Color = Color;
    return static_cast<HBRUSH>(GdiAddObject(std::move(B)));
}

namespace {
// How many distinct values each kind of shared object keeps.
constexpr std::size_t SharedLimit = 1024;

// Returns the cached object for a key, or makes one with MakeNew and keeps it. Cached objects are
// marked as stock, so a caller's DeleteObject does not pull them away from the others using them.
template <class Key, class Handle, class Make>
Handle Shared(std::unordered_map<Key, Handle>& Cache, const Key& K, Make MakeNew) {
    auto It = Cache.find(K);
    if (It != Cache.end()) return It->second;
    Handle H = MakeNew();
    // When the cache is full the new object stays an ordinary one that belongs to the caller.
    // Callers cannot tell which they got, so they should delete either way: it frees this one and
    // leaves the cached ones alone.
    if (Cache.size() >= SharedLimit) return H;
    GdiLookup(H)->Stock = true;
    Cache.emplace(K, H);
    return H;
}
} // namespace

HBRUSH GdiSharedSolidBrush(COLORREF Color) {
    static std::unordered_map<COLORREF, HBRUSH> Cache;
    return Shared(Cache, Color, [&] { return CreateSolidBrush(Color); });
}

HPEN GdiSharedPen(int Style, int Width, COLORREF Color) {
    static std::unordered_map<std::uint64_t, HPEN> Cache;
    // A negative width is a zero one (CreatePen).
    const std::uint32_t S = static_cast<std::uint32_t>(Style), W = static_cast<std::uint32_t>(std::max(0, Width));
    // The key has 24 bits for the style, 16 for the width and 24 for the colour. A value that does
    // not fit would run into its neighbour and could match a different pen, so such pens are made
    // without the cache.
    if (S >> 24 || W > 0xFFFF || Color >> 24) return CreatePen(Style, Width, Color);
    // Style 0, width 2 and colour 0x0000FF give the key 0x020000FF.
    const std::uint64_t Key = (std::uint64_t(S) << 40) | (std::uint64_t(W) << 24) | Color;
    return Shared(Cache, Key, [&] { return CreatePen(Style, Width, Color); });
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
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
    // The depth belongs to the bitmap object and not to the copied surface, so whether the pattern
    // was monochrome has to be noted separately.
    B->PatternMono = Bm->BitsPixel == 1;
    return static_cast<HBRUSH>(GdiAddObject(std::move(B)));
}

// What lbHatch means depends on the style: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN, nothing for the others. BS_NULL returns the shared stock brush, which a later
// DeleteObject leaves alone. Unknown styles give null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* Brush) {
    if (!Brush) return nullptr;
    switch (Brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(Brush->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(Brush->lbHatch), Brush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(Brush->lbHatch));
    case BS_NULL:
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default:
        return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONTA* Font) {
    if (!Font) return nullptr;
    auto F = std::make_unique<TFontObject>();
    F->Font = *Font;
    // The caller's name may fill the whole array without a terminator, so the last byte is forced
    // to zero in the copy.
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
    // The flags are reduced to 0 or 1 before narrowing; a bare cast to BYTE would turn a true
    // value such as 256 into 0.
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

namespace {
// If ForeignBits no longer equals ForeignShadow, the foreign bits win and are synced to the
// surface; if they are equal, the surface is synced out to them. One call goes in one direction
// only.
void FlushBitmap(TBitmapObject& B) {
    if (B.ForeignBits != B.ForeignShadow)
        SyncForeignToSurface(B);
    else
        SyncSurfaceToForeign(B);
}
} // namespace

// Covers every live bitmap in the table, selected or not, so its cost grows with the number of
// slots. GdiFlushBitmap does the same for a single one.
BOOL GdiFlush() {
    for (TSlot& S : Table().Slots)
        if (S.Object && S.Object->Kind == TGdiKind::Bitmap)
            FlushBitmap(*static_cast<TBitmapObject*>(S.Object.get()));
    return TRUE;
}

BOOL GdiFlushBitmap(HBITMAP Bitmap) {
    TBitmapObject* B = BitmapOf(Bitmap);
    if (!B) return FALSE;
    FlushBitmap(*B);
    return TRUE;
}
