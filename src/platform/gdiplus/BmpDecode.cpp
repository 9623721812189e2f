/*
 * Decodes a bitmap held in memory into opaque 32-bit pixels with the top row first. DecodeBmp
 * validates the headers, gathers channel masks or a palette, and then converts row by row, using
 * Le for little-endian numbers and Field for masked channels. The size is checked before the pixel
 * buffer is allocated. Every failing return comes before Out is written, so a rejected file leaves
 * it unchanged.
 */
#include "platform/gdiplus/BmpDecode.h"

namespace {

// Starts at the last byte, the most significant one: bytes 34 12 (hex) give 0x1234. Bytes must not
// exceed 4.
std::uint32_t Le(const std::uint8_t* P, int Bytes) {
    std::uint32_t V = 0;
    for (int I = Bytes - 1; I >= 0; --I)
        V = (V << 8) | P[I];
    return V;
}

// Scales a masked field to 8 bits: narrower fields repeat their top bits
// below themselves (5 bits 10101 -> 10101101), wider ones keep their top 8.
std::uint32_t Field(std::uint32_t Value, std::uint32_t Mask) {
    // A zero mask would also keep the loop below from ending, as it waits for a set bit.
    if (!Mask) return 0;
    int Shift = 0, Width = 0;
    while (!(Mask & 1)) {
        Mask >>= 1;
        ++Shift;
    }
    while (Width < 32 && (Mask & (1u << Width)))
        ++Width;
    std::uint32_t V = Value >> Shift;
    // Shifting a 32-bit value by 32 is undefined, so a full-width mask skips this step.
    if (Width < 32) V &= (1u << Width) - 1;
    if (Width >= 8) return V >> (Width - 8);
    std::uint32_t Out = 0;
    // Width is at least 1 here, so the loop advances. A one-bit field of 1 sets a bit on each of
    // eight passes and gives 255.
    for (int Filled = 0; Filled < 8; Filled += Width)
        Out |= (V << (8 - Width)) >> Filled;
    return Out & 0xFF;
}

} // namespace

bool ImageSizeAllowed(std::int64_t Width, std::int64_t Height) {
    return Width > 0 && Height > 0 && Width <= 32768 && Height <= 32768 && Width * Height <= (1 << 24);
}

bool ImageSizeHeld(std::int64_t Width, std::int64_t Height, std::size_t Bytes) {
    constexpr std::int64_t FreePixels = 1 << 22;
    if (!ImageSizeAllowed(Width, Height)) return false;
    const std::int64_t Pixels = Width * Height;
    // A 4096 x 4096 image has 16,777,216 pixels and so needs at least 16,384 bytes.
    return Pixels <= FreePixels || static_cast<std::uint64_t>(Pixels / 1024) <= Bytes;
}

bool DecodeBmp(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out) {
    // 26 bytes cover the 14-byte file header and the 12-byte core header, the shortest accepted.
    if (!Data || Size < 26 || Data[0] != 'B' || Data[1] != 'M') return false;
    std::uint32_t Offset = Le(Data + 10, 4);
    std::uint32_t HeaderSize = Le(Data + 14, 4);
    bool Core = HeaderSize == 12;
    if (!Core && (HeaderSize < 40 || Size < 14 + 40)) return false;
    std::int64_t W = Core ? Le(Data + 18, 2) : static_cast<std::int32_t>(Le(Data + 18, 4));
    std::int64_t H =
        Core ? static_cast<std::int16_t>(Le(Data + 20, 2)) : static_cast<std::int32_t>(Le(Data + 22, 4));
    int Bits = static_cast<int>(Le(Data + (Core ? 24 : 28), 2));
    std::uint32_t Compression = Core ? 0 : Le(Data + 30, 4);
    bool TopDown = H < 0;
    // H is 64-bit, so even the lowest 32-bit height can be negated without overflow.
    if (TopDown) H = -H;
    if (!ImageSizeHeld(W, H, Size)) return false;
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32) return false;
    if (Compression != 0 && !(Compression == 3 && (Bits == 16 || Bits == 32))) return false;

    std::uint32_t RMask = 0xFF0000, GMask = 0xFF00, BMask = 0xFF;
    if (Bits == 16) RMask = 0x7C00, GMask = 0x3E0, BMask = 0x1F;
    std::size_t After = 14 + HeaderSize;
    if (Compression == 3) {
        std::size_t At = HeaderSize >= 52 ? 14 + 40 : After;
        if (At + 12 > Size) return false;
        RMask = Le(Data + At, 4), GMask = Le(Data + At + 4, 4), BMask = Le(Data + At + 8, 4);
        if (HeaderSize == 40) After += 12;
    }
    std::vector<std::uint32_t> Palette;
    if (Bits <= 8) {
        std::uint32_t Used = Core ? 0 : Le(Data + 46, 4);
        std::uint32_t Max = 1u << Bits;
        std::uint32_t Count = (Used == 0 || Used > Max) ? Max : Used;
        int Entry = Core ? 3 : 4;
        for (std::uint32_t I = 0; I < Count; ++I) {
            std::size_t At = After + static_cast<std::size_t>(I) * Entry;
            // A cut-off palette just ends early; indices beyond it become black below.
            if (At + 3 > Size) break;
            Palette.push_back(0xFF000000u | (Data[At + 2] << 16) | (Data[At + 1] << 8) | Data[At]);
        }
    }
    // Rounds the row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, stored in 12
    // bytes.
    std::size_t RowBytes = ((static_cast<std::size_t>(W) * Bits + 31) / 32) * 4;
    Out.Width = static_cast<int>(W);
    Out.Height = static_cast<int>(H);
    Out.Pixels.assign(static_cast<std::size_t>(W) * H, 0xFF000000u);
    for (std::int64_t Y = 0; Y < H; ++Y) {
        // Bottom-up files store the last row first, so for a height of 10 output row 0 reads
        // stored row 9.
        std::size_t Row = Offset + static_cast<std::size_t>(TopDown ? Y : H - 1 - Y) * RowBytes;
        std::uint32_t* Dst = &Out.Pixels[static_cast<std::size_t>(Y) * W];
        for (std::int64_t X = 0; X < W; ++X) {
            std::size_t Bit = static_cast<std::size_t>(X) * Bits;
            std::size_t At = Row + Bit / 8;
            // Leaves the rest of the row at the opaque black that assign filled in.
            if (Offset > Size || At + (Bits >= 8 ? Bits / 8 : 1) > Size) break;
            if (Bits <= 8) {
                // The leftmost pixel sits in the high bits. At 4 bits, X = 1 gives Bit = 4 and a
                // shift of 0, selecting the low half of the byte.
                unsigned Index = (Data[At] >> (8 - Bits - Bit % 8)) & ((1u << Bits) - 1);
                Dst[X] = Index < Palette.size() ? Palette[Index] : 0xFF000000u;
            } else if (Bits == 24) {
                Dst[X] = 0xFF000000u | (Data[At + 2] << 16) | (Data[At + 1] << 8) | Data[At];
            } else {
                std::uint32_t V = Le(Data + At, Bits / 8);
                Dst[X] = 0xFF000000u | (Field(V, RMask) << 16) | (Field(V, GMask) << 8) | Field(V, BMask);
            }
        }
    }
    return true;
}
