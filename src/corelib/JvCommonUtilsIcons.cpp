// Icons drawn at the size stored in them.
//
// Icon file layout (little-endian):
//   header  0 reserved 2 | 2 type 2 (1 icon, 2 cursor) | 4 image count 2
//   entry   (16 bytes per image, right after the header)
//           0 width 1 | 1 height 1 | 2 colour count 1 | 3 reserved 1 |
//           4 planes 2 | 6 bit count 2 | 8 image size 4 | 12 image offset 4
//           (offset from the start of the icon data)
//   image   a BITMAPINFOHEADER of biSize bytes (40 or more; biHeight counts
//           the colour image and the mask together), the colour table
//           (biClrUsed entries, or 2^biBitCount up to 8 bits), the colour
//           (XOR) rows, then the 1-bit mask (AND) rows; rows padded to 32 bits.
// Everything read is checked against the bytes there are: a bad icon gives
// no icon.
#include "corelib/JvCommonUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Icons.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t EntrySize = 16;
constexpr std::size_t HeaderSize = 6;

Cardinal Le32(const Byte* P) {
    return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<Cardinal>(P[3]) << 24);
}

Word Le16(const Byte* P) {
    return static_cast<Word>(P[0] | (P[1] << 8));
}

// The screen DC for the icon routines; released by the guard.
HDC ScreenDC() {
    HDC DC = GetDC(nullptr);
    if (!DC) RaiseOutOfResources();
    return DC;
}

// Makes a colour or mask bitmap of the DIB and copies it at its own size.
HBITMAP DibToBitmap(HDC DC, const std::vector<Byte>& Info, const Byte* Bits, bool Monochrome) {
    auto* Header = reinterpret_cast<const BITMAPINFOHEADER*>(Info.data());
    HBITMAP Temp = CreateDIBitmap(DC, Header, CBM_INIT, Bits,
                                  reinterpret_cast<const BITMAPINFO*>(Info.data()), DIB_RGB_COLORS);
    if (!Temp) RaiseOutOfResources();
    ScopeGuard FreeTemp([&] { DeleteObject(Temp); });
    BITMAP B = {};
    GetObject(Temp, sizeof B, &B);
    HBITMAP Copy = StretchCopyBitmap(Temp, B.bmWidth, B.bmHeight, Monochrome);
    if (!Copy) RaiseOutOfResources();
    return Copy;
}

} // namespace

Integer DibScanlineBytes(Integer Bits) {
    return ((Bits + 31) / 32) * 4;
}

Integer DibPaletteColors(Word BitCount) {
    return BitCount == 1 || BitCount == 4 || BitCount == 8 ? 1 << BitCount : 0;
}

void RaiseOutOfResources() {
    throw EOutOfResources("Out of system resources");
}

HDC CreateMemoryDCForScreen() {
    return CreateCompatibleDC(nullptr);
}

HBITMAP StretchCopyBitmap(HBITMAP Source, Integer Width, Integer Height, bool Monochrome) {
    HDC Screen = ScreenDC();
    ScopeGuard ReleaseScreen([&] { ReleaseDC(nullptr, Screen); });
    HBITMAP Result = Monochrome ? CreateBitmap(Width, Height, 1, 1, nullptr)
                                : CreateCompatibleBitmap(Screen, Width, Height);
    if (!Result) return nullptr;
    HDC Src = CreateCompatibleDC(Screen);
    HDC Dst = CreateCompatibleDC(Screen);
    ScopeGuard FreeDCs([&] {
        DeleteDC(Src);
        DeleteDC(Dst);
    });
    BITMAP B = {};
    GetObject(Source, sizeof B, &B);
    HGDIOBJ OldSrc = SelectObject(Src, Source);
    HGDIOBJ OldDst = SelectObject(Dst, Result);
    StretchBlt(Dst, 0, 0, Width, Height, Src, 0, 0, B.bmWidth, B.bmHeight, SRCCOPY);
    SelectObject(Src, OldSrc);
    SelectObject(Dst, OldDst);
    return Result;
}

