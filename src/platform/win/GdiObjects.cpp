// Drawing objects: the handle table, the stock objects, pens, brushes and
// fonts, and selecting them into device contexts.
#include "platform/win/Gdi.h"

#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

using namespace WinImpl;

// ------------------------------------------------------------ handle table
namespace {

std::unordered_map<std::uintptr_t, std::unique_ptr<TGdiObject>>& Table() {
    static std::unordered_map<std::uintptr_t, std::unique_ptr<TGdiObject>> T;
    return T;
}
std::uintptr_t NextHandle = 0x10000;

HGDIOBJ StockObjects[20] = {};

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

void WinImpl::GdiRemoveObject(HGDIOBJ Handle) {
    Table().erase(reinterpret_cast<std::uintptr_t>(Handle));
}

namespace {

HGDIOBJ AddStock(std::unique_ptr<TGdiObject> Object) {
    Object->Stock = true;
    return GdiAddObject(std::move(Object));
}

void InitStock() {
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

} // namespace

HBITMAP WinImpl::StockBitmap() {
    InitStock();
    return static_cast<HBITMAP>(StockObjects[DC_BRUSH]);
}

void WinImpl::SelectDefaults(TDCObject& DC) {
    InitStock();
    DC.State.Pen = static_cast<HPEN>(StockObjects[BLACK_PEN]);
    DC.State.Brush = static_cast<HBRUSH>(StockObjects[WHITE_BRUSH]);
    DC.State.Font = static_cast<HFONT>(StockObjects[SYSTEM_FONT]);
}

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
    if (V >= 1 && V <= COLOR_ENDCOLORS + 1) return BrushOf(GdiSysColorBrush(static_cast<int>(V - 1)));
    return BrushOf(Brush);
}

// -------------------------------------------------------------- objects
HGDIOBJ GetStockObject(int Index) {
    InitStock();
    if (Index < 0 || Index >= 20 || Index == DEFAULT_PALETTE || Index == DC_BRUSH) return nullptr;
    if (Index == DC_PEN) return StockObjects[BLACK_PEN];
    return StockObjects[Index];
}

BOOL DeleteObject(HGDIOBJ Object) {
    TGdiObject* O = GdiLookup(Object);
    if (!O || O->Kind == TGdiKind::DC) return FALSE;
    if (O->Stock) return TRUE;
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
        return static_cast<TDCObject*>(O)->DCKind == TDCKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int CountGdiObjects(DWORD ObjectType) {
    int Count = 0;
    for (const auto& [Handle, Object] : Table())
        if (!Object->Stock && GetObjectType(reinterpret_cast<HGDIOBJ>(Handle)) == ObjectType) ++Count;
    return Count;
}

HGDIOBJ SelectObject(HDC Handle, HGDIOBJ Object) {
    TDCObject* DC = GdiDC(Handle);
    TGdiObject* O = GdiLookup(Object);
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
        if (B->SelectedInto && B->SelectedInto != Handle && !B->Stock) return nullptr;
        HBITMAP Old = DC->Bitmap;
        if (TBitmapObject* OldB = BitmapOf(Old)) {
            SyncSurfaceToForeign(*OldB);
            OldB->SelectedInto = nullptr;
        }
        SyncForeignToSurface(*B);
        B->SelectedInto = B->Stock ? nullptr : Handle;
        DC->Bitmap = static_cast<HBITMAP>(Object);
        DC->Target = B->Surface.get();
        DC->BitsPixel = B->BitsPixel;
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
        BM.bmWidthBytes = ((BM.bmWidth * B->BitsPixel + 15) / 16) * 2;
        if (B->IsDIBSection) {
            BM.bmWidthBytes = ((BM.bmWidth * B->BitsPixel + 31) / 32) * 4;
            BM.bmBits = B->BitsPixel == 32 ? static_cast<void*>(B->Surface->Bits) : B->ForeignBits.data();
        }
        if (!Buffer) return B->IsDIBSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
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
    return Pen ? CreatePen(static_cast<int>(Pen->lopnStyle), Pen->lopnWidth.X, Pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF Color) {
    auto B = std::make_unique<TBrushObject>();
    B->Color = Color;
    return static_cast<HBRUSH>(GdiAddObject(std::move(B)));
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

BOOL GdiFlush() {
    for (auto& [H, O] : Table())
        if (O->Kind == TGdiKind::Bitmap) {
            auto* B = static_cast<TBitmapObject*>(O.get());
            if (B->ForeignBits != B->ForeignShadow)
                SyncForeignToSurface(*B);
            else
                SyncSurfaceToForeign(*B);
        }
    return TRUE;
}
