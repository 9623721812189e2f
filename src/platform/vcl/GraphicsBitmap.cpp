// Graphics and the bitmap: device-independent bitmaps read and written,
// pixel formats, transparency and the bitmap's canvas.
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"

#include "platform/vcl/VclInternal.h"

#include "platform/os/FileReplace.h"
#include "platform/rtl/Resources.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Gdi.h"
#include "platform/win/Surface.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <span>

#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
#include <immintrin.h>
#endif

// ------------------------------------------------------------------ graphic
void TGraphic::LoadFromFile(const AnsiString& FileName) {
    // The deny-write share mode keeps others from changing the file while it is decoded. The
    // stream is a local, so the file is closed even when LoadFromStream throws.
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TGraphic::SaveToFile(const AnsiString& FileName) {
    // Encoded whole first, then written beside the file and over it: a
    // picture that cannot be encoded, or a disk that runs full, leaves the
    // file as it was.
    TMemoryStream Data;
    SaveToStream(&Data);
    SaveStreamReplacing(FileName, &Data);
}

void TGraphic::LoadFromClipboardFormat(UINT) {
    throw EInvalidGraphic("Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat() {
    throw EInvalidGraphic("Unsupported clipboard format");
}

// Setting the value it already has returns early, so OnChange does not fire for nothing.
void TGraphic::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    Changed(this);
}

// Setting true takes the same path as a real edit and so fires OnChange too; setting false only
// clears the flag, without a notification.
void TGraphic::SetModified(bool Value) {
    if (Value)
        Changed(this);
    else
        FModified = false;
}

void TGraphic::Changed(TObject*) {
    // The flag is set before the handler runs, so a handler that looks at it already sees the
    // graphic as modified.
    FModified = true;
    if (FOnChange) FOnChange(this);
}

// ------------------------------------------------------------------ bitmap
namespace {
const char* const SInvalidBitmap = "Bitmap image is not valid";

// Run-length compressions of 8- and 4-bit bitmaps.
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;

// Expands BI_RLE8 / BI_RLE4 data into one palette index per pixel, top row
// first. The data is a sequence of byte pairs, rows from the bottom:
//   N > 0, V       N pixels of V (RLE4: the two nibbles of V in turn)
//   0, 0           end of the row: on to the start of the next one
//   0, 1           end of the bitmap
//   0, 2, DX, DY   move DX pixels right and DY rows up
//   0, N >= 3      N pixels follow as they are (RLE4: two to a byte), padded
//                  to an even number of bytes
// Pixels nothing sets keep index 0. Runs that go past the row or the image
// are clipped, and data that ends early leaves the rest unset: nothing is
// ever written outside Out.
void DecodeRle(const Byte* P, std::size_t N, int Bits, int W, int H, std::vector<Byte>& Out) {
    Out.assign(static_cast<std::size_t>(W) * H, 0);
    // 64-bit positions, because the moves in the data add up to 255 each time and nothing limits
    // how many moves a row may hold.
    Int64 X = 0, Y = 0;
    auto Put = [&](Byte Index) {
        // The data counts rows from the bottom, Out from the top. With W = 4 and H = 3 the first
        // pixel (X 0, Y 0) lands at index 8, the start of the last row.
        if (X < W && Y < H) Out[static_cast<std::size_t>(H - 1 - Y) * W + X] = Index;
        // X stops counting once it is past the row, so the rest of an overlong run is dropped
        // until an end-of-row code sets X back to 0.
        if (X <= W) ++X;
    };
    std::size_t I = 0;
    // A lone last byte is not a pair and is ignored; reaching row H ends the decoding even without
    // an end-of-bitmap code.
    while (I + 2 <= N && Y < H) {
        Byte Count = P[I], Value = P[I + 1];
        I += 2;
        if (Count) {
            // For RLE4 the pair 05 12 gives the indices 1, 2, 1, 2, 1: even positions take the
            // high nibble, odd ones the low nibble.
            for (int K = 0; K < Count; ++K)
                Put(Bits == 8 ? Value : static_cast<Byte>(K % 2 == 0 ? Value >> 4 : Value & 0x0F));
            continue;
        }
        switch (Value) {
        case 0:
            X = 0;
            ++Y;
            break;
        case 1:
            return;
        case 2:
            // A move whose two distance bytes are cut off ends the decoding, and the pixels set so
            // far stay.
            if (I + 2 > N) return;
            X += P[I];
            Y += P[I + 1];
            I += 2;
            break;
        default: {
            // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes, and the padding step below then skips
            // 4.
            std::size_t Bytes = Bits == 8 ? Value : (Value + 1u) / 2;
            for (std::size_t K = 0; K < Value; ++K) {
                std::size_t At = I + (Bits == 8 ? K : K / 2);
                // Checked per pixel, so a literal run cut short by the end of the data still
                // yields the pixels that are there.
                if (At >= N) return;
                Put(Bits == 8 ? P[At] : static_cast<Byte>(K % 2 == 0 ? P[At] >> 4 : P[At] & 0x0F));
            }
            I += Bytes + (Bytes & 1);
            break;
        }
        }
    }
}

// The 15-bit format counts as 16, since its pixels are stored in two bytes. Formats not named
// here, pfDevice among them, count as 32.
int BitsOf(TPixelFormat F) {
    switch (F) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    default:
        return 32;
    }
}

// Expands a masked channel to 8 bits, its shift and range found once.
struct TChannel {
    std::uint32_t Mask = 0, Max = 1;
    int Shift = 0;
    explicit TChannel(std::uint32_t AMask) : Mask(AMask) {
        // A zero mask has no set bit, so the shift search below would not end. The channel keeps
        // Mask 0 and reads as 0 for any pixel.
        if (!Mask) return;
        while (!((Mask >> Shift) & 1))
            ++Shift;
        // For the mask 0x07E0 the shift is 5 and Max is 63, the largest value the channel can
        // hold.
        Max = Mask >> Shift;
    }
    Byte operator()(std::uint32_t Pixel) const {
        if (!Mask) return 0;
        const std::uint32_t V = (Pixel & Mask) >> Shift;
        // Adding half of Max rounds to the nearest value. With Max 31, V = 16 gives (4080 + 15) /
        // 31 = 132, while 0 stays 0 and 31 becomes 255.
        return static_cast<Byte>((V * 255 + Max / 2) / Max);
    }
};

// Rows of stored pixels as 32-bit words, a row at a time; the loops that
// the compiler can widen are built for the wider vector units too.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
#define KELDRO_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define KELDRO_ROW_LOOP
#endif

// 1 bit: eight pixels from each byte, the first in the high bit; Octets
// holds the eight pixels of each byte value.
void ExpandRow1(std::uint32_t* Dst, const Byte* Src, int N, const std::uint32_t (*Octets)[8]) {
    int X = 0;
    for (; X + 8 <= N; X += 8)
        std::memcpy(Dst + X, Octets[Src[X >> 3]], sizeof Octets[0]);
    // A row whose width is no multiple of 8 uses only the first pixels of its last byte: with N =
    // 10, the second byte gives its two high bits. Copying all eight would write past the row.
    if (X < N) std::memcpy(Dst + X, Octets[Src[X >> 3]], sizeof(std::uint32_t) * (N - X));
}

// 4 bits: two pixels from each byte, the first in the high half; Pairs
// holds the two pixels of each byte value.
void ExpandRow4Plain(std::uint32_t* Dst, const Byte* Src, int N, const std::uint64_t* Pairs) {
    int X = 0;
    for (; X + 2 <= N; X += 2)
        std::memcpy(Dst + X, &Pairs[Src[X >> 1]], sizeof(std::uint64_t));
    // An odd width leaves one pixel, the high half of the last byte, which the table keeps in the
    // low 32 bits of the pair.
    if (X < N) Dst[X] = static_cast<std::uint32_t>(Pairs[Src[X >> 1]]);
}

#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
// Eight pixels from four bytes at a time: each byte doubled, its halves
// shifted into words, and the sixteen palette words picked by permutation.
__attribute__((target("avx2"))) void ExpandRow4Wide(std::uint32_t* Dst, const Byte* Src, int N,
                                                    const std::uint32_t* Lut, const std::uint64_t* Pairs) {
    // The permutation looks at only the low three bits of an index, so the sixteen entries are
    // held as two halves of eight and looked up in both.
    const __m256i Low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Lut));
    const __m256i High = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Lut + 8));
    const __m256i Shifts = _mm256_setr_epi32(4, 0, 4, 0, 4, 0, 4, 0);
    const __m256i Fifteen = _mm256_set1_epi32(15), Eight = _mm256_set1_epi32(8);
    int X = 0;
    for (; X + 8 <= N; X += 8) {
        std::int32_t Four;
        std::memcpy(&Four, Src + (X >> 1), sizeof Four);
        const __m128i Bytes = _mm_cvtsi32_si128(Four);
        // Byte 0x12 is doubled to 0x12, 0x12; shifted by 4 and by 0 and cut to four bits, it gives
        // the indices 1 and 2, the high half first as the format wants.
        const __m256i Index = _mm256_and_si256(
            _mm256_srlv_epi32(_mm256_cvtepu8_epi32(_mm_unpacklo_epi8(Bytes, Bytes)), Shifts), Fifteen);
        // Bit 3 of the index chooses the half: index 11 has it set and takes word 3 of High, index
        // 3 takes word 3 of Low.
        const __m256i Picked = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(Low, Index),
                                                  _mm256_permutevar8x32_epi32(High, Index),
                                                  _mm256_cmpeq_epi32(_mm256_and_si256(Index, Eight), Eight));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + X), Picked);
    }
    // At most seven pixels are left. X is a multiple of 8 here, so X >> 1 falls on a whole byte
    // and the plain loop starts at a high half.
    ExpandRow4Plain(Dst + X, Src + (X >> 1), N - X, Pairs);
}

