// The first frame of a GIF file.
//
//   header       "GIF87a" or "GIF89a"
//   screen       width 2, height 2, flags 1 (0x80 global table, low 3 bits:
//                table of 2^(n+1) entries), background 1, aspect 1
//   global table 3 bytes (red, green, blue) per entry
//   blocks       0x21 extension: label 1, sub-blocks (0xF9 graphic control:
//                size 4, flags (1: transparent index), delay 2, index 1)
//                0x2C image: left 2, top 2, width 2, height 2, flags (0x80
//                local table, 0x40 interlaced, low 3 bits its size), the
//                local table, the LZW minimum code size 1, sub-blocks
//                0x3B end
// Sub-blocks: a length byte 1..255 and that many bytes, ended by 0. Codes are
// packed least significant bit first; clear = 2^m, end = clear + 1; codes
// grow from m + 1 bits up to 12.
#include "platform/gdiplus/ImageDecoders.h"

#include <vector>

namespace {

struct TGifReader {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos = 0;
    bool Has(std::size_t N) const { return Pos <= Size && N <= Size - Pos; }
    int Byte() { return Has(1) ? Data[Pos++] : -1; }
    int Word() {
        if (!Has(2)) return -1;
        const int V = Data[Pos] | (Data[Pos + 1] << 8);
        Pos += 2;
        return V;
    }
    // The bytes of a run of sub-blocks, joined; false when it runs off the end.
    bool SubBlocks(std::vector<std::uint8_t>* Into) {
        for (;;) {
            const int N = Byte();
            if (N < 0) return false;
            if (N == 0) return true;
            if (!Has(static_cast<std::size_t>(N))) {
                // A cut-off file: keep what there is.
                if (Into) Into->insert(Into->end(), Data + Pos, Data + Size);
                Pos = Size;
                return false;
            }
            if (Into) Into->insert(Into->end(), Data + Pos, Data + Pos + N);
            Pos += static_cast<std::size_t>(N);
        }
    }
};

// Colour indexes of the frame in stored row order; stops early on damage
// and leaves the rest 0.
std::vector<std::uint8_t> GifLzw(const std::vector<std::uint8_t>& Code, int MinSize, std::size_t Pixels) {
    std::vector<std::uint8_t> Out;
    Out.reserve(Pixels);
    const int Clear = 1 << MinSize, End = Clear + 1;
    std::vector<std::uint16_t> Prefix(4096);
    std::vector<std::uint8_t> Suffix(4096), Stack;
    Stack.reserve(4096);
    for (int I = 0; I < Clear; ++I)
        Suffix[I] = static_cast<std::uint8_t>(I);
    int Size = MinSize + 1, Next = End + 1, Old = -1;
    std::uint8_t First = 0;
    std::uint32_t Bits = 0;
    int Count = 0;
    std::size_t At = 0;
    while (Out.size() < Pixels) {
        while (Count < Size && At < Code.size()) {
            Bits |= static_cast<std::uint32_t>(Code[At++]) << Count;
            Count += 8;
        }
        if (Count < Size) break;
        const int C = static_cast<int>(Bits & ((1u << Size) - 1));
        Bits >>= Size;
        Count -= Size;
        if (C == Clear) {
            Size = MinSize + 1;
            Next = End + 1;
            Old = -1;
            continue;
        }
        if (C == End) break;
        if (Old < 0) {
            if (C >= Clear) break;
            Out.push_back(static_cast<std::uint8_t>(C));
            Old = C;
            First = static_cast<std::uint8_t>(C);
            continue;
        }
        int In = C;
        if (C > Next || (C == Next && Next >= 4096)) break;
        if (C == Next) {
            Stack.push_back(First);
            In = Old;
        }
        while (In >= Clear) {
            Stack.push_back(Suffix[In]);
            In = Prefix[In];
        }
        First = static_cast<std::uint8_t>(In);
        Stack.push_back(First);
        while (!Stack.empty() && Out.size() < Pixels) {
            Out.push_back(Stack.back());
            Stack.pop_back();
        }
        Stack.clear();
        if (Next < 4096) {
            Prefix[Next] = static_cast<std::uint16_t>(Old);
            Suffix[Next] = First;
            ++Next;
            if (Next == (1 << Size) && Size < 12) ++Size;
        }
        Old = C;
    }
    Out.resize(Pixels, 0);
    return Out;
}

// The stored row of each row of an interlaced frame.
std::vector<int> GifInterlacedRows(int Height) {
    std::vector<int> Rows;
    Rows.reserve(static_cast<std::size_t>(Height));
    for (int Y = 0; Y < Height; Y += 8)
        Rows.push_back(Y);
    for (int Y = 4; Y < Height; Y += 8)
        Rows.push_back(Y);
    for (int Y = 2; Y < Height; Y += 4)
        Rows.push_back(Y);
    for (int Y = 1; Y < Height; Y += 2)
        Rows.push_back(Y);
    // Rows[k]: the picture row the k-th stored row goes to.
    return Rows;
}

std::vector<std::uint32_t> ReadGifTable(TGifReader& R, int Flags) {
    std::vector<std::uint32_t> Table;
    if (!(Flags & 0x80)) return Table;
    const int Entries = 1 << ((Flags & 7) + 1);
    for (int I = 0; I < Entries && R.Has(3); ++I, R.Pos += 3)
        Table.push_back(0xFF000000u | (R.Data[R.Pos] << 16) | (R.Data[R.Pos + 1] << 8) | R.Data[R.Pos + 2]);
    return Table;
}

} // namespace

