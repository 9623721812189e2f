// Bitmaps and DIB sections: creation, conversion between DIB formats and
// surfaces, and reading and writing their bits.
#include "platform/win/Gdi.h"

#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace WinImpl;

namespace {

// Sizes are refused when negative or above 2^28 pixels; the product is taken in 64 bits so it
// cannot wrap before the test. Zero sizes pass here, so callers that need a real area check for
// themselves. The object is handed over to GdiAddObject, and from then on the handle stands for
// it.
HBITMAP NewBitmap(int W, int H, int BitsPixel, bool Unset = false) {
    if (W < 0 || H < 0 || static_cast<long long>(W) * H > (1LL << 28)) return nullptr;
    auto B = std::make_unique<TBitmapObject>();
    if (Unset)
        B->Surface->AllocateUnset(W, H);
    else
        B->Surface->Allocate(W, H, 0);
    B->BitsPixel = BitsPixel;
    return static_cast<HBITMAP>(GdiAddObject(std::move(B)));
}

// DIB rows are padded to whole 32-bit words. Five pixels at 24 bits are 120 bits: (120 + 31) / 32
// = 4 words, so 16 bytes.
int RowBytes(int Width, int Bits) {
    return ((Width * Bits + 31) / 32) * 4;
}

// Reads DIB rows in their own format into surface words, a row at a time.
// Palette indices past the colour table read black; depths other than 1,
// 4, 8, 24 and 32 bits read black.
class TDIBRowReader {
public:
    TDIBRowReader(int Bits, const RGBQUAD* Colors, int ColorCount) : FBits(Bits) {
        // Deeper formats have no colour table, so Colors is not touched for them and may be
        // anything.
        if (Bits > 8) return;
        const int Count = std::clamp(ColorCount, 0, 256);
        // Entries past Count keep their zero initial value, which is what makes an index outside
        // the table read black.
        for (int I = 0; I < Count; ++I) {
            const RGBQUAD& Q = Colors[I];
            FLut[I] = (std::uint32_t(Q.rgbRed) << 16) | (std::uint32_t(Q.rgbGreen) << 8) | Q.rgbBlue;
        }
        // The expander is built only for 8 bits and only after the table is filled; the 8-bit case
        // of operator() dereferences it without a test.
        if (Bits == 8) FExpand8.emplace(FLut);
    }

