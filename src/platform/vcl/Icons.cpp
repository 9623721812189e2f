// Icon and cursor files: see Icons.h for the layout read and written.
#include "platform/vcl/Icons.h"

#include "platform/vcl/VclInternal.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "platform/win/Gdi.h"
#include "platform/win/Surface.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {
const char* const SInvalidIcon = "Icon image is not valid";
const char* const SChangeIconSize = "Cannot change the size of an icon";

// The bytes of one row, rounded up to whole 32-bit units. A 17-pixel row of 1 bit gives (17 + 31)
// / 32 = 1 unit, 4 bytes; a 10-pixel row of 24 bits gives (240 + 31) / 32 = 8 units, 32 bytes.
// Reader and writer both use this, so their row offsets agree.
std::size_t RowBytes(int Width, int Bits) {
    return ((static_cast<std::size_t>(Width) * Bits + 31) / 32) * 4;
}

bool ValidBits(int Bits) {
    return Bits == 1 || Bits == 4 || Bits == 8 || Bits == 24 || Bits == 32;
}

bool IsPng(const Byte* P, std::size_t Size) {
    static const Byte Sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return Size >= 8 && std::memcmp(P, Sig, 8) == 0;
}

// Reads one BMP-style image of an icon file; false when it is malformed.
bool ReadImage(const Byte* P, std::size_t Size, TIconImage& Image) {
    // The fixed fields read below all lie in the first 40 bytes, so this test has to come before
    // them. The header may declare itself longer, and the colour table is then looked for after
    // the declared length.
    if (Size < 40) return false;
    std::uint32_t HeaderSize = ReadLE32(P);
    if (HeaderSize < 40 || HeaderSize > Size) return false;
    std::int32_t Width = static_cast<std::int32_t>(ReadLE32(P + 4));
    std::int32_t Height2 = static_cast<std::int32_t>(ReadLE32(P + 8));
    int Planes = ReadLE16(P + 12), Bits = ReadLE16(P + 14);
    std::uint32_t Compression = ReadLE32(P + 16), ClrUsed = ReadLE32(P + 32);
    // Width is held to 256 and the doubled height to 512, which caps an image at 65536 pixels and
    // keeps the size sums below small.
    if (Width <= 0 || Width > 256 || Height2 <= 0 || Height2 > 512 || Planes != 1 || !ValidBits(Bits) ||
        Compression != BI_RGB)
        return false;
    // The height counts both halves, colour and mask.
    int Height = Height2 / 2;
    if (Height == 0) return false;
    std::size_t Pos = HeaderSize;
    Image = TIconImage{};
    Image.Width = Width;
    Image.Height = Height;
    Image.BitCount = Bits;
    if (Bits <= 8) {
        // A zero colour count in the header stands for the full table, 16 entries at 4 bits. A
        // count larger than the depth can index is refused. Entries are stored as blue, green, red
        // and a spare byte, hence the reversed order handed to RGB.
        std::size_t Count = ClrUsed ? ClrUsed : (std::size_t(1) << Bits);
        if (Count > (std::size_t(1) << Bits) || Size - Pos < Count * 4) return false;
        for (std::size_t I = 0; I < Count; ++I) {
            const Byte* Q = P + Pos + I * 4;
            Image.Palette.push_back(RGB(Q[2], Q[1], Q[0]));
        }
        Pos += Count * 4;
    }
    std::size_t XorRow = RowBytes(Width, Bits), AndRow = RowBytes(Width, 1);
    // Dividing what is left by the row size tests that all colour rows are there before the pixel
    // arrays are allocated. With 100 bytes left and 8-byte rows, 12 rows fit, so a 16-row image is
    // refused.
    if ((Size - Pos) / XorRow < static_cast<std::size_t>(Height)) return false;
    std::size_t N = static_cast<std::size_t>(Width) * Height;
    Image.Pixels.resize(N);
    Image.Mask.assign(N, 0);
    bool HasAlpha = false;
    for (int Y = 0; Y < Height; ++Y) {
        // The file stores the bottom row first: for a height of 32, Y = 0 reads stored row 31.
        // Pixels is filled top row first.
        const Byte* Row = P + Pos + XorRow * (Height - 1 - Y);
        std::uint32_t* Dst = &Image.Pixels[static_cast<std::size_t>(Y) * Width];
        for (int X = 0; X < Width; ++X) {
            switch (Bits) {
            case 1:
            case 4:
            case 8: {
                std::size_t Index = DibIndexAt(Row, X, Bits);
                // An index beyond a shortened colour table gives black instead of a read past its
                // end.
                Dst[X] = ColorToPixel(Index < Image.Palette.size() ? Image.Palette[Index] : 0);
                break;
            }
            case 24:
                Dst[X] = (std::uint32_t(Row[3 * X + 2]) << 16) | (Row[3 * X + 1] << 8) | Row[3 * X];
                break;
            default:
                Dst[X] = ReadLE32(Row + 4 * X);
                // Remembers whether any alpha byte is set. If all are zero, the alpha counts as
                // unused and the mask alone decides; otherwise the whole image would come out
                // transparent.
                HasAlpha = HasAlpha || (Dst[X] >> 24) != 0;
                break;
            }
        }
    }
    Pos += XorRow * Height;
    if ((Size - Pos) / AndRow >= static_cast<std::size_t>(Height)) {
        for (int Y = 0; Y < Height; ++Y) {
            const Byte* Row = P + Pos + AndRow * (Height - 1 - Y);
            for (int X = 0; X < Width; ++X)
                Image.Mask[static_cast<std::size_t>(Y) * Width + X] = (Row[X / 8] >> (7 - X % 8)) & 1;
        }
    } else if (Bits != 32) {
        // Only an image with an alpha channel may do without its mask.
        return false;
    }
    // Alpha is reduced to a yes or no: below 128 the pixel also becomes transparent in the mask,
    // which is what MakeHandle goes by. A pixel already masked stays masked whatever its alpha.
    if (Bits == 32 && HasAlpha)
        for (std::size_t I = 0; I < N; ++I)
            if ((Image.Pixels[I] >> 24) < 128) Image.Mask[I] = 1;
    return true;
}