bool DecodeGif(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out) {
    TGifReader R{Data, Size};
    if (!R.Has(13) || Data[0] != 'G' || Data[1] != 'I' || Data[2] != 'F' || Data[3] != '8' ||
        (Data[4] != '7' && Data[4] != '9') || Data[5] != 'a')
        return false;
    R.Pos = 6;
    int ScreenW = R.Word(), ScreenH = R.Word();
    const int Flags = R.Byte();
    R.Pos += 2;
    const std::vector<std::uint32_t> Global = ReadGifTable(R, Flags);
    int Transparent = -1;
    for (;;) {
        const int Block = R.Byte();
        if (Block == 0x21) {
            const int Label = R.Byte();
            if (Label == 0xF9 && R.Has(6) && Data[R.Pos] == 4) {
                if (Data[R.Pos + 1] & 1) Transparent = Data[R.Pos + 4];
                R.Pos += 5;
            }
            R.SubBlocks(nullptr);
            continue;
        }
        if (Block != 0x2C) return false; // the end, or damage, before any frame
        const int Left = R.Word(), Top = R.Word(), W = R.Word(), H = R.Word(), ImageFlags = R.Byte();
        if (Left < 0 || Top < 0 || W < 0 || H < 0 || ImageFlags < 0) return false;
        // A screen of no size takes the frame's.
        if (ScreenW <= 0 || ScreenH <= 0) {
            ScreenW = Left + W;
            ScreenH = Top + H;
        }
        if (!ImageSizeAllowed(ScreenW, ScreenH) || (W > 0 && H > 0 && !ImageSizeAllowed(W, H))) return false;
        const std::vector<std::uint32_t> Local = ReadGifTable(R, ImageFlags);
        const std::vector<std::uint32_t>& Table = Local.empty() ? Global : Local;
        const int MinSize = R.Byte();
        if (MinSize < 2 || MinSize > 11) return false;
        std::vector<std::uint8_t> Code;
        R.SubBlocks(&Code);
        // A screen or frame its code bytes cannot stand for is refused
        // before its pixels are made.
        if (!ImageSizeHeld(ScreenW, ScreenH, Code.size()) ||
            (W > 0 && H > 0 && !ImageSizeHeld(W, H, Code.size())))
            return false;
        const std::size_t Pixels = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
        const std::vector<std::uint8_t> Index = GifLzw(Code, MinSize, Pixels);
        Out.Width = ScreenW;
        Out.Height = ScreenH;
        Out.Pixels.assign(static_cast<std::size_t>(ScreenW) * ScreenH, 0);
        const std::vector<int> Rows = (ImageFlags & 0x40) ? GifInterlacedRows(H) : std::vector<int>();
        for (int Stored = 0; Stored < H; ++Stored) {
            const int Y = Top + (Rows.empty() ? Stored : Rows[static_cast<std::size_t>(Stored)]);
            if (Y >= ScreenH) continue;
            for (int X = 0; X < W && Left + X < ScreenW; ++X) {
                const int I = Index[static_cast<std::size_t>(Stored) * W + X];
                if (I == Transparent) continue;
                Out.Pixels[static_cast<std::size_t>(Y) * ScreenW + Left + X] =
                    I < static_cast<int>(Table.size()) ? Table[static_cast<std::size_t>(I)] : 0xFF000000u;
            }
        }
        return true;
    }
}