void GetIconHandleSize(HICON Icon, Integer& Width, Integer& Height) {
    ICONINFO Info = {};
    if (Icon && GetIconInfo(Icon, &Info)) {
        ScopeGuard FreeBitmaps([&] {
            if (Info.hbmColor) DeleteObject(Info.hbmColor);
            if (Info.hbmMask) DeleteObject(Info.hbmMask);
        });
        BITMAP B = {};
        if (Info.hbmColor && GetObject(Info.hbmColor, sizeof B, &B)) {
            Width = B.bmWidth;
            Height = B.bmHeight;
            return;
        }
        if (Info.hbmMask && GetObject(Info.hbmMask, sizeof B, &B)) {
            Width = B.bmWidth;
            Height = B.bmHeight / 2;
            return;
        }
    }
    Width = GetSystemMetrics(SM_CXICON);
    Height = GetSystemMetrics(SM_CYICON);
}

Word ScreenIconColors() {
    HDC DC = ScreenDC();
    ScopeGuard Release([&] { ReleaseDC(nullptr, DC); });
    Word Bits = static_cast<Word>(GetDeviceCaps(DC, PLANES) * GetDeviceCaps(DC, BITSPIXEL));
    // 24 bits: 0; otherwise 2^bits in 16 bits, the shift taken modulo 32.
    return Bits == 24 ? 0 : static_cast<Word>(1u << (Bits % 32));
}

Integer ChooseIconImage(const Byte* Entries, Integer Count, Word ScreenColors) {
    Integer Chosen = -1;
    Word Reference = 0;
    for (Integer I = 0; I < Count; ++I) {
        // The colour count together with the reserved byte after it.
        Word C = Le16(Entries + I * EntrySize + 2);
        if (C == ScreenColors) return I;
        if (Chosen < 0) {
            if (C <= ScreenColors) {
                Chosen = I;
                Reference = C;
            }
        } else if (C > Reference) {
            Chosen = I;
        }
    }
    return Chosen < 0 ? 0 : Chosen;
}