// The palette an image of 1/4/8 bits is written with: its own, else one
// made for it.
std::vector<COLORREF> PaletteFor(const TIconImage& Image) {
    // The image's own palette counts only when it fits the bit count. Otherwise 1 and 4 bits take
    // fixed palettes, and 8 bits collects the distinct colours in pixel order until 256 are found;
    // colours met later have to make do with an entry already there. The result is never empty.
    std::size_t Max = std::size_t(1) << Image.BitCount;
    if (!Image.Palette.empty() && Image.Palette.size() <= Max) return Image.Palette;
    if (Image.BitCount == 1) return {0x000000, 0xFFFFFF};
    if (Image.BitCount == 4) return std::vector<COLORREF>(VgaColors, VgaColors + 16);
    std::vector<COLORREF> P;
    for (std::uint32_t Pix : Image.Pixels) {
        COLORREF C = PixelToColor(Pix & 0xFFFFFF);
        if (std::find(P.begin(), P.end(), C) == P.end()) {
            if (P.size() == Max) break;
            P.push_back(C);
        }
    }
    if (P.empty()) P.push_back(0);
    return P;
}

// Appends one image in the layout ReadImage accepts: header, colour table, colour rows, mask rows.
// Pixels and Mask must each hold Width * Height entries, since both are indexed without a check.
void WriteImage(const TIconImage& Image, std::vector<Byte>& Out) {
    int W = Image.Width, H = Image.Height, Bits = Image.BitCount;
    std::vector<COLORREF> Palette = Bits <= 8 ? PaletteFor(Image) : std::vector<COLORREF>{};
    std::size_t XorRow = RowBytes(W, Bits), AndRow = RowBytes(W, 1);
    PutLE32(Out, 40);
    PutLE32(Out, static_cast<std::uint32_t>(W));
    PutLE32(Out, static_cast<std::uint32_t>(H * 2));
    PutLE16(Out, 1);
    PutLE16(Out, static_cast<std::uint16_t>(Bits));
    PutLE32(Out, BI_RGB);
    PutLE32(Out, static_cast<std::uint32_t>((XorRow + AndRow) * H));
    PutLE32(Out, 0);
    PutLE32(Out, 0);
    PutLE32(Out, 0);
    PutLE32(Out, 0);
    // The table is written full, padded with black, because the header above gives its colour
    // count as 0 and a reader then expects 2 to the power of Bits entries. A 4-bit image with 10
    // colours gets 6 black ones.
    if (Bits <= 8)
        for (std::size_t I = 0; I < (std::size_t(1) << Bits); ++I) {
            COLORREF C = I < Palette.size() ? Palette[I] : 0;
            Out.push_back(GetBValue(C));
            Out.push_back(GetGValue(C));
            Out.push_back(GetRValue(C));
            Out.push_back(0);
        }
    std::map<COLORREF, int> Index;
    for (int Y = H - 1; Y >= 0; --Y) {
        std::size_t Start = Out.size();
        // Growing Out with zeroes also fills the row's padding. Dst is fetched after the resize,
        // which may move the buffer.
        Out.resize(Start + XorRow, 0);
        Byte* Dst = &Out[Start];
        const std::uint32_t* Src = &Image.Pixels[static_cast<std::size_t>(Y) * W];
        for (int X = 0; X < W; ++X) {
            std::uint32_t P = Src[X];
            switch (Bits) {
            case 1:
            case 4:
            case 8: {
                DibPutIndex(Dst, X, Bits, CachedNearestIndex(Index, Palette, PixelToColor(P & 0xFFFFFF)));
                break;
            }
            case 24:
                DibPut24(Dst, X, P);
                break;
            default:
                for (int K = 0; K < 4; ++K)
                    Dst[4 * X + K] = static_cast<Byte>(P >> (8 * K));
                break;
            }
        }
    }
    for (int Y = H - 1; Y >= 0; --Y) {
        std::size_t Start = Out.size();
        Out.resize(Start + AndRow, 0);
        for (int X = 0; X < W; ++X)
            if (Image.Mask[static_cast<std::size_t>(Y) * W + X]) Out[Start + X / 8] |= Byte(0x80 >> (X % 8));
    }
}