void ExpandRow4(std::uint32_t* Dst, const Byte* Src, int N, const std::uint32_t* Lut, const std::uint64_t* Pairs) {
    // The processor is asked once, on the first call; the AVX2 routine must not run where the
    // instructions are missing.
    static const bool Wide = __builtin_cpu_supports("avx2");
    if (Wide) return ExpandRow4Wide(Dst, Src, N, Lut, Pairs);
    ExpandRow4Plain(Dst, Src, N, Pairs);
}
#else
void ExpandRow4(std::uint32_t* Dst, const Byte* Src, int N, const std::uint32_t*, const std::uint64_t* Pairs) {
    ExpandRow4Plain(Dst, Src, N, Pairs);
}
#endif

// 24 bits: B, G, R; each pixel read as a word whose fourth byte is dropped,
// but the last, whose word could end past the row.
void ExpandRow24Plain(std::uint32_t* Dst, const Byte* Src, int N) {
    int X = 0;
    for (; X + 1 < N; ++X) {
        std::uint32_t P;
        std::memcpy(&P, Src + 3 * X, sizeof P);
        // Read as a little-endian word, the bytes B, G, R become 0x00RRGGBB, the layout the bitmap
        // keeps its pixels in. The mask removes the blue of the next pixel.
        Dst[X] = P & 0x00FFFFFFu;
    }
    for (; X < N; ++X)
        Dst[X] = (std::uint32_t(Src[3 * X + 2]) << 16) | (std::uint32_t(Src[3 * X + 1]) << 8) | Src[3 * X];
}

#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
// Eight pixels at a time: two runs of four, each spread to words by one
// byte shuffle. A run's 16-byte load reads 4 bytes past its 12, so the
// last pixels go the plain way.
__attribute__((target("avx2"))) void ExpandRow24Wide(std::uint32_t* Dst, const Byte* Src, int N) {
    // A selector of -1 writes a zero byte, which clears the fourth byte of the word without a
    // separate mask.
    const __m256i Spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                            5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int X = 0;
    // The second load ends at byte 28 of the group, 4 bytes past its eight pixels. Nine pixels are
    // only 27 bytes, so ten must remain in the row for the load to stay inside it.
    for (; X + 10 <= N; X += 8) {
        const Byte* P = Src + 3 * X;
        const __m256i Runs = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 12)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + X), _mm256_shuffle_epi8(Runs, Spread));
    }
    ExpandRow24Plain(Dst + X, Src + 3 * X, N - X);
}

void ExpandRow24(std::uint32_t* Dst, const Byte* Src, int N) {
    static const bool Wide = __builtin_cpu_supports("avx2");
    if (Wide) return ExpandRow24Wide(Dst, Src, N);
    ExpandRow24Plain(Dst, Src, N);
}
#else
void ExpandRow24(std::uint32_t* Dst, const Byte* Src, int N) {
    ExpandRow24Plain(Dst, Src, N);
}
#endif