bool ReadIconFromStream(TStream* Stream, HICON& Icon, Integer ImageCount, Integer StartOffset) {
    Icon = nullptr;
    if (ImageCount <= 0 || StartOffset < 0) return false;
    const Int64 DirectoryStart = Stream->GetPosition();
    const Int64 DataStart = DirectoryStart - StartOffset;
    const Int64 StreamSize = Stream->GetSize();
    const Int64 DirectoryBytes = static_cast<Int64>(ImageCount) * EntrySize;
    if (DataStart < 0 || DirectoryStart + DirectoryBytes > StreamSize) return false;
    std::vector<Byte> Entries(static_cast<std::size_t>(DirectoryBytes));
    if (Stream->Read(Entries.data(), static_cast<LongInt>(DirectoryBytes)) != DirectoryBytes) return false;

    const Byte* Entry =
        Entries.data() + ChooseIconImage(Entries.data(), ImageCount, ScreenIconColors()) * EntrySize;
    const Cardinal ImageSize = Le32(Entry + 8);
    const Int64 ImageStart = DataStart + Le32(Entry + 12);
    if (ImageSize < sizeof(BITMAPINFOHEADER) || ImageStart + ImageSize > StreamSize) return false;
    std::vector<Byte> Image(ImageSize);
    Stream->Seek(ImageStart, soBeginning);
    if (Stream->Read(Image.data(), static_cast<LongInt>(ImageSize)) != static_cast<LongInt>(ImageSize))
        return false;

    // The bitmap header, checked against the image's bytes.
    BITMAPINFOHEADER H;
    std::memcpy(&H, Image.data(), sizeof H);
    if (H.biSize < sizeof H || H.biSize > ImageSize || H.biWidth <= 0 || H.biHeight < 2 ||
        H.biCompression != BI_RGB)
        return false;
    if (H.biBitCount != 1 && H.biBitCount != 4 && H.biBitCount != 8 && H.biBitCount != 16 &&
        H.biBitCount != 24 && H.biBitCount != 32)
        return false;
    const Int64 Width = H.biWidth;
    const Int64 Height = H.biHeight / 2;
    Int64 Colors = DibPaletteColors(H.biBitCount);
    if (H.biClrUsed != 0 && H.biBitCount <= 8) Colors = std::min<Int64>(H.biClrUsed, Colors);
    const Int64 ColourRow = ((Width * H.biBitCount + 31) / 32) * 4;
    const Int64 MaskRow = ((Width + 31) / 32) * 4;
    const Int64 ColourBits = H.biSize + Colors * 4;
    const Int64 MaskBits = ColourBits + ColourRow * Height;
    if (Width > 0x7FFF || Height > 0x7FFF || MaskBits + MaskRow * Height > ImageSize) return false;

    // SplitIconDib: the colour image and the mask as bitmaps of their own.
    std::vector<Byte> Info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    H.biSize = sizeof H;
    H.biHeight = static_cast<LONG>(Height);
    H.biSizeImage = static_cast<DWORD>(ColourRow * Height);
    H.biClrUsed = static_cast<DWORD>(Colors);
    std::memcpy(Info.data(), &H, sizeof H);
    std::memcpy(Info.data() + sizeof H, Image.data() + (ColourBits - Colors * 4),
                static_cast<std::size_t>(Colors * 4));

    HDC DC = ScreenDC();
    ScopeGuard ReleaseScreen([&] { ReleaseDC(nullptr, DC); });
    HBITMAP Colour = DibToBitmap(DC, Info, Image.data() + ColourBits, false);
    ScopeGuard FreeColour([&] { DeleteObject(Colour); });

    H.biBitCount = 1;
    H.biSizeImage = static_cast<DWORD>(MaskRow * Height);
    H.biClrUsed = 2;
    H.biClrImportant = 2;
    std::memcpy(Info.data(), &H, sizeof H);
    const RGBQUAD BlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::memcpy(Info.data() + sizeof H, BlackWhite, sizeof BlackWhite);
    HBITMAP Mask = DibToBitmap(DC, Info, Image.data() + MaskBits, true);
    ScopeGuard FreeMask([&] { DeleteObject(Mask); });

    ICONINFO Made = {TRUE, 0, 0, Mask, Colour};
    Icon = CreateIconIndirect(&Made);
    if (!Icon) RaiseOutOfResources();
    return true;
}

HICON CreateNaturalSizeIcon(TIcon* Icon) {
    if (Icon->GetEmpty()) return nullptr;
    TMemoryStream Stream;
    Icon->SaveToStream(&Stream);
    Stream.SetPosition(0);
    Byte Header[HeaderSize] = {};
    if (Stream.Read(Header, HeaderSize) != static_cast<LongInt>(HeaderSize)) return nullptr;
    switch (Le16(Header + 2)) {
    case 0:
        // There is no system application icon on this platform.
        return nullptr;
    case 1: {
        HICON Result = nullptr;
        ReadIconFromStream(&Stream, Result, Le16(Header + 4), HeaderSize);
        return Result;
    }
    default:
        return CopyIcon(Icon->GetHandle());
    }
}

void DrawIconNaturalSize(TCanvas* Canvas, TIcon* Icon, Integer X, Integer Y) {
    HICON Handle = CreateNaturalSizeIcon(Icon);
    if (!Handle) return;
    ScopeGuard Destroy([&] { DestroyIcon(Handle); });
    Integer Width = 0, Height = 0;
    GetIconHandleSize(Handle, Width, Height);
    DrawIconEx(Canvas->GetHandle(), X, Y, Handle, Width, Height, 0, nullptr, DI_NORMAL);
}