bool ValidImage(const TIconImage& I) {
    std::size_t N = static_cast<std::size_t>(std::max(I.Width, 0)) * std::max(I.Height, 0);
    return I.Width >= 1 && I.Width <= 256 && I.Height >= 1 && I.Height <= 256 && ValidBits(I.BitCount) &&
           I.Pixels.size() == N && I.Mask.size() == N;
}

// The 32-bit pixels of a bitmap handle, top row first.
bool ReadHandlePixels(HBITMAP Bitmap, int W, int H, std::vector<std::uint32_t>& Pixels) {
    Pixels.assign(static_cast<std::size_t>(W) * H, 0);
    BITMAPINFO BI = TopDownInfo32(W, H);
    return GetDIBits(nullptr, Bitmap, 0, static_cast<UINT>(H), Pixels.data(), &BI, DIB_RGB_COLORS) > 0;
}

// A window-system icon or cursor made of Image.
HICON MakeHandle(const TIconImage& Image, bool IsCursor, TPoint HotSpot) {
    int W = Image.Width, H = Image.Height;
    std::size_t N = static_cast<std::size_t>(W) * H;
    // Monochrome rows are padded to 16 bits here, top-down, 1 = white.
    int Stride = ((W + 15) / 16) * 2;
    std::vector<Byte> MaskBits(static_cast<std::size_t>(Stride) * H, 0);
    std::vector<std::uint32_t> Colors(N);
    bool Alpha = Image.BitCount == 32;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            std::size_t I = static_cast<std::size_t>(Y) * W + X;
            bool Clear = Image.Mask[I] != 0;
            if (Clear) MaskBits[static_cast<std::size_t>(Y) * Stride + X / 8] |= Byte(0x80 >> (X % 8));
            // A see-through pixel of an alpha image shows the screen as it is;
            // in the others the colour is XORed there, as the format says.
            Colors[I] = Alpha && Clear ? 0 : Image.Pixels[I] & 0xFFFFFF;
        }
    HBITMAP Mask = CreateBitmap(W, H, 1, 1, MaskBits.data());
    HBITMAP Color = CreateBitmap(W, H, 1, 32, Colors.data());
    ICONINFO Info{IsCursor ? FALSE : TRUE, static_cast<DWORD>(HotSpot.x), static_cast<DWORD>(HotSpot.y), Mask,
                  Color};
    HICON Result = Mask && Color ? CreateIconIndirect(&Info) : nullptr;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
    // made.
    if (Mask) DeleteObject(Mask);
    if (Color) DeleteObject(Color);
    return Result;
}
} // namespace