// 32 bits: B, G, R and a fourth byte that is not kept.
KELDRO_ROW_LOOP void ExpandRow32(std::uint32_t* Dst, const Byte* Src, int N) {
    for (int X = 0; X < N; ++X) {
        std::uint32_t P;
        // Copied with memcpy because Src is a byte pointer with no promise of word alignment.
        std::memcpy(&P, Src + 4 * X, sizeof P);
        Dst[X] = P & 0x00FFFFFFu;
    }
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer AWidth, Integer AHeight) {
    NewImage(AWidth, AHeight);
}

TBitmap::~TBitmap() {
    // The canvas goes first: its destructor takes the bitmap out of the device context, and GDI
    // does not delete a bitmap that is still selected into one.
    delete FCanvas;
    if (FHandle) DeleteObject(FHandle);
}

// Replaces the pixels and drops the old ones. Format, palette and transparency stay as they are
// and Changed is not called; both are left to the callers. With Clear false the new pixels hold
// nothing defined, so the caller must write all of them.
void TBitmap::NewImage(Integer AWidth, Integer AHeight, bool Clear) {
    if (FCanvas) FCanvas->FreeContext();
    DeleteGdiHandle(FHandle);
    FBits = nullptr;
    // Negative sides count as 0. One zero side is enough for an empty bitmap, but the other side
    // is kept: 10 by 0 still reports a width of 10.
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    if (FWidth == 0 || FHeight == 0) return;
    // The limit is 67,108,864 pixels, 256 MB at four bytes each, so 8192 by 8192 just fits. The
    // product is taken in 64 bits because two large sides would overflow an int.
    if (static_cast<Int64>(FWidth) * FHeight > 0x4000000) {
        FWidth = FHeight = 0;
        throw EOutOfResources("Out of system resources");
    }
    BITMAPINFO BI = TopDownInfo32(FWidth, FHeight);
    BI.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    FHandle = Clear ? CreateDIBSection(nullptr, &BI, DIB_RGB_COLORS, &Bits, nullptr, 0)
                    : GdiCreateUnsetSection(FWidth, FHeight, &Bits);
    if (!FHandle || !Bits) {
        // The sizes are reset before the throw, so a failed allocation leaves a consistent empty
        // bitmap rather than sizes without pixels.
        FWidth = FHeight = 0;
        FHandle = nullptr;
        throw EOutOfResources("Out of system resources");
    }
    FBits = static_cast<std::uint32_t*>(Bits);
    // A fresh image is white with a zero top byte, stored as 0x00RRGGBB.
    if (Clear) std::fill(FBits, FBits + static_cast<std::size_t>(FWidth) * FHeight, 0x00FFFFFFu);
}

std::uint32_t* TBitmap::NewUnsetImage(Integer AWidth, Integer AHeight) {
    // Stricter than NewImage, which takes such sizes as an empty bitmap: the caller is about to
    // write through the returned pointer, so there must be pixels behind it.
    if (AWidth <= 0 || AHeight <= 0) throw EInvalidGraphic(SInvalidBitmap);
    NewImage(AWidth, AHeight, false);
    return FBits;
}

// The returned words are 32-bit colours even here, not palette indices; Format and Palette come
// into play when the image is reduced or saved. The caller fills in the pixels and reports the
// change itself.
std::uint32_t* TBitmap::NewIndexedImage(Integer AWidth, Integer AHeight, TPixelFormat Format,
                                        std::vector<COLORREF> Palette) {
    if (AWidth <= 0 || AHeight <= 0 || (Format != pf1bit && Format != pf4bit && Format != pf8bit))
        throw EInvalidGraphic(SInvalidBitmap);
    NewImage(AWidth, AHeight, false);
    FPalette = std::move(Palette);
    FPixelFormat = Format;
    return FBits;
}

// Keeps the top left corner of the image and leaves the added area white: going from 4 by 4 to 6
// by 3 keeps a 4 by 3 block.
void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
    if (AWidth == FWidth && AHeight == FHeight) return;
    std::vector<std::uint32_t> Old;
    int OW = FWidth, OH = FHeight;
    if (FBits) {
        // GDI may hold drawing calls back in a batch. They must reach the memory before the pixels
        // are read directly, or the copy would miss the latest drawing.
        GdiFlush();
        Old.assign(FBits, FBits + static_cast<std::size_t>(OW) * OH);
    }
    NewImage(AWidth, AHeight);
    // When either image is empty one of these limits is 0, so neither the null FBits nor the empty
    // Old is touched.
    for (int Y = 0; Y < std::min(OH, FHeight); ++Y)
        for (int X = 0; X < std::min(OW, FWidth); ++X)
            FBits[static_cast<std::size_t>(Y) * FWidth + X] = Old[static_cast<std::size_t>(Y) * OW + X];
    Changed(this);
}

void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage(0, 0);
        Changed(this);
        return;
    }
    if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        // Without this check NewImage would free the pixels that are about to be copied.
        if (B == this) return;
        NewImage(B->FWidth, B->FHeight);
        if (B->FBits) {
            GdiFlush();
            // Both images have the same size and no gaps between rows of 32-bit words, so one
            // block copy does. An empty source has no pixels and skips it.
            std::memcpy(FBits, B->FBits, static_cast<std::size_t>(FWidth) * FHeight * 4);
        }
        FPixelFormat = B->FPixelFormat;
        FPalette = B->FPalette;
        FTransparentColor = B->FTransparentColor;
        FTransparentMode = B->FTransparentMode;
        // The setter fires Changed itself when the flag differs, so OnChange may fire twice during
        // one Assign.
        SetTransparent(B->GetTransparent());
        Changed(this);
        return;
    }
    inherited::Assign(Source);
}

TCanvas* TBitmap::GetCanvas() {
    // The canvas is made on first use and belongs to the bitmap. Its change event is tied to
    // Changed, so drawing on it marks the bitmap modified and reaches the bitmap's own OnChange.
    if (!FCanvas) {
        FCanvas = new TBitmapCanvas(this);
        FCanvas->SetOnChange(TNotifyEvent(this, &TBitmap::Changed));
    }
    return FCanvas;
}

HDC TBitmap::CanvasDC() {
    return GetCanvas()->GetHandle();
}

HBITMAP TBitmap::GetHandle() {
    // A bitmap lives in one device context at a time: whoever asks for the
    // handle may select it, so the canvas lets it go.
    if (FCanvas) FCanvas->FreeContext();
    return FHandle;
}