    void operator()(const BYTE* Row, int N, std::uint32_t* Dst) const {
        switch (FBits) {
        // The leftmost pixel sits in the highest bit: X = 10 reads byte 1 shifted right by 5.
        case 1:
            for (int X = 0; X < N; ++X)
                Dst[X] = FLut[(Row[X >> 3] >> (7 - (X & 7))) & 1];
            break;
        // Even columns take the high half of the byte, odd ones the low half, so X = 3 is the low
        // half of byte 1.
        case 4:
            for (int X = 0; X < N; ++X)
                Dst[X] = FLut[(Row[X >> 1] >> ((X & 1) ? 0 : 4)) & 0xF];
            break;
        case 8:
            (*FExpand8)(Dst, Row, N);
            break;
        // Bytes lie blue, green, red in memory and are put together as 0xRRGGBB.
        case 24:
            for (int X = 0; X < N; ++X)
                Dst[X] =
                    (std::uint32_t(Row[3 * X + 2]) << 16) | (std::uint32_t(Row[3 * X + 1]) << 8) | Row[3 * X];
            break;
        // The top byte is copied along with the colour; a caller that wants it clear must mask it,
        // as CreateBitmap does.
        case 32:
            std::memcpy(Dst, Row, sizeof(std::uint32_t) * static_cast<std::size_t>(N));
            break;
        default:
            std::fill(Dst, Dst + N, 0u);
            break;
        }
    }

private:
    int FBits;
    std::uint32_t FLut[256] = {};
    std::optional<TIndexRowExpander> FExpand8;
};

// Picks the table entry with the smallest squared distance over the three channels. On a tie the
// lowest index stays, and an empty table gives 0. With black and white, 0x808080 is 3 * 128² =
// 49152 from black and 3 * 127² = 48387 from white, so it gives 1.
int NearestIndex(std::uint32_t Pixel, const RGBQUAD* Colors, int Count) {
    int Best = 0;
    long BestD = -1;
    for (int I = 0; I < Count; ++I) {
        long DR = long((Pixel >> 16) & 0xFF) - Colors[I].rgbRed;
        long DG = long((Pixel >> 8) & 0xFF) - Colors[I].rgbGreen;
        long DB = long(Pixel & 0xFF) - Colors[I].rgbBlue;
        long D = DR * DR + DG * DG + DB * DB;
        // A negative BestD means that nothing has been measured yet, so the first entry is taken
        // whatever its distance.
        if (BestD < 0 || D < BestD) {
            BestD = D;
            Best = I;
        }
    }
    return Best;
}

// The counterpart of TDIBRowReader for one pixel, with the same bit order. At 1 and 4 bits several
// pixels share a byte, so only the pixel's own bits change and its neighbours survive. Depths not
// listed write nothing.
void WriteDIBPixel(BYTE* Row, int X, int Bits, std::uint32_t Pixel, const RGBQUAD* Colors, int ColorCount) {
    switch (Bits) {
    case 1: {
        int I = NearestIndex(Pixel, Colors, ColorCount);
        // For X = 10 the mask is 0x80 >> 2 = 0x20 in byte 1.
        BYTE Mask = static_cast<BYTE>(0x80 >> (X % 8));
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

// A biClrUsed of 0 stands for the full table, and larger counts are cut to what the depth can
// index: at 4 bits both 0 and 20 give 16.
int DIBColorCount(const BITMAPINFOHEADER& H) {
    if (H.biBitCount > 8) return 0;
    int Max = 1 << H.biBitCount;
    return H.biClrUsed ? std::min<int>(H.biClrUsed, Max) : Max;
}

} // namespace

// Sections below 32 bits keep two copies of the picture: ForeignBits in the caller's format and
// the surface that is drawn on. The caller writes through a bare pointer, so changes are found by
// comparing ForeignBits with the shadow kept from the last sync. When they match, nothing is
// converted.
void WinImpl::SyncForeignToSurface(TBitmapObject& B) {
    if (!B.IsDIBSection || B.BitsPixel == 32 || B.ForeignBits.empty() || B.ForeignBits == B.ForeignShadow)
        return;
    B.ForeignShadow = B.ForeignBits;
    const BITMAPINFOHEADER& H = B.DIBHeader;
    int W = B.Surface->Width, Ht = B.Surface->Height;
    int Stride = RowBytes(W, H.biBitCount);
    const TDIBRowReader Read(H.biBitCount, B.DIBColors.data(), static_cast<int>(B.DIBColors.size()));
    for (int Y = 0; Y < Ht; ++Y) {
        // A positive height means the bottom row comes first in memory: with 4 rows, surface row 0
        // is memory row 3.
        int MemRow = H.biHeight < 0 ? Y : Ht - 1 - Y;
        Read(B.ForeignBits.data() + static_cast<std::size_t>(MemRow) * Stride, W, B.Surface->Row(Y));
    }
}

// Rewrites each row of the caller's bytes from the surface, reducing colours to the nearest table
// entry at 8 bits and below. Drawing code calls it once its pixels are on the surface.
void WinImpl::SyncSurfaceToForeign(TBitmapObject& B) {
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
    // With the shadow equal again, the next SyncForeignToSurface does nothing, so the surface
    // keeps its exact colours instead of reading back the reduced ones.
    B.ForeignShadow = B.ForeignBits;
}

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitsPixel, const void* Bits) {
    if (Planes != 1) return nullptr;
    int BPP = BitsPixel <= 1 ? 1 : static_cast<int>(BitsPixel);
    HBITMAP H = NewBitmap(Width, Height, BPP);
    TBitmapObject* B = BitmapOf(H);
    // Nine mono pixels take (9 + 15) / 16 * 2 = 2 bytes a row here, where a DIB row would take 4,
    // so RowBytes cannot be used.
    if (B && Bits) {
        // Device-dependent bits: rows padded to 16 bits, top-down.
        int Stride = ((Width * BPP + 15) / 16) * 2;
        static const RGBQUAD Mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        const BYTE* Src = static_cast<const BYTE*>(Bits);
        const TDIBRowReader Read(BPP, Mono, 2);
        for (int Y = 0; Y < Height; ++Y) {
            std::uint32_t* Dst = B->Surface->Row(Y);
            Read(Src + static_cast<std::size_t>(Y) * Stride, Width, Dst);
            // At 32 bits the reader copies words whole, so the top byte is cleared here to leave
            // plain colour.
            if (BPP == 32)
                for (int X = 0; X < Width; ++X)
                    Dst[X] &= 0xFFFFFF;
        }
    }
    return H;
}

// Only two kinds come out: 1 bit for a monochrome DC and 32 bits for other depths. Without a DC
// the result is 32 bits.
HBITMAP CreateCompatibleBitmap(HDC Handle, int Width, int Height) {
    TDCObject* DC = GdiDC(Handle);
    int BPP = DC ? DC->BitsPixel : 32;
    return NewBitmap(Width, Height, BPP == 1 ? 1 : 32);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* Info, UINT Usage, void** Bits, HANDLE, DWORD) {
    // Cleared first, so that each failing return leaves the caller with a null pointer.
    if (Bits) *Bits = nullptr;
    if (!Info || Usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    // The sign of biHeight gives only the row order; the surface is sized by its magnitude.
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
    // The colour table is copied, because later syncs need it after the caller's Info may be gone.
    for (int I = 0; I < Colors; ++I)
        B->DIBColors.push_back(Info->bmiColors[I]);
    // At 32 bits the caller gets the surface's own memory and no second copy exists, so both sync
    // functions skip such sections.
    if (BPP == 32) {
        B->Surface->BottomUp = H.biHeight > 0;
        if (Bits) *Bits = B->Surface->Bits;
    } else {
        // Zero bytes mean index 0 at 8 bits and below, so the sync paints the new surface in the
        // first table colour, which need not be black. The caller keeps the address of this
        // buffer, so it must not be resized while the bitmap lives.
        B->ForeignBits.assign(static_cast<std::size_t>(RowBytes(W, BPP)) * Ht, 0);
        SyncForeignToSurface(*B);
        if (Bits) *Bits = B->ForeignBits.data();
    }
    return Handle;
}

// Makes a 32-bit section without a BITMAPINFO, through AllocateUnset instead of a fill. The header
// is written by hand, and its negative height marks the rows as top-down.
HBITMAP GdiCreateUnsetSection(int Width, int Height, void** Bits) {
    if (Bits) *Bits = nullptr;
    if (Width <= 0 || Height <= 0) return nullptr;
    HBITMAP Handle = NewBitmap(Width, Height, 32, true);
    TBitmapObject* B = BitmapOf(Handle);
    if (!B) return nullptr;
    B->IsDIBSection = true;
    B->DIBHeader.biSize = sizeof(BITMAPINFOHEADER);
    B->DIBHeader.biWidth = Width;
    B->DIBHeader.biHeight = -Height;
    B->DIBHeader.biPlanes = 1;
    B->DIBHeader.biBitCount = 32;
    B->DIBHeader.biCompression = BI_RGB;
    B->DIBHeader.biSizeImage = static_cast<DWORD>(RowBytes(Width, 32) * Height);
    if (Bits) *Bits = B->Surface->Bits;
    return Handle;
}

// Converts surface rows into the format the caller's header asks for. At 8 bits and below it also
// writes the colour table into Info, so the caller must leave room for that many entries behind
// the header.
int GetDIBits(HDC, HBITMAP Bitmap, UINT StartScan, UINT Lines, LPVOID Bits, BITMAPINFO* Info, UINT Usage) {
    TBitmapObject* B = BitmapOf(Bitmap);
    if (!B || !Info || Usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& H = Info->bmiHeader;
    int W = B->Surface->Width, Ht = B->Surface->Height;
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
    // Picks up what the caller wrote through the section pointer before the surface is read.
    SyncForeignToSurface(*B);
    int Colors = DIBColorCount(H);
    if (Colors > 0) {
        if (BPP == 1) {
            Info->bmiColors[0] = {0, 0, 0, 0};
            Info->bmiColors[1] = {255, 255, 255, 0};
        } else {
            // A fixed palette: the first entries grey levels, then a colour cube.
            for (int I = 0; I < Colors; ++I) {
                // Spreads grey evenly over the table: 16 entries step by 17, so entry 1 is 17 and
                // entry 15 is 255. The max keeps a table of one entry from dividing by zero.
                BYTE V = static_cast<BYTE>(I * 255 / std::max(1, Colors - 1));
                Info->bmiColors[I] = {V, V, V, 0};
            }
        }
    }
    // Without a buffer the call still fills in the colour table and reports the bitmap's height.
    if (!Bits) return Ht;
    int Stride = RowBytes(W, BPP);
    int DestH = H.biHeight < 0 ? -H.biHeight : H.biHeight;
    UINT Done = 0;
    for (UINT L = 0; L < Lines; ++L) {
        int Scan = static_cast<int>(StartScan + L); // scan lines count from the bottom for bottom-up
        if (Scan >= Ht || Scan >= DestH) break;
        // Bottom-up scans count from the bitmap's last row: with 10 rows and StartScan 2, the
        // first buffer row is surface row 7.
        int Y = H.biHeight < 0 ? Scan : Ht - 1 - Scan;
        BYTE* Row = static_cast<BYTE*>(Bits) + static_cast<std::size_t>(L) * Stride;
        for (int X = 0; X < W && X < H.biWidth; ++X)
            WriteDIBPixel(Row, X, BPP, B->Surface->Row(Y)[X], Info->bmiColors, Colors);
        ++Done;
    }
    return static_cast<int>(Done);
}

// Rows are placed by the height of the source DIB, not of the bitmap. Only rows that land on the
// bitmap are copied and counted in the result.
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
    const TDIBRowReader Read(BPP, Info->bmiColors, DIBColorCount(H));
    // Limits the copy to the narrower of the two widths, and to nothing if the DIB's width is
    // negative.
    const int N = std::max(0, std::min<int>(W, H.biWidth));
    UINT Done = 0;
    for (UINT L = 0; L < Lines; ++L) {
        int Scan = static_cast<int>(StartScan + L);
        if (Scan >= SrcH) break;
        int Y = H.biHeight < 0 ? Scan : SrcH - 1 - Scan;
        // A bottom-up DIB taller than the bitmap starts with rows that miss it, and later ones
        // still fit, so the loop goes on. With 10 source rows and 8 in the bitmap, scans 0 and 1
        // give rows 9 and 8 and are skipped; scan 2 lands on row 7.
        if (Y >= Ht) continue;
        Read(static_cast<const BYTE*>(Bits) + static_cast<std::size_t>(L) * Stride, N, B->Surface->Row(Y));
        ++Done;
    }
    // Carries the new pixels into the caller's bytes if the bitmap is a section below 32 bits.
    SyncSurfaceToForeign(*B);
    return static_cast<int>(Done);
}

// Copies whole rows only and returns the bytes written, stopping before a row that would pass
// Size. A mono bitmap 9 pixels wide has 2-byte rows, so Size 5 yields two rows and returns 4.
LONG GetBitmapBits(HBITMAP Bitmap, LONG Size, LPVOID Bits) {
    TBitmapObject* B = BitmapOf(Bitmap);
    if (!B || !Bits) return 0;
    int BPP = B->BitsPixel == 1 ? 1 : 32;
    int Stride = ((B->Surface->Width * BPP + 15) / 16) * 2;
    static const RGBQUAD Mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    LONG Written = 0;
    std::vector<BYTE> Row(Stride);
    for (int Y = 0; Y < B->Surface->Height && Written + Stride <= Size; ++Y) {
        // Clearing the buffer keeps the padding bits at the end of each row zero.
        std::fill(Row.begin(), Row.end(), 0);
        for (int X = 0; X < B->Surface->Width; ++X)
            WriteDIBPixel(Row.data(), X, BPP, B->Surface->Row(Y)[X], Mono, 2);
        std::memcpy(static_cast<BYTE*>(Bits) + Written, Row.data(), Stride);
        Written += Stride;
    }
    return Written;
}