TIcon::TIcon() = default;

TIcon::~TIcon() {
    FreeHandle();
}

// The handle is made from the current image, and GetHandle builds a new one on demand. Code that
// changes the images or the choice among them has to call this, otherwise the old picture goes on
// being drawn.
void TIcon::FreeHandle() {
    if (FHandle) DestroyIcon(FHandle);
    FHandle = nullptr;
}

// Falls back to the first image when none has the requested size. Among several of that size the
// deepest wins, and of equal ones the first, as the test is strict: 32 x 32 images of 4, 24 and 24
// bits give index 1.
void TIcon::ChooseImage() {
    FCurrent = FImages.empty() ? -1 : 0;
    int BestBits = -1;
    for (std::size_t I = 0; I < FImages.size(); ++I)
        if (FImages[I].Width == FRequestedWidth && FImages[I].Height == FRequestedHeight &&
            FImages[I].BitCount > BestBits) {
            BestBits = FImages[I].BitCount;
            FCurrent = static_cast<Integer>(I);
        }
}

const TIconImage* TIcon::Current() const {
    return FCurrent >= 0 && static_cast<std::size_t>(FCurrent) < FImages.size() ? &FImages[FCurrent]
                                                                                : nullptr;
}

Integer TIcon::GetWidth() const {
    const TIconImage* I = Current();
    return I ? I->Width : 0;
}

Integer TIcon::GetHeight() const {
    const TIconImage* I = Current();
    return I ? I->Height : 0;
}

void TIcon::SetWidth(Integer) {
    throw EInvalidGraphicOperation(SChangeIconSize);
}

void TIcon::SetHeight(Integer) {
    throw EInvalidGraphicOperation(SChangeIconSize);
}

// Nothing is scaled: this only changes which stored image is current. The request is kept, so a
// file loaded later is searched for it as well. When the choice stays the same, the handle is kept
// and no change is announced.
void TIcon::SetSize(Integer AWidth, Integer AHeight) {
    FRequestedWidth = AWidth;
    FRequestedHeight = AHeight;
    Integer Old = FCurrent;
    ChooseImage();
    if (FCurrent != Old) {
        FreeHandle();
        Changed(this);
    }
}

void TIcon::Assign(TPersistent* Source) {
    if (!Source) {
        FreeHandle();
        FImages.clear();
        FCurrent = -1;
        Changed(this);
        return;
    }
    if (auto* I = dynamic_cast<TIcon*>(Source)) {
        if (I == this) return;
        // The images are copied but not the handle, which stays with the source; this icon makes
        // its own when asked.
        FreeHandle();
        FImages = I->FImages;
        FIsCursor = I->FIsCursor;
        FHotSpot = I->FHotSpot;
        FRequestedWidth = I->FRequestedWidth;
        FRequestedHeight = I->FRequestedHeight;
        FCurrent = I->FCurrent;
        Changed(this);
        return;
    }
    if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        // The bitmap's transparent colour (when it draws transparently)
        // becomes the mask.
        if (B->GetEmpty()) {
            Assign(nullptr);
            return;
        }
        TBitmap Mask(B->GetWidth(), B->GetHeight());
        if (B->GetTransparent()) {
            COLORREF Key = ColorToRGB(B->GetTransparentColor() & 0xFFFFFF);
            for (int Y = 0; Y < B->GetHeight(); ++Y) {
                auto* Row = static_cast<std::uint32_t*>(Mask.GetScanLine(Y));
                for (int X = 0; X < B->GetWidth(); ++X)
                    Row[X] = B->PixelAt(X, Y) == Key ? 0xFFFFFF : 0;
            }
            LoadFromBitmaps(B, &Mask);
        } else
            LoadFromBitmaps(B, nullptr);
        return;
    }
    inherited::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest) {
    if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
        const TIconImage* I = Current();
        if (!I) {
            B->Assign(nullptr);
            return;
        }
        B->SetPixelFormat(I->BitCount == 32 ? pf32bit : pfDevice);
        B->SetSize(I->Width, I->Height);
        TCanvas* C = B->GetCanvas();
        // The fill has to come first: the icon is drawn through its mask, so what lies under the
        // transparent pixels stays part of the result.
        C->GetBrush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, I->Width, I->Height});
        C->Draw(0, 0, this);
        return;
    }
    inherited::AssignTo(Dest);
}