HBITMAP TBitmap::ReleaseHandle() {
    // The caller takes the pixels with the handle; the bitmap is empty after.
    if (FCanvas) FCanvas->FreeContext();
    HBITMAP H = FHandle;
    FHandle = nullptr;
    FBits = nullptr;
    FWidth = FHeight = 0;
    return H;
}

void TBitmap::LoadFromClipboardFormat(UINT AFormat) {
    // Only CF_BITMAP is taken; another format leaves H null and throws before the current image is
    // touched.
    HBITMAP H = AFormat == CF_BITMAP ? GetClipboardBitmap() : nullptr;
    if (!H) throw EInvalidGraphic("Unsupported clipboard format");
    SetHandle(H); // the bitmap takes the copy over
}

void TBitmap::SaveToClipboardFormat() {
    SetClipboardBitmap(GetHandle());
}

// Copies the pixels out of Value into a section of its own and then deletes Value, so the caller
// must not use that handle afterwards. GetHandle therefore returns a different handle from the one
// passed in.
void TBitmap::SetHandle(HBITMAP Value) {
    // The bitmap's own handle must not go further: NewImage would delete it before its pixels were
    // read.
    if (Value == FHandle) return;
    BITMAP BM{};
    // A null handle, or one that GDI does not know as a bitmap, empties the image.
    if (!Value || GetObject(Value, sizeof(BM), &BM) == 0) {
        NewImage(0, 0);
        Changed(this);
        return;
    }
    NewImage(BM.bmWidth, BM.bmHeight);
    if (FBits) {
        BITMAPINFO BI = TopDownInfo32(FWidth, FHeight);
        // GDI converts whatever depth Value has to the 32-bit, top-down layout of FBits.
        GetDIBits(nullptr, Value, 0, FHeight, FBits, &BI, DIB_RGB_COLORS);
    }
    FPixelFormat = BM.bmBitsPixel == 1 ? pf1bit : pfDevice;
    DeleteObject(Value);
    Changed(this);
}

// Row 0 is the top row, and the pixels are 32-bit words whatever the pixel format says. The
// pointer is good until the image is replaced, and writing through it does not call Changed.
void* TBitmap::GetScanLine(Integer Row) {
    if (Row < 0 || Row >= FHeight || !FBits) throw EInvalidGraphicOperation("Scan line index out of range");
    GdiFlushBitmap(FHandle);
    return FBits + static_cast<std::size_t>(Row) * FWidth;
}

