// Icon and cursor files: the chosen image's colour rows go through the
// bitmap decoder behind a file header of their own; the AND mask, or a
// 32-bit image's alpha, gives the transparency.
#include "platform/gdiplus/ImageDecoders.h"

#include <cstring>
#include <vector>

namespace {

// Reads a little-endian number of up to four bytes, starting with the highest: 28 00 00 00 gives
// 0x28, or 40. The caller must have checked that the bytes exist.
std::uint32_t IconLe(const std::uint8_t* P, int Bytes) {
    std::uint32_t V = 0;
    for (int I = Bytes - 1; I >= 0; --I)
        V = (V << 8) | P[I];
    return V;
}

// PNG stores its numbers high byte first, unlike the rest of an icon file.
std::uint32_t IconBe32(const std::uint8_t* P) {
    return (std::uint32_t(P[0]) << 24) | (P[1] << 16) | (P[2] << 8) | P[3];
}

// The 24 bytes cover the signature, the first chunk's length and type, and the width and height,
// so MeasureIconImage can read offsets 16 and 20 after this test.
bool IsIconPng(const std::uint8_t* P, std::size_t Size) {
    static const std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return Size >= 24 && std::memcmp(P, Signature, 8) == 0;
}

// Image points into the caller's data and owns nothing. Area starts at -1 so that the first image
// that can be measured replaces the empty candidate.
struct TIconCandidate {
    const std::uint8_t* Image = nullptr;
    std::size_t Size = 0;
    std::int64_t Area = -1;
    int Bits = 0;
    bool Png = false;
};

// The image an entry points at, measured from its own header.
bool MeasureIconImage(const std::uint8_t* Image, std::size_t Size, TIconCandidate& C) {
    C.Image = Image;
    C.Size = Size;
    // Sizes are held to what the decoders keep to, and to what the entry's
    // bytes can stand for, before they are multiplied.
    if (IsIconPng(Image, Size)) {
        const std::int64_t W = IconBe32(Image + 16), H = IconBe32(Image + 20);
        if (!ImageSizeHeld(W, H, Size)) return false;
        C.Png = true;
        C.Area = W * H;
        // PNG ranks as 32 bits, so against a 32-bit bitmap of equal area the earlier entry stays.
        C.Bits = 32;
        return true;
    }
    // At least 40 bytes are required here, which also covers the header fields DecodeIconDib reads
    // later.
    if (Size < 40 || IconLe(Image, 4) < 40) return false;
    const std::int64_t W = static_cast<std::int32_t>(IconLe(Image + 4, 4));
    // The stored height counts colour and mask rows together: a 32 by 32 icon says 64.
    const std::int64_t H = static_cast<std::int32_t>(IconLe(Image + 8, 4)) / 2;
    if (!ImageSizeHeld(W, H, Size)) return false;
    C.Area = W * H;
    C.Bits = static_cast<int>(IconLe(Image + 14, 2));
    return true;
}

// Rows are padded to whole 32-bit words: 17 pixels at 1 bit take 4 bytes, 33 take 8.
std::size_t IconRowBytes(std::int64_t Width, int Bits) {
    return static_cast<std::size_t>((Width * Bits + 31) / 32) * 4;
}

// Expects a candidate that passed MeasureIconImage and is not PNG, since it reads the header
// without checking its length again.
bool DecodeIconDib(const TIconCandidate& C, TBmpPixels& Out) {
    const std::uint8_t* D = C.Image;
    const std::uint32_t HeaderSize = IconLe(D, 4);
    const std::int64_t W = static_cast<std::int32_t>(IconLe(D + 4, 4));
    const std::int64_t H = static_cast<std::int32_t>(IconLe(D + 8, 4)) / 2;
    const int Bits = C.Bits;
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32) return false;
    if (HeaderSize > C.Size) return false;
    std::size_t PaletteBytes = 0;
    if (Bits <= 8) {
        // A count of 0, or one too large for the depth, means the full table: at 4 bits, 16
        // entries or 64 bytes.
        const std::uint32_t Used = IconLe(D + 32, 4);
        const std::uint32_t Max = 1u << Bits;
        PaletteBytes = static_cast<std::size_t>(Used == 0 || Used > Max ? Max : Used) * 4;
    }
    const std::size_t ColourAt = HeaderSize + PaletteBytes;
    // For 32 by 32 at 4 bits with a full table and a 40-byte header, colours start at 104, take 32
    // rows of 16 bytes, and the mask starts at 616.
    const std::size_t MaskAt = ColourAt + IconRowBytes(W, Bits) * static_cast<std::size_t>(H);
    // The colour rows as a bitmap file of the image's own height.
    std::vector<std::uint8_t> File(14 + C.Size);
    File[0] = 'B';
    File[1] = 'M';
    const std::uint32_t Offset = static_cast<std::uint32_t>(14 + ColourAt);
    // The offset is written byte by byte, low byte first, whatever the machine's byte order; the
    // other header fields stay 0.
    for (int I = 0; I < 4; ++I)
        File[10 + I] = static_cast<std::uint8_t>(Offset >> (8 * I));
    std::memcpy(File.data() + 14, D, C.Size);
    // Replaces the doubled height in the copy; otherwise the bitmap decoder would take the mask
    // rows for colour rows.
    const std::uint32_t Height = static_cast<std::uint32_t>(H);
    for (int I = 0; I < 4; ++I)
        File[14 + 8 + I] = static_cast<std::uint8_t>(Height >> (8 * I));
    if (!DecodeBmp(File.data(), File.size(), Out)) return false;
    // A 32-bit image that uses its alpha; else the mask (missing mask rows
    // leave the pixels opaque).
    bool HasAlpha = false;
    // One nonzero alpha byte within the data is enough. If all are zero, the image does not use
    // alpha and the mask decides.
    if (Bits == 32)
        for (std::int64_t Y = 0; Y < H && !HasAlpha; ++Y)
            for (std::int64_t X = 0; X < W; ++X) {
                const std::size_t At =
                    ColourAt + static_cast<std::size_t>(Y) * IconRowBytes(W, 32) + X * 4 + 3;
                if (At < C.Size && D[At] != 0) {
                    HasAlpha = true;
                    break;
                }
            }
    for (std::int64_t Y = 0; Y < H; ++Y) {
        // Rows are stored bottom-up, while Out is top-down.
        const std::size_t Stored = static_cast<std::size_t>(H - 1 - Y);
        for (std::int64_t X = 0; X < W; ++X) {
            std::uint32_t& P = Out.Pixels[static_cast<std::size_t>(Y * W + X)];
            std::uint32_t Alpha = 0xFF;
            if (HasAlpha) {
                const std::size_t At = ColourAt + Stored * IconRowBytes(W, 32) + X * 4 + 3;
                Alpha = At < C.Size ? D[At] : 0xFF;
            } else {
                const std::size_t At = MaskAt + Stored * IconRowBytes(W, 1) + X / 8;
                // The leftmost pixel is the highest bit: X 10 is bit 5 of the row's second byte.
                if (At < C.Size && (D[At] >> (7 - X % 8)) & 1) Alpha = 0;
            }
            P = (Alpha << 24) | (P & 0xFFFFFF);
        }
    }
    return true;
}

} // namespace