void TIcon::SetImage(const TIconImage& Image) {
    // Checked before anything is freed, so a refused image leaves the icon as it was. The
    // requested size is not consulted: the single image becomes current whatever its size.
    if (!ValidImage(Image)) throw EInvalidGraphic(SInvalidIcon);
    FreeHandle();
    FImages.assign(1, Image);
    FCurrent = 0;
    Changed(this);
}

void TIcon::LoadFromBitmaps(TBitmap* Image, TBitmap* Mask) {
    if (!Image || Image->GetEmpty() || Image->GetWidth() > 256 || Image->GetHeight() > 256)
        throw EInvalidGraphic(SInvalidIcon);
    TIconImage I;
    I.Width = Image->GetWidth();
    I.Height = Image->GetHeight();
    I.BitCount = Image->GetPixelFormat() == pf32bit ? 32 : 24;
    std::size_t N = static_cast<std::size_t>(I.Width) * I.Height;
    I.Pixels.resize(N);
    I.Mask.assign(N, 0);
    for (int Y = 0; Y < I.Height; ++Y)
        for (int X = 0; X < I.Width; ++X) {
            std::size_t K = static_cast<std::size_t>(Y) * I.Width + X;
            I.Pixels[K] = ColorToPixel(Image->PixelAt(X, Y));
            if (Mask && Mask->PixelAt(X, Y) == 0xFFFFFF) I.Mask[K] = 1;
            // A 32-bit image says its transparency through the alpha channel.
            if (I.BitCount == 32 && !I.Mask[K]) I.Pixels[K] |= 0xFF000000u;
        }
    SetImage(I);
}

COLORREF TIcon::PixelAt(int X, int Y) const {
    const TIconImage* I = Current();
    if (!I || X < 0 || Y < 0 || X >= I->Width || Y >= I->Height) return CLR_INVALID;
    return PixelToColor(I->Pixels[static_cast<std::size_t>(Y) * I->Width + X] & 0xFFFFFF);
}

bool TIcon::TransparentAt(int X, int Y) const {
    const TIconImage* I = Current();
    if (!I || X < 0 || Y < 0 || X >= I->Width || Y >= I->Height) return false;
    return I->Mask[static_cast<std::size_t>(Y) * I->Width + X] != 0;
}