COLORREF TBitmap::PixelAt(int X, int Y) const {
    // Unlike GetScanLine, a position outside the image gives CLR_INVALID and no exception.
    if (!FBits || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return CLR_INVALID;
    GdiFlushBitmap(FHandle);
    return PixelToColor(FBits[static_cast<std::size_t>(Y) * FWidth + X] & 0xFFFFFF);
}

void TBitmap::Dormant() {
    // Only the device context is given up; the pixels stay, and the context is made again when the
    // canvas next needs it.
    if (FCanvas) FCanvas->FreeContext();
}

TColor TBitmap::GetTransparentColor() {
    TColor Result;
    if (FTransparentColor == clDefault) {
        if (GetMonochrome())
            Result = clWhite;
        else
            Result = GetEmpty() ? clWhite : static_cast<TColor>(PixelAt(0, FHeight - 1));
    } else
        Result = static_cast<TColor>(ColorToRGB(FTransparentColor));
    // The extra bit in the top byte is not part of the colour, so users of the result mask it off:
    // pure red comes back as 0x020000FF, and & 0xFFFFFF restores 0x0000FF.
    return Result | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentColor = Value;
    // The mode follows from the colour, which keeps the two from disagreeing: clDefault means
    // automatic, any other value fixed.
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    if (Value == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(GetTransparentColor() & 0xFFFFFF);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    HDC Src = CanvasDC();
    HDC Dest = ACanvas->GetHandle();
    int W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    // The transparent path leaves out pixels of the transparent colour and does not use the
    // canvas's copy mode, which counts only for the plain stretch below.
    if (GetTransparent())
        TransparentBlt(Dest, Rect.Left, Rect.Top, W, H, Src, 0, 0, FWidth, FHeight,
                       static_cast<UINT>(ColorToRGB(GetTransparentColor() & 0xFFFFFF)));
    else
        StretchBlt(Dest, Rect.Left, Rect.Top, W, H, Src, 0, 0, FWidth, FHeight, ACanvas->GetCopyMode());
}

// Makes sure FPalette has between 1 and 2^Bits entries for 1, 4 or 8 bits. It leaves the pixels
// alone; ReducePixels and SaveToStream map them to the palette afterwards.
void TBitmap::BuildPalette(int Bits) {
    std::size_t Max = std::size_t(1) << Bits;
    if (!FPalette.empty() && FPalette.size() <= Max) {
        // A fixed palette stays; an 8-bit one of the image's own colours is
        // rebuilt when drawing has added colours it lacks.
        if (Bits < 8 || FPalette.size() == Max) return;
        // Searched in a sorted copy, because the order of FPalette itself is what indices refer to
        // and must not change.
        std::vector<COLORREF> Sorted = FPalette;
        std::sort(Sorted.begin(), Sorted.end());
        bool All = true;
        GdiFlush();
        // Neighbouring pixels mostly share a colour: one found needs no second
        // search, nor does one of the colours found last (one a slot).
        std::uint32_t Last = 0xFFFFFFFFu;
        std::vector<std::uint32_t> Found(4096, 0); // pixel + 1; 0 for none
        for (std::size_t I = 0, N = static_cast<std::size_t>(FWidth) * FHeight; I < N && All; ++I) {
            const std::uint32_t P = FBits[I] & 0xFFFFFF;
            if (P == Last) continue;
            Last = P;
            // The multiplication scatters similar colours, and the top 12 bits of the 32-bit
            // product give a slot from 0 to 4095. Two colours sharing a slot just replace each
            // other, which costs a repeated search but gives no wrong answer.
            std::uint32_t& Slot = Found[static_cast<std::uint32_t>(P * 0x9E3779B1u) >> 20];
            if (Slot == P + 1) continue;
            // The first colour the palette lacks makes All false and ends the loop, and the
            // palette is then built anew.
            All = std::binary_search(Sorted.begin(), Sorted.end(), PixelToColor(P));
            Slot = P + 1;
        }
        if (All) return;
    }
    FPalette.clear();
    if (Bits == 1) {
        FPalette = {0x000000, 0xFFFFFF};
        return;
    }
    if (Bits == 4) {
        FPalette.assign(VgaColors, VgaColors + 16);
        return;
    }
    // 8 bits: the image's own colours when they fit, else a colour cube and greys.
    std::map<COLORREF, int> Seen;
    GdiFlush();
    std::uint32_t Last = 0xFFFFFFFFu;
    // Stops as soon as a 257th colour turns up, since the own-colour palette is then ruled out and
    // the rest of the image need not be counted.
    for (std::size_t I = 0, N = static_cast<std::size_t>(FWidth) * FHeight; I < N && Seen.size() <= 256; ++I) {
        const std::uint32_t P = FBits[I] & 0xFFFFFF;
        if (P == Last) continue;
        Seen.emplace(PixelToColor(P), 0);
        Last = P;
    }
    if (Seen.size() <= 256) {
        // The map holds each colour once and in ascending order, so the same set of colours gives
        // the same palette wherever they lie in the image.
        for (auto& [C, _] : Seen)
            FPalette.push_back(C);
        return;
    }
    // Six levels per channel, 0 to 255 in steps of 51, make 216 colours; with the 40 greys below
    // the palette has exactly 256.
    for (int R = 0; R < 6; ++R)
        for (int G = 0; G < 6; ++G)
            for (int B = 0; B < 6; ++B)
                FPalette.push_back(RGB(R * 51, G * 51, B * 51));
    for (int I = 0; I < 40; ++I) {
        // The greys run from 255 / 41 = 6 up to 10200 / 41 = 248. Black and white are already in
        // the cube.
        int V = 255 * (I + 1) / 41;
        FPalette.push_back(RGB(V, V, V));
    }
}

// Changes the stored pixels to colours the current format can hold, while the storage itself stays
// at 32 bits. What is rounded away here does not come back when a deeper format is set later.
void TBitmap::ReducePixels() {
    if (!FBits) return;
    GdiFlush();
    std::size_t N = static_cast<std::size_t>(FWidth) * FHeight;
    switch (FPixelFormat) {
    case pf1bit:
        // What a monochrome conversion does: the background (white) stays
        // white, every other colour becomes black.
        for (std::size_t I = 0; I < N; ++I)
            FBits[I] = (FBits[I] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
        FPalette = {0x000000, 0xFFFFFF};
        break;
    case pf4bit:
    case pf8bit: {
        // Must come before the loop, which picks from FPalette. An 8-bit image of up to 256
        // colours whose palette is built from them keeps its pixels unchanged.
        BuildPalette(BitsOf(FPixelFormat));
        // The nearest entry is searched once per distinct colour; further pixels of that colour
        // reuse the answer.
        std::map<COLORREF, COLORREF> Cache;
        for (std::size_t I = 0; I < N; ++I) {
            COLORREF C = PixelToColor(FBits[I] & 0xFFFFFF);
            auto It = Cache.find(C);
            if (It == Cache.end()) It = Cache.emplace(C, FPalette[NearestIndex(FPalette, C)]).first;
            FBits[I] = ColorToPixel(It->second);
        }
        break;
    }
    case pf15bit:
    case pf16bit:
        for (std::size_t I = 0; I < N; ++I) {
            // The values a 16-bit pixel expands to when read back.
            std::uint32_t P = FBits[I];
            std::uint32_t GMask = FPixelFormat == pf16bit ? 0xFC : 0xF8;
            // Drops the low bits and scales back with the rounding of TChannel: 200 in five bits
            // is 25 and returns as (6375 + 15) / 31 = 206, in six bits it is 50 and returns as
            // 202.
            auto Expand = [](std::uint32_t V, std::uint32_t Mask) {
                std::uint32_t Max = Mask == 0xFC ? 63 : 31, Shift = Mask == 0xFC ? 2 : 3;
                return ((V >> Shift) * 255 + Max / 2) / Max;
            };
            FBits[I] = (Expand((P >> 16) & 0xFF, 0xF8) << 16) | (Expand((P >> 8) & 0xFF, GMask) << 8) |
                       Expand(P & 0xFF, 0xF8);
        }
        break;
    default:
        break;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    // Refused before anything is assigned, so the bitmap keeps its format and pixels.
    if (Value == pfCustom) throw EInvalidGraphic("Invalid pixel format");
    FPixelFormat = Value;
    // Without a palette, a later return to 8 bits or fewer builds a fresh one. Going straight from
    // 8 to 4 bits keeps a palette of 16 entries or fewer.
    if (BitsOf(Value) > 8) FPalette.clear();
    ReducePixels();
    Changed(this);
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == GetMonochrome()) return;
    // Switching monochrome off changes only the format; the pixels stay the black and white they
    // were reduced to.
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

void TBitmap::LoadFromStream(TStream* Stream) {
    // The image is taken to run from the current position to the end of the stream, and it must
    // begin with the file header.
    Int64 Size = Stream->GetSize() - Stream->GetPosition();
    ReadDIB(Stream, Size, true);
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
    TResourceStream Stream(Instance, ResName, RT_BITMAP);
    Byte Sig[2] = {0, 0};
    Int64 Size = Stream.GetSize();
    if (Size >= 2) {
        // Bitmap resources normally hold the image without the file header, but a whole file may
        // be embedded too. The first two bytes tell which, and the stream is then set back for
        // ReadDIB.
        Stream.ReadBuffer(Sig, 2);
        Stream.SetPosition(0);
    }
    ReadDIB(&Stream, Size, Sig[0] == 'B' && Sig[1] == 'M');
}

// Reads file header, info header, masks, palette and pixels in that order, with Pos moving past
// each part. The format checks come before NewImage, so data they reject throws while the old
// image is still whole. Pixels end up as 32-bit words, top row first, whatever their stored depth.
void TBitmap::ReadDIB(TStream* Stream, Int64 Size, bool HasFileHeader) {
    // Read everything that belongs to the image first; all offsets are then
    // checked against what was actually read.
    if (Size <= 0 || Size > 0x10000000) throw EInvalidGraphic(SInvalidBitmap);
    // A stream in memory is read where it lies; any other into a copy.
    std::vector<Byte> Copy;
    std::span<const Byte> Data;
    if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(Stream)) {
        const Int64 At = Memory->GetPosition();
        const Int64 Count = std::clamp<Int64>(Memory->GetSize() - At, 0, Size);
        Data = {static_cast<const Byte*>(Memory->GetMemory()) + At, static_cast<std::size_t>(Count)};
        // Moves the stream on by what was viewed, as a real read would, so both branches leave the
        // position behind the data.
        Memory->Seek(Count, soCurrent);
    } else {
        Copy.resize(static_cast<std::size_t>(Size));
        // Cut to what was really read; a short read is then caught by the size checks below and
        // not taken for zero pixels.
        Copy.resize(static_cast<std::size_t>(Stream->Read(Copy.data(), static_cast<LongInt>(Size))));
        Data = Copy;
    }
    std::size_t Base = 0, BitsOffset = 0;
    if (HasFileHeader) {
        if (Data.size() < 14 || Data[0] != 'B' || Data[1] != 'M') throw EInvalidGraphic(SInvalidBitmap);
        BitsOffset = ReadLE32(&Data[10]);
        Base = 14;
    }
    if (Data.size() < Base + 12) throw EInvalidGraphic(SInvalidBitmap);
    std::uint32_t HeaderSize = ReadLE32(&Data[Base]);
    Int64 Width, Height;
    int Bits, Planes;
    std::uint32_t Compression = BI_RGB, ClrUsed = 0;
    std::size_t QuadSize = 4;
    // The 12-byte core header has 16-bit sides, no compression or colour count, and palette
    // entries of three bytes in place of four.
    if (HeaderSize == 12) {
        Width = ReadLE16(&Data[Base + 4]);
        Height = static_cast<std::int16_t>(ReadLE16(&Data[Base + 6]));
        Planes = ReadLE16(&Data[Base + 8]);
        Bits = ReadLE16(&Data[Base + 10]);
        QuadSize = 3;
    } else {
        // The upper limit and the check against the data keep the fixed offsets read below, and
        // the sum for Pos, inside known bounds.
        if (HeaderSize < 40 || HeaderSize > 1024 || Data.size() < Base + HeaderSize)
            throw EInvalidGraphic(SInvalidBitmap);
        Width = static_cast<std::int32_t>(ReadLE32(&Data[Base + 4]));
        Height = static_cast<std::int32_t>(ReadLE32(&Data[Base + 8]));
        Planes = ReadLE16(&Data[Base + 12]);
        Bits = ReadLE16(&Data[Base + 14]);
        Compression = ReadLE32(&Data[Base + 16]);
        ClrUsed = ReadLE32(&Data[Base + 32]);
    }
    bool TopDown = Height < 0;
    // A negative height marks rows stored top first. In 64 bits even the smallest 32-bit value can
    // be negated without overflow.
    if (TopDown) Height = -Height;
    if (Planes != 1 || Width <= 0 || Height <= 0 || Width > 0x8000 || Height > 0x8000 ||
        Width * Height > 0x4000000)
        throw EInvalidGraphic(SInvalidBitmap);
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
        throw EInvalidGraphic(SInvalidBitmap);
    bool Rle = (Compression == BiRle8 && Bits == 8) || (Compression == BiRle4 && Bits == 4);
    if (!(Compression == BI_RGB || Rle || (Compression == BI_BITFIELDS && (Bits == 16 || Bits == 32))))
        throw EInvalidGraphic(SInvalidBitmap);
    // Run-length data is always bottom-up.
    if (Rle && TopDown) throw EInvalidGraphic(SInvalidBitmap);

    std::size_t Pos = Base + HeaderSize;
    std::uint32_t Masks[3] = {0, 0, 0};
    if (Compression == BI_BITFIELDS) {
        // The masks follow a 40-byte header; larger headers carry them inside.
        std::size_t At = Base + 40;
        if (Data.size() < At + 12) throw EInvalidGraphic(SInvalidBitmap);
        for (int I = 0; I < 3; ++I)
            Masks[I] = ReadLE32(&Data[At + 4 * I]);
        // Only with the 40-byte header do the masks lie outside it and push the palette or pixels
        // 12 bytes further on.
        if (HeaderSize == 40) Pos += 12;
    } else if (Bits == 16) {
        // A 16-bit image without masks has five bits per channel.
        Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
    }
    std::vector<COLORREF> Palette;
    if (Bits <= 8) {
        // A count of 0 stands for the full palette: 16 entries at 4 bits, 256 at 8.
        std::size_t Count = ClrUsed ? ClrUsed : (std::size_t(1) << Bits);
        if (Count > (std::size_t(1) << Bits)) throw EInvalidGraphic(SInvalidBitmap);
        if (Data.size() < Pos + Count * QuadSize) throw EInvalidGraphic(SInvalidBitmap);
        for (std::size_t I = 0; I < Count; ++I) {
            const Byte* Q = &Data[Pos + I * QuadSize];
            Palette.push_back(RGB(Q[2], Q[1], Q[0]));
        }
        Pos += Count * QuadSize;
    }
    // The file's own offset counts only when it lies past the tables and inside the data;
    // otherwise the pixels are taken to follow the tables directly, at 14 + 40 + 1024 = 1078 for a
    // full 8-bit palette.
    if (HasFileHeader && BitsOffset >= Pos && BitsOffset < Data.size()) Pos = BitsOffset;
    if (Rle) {
        if (Pos > Data.size()) throw EInvalidGraphic(SInvalidBitmap);
        std::size_t Avail = Data.size() - Pos;
        std::uint32_t SizeImage = HeaderSize >= 40 ? ReadLE32(&Data[Base + 20]) : 0;
        // The stated size can only shorten the data. Zero, or more than is there, leaves
        // everything up to the end.
        if (SizeImage && SizeImage < Avail) Avail = SizeImage;
        // A few bytes may legally stand for a large blank image, but not for
        // any size at all: keep what a header can claim in proportion.
        if (Width * Height > 0x1000000 && static_cast<std::size_t>(Width * Height) / 1024 > Avail)
            throw EInvalidGraphic(SInvalidBitmap);
        std::vector<Byte> Indices;
        // Written as pointer plus offset because Pos may equal the size of the data, where
        // indexing would already be out of range. With nothing available the image is all index 0.
        DecodeRle(&Data[0] + Pos, Avail, Bits, static_cast<int>(Width), static_cast<int>(Height), Indices);
        NewImage(static_cast<Integer>(Width), static_cast<Integer>(Height), false);
        std::size_t N = static_cast<std::size_t>(FWidth) * FHeight;
        // DecodeRle has already put the top row first, so indices and pixels run in step. An index
        // past the palette becomes black.
        for (std::size_t I = 0; I < N; ++I)
            FBits[I] = ColorToPixel(Indices[I] < Palette.size() ? Palette[Indices[I]] : 0);
        FPalette = Palette;
        FPixelFormat = Bits == 8 ? pf8bit : pf4bit;
        Changed(this);
        return;
    }
    // Stored rows are padded to whole 32-bit words: five pixels of 24 bits are 120 bits, which
    // take 4 words or 16 bytes.
    std::size_t RowBytes = ((static_cast<std::size_t>(Width) * Bits + 31) / 32) * 4;
    // Divided rather than multiplied, so the test cannot overflow; RowBytes is at least 4 because
    // Width is at least 1.
    if (Pos > Data.size() || (Data.size() - Pos) / RowBytes < static_cast<std::size_t>(Height))
        throw EInvalidGraphic(SInvalidBitmap);

    // Clearing can be skipped because the row loop below writes all pixels of all rows.
    NewImage(static_cast<Integer>(Width), static_cast<Integer>(Height), false);
    // Palette entries as pixels; indices past the palette read black.
    std::uint32_t Lut[256] = {};
    for (std::size_t I = 0; I < Palette.size() && I < 256; ++I)
        Lut[I] = ColorToPixel(Palette[I]);
    // The pixels of each byte value: two of 4 bits, eight of 1 bit.
    std::uint64_t Pairs[256];
    std::uint32_t Octets[256][8];
    // Byte 0x1F gives entry 1 in the low half and entry 15 in the high half. In little-endian
    // memory the low half comes first, which is the pixel order.
    if (Bits == 4)
        for (int I = 0; I < 256; ++I)
            Pairs[I] = Lut[I >> 4] | (std::uint64_t(Lut[I & 15]) << 32);
    // The highest bit is the leftmost pixel, so K = 0 looks at bit 7.
    if (Bits == 1)
        for (int I = 0; I < 256; ++I)
            for (int K = 0; K < 8; ++K)
                Octets[I][K] = Lut[(I >> (7 - K)) & 1];
    // Held in an optional so that the expander is set up only for 8-bit images.
    std::optional<TIndexRowExpander> Expand8;
    if (Bits == 8) Expand8.emplace(Lut);
    const TChannel Channels[3] = {TChannel(Masks[0]), TChannel(Masks[1]), TChannel(Masks[2])};
    // Plain 32-bit images have their channels in fixed places and go by the faster row routine;
    // 16-bit ones always have masks, given or default.
    const bool Masked = Bits == 16 || (Bits == 32 && Compression == BI_BITFIELDS);
    for (int Y = 0; Y < FHeight; ++Y) {
        // For bottom-up data the top row is the last one stored, so Y = 0 reads row FHeight - 1.
        const Byte* Src = &Data[Pos + RowBytes * (TopDown ? Y : FHeight - 1 - Y)];
        std::uint32_t* Dst = FBits + static_cast<std::size_t>(Y) * FWidth;
        const int N = FWidth;
        if (Masked) {
            for (int X = 0; X < N; ++X) {
                std::uint32_t P = Bits == 16 ? ReadLE16(Src + 2 * X) : ReadLE32(Src + 4 * X);
                Dst[X] = (std::uint32_t(Channels[0](P)) << 16) | (std::uint32_t(Channels[1](P)) << 8) |
                         Channels[2](P);
            }
            continue;
        }
        switch (Bits) {
        case 1:
            ExpandRow1(Dst, Src, N, Octets);
            break;
        case 4:
            ExpandRow4(Dst, Src, N, Lut, Pairs);
            break;
        case 8:
            (*Expand8)(Dst, Src, N);
            break;
        case 24:
            ExpandRow24(Dst, Src, N);
            break;
        default:
            ExpandRow32(Dst, Src, N);
            break;
        }
    }
    FPalette = Palette;
    switch (Bits) {
    case 1:
        FPixelFormat = pf1bit;
        break;
    case 4:
        FPixelFormat = pf4bit;
        break;
    case 8:
        FPixelFormat = pf8bit;
        break;
    case 16:
        // The green mask alone tells the two formats apart: six bits in the usual place make
        // pf16bit, any other layout is recorded as pf15bit. The pixels have been expanded by their
        // real masks already.
        FPixelFormat = Masks[1] == 0x07E0 ? pf16bit : pf15bit;
        break;
    case 24:
        FPixelFormat = pf24bit;
        break;
    default:
        FPixelFormat = pf32bit;
        break;
    }
    Changed(this);
}

// Builds a complete file in memory and hands it over in one write. Rows go out uncompressed and
// bottom-up behind a 40-byte header, so an image read from run-length data is saved without
// compression.
void TBitmap::SaveToStream(TStream* Stream) {
    int Bits = BitsOf(FPixelFormat);
    bool Fields = FPixelFormat == pf16bit;
    // Must come before the sizes are worked out, since they depend on the palette count. It may
    // replace FPalette, so saving can change the bitmap's palette though not its pixels.
    if (Bits <= 8) BuildPalette(Bits);
    std::size_t PalCount = Bits <= 8 ? FPalette.size() : 0;
    std::size_t RowBytes = ((static_cast<std::size_t>(FWidth) * Bits + 31) / 32) * 4;
    std::size_t ImageSize = RowBytes * FHeight;
    // File header, info header, three masks for pf16bit only, then four bytes per palette entry. A
    // full 8-bit palette gives 14 + 40 + 1024 = 1078.
    std::size_t Offset = 14 + 40 + (Fields ? 12 : 0) + PalCount * 4;
    std::vector<Byte> Out;
    Out.reserve(Offset + ImageSize);
    Out.push_back('B');
    Out.push_back('M');
    PutLE32(Out, static_cast<std::uint32_t>(Offset + ImageSize));
    PutLE32(Out, 0);
    PutLE32(Out, static_cast<std::uint32_t>(Offset));
    PutLE32(Out, 40);
    PutLE32(Out, static_cast<std::uint32_t>(FWidth));
    PutLE32(Out, static_cast<std::uint32_t>(FHeight));
    PutLE16(Out, 1);
    PutLE16(Out, static_cast<std::uint16_t>(Bits));
    PutLE32(Out, Fields ? BI_BITFIELDS : BI_RGB);
    PutLE32(Out, static_cast<std::uint32_t>(ImageSize));
    PutLE32(Out, 0);
    PutLE32(Out, 0);
    // A full palette is written as 0, which readers take as the maximum for the depth; a shorter
    // one needs its real count, or the pixels would be looked for too far on.
    PutLE32(Out,
            static_cast<std::uint32_t>(Bits <= 8 && PalCount != (std::size_t(1) << Bits) ? PalCount : 0));
    PutLE32(Out, 0);
    if (Fields) {
        PutLE32(Out, 0xF800);
        PutLE32(Out, 0x07E0);
        PutLE32(Out, 0x001F);
    }
    for (std::size_t I = 0; I < PalCount; ++I) {
        COLORREF C = FPalette[I];
        Out.push_back(GetBValue(C));
        Out.push_back(GetGValue(C));
        Out.push_back(GetRValue(C));
        Out.push_back(0);
    }
    GdiFlush();
    // Made after BuildPalette, so its answers refer to the palette just written. Colours drawn
    // since the last reduction that a 1- or 4-bit palette lacks go to an entry it has.
    TNearestIndexCache Index(FPalette);
    // The index of the pixel before, which its neighbour mostly repeats.
    std::uint32_t LastPixel = 0xFFFFFFFFu;
    int LastIndex = 0;
    for (int Y = FHeight - 1; Y >= 0; --Y) {
        std::size_t RowStart = Out.size();
        // The zeros also fill the padding at the end of the row, which the pixel loops do not
        // write.
        Out.resize(RowStart + RowBytes, 0);
        Byte* Dst = &Out[RowStart];
        const std::uint32_t* Src = FBits + static_cast<std::size_t>(Y) * FWidth;
        if (Bits == 8) {
            // A byte a pixel: the row written straight.
            for (int X = 0; X < FWidth; ++X) {
                const std::uint32_t P = Src[X] & 0xFFFFFF;
                // The starting value of LastPixel has its top byte set and no masked pixel does,
                // so the first pixel is sure to be looked up.
                if (P != LastPixel) {
                    LastIndex = Index(PixelToColor(P));
                    LastPixel = P;
                }
                Dst[X] = static_cast<Byte>(LastIndex);
            }
            continue;
        }
        for (int X = 0; X < FWidth; ++X) {
            std::uint32_t P = Src[X] & 0xFFFFFF;
            switch (Bits) {
            case 1:
            case 4:
            case 8: {
                if (P != LastPixel) {
                    LastIndex = Index(PixelToColor(P));
                    LastPixel = P;
                }
                DibPutIndex(Dst, X, Bits, LastIndex);
                break;
            }
            case 16: {
                Byte R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
                // With R 200, G 100, B 50 the 5-6-5 word is 25 << 11 | 25 << 5 | 6 = 0xCB26,
                // stored low byte first. Without the masks green keeps only five bits.
                std::uint16_t W =
                    Fields ? static_cast<std::uint16_t>(((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3))
                           : static_cast<std::uint16_t>(((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3));
                Dst[2 * X] = static_cast<Byte>(W);
                Dst[2 * X + 1] = static_cast<Byte>(W >> 8);
                break;
            }
            case 24:
                DibPut24(Dst, X, P);
                break;
            default:
                Dst[4 * X] = P & 0xFF;
                Dst[4 * X + 1] = (P >> 8) & 0xFF;
                Dst[4 * X + 2] = (P >> 16) & 0xFF;
                Dst[4 * X + 3] = 0;
                break;
            }
        }
    }
    Stream->WriteBuffer(Out.data(), static_cast<LongInt>(Out.size()));
}

// --- bitmap canvas
TBitmapCanvas::~TBitmapCanvas() {
    FreeContext();
}

// Gives the bitmap back from the device context; calling it with no context does nothing.
// NewImage, GetHandle and ReleaseHandle rely on it before they delete the bitmap or hand it out.
void TBitmapCanvas::FreeContext() {
    if (!FDC) return;
    // The canvas lets go of the context first, so it does not hold one that is about to be
    // deleted.
    SetHandle(nullptr);
    // Selecting the earlier bitmap back frees FBitmap's own, which could not be deleted or
    // selected elsewhere while this context held it.
    if (FOldBitmap) SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
    FDC = nullptr;
    FOldBitmap = nullptr;
}

void TBitmapCanvas::CreateHandle() {
    if (FDC || !FBitmap) return;
    // A context needs a bitmap to draw on, so asking an empty one for its canvas handle gives it
    // pixels: 0 by 0 becomes 1 by 1, and 10 by 0 becomes 10 by 1. NewImage calls back into
    // FreeContext, which returns at once because FDC is still null.
    if (!FBitmap->FHandle) FBitmap->NewImage(std::max(FBitmap->FWidth, 1), std::max(FBitmap->FHeight, 1));
    FDC = CreateCompatibleDC(nullptr);
    // The bitmap selected before is kept, as FreeContext has to put it back.
    FOldBitmap = SelectObject(FDC, FBitmap->FHandle);
    SetHandle(FDC);
}

// Returns the image as a 12-byte core header followed by 24-bit rows, with no file header. It is
// made by saving a copy and repacking the file, so the given bitmap keeps its format and pixels.
std::vector<std::uint8_t> BitmapCoreDIB(TBitmap* Bitmap) {
    TBitmap Converted;
    Converted.Assign(Bitmap);
    // At 24 bits there is no palette and there are no masks, so nothing has to go between the
    // header and the rows.
    Converted.SetPixelFormat(pf24bit);
    TMemoryStream File;
    Converted.SaveToStream(&File);
    const auto* B = static_cast<const std::uint8_t*>(File.GetMemory());
    const std::size_t Size = std::size_t(File.GetSize());
    const auto U32 = [&](std::size_t At) { return std::uint32_t(B[At] | B[At + 1] << 8 | B[At + 2] << 16 | B[At + 3] << 24); };
    // 54 bytes are the two headers of a saved file; with fewer, the fixed offsets read below would
    // lie outside it.
    if (Size < 54) return {};
    // Held to the file size, so that the range copied at the end cannot run backwards.
    const std::uint32_t Offset = std::min<std::uint32_t>(U32(10), std::uint32_t(Size));
    std::vector<std::uint8_t> Out;
    Out.reserve(12 + Size - Offset);
    const auto Put16 = [&](std::uint32_t V) {
        Out.push_back(std::uint8_t(V));
        Out.push_back(std::uint8_t(V >> 8));
    };
    // The two halves make up the 32-bit header size 12, low half first; the four fields after it
    // are 16 bits wide in this header.
    Put16(12);
    Put16(0);
    Put16(U32(18)); // width
    Put16(U32(22)); // height
    Put16(B[26] | B[27] << 8); // planes
    Put16(B[28] | B[29] << 8); // bit count
    // The rows are copied as saved, bottom-up and padded to four bytes, which is the order a
    // positive height stands for.
    Out.insert(Out.end(), B + Offset, B + Size);
    return Out;
}
