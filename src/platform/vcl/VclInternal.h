// Internals shared by the framework's sources; not part of the public
// interface: the byte and pixel helpers of the bitmap and icon readers and
// writers, the scroll-code arithmetic of the standard controls, and the
// state the control sources share (capture, mouse control, drag).
#pragma once

#include "platform/rtl/Types.h"
#include "platform/vcl/Forward.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinDefs.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <optional>
#include <vector>

// Deletes a GDI object we own and forgets it, so a second call is harmless.
template <typename H> void DeleteGdiHandle(H& Handle) {
    if (Handle) DeleteObject(Handle);
    Handle = nullptr;
}

// The header of a 32-bit top-down device-independent bitmap.
inline BITMAPINFO TopDownInfo32(int Width, int Height) {
    BITMAPINFO BI{};
    BI.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    BI.bmiHeader.biWidth = Width;
    BI.bmiHeader.biHeight = -Height;
    BI.bmiHeader.biPlanes = 1;
    BI.bmiHeader.biBitCount = 32;
    return BI;
}

inline std::uint32_t ReadLE32(const Byte* P) {
    return P[0] | (P[1] << 8) | (P[2] << 16) | (std::uint32_t(P[3]) << 24);
}
inline std::uint16_t ReadLE16(const Byte* P) {
    return static_cast<std::uint16_t>(P[0] | (P[1] << 8));
}
inline void PutLE32(std::vector<Byte>& V, std::uint32_t X) {
    for (int I = 0; I < 4; ++I)
        V.push_back(static_cast<Byte>(X >> (8 * I)));
}
inline void PutLE16(std::vector<Byte>& V, std::uint16_t X) {
    V.push_back(static_cast<Byte>(X));
    V.push_back(static_cast<Byte>(X >> 8));
}

// The palette index of pixel X in a row of 1, 4 or 8 bits a pixel, high bits first.
inline std::size_t DibIndexAt(const Byte* Row, int X, int Bits) {
    int PerByte = 8 / Bits;
    return (Row[X / PerByte] >> ((PerByte - 1 - X % PerByte) * Bits)) & ((1 << Bits) - 1);
}

// Sets pixel X of a zeroed row of 1, 4 or 8 bits a pixel to palette entry Index.
inline void DibPutIndex(Byte* Row, int X, int Bits, int Index) {
    int PerByte = 8 / Bits;
    Row[X / PerByte] |= static_cast<Byte>(Index << ((PerByte - 1 - X % PerByte) * Bits));
}

// The classic 16 colours, for 4-bit images that come without a palette.
inline constexpr COLORREF VgaColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                           0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                           0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The palette entry nearest to C (first of equals), 0 for an empty palette.
inline int NearestIndex(const std::vector<COLORREF>& Palette, COLORREF C) {
    int Best = 0;
    long BestD = -1;
    for (std::size_t I = 0; I < Palette.size(); ++I) {
        long DR = long(C & 0xFF) - long(Palette[I] & 0xFF);
        long DG = long((C >> 8) & 0xFF) - long((Palette[I] >> 8) & 0xFF);
        long DB = long((C >> 16) & 0xFF) - long((Palette[I] >> 16) & 0xFF);
        long D = DR * DR + DG * DG + DB * DB;
        if (BestD < 0 || D < BestD) {
            BestD = D;
            Best = static_cast<int>(I);
            if (D == 0) break;
        }
    }
    return Best;
}

// Palette entry nearest to C, worked out once per colour through Cache.
inline int CachedNearestIndex(std::map<COLORREF, int>& Cache, const std::vector<COLORREF>& Palette,
                              COLORREF C) {
    auto It = Cache.find(C);
    if (It == Cache.end()) It = Cache.emplace(C, NearestIndex(Palette, C)).first;
    return It->second;
}

// CachedNearestIndex behind a table of the colours met last, one a slot:
// pictures repeat few colours, and a slot is read far faster than the map.
// Requires: colours of 24 bits.
class TNearestIndexCache {
public:
    explicit TNearestIndexCache(const std::vector<COLORREF>& Palette) : FPalette(Palette), FSlots(4096) {}
    int operator()(COLORREF C) {
        TSlot& S = FSlots[static_cast<std::uint32_t>(C * 0x9E3779B1u) >> 20];
        if (S.Key != C + 1) S = {C + 1, CachedNearestIndex(FMap, FPalette, C)};
        return S.Index;
    }

private:
    struct TSlot {
        COLORREF Key = 0; // the colour + 1; 0 for none
        int Index = 0;
    };
    const std::vector<COLORREF>& FPalette;
    std::map<COLORREF, int> FMap;
    std::vector<TSlot> FSlots;
};

// Writes pixel X of a 24-bit row from 0x00RRGGBB.
inline void DibPut24(Byte* Row, int X, std::uint32_t P) {
    Row[3 * X] = P & 0xFF;
    Row[3 * X + 1] = (P >> 8) & 0xFF;
    Row[3 * X + 2] = (P >> 16) & 0xFF;
}

// Where a scroll-bar code moves a position: Line and Page are its steps, Thumb
// the dragged place, First and Last the ends (no Last: the far-end code is not
// taken). False, leaving Target alone, for a code that names no place.
bool ScrollTarget(WORD Code, Integer Pos, Integer Line, Integer Page, Integer Thumb, Integer First,
                  std::optional<Integer> Last, Integer& Target);

// The state the control sources share.
namespace VclDetail {
// The graphic control holding the mouse capture on its parent's window.
extern TControl* CaptureControl;
// The control under the mouse (CM_MOUSEENTER / CM_MOUSELEAVE).
extern TControl* MouseControl;
// The control whose window is being created: its first message binds it.
extern TWinControl* CreationControl;
extern TDragObject* DragObject;
extern TControl* DragControl;
// True when the drag object was made by the drag itself (freed at its end).
extern bool DragOwned;
extern TPoint DragStartPos;
extern int DragThreshold;
extern bool DragActive;
// False while a non-immediate drag waits for the mouse to leave the
// threshold square around where it began.
extern bool DragStarted;
// The controls by window handle.
std::unordered_map<HWND, TWinControl*>& HandleMap();
LPARAM PointToLParam(TPoint P);
// Control canvases let go of the DC they keep: those drawing on window Wnd
// (it is being destroyed), and those of Control and of the controls inside it
// (it changes place); the next drawing gets a DC of where the control is then.
void FreeWindowCanvases(HWND Wnd);
void FreeControlCanvases(TControl* Control);
} // namespace VclDetail