void TIcon::LoadFromStream(TStream* Stream) {
    // Everything from the current position to the end is taken as one file, and the offsets in its
    // entries count from that position. The upper limit bounds the allocation made from the size
    // the stream reports, at 64 MiB.
    Int64 Size = Stream->GetSize() - Stream->GetPosition();
    if (Size < 6 || Size > 0x4000000) throw EInvalidGraphic(SInvalidIcon);
    std::vector<Byte> Data(static_cast<std::size_t>(Size));
    // Read may deliver less than asked. Data is cut to what came, and the checks below use that
    // length.
    Data.resize(static_cast<std::size_t>(Stream->Read(Data.data(), static_cast<LongInt>(Size))));
    if (Data.size() < 6) throw EInvalidGraphic(SInvalidIcon);
    int Type = ReadLE16(&Data[2]), Count = ReadLE16(&Data[4]);
    if (ReadLE16(&Data[0]) != 0 || (Type != 1 && Type != 2) || Count == 0 ||
        Data.size() < 6 + 16 * static_cast<std::size_t>(Count))
        throw EInvalidGraphic(SInvalidIcon);
    std::vector<TIconImage> Images;
    TPoint HotSpot{0, 0};
    for (int E = 0; E < Count; ++E) {
        const Byte* Entry = &Data[6 + 16 * static_cast<std::size_t>(E)];
        std::size_t Bytes = ReadLE32(Entry + 8), Offset = ReadLE32(Entry + 12);
        // Offset is tested first, so that the subtraction cannot wrap below zero. Adding Offset
        // and Bytes instead could overflow where std::size_t has 32 bits.
        if (Offset > Data.size() || Bytes > Data.size() - Offset) throw EInvalidGraphic(SInvalidIcon);
        if (IsPng(&Data[0] + Offset, Bytes)) continue;
        TIconImage Image;
        if (!ReadImage(&Data[0] + Offset, Bytes, Image)) throw EInvalidGraphic(SInvalidIcon);
        // The hot spot comes from the first image kept, not from the first entry: a skipped PNG
        // image before it does not count.
        if (Type == 2 && Images.empty()) HotSpot = TPoint{ReadLE16(Entry + 4), ReadLE16(Entry + 6)};
        Images.push_back(std::move(Image));
    }
    if (Images.empty()) throw EInvalidGraphic(SInvalidIcon);
    // The icon has not been touched up to here, so a file refused above leaves the old images in
    // place.
    FreeHandle();
    FImages = std::move(Images);
    FIsCursor = Type == 2;
    FHotSpot = FIsCursor ? HotSpot : TPoint{0, 0};
    ChooseImage();
    Changed(this);
}

void TIcon::SaveToStream(TStream* Stream) {
    if (FImages.empty()) throw EInvalidGraphic(SInvalidIcon);
    std::vector<Byte> Out;
    PutLE16(Out, 0);
    PutLE16(Out, FIsCursor ? 2 : 1);
    PutLE16(Out, static_cast<std::uint16_t>(FImages.size()));
    // The images are written aside first because each directory entry states its image's length
    // and offset. With two images the first body starts at 6 + 32 = 38, and the second at 38 plus
    // the first one's length.
    std::vector<std::vector<Byte>> Bodies;
    for (const TIconImage& I : FImages) {
        Bodies.emplace_back();
        WriteImage(I, Bodies.back());
    }
    std::size_t Offset = 6 + 16 * FImages.size();
    for (std::size_t K = 0; K < FImages.size(); ++K) {
        const TIconImage& I = FImages[K];
        Out.push_back(static_cast<Byte>(I.Width & 0xFF));
        Out.push_back(static_cast<Byte>(I.Height & 0xFF));
        Out.push_back(static_cast<Byte>(I.BitCount < 8 ? 1 << I.BitCount : 0));
        Out.push_back(0);
        PutLE16(Out, static_cast<std::uint16_t>(FIsCursor ? FHotSpot.x : 1));
        PutLE16(Out, static_cast<std::uint16_t>(FIsCursor ? FHotSpot.y : I.BitCount));
        PutLE32(Out, static_cast<std::uint32_t>(Bodies[K].size()));
        PutLE32(Out, static_cast<std::uint32_t>(Offset));
        Offset += Bodies[K].size();
    }
    for (const auto& B : Bodies)
        Out.insert(Out.end(), B.begin(), B.end());
    Stream->WriteBuffer(Out.data(), static_cast<LongInt>(Out.size()));
}

void TIcon::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
    TResourceStream Stream(Instance, ResName, RT_ICON);
    LoadFromStream(&Stream);
}

// The handle is made on first use and kept. Null comes back when there is no image or the window
// system could not make the icon, and a failed attempt is repeated at the next call.
HICON TIcon::GetHandle() {
    if (!FHandle) {
        const TIconImage* I = Current();
        if (I) FHandle = MakeHandle(*I, FIsCursor, FHotSpot);
    }
    return FHandle;
}

// GetHandle runs first, so that there is something to hand over even if nothing was drawn yet.
// Clearing FHandle without DestroyIcon is what passes the ownership on; the next GetHandle makes a
// fresh one.
HICON TIcon::ReleaseHandle() {
    HICON H = GetHandle();
    FHandle = nullptr;
    return H;
}