bool DecodeIcon(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out, const std::uint8_t*& Png,
                std::size_t& PngSize) {
    Out = TBmpPixels();
    Png = nullptr;
    PngSize = 0;
    if (Size < 6 || IconLe(Data, 2) != 0 || (IconLe(Data + 2, 2) != 1 && IconLe(Data + 2, 2) != 2))
        return false;
    const std::size_t Count = IconLe(Data + 4, 2);
    TIconCandidate Best;
    for (std::size_t I = 0; I < Count; ++I) {
        const std::size_t Entry = 6 + I * 16;
        // A directory that is cut off ends the search, but the images found so far still count.
        if (Entry + 16 > Size) break;
        const std::size_t Bytes = IconLe(Data + Entry + 8, 4), At = IconLe(Data + Entry + 12, 4);
        // At is tested first so that Size - At cannot wrap; comparing this way also avoids adding
        // two large numbers. A bad entry is skipped and the others are still tried.
        if (At >= Size || Bytes > Size - At) continue;
        TIconCandidate C;
        if (!MeasureIconImage(Data + At, Bytes, C)) continue;
        // Both comparisons are strict, so the first of equal images stays.
        if (C.Area > Best.Area || (C.Area == Best.Area && C.Bits > Best.Bits)) Best = C;
    }
    if (!Best.Image) return false;
    if (Best.Png) {
        Png = Best.Image;
        PngSize = Best.Size;
        return true;
    }
    if (DecodeIconDib(Best, Out)) return true;
    // Clears whatever the failed attempt left in Out. Smaller images are not tried in its place.
    Out = TBmpPixels();
    return false;
}