void TIcon::SetHandle(HICON Value) {
    if (Value == FHandle) return;
    ICONINFO Info{};
    if (!Value || !GetIconInfo(Value, &Info)) {
        FreeHandle();
        FImages.clear();
        FCurrent = -1;
        Changed(this);
        return;
    }
    BITMAP BM{};
    GetObject(Info.hbmMask, sizeof(BM), &BM);
    TIconImage I;
    I.Width = BM.bmWidth;
    // Without a colour bitmap the mask bitmap holds both halves, one above the other, and is twice
    // the icon's height: 32 x 64 means a 32 x 32 icon.
    I.Height = Info.hbmColor ? BM.bmHeight : BM.bmHeight / 2;
    std::vector<std::uint32_t> MaskPixels;
    if (I.Width > 0 && I.Height > 0 && ReadHandlePixels(Info.hbmMask, BM.bmWidth, BM.bmHeight, MaskPixels)) {
        std::size_t N = static_cast<std::size_t>(I.Width) * I.Height;
        I.Mask.resize(N);
        for (std::size_t K = 0; K < N; ++K)
            I.Mask[K] = (MaskPixels[K] & 0xFFFFFF) != 0;
        if (Info.hbmColor) {
            ReadHandlePixels(Info.hbmColor, I.Width, I.Height, I.Pixels);
            for (auto& P : I.Pixels)
                P &= 0xFFFFFF;
            I.BitCount = 24;
        } else {
            // A monochrome icon keeps its colour half below the mask.
            I.Pixels.assign(MaskPixels.begin() + static_cast<std::ptrdiff_t>(N), MaskPixels.end());
            for (auto& P : I.Pixels)
                P &= 0xFFFFFF;
            I.BitCount = 1;
        }
    }
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
    DeleteObject(Info.hbmMask);
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    FreeHandle();
    FImages.clear();
    if (ValidImage(I)) FImages.push_back(std::move(I));
    FCurrent = FImages.empty() ? -1 : 0;
    FIsCursor = !Info.fIcon;
    FHotSpot =
        FIsCursor ? TPoint{static_cast<LONG>(Info.xHotspot), static_cast<LONG>(Info.yHotspot)} : TPoint{0, 0};
    // The adopted handle is kept as it is when its image could be read. Otherwise it is destroyed,
    // since ownership had already passed to the icon.
    FHandle = FImages.empty() ? nullptr : Value;
    if (!FHandle) DestroyIcon(Value);
    Changed(this);
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
    HICON H = GetHandle();
    if (!H) return;
    DrawIconEx(ACanvas->GetHandle(), Rect.Left, Rect.Top, H, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top,
               0, nullptr, DI_NORMAL);
}

// ------------------------------------------------------------------ resources
namespace {
HICON LoadResourceHandle(HINSTANCE Instance, const AnsiString& ResName, const char* Type, bool Cursor) {
    if (!FindResourceA(Instance, ResName.c_str(), Type)) return nullptr;
    try {
        TResourceStream Stream(Instance, ResName, Type);
        TIcon Icon;
        Icon.LoadFromStream(&Stream);
        // The flag and the hot spot are corrected before ReleaseHandle, because the handle is
        // built from them there and their setters do not rebuild it.
        if (Icon.GetIsCursor() != Cursor) {
            // An icon file under the cursor type points at its middle; a
            // cursor file under the icon type is an icon all the same.
            Icon.SetHotSpot(Cursor ? TPoint{Icon.GetWidth() / 2, Icon.GetHeight() / 2} : TPoint{0, 0});
            Icon.SetIsCursor(Cursor);
        }
        // ReleaseHandle takes the handle out of the local icon, whose destructor would otherwise
        // destroy it.
        return Icon.ReleaseHandle();
    } catch (const Exception&) {
        return nullptr;
    }
}
} // namespace

HCURSOR LoadCursorFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
    return LoadResourceHandle(Instance, ResName, RT_CURSOR, true);
}

HICON LoadIconFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
    return LoadResourceHandle(Instance, ResName, RT_ICON, false);
}
