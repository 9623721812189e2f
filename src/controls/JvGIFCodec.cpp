/*
 * Turns LZW code streams into pixels, and a bitmap file held in memory back into a code stream.
 * When decoding, FrameDepth first checks the bit count and the size, then TCodeReader feeds codes
 * to DecodeCodes, which hands single pixels to TPixelWriter for packed bitmap rows or to
 * TWordWriter for palette words. Both writers ask TRowOrder for the next row. When encoding,
 * EncodeCodeStream walks the rows from the top, looks strings up in a hash table and sends codes
 * through TCodeWriter. Both directions must agree on the leading size byte, the bit order and the
 * moment codes grow wider.
 */
#include "controls/JvGIFCodec.h"

#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr int MaxCodes = 4096;

void Put16(TGIFBytes& V, std::size_t At, std::uint32_t X) {
    V[At] = static_cast<Byte>(X);
    V[At + 1] = static_cast<Byte>(X >> 8);
}
void Put32(TGIFBytes& V, std::size_t At, std::uint32_t X) {
    Put16(V, At, X & 0xFFFF);
    Put16(V, At + 2, X >> 16);
}
std::uint32_t Get16(const TGIFBytes& V, std::size_t At) {
    return V[At] | (V[At + 1] << 8);
}
std::uint32_t Get32(const TGIFBytes& V, std::size_t At) {
    return Get16(V, At) | (Get16(V, At + 2) << 16);
}

Byte Percent(std::size_t Part, std::size_t Whole) {
    // An empty whole counts as finished, which also avoids dividing by zero. Under the default
    // rounding mode a half goes to the even number, so 1 of 8 gives 12.
    if (Whole == 0) return 100;
    return static_cast<Byte>(std::nearbyint(static_cast<double>(Part) * 100.0 / static_cast<double>(Whole)));
}

// Reads codes of a growing width from the sub-blocks of a code stream,
// never past its end.
class TCodeReader {
public:
    TCodeReader(const TGIFBytes& S, std::size_t Start) : FData(S), FPos(Start) {}
    // False when the data ran out before a whole code.
    bool Next(int Size, int& Code) {
        // At most 11 bits are waiting when another byte is put above them, so 32 bits are enough.
        // The byte 0x0C read at width 3 gives 4 and then 1.
        while (FBits < Size) {
            if (FLeft == 0) {
                if (FPos >= FData.size()) return false;
                FLeft = FData[FPos++];
                if (FLeft == 0) {
                    FPos = FData.size(); // the terminator: nothing follows
                    return false;
                }
                continue;
            }
            if (FPos >= FData.size()) return false;
            FBuffer |= static_cast<std::uint32_t>(FData[FPos++]) << FBits;
            FBits += 8;
            --FLeft;
        }
        Code = static_cast<int>(FBuffer & ((1u << Size) - 1));
        FBuffer >>= Size;
        FBits -= Size;
        return true;
    }
    std::size_t Position() const { return FPos; }

private:
    const TGIFBytes& FData;
    std::size_t FPos;
    std::uint32_t FBuffer = 0;
    int FBits = 0;
    int FLeft = 0;
};

// The order the rows of a frame come in: from the top down, or in the four
// passes of an interlaced frame.
class TRowOrder {
public:
    TRowOrder(Integer Height, bool Interlaced) : FHeight(Height), FInterlaced(Interlaced) {}
    Integer Row() const { return FRow; }
    bool Done() const { return FRow >= FHeight; }
    // Ten interlaced rows come in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    void Next() {
        if (!FInterlaced) {
            ++FRow;
            return;
        }
        static constexpr int Start[4] = {0, 4, 2, 1};
        static constexpr int Step[4] = {8, 8, 4, 2};
        FRow += Step[FPass];
        // This loops because a low frame can lack whole passes: at height 3 the second pass would
        // start at row 4, so row 0 is followed by 2 and then 1. After the last pass the row stays
        // past the end, which is what Done tests.
        while (FRow >= FHeight && FPass < 3) {
            ++FPass;
            FRow = Start[FPass];
        }
    }

private:
    Integer FHeight;
    bool FInterlaced;
    Integer FRow = 0;
    int FPass = 0;
};

// Places decoded pixels from the top row down into bottom-up rows.
class TPixelWriter {
public:
    TPixelWriter(Byte* Area, Integer W, Integer H, int Bpp, std::size_t Stride, bool Interlaced)
        : FArea(Area), FWidth(W), FHeight(H), FBpp(Bpp), FStride(Stride), FRows(H, Interlaced) {}
    // A frame without columns has no pixels to place.
    bool Done() const { return FWidth <= 0 || FRows.Done(); }
    void Put(int Pixel) {
        // DecodeCodes hands over whole strings, which may be longer than the room left, so the
        // surplus is dropped here.
        if (Done()) return;
        if (!FLine) FLine = FArea + static_cast<std::size_t>(FHeight - FRows.Row() - 1) * FStride;
        switch (FBpp) {
        case 8:
            FLine[FX] = static_cast<Byte>(Pixel);
            break;
        case 4:
            // Merging with OR needs an area that starts as zeros. Even columns take the high
            // nibble: the pixels 3 and 5 make 0x35.
            FLine[FX / 2] |= static_cast<Byte>((Pixel & 15) << ((FX & 1) ? 0 : 4));
            break;
        default:
            FLine[FX / 8] |= static_cast<Byte>((Pixel & 1) << (7 - (FX & 7)));
            break;
        }
        if (++FX < FWidth) return;
        FX = 0;
        FLine = nullptr;
        FRows.Next();
    }

private:
    // The row being written, found once per row.
    Byte* FLine = nullptr;
    Byte* FArea;
    Integer FWidth, FHeight;
    int FBpp;
    std::size_t FStride;
    TRowOrder FRows;
    Integer FX = 0;
};

[[noreturn]] void Fail(const char* Message) {
    throw EInvalidGraphicOperation(Message);
}

} // namespace

Integer ColorsToBits(Integer Count) {
    Integer B = 1;
    while (B < 8 && (1 << B) < Count)
        ++B;
    return B;
}

namespace {

// The bit count a frame of FrameBits is kept at (1, 4 or 8).
int FrameDepth(Integer FrameBits, Integer Width, Integer Height) {
    int Bpp = 8;
    if (FrameBits == 1)
        Bpp = 1;
    else if (FrameBits >= 2 && FrameBits <= 4)
        Bpp = 4;
    else if (FrameBits >= 5 && FrameBits <= 8)
        Bpp = 8;
    else
        Fail("Wrong number of colors; must be a power of 2");
    if (Width < 0 || Height < 0) Fail("GIF image is too large");
    if (static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) > MaxGIFPixels)
        Fail("GIF image is too large");
    return Bpp;
}

// Decodes the code stream S into Out, which places the pixels (Put) until
// it is Done.
template <class TOut>
void DecodeCodes(const TGIFBytes& S, Integer FrameBits, bool Tolerate, bool& Corrupt, const TGIFProgress& Progress,
                 TOut& Out) {
    // This report lies outside the try block, so an exception from the handler here passes on
    // without an ending report. One thrown inside the block is followed by an ending report with
    // its message.
    if (Progress) Progress(gpsStarting, 0, "");
    try {
        if (S.empty()) {
            Corrupt = true;
            if (!Tolerate) Fail("GIF encoded data is corrupt");
        } else {
            int M = S[0];
            // Decoding with a guessed code size ends at the first data code.
            bool StopAtData = false;
            if (M < 2 || M > 9) {
                if (!Tolerate) Fail("GIF code size not in range 2 to 9");
                Corrupt = true;
                StopAtData = true;
                M = std::clamp(M, 2, 9);
            }
            // Codes up to Mask stand for one pixel, larger ones are looked up in the table. The
            // split follows the frame's bit count and not M: a 1-bit frame has a Mask of 1
            // although M is at least 2.
            const int Mask = (1 << FrameBits) - 1;
            const int Clear = 1 << M, End = Clear + 1;
            int Next = Clear + 2, CodeSize = M + 1, Limit = 1 << (M + 1);
            int Old = 0, First = 0;
            bool TableFull = false;
            std::array<std::uint16_t, MaxCodes> Prefix{}, Suffix{};
            // One place more than the walk below may fill, for the first pixel, which is pushed
            // after it.
            std::array<Byte, MaxCodes + 1> Stack{};
            TCodeReader In(S, 1);
            int Code = 0;
            while (!Out.Done() && In.Next(CodeSize, Code) && Code != End) {
                if (Code == Clear) {
                    CodeSize = M + 1;
                    Limit = 1 << (M + 1);
                    Next = Clear + 2;
                    TableFull = false;
                    // The table is empty after a clear, so the next code is taken as a pixel by
                    // itself. It adds no entry, because there is no previous string to extend yet.
                    if (!In.Next(CodeSize, Code) || Code == End) break;
                    Old = Code;
                    First = Code & Mask;
                    Out.Put(First);
                } else {
                    // The code right after a clear was taken with the clear.
                    if (StopAtData) break;
                    const int Current = Code;
                    int Sp = 0;
                    // The code can name the entry that this very step is about to add. Its string
                    // is then the previous string followed by that string's first pixel. With M =
                    // 8 the codes 65, 258 give 65 and then 65, 65. First is pushed ahead of the
                    // rest because the stack is emptied from the top.
                    if (Code >= Next) {
                        Stack[static_cast<std::size_t>(Sp++)] = static_cast<Byte>(First);
                        Code = Old;
                    }
                    // An entry keeps its last pixel in Suffix and the code of everything before it
                    // in Prefix, so the walk meets the pixels from last to first. Damaged data can
                    // link entries in a ring, and the limit on Sp ends such a walk.
                    while (Code > Mask) {
                        if (Sp >= MaxCodes || Code >= MaxCodes) {
                            Corrupt = true;
                            if (!Tolerate) Fail("GIF encoded data is corrupt");
                            Sp = -1;
                            break;
                        }
                        Stack[static_cast<std::size_t>(Sp++)] = static_cast<Byte>(Suffix[static_cast<std::size_t>(Code)]);
                        Code = Prefix[static_cast<std::size_t>(Code)];
                    }
                    if (Sp < 0) break;
                    First = Code & Mask;
                    Stack[static_cast<std::size_t>(Sp++)] = static_cast<Byte>(First);
                    while (Sp > 0)
                        Out.Put(Stack[static_cast<std::size_t>(--Sp)]);
                    // Once the table is full, codes go on being read at 12 bits against the
                    // entries as they are, until a clear starts it again. Adding more would write
                    // past the arrays.
                    if (!TableFull) {
                        Prefix[static_cast<std::size_t>(Next)] = static_cast<std::uint16_t>(Old);
                        Suffix[static_cast<std::size_t>(Next)] = static_cast<std::uint16_t>(First);
                        // With M = 8, filling entry 511 makes Next 512, so the very next code is
                        // read with 10 bits.
                        if (++Next >= Limit) {
                            if (CodeSize < 12) {
                                ++CodeSize;
                                Limit <<= 1;
                            } else {
                                TableFull = true;
                            }
                        }
                    }
                    Old = Current;
                }
                if (Progress) Progress(gpsRunning, Percent(In.Position(), S.size()), "");
            }
        }
    } catch (const Exception& E) {
        if (Progress) Progress(gpsEnding, 0, E.GetMessage());
        throw;
    }
    if (Progress) Progress(gpsEnding, 100, "");
}


// Places decoded pixels as palette words, from the top row down, in rows
// Width words apart; the rows the data does not reach take Lut[0].
class TWordWriter {
public:
    TWordWriter(std::uint32_t* Area, Integer W, Integer H, const std::uint32_t* Lut, bool Interlaced)
        : FArea(Area), FWidth(W), FLut(Lut), FRows(H, Interlaced) {}
    bool Done() const { return FWidth <= 0 || FRows.Done(); }
    void Put(int Pixel) {
        if (Done()) return;
        FArea[static_cast<std::size_t>(FRows.Row()) * FWidth + FX] = FLut[Pixel & 0xFF];
        if (++FX < FWidth) return;
        FX = 0;
        FRows.Next();
    }
    // Every pixel not yet placed takes Lut[0].
    void FillRest() {
        while (!Done()) {
            std::uint32_t* Line = FArea + static_cast<std::size_t>(FRows.Row()) * FWidth;
            // The first turn finishes the row the data broke off in, from FX on. Later turns fill
            // whole rows in the order Put would have used, so the gaps of an interlaced frame are
            // reached too.
            std::fill(Line + FX, Line + FWidth, FLut[0]);
            FX = 0;
            FRows.Next();
        }
    }

private:
    std::uint32_t* FArea;
    Integer FWidth;
    const std::uint32_t* FLut;
    TRowOrder FRows;
    Integer FX = 0;
};

} // namespace

TGIFBytes DecodeGIFFrame(const TGIFBytes& S, Integer Width, Integer Height, Integer FrameBits,
                         const TGIFColorTable& Colors, bool Interlaced, bool Tolerate, bool& Corrupt,
                         const TGIFProgress& Progress) {
    const int Bpp = FrameDepth(FrameBits, Width, Height);
    const std::uint64_t Stride64 = ((static_cast<std::uint64_t>(Width) * Bpp + 31) / 32) * 4;
    const std::uint64_t Area64 = Stride64 * static_cast<std::uint64_t>(Height);
    const std::size_t Stride = static_cast<std::size_t>(Stride64), AreaSize = static_cast<std::size_t>(Area64);
    const std::size_t PaletteCount = std::size_t(1) << Bpp;
    const std::size_t Offset = 54 + 4 * PaletteCount;
    // The zeros matter: TPixelWriter merges with OR, header fields not set below, such as the
    // compression, have to read 0, and pixels the data does not reach keep index 0.
    TGIFBytes File(Offset + AreaSize, 0);
    File[0] = 'B';
    File[1] = 'M';
    Put32(File, 2, static_cast<std::uint32_t>(File.size()));
    Put32(File, 10, static_cast<std::uint32_t>(Offset));
    Put32(File, 14, 40);
    Put32(File, 18, static_cast<std::uint32_t>(Width));
    Put32(File, 22, static_cast<std::uint32_t>(Height));
    Put16(File, 26, 1);
    Put16(File, 28, static_cast<std::uint32_t>(Bpp));
    Put32(File, 34, static_cast<std::uint32_t>(AreaSize));
    std::memset(File.data() + 54, 128, 4 * PaletteCount);
    // The palette can be larger than the frame's table: a 3-bit frame with 8 colours gets 16
    // entries, and the last 8 stay grey. Colours past the palette are left out.
    for (Integer I = 0; I < std::min<Integer>(Colors.Count, static_cast<Integer>(PaletteCount)); ++I) {
        Byte* P = File.data() + 54 + 4 * I;
        P[0] = Colors.Colors[I][2];
        P[1] = Colors.Colors[I][1];
        P[2] = Colors.Colors[I][0];
        P[3] = 0;
    }
    TPixelWriter Out(File.data() + Offset, Width, Height, Bpp, Stride, Interlaced);
    DecodeCodes(S, FrameBits, Tolerate, Corrupt, Progress, Out);
    return File;
}

std::vector<std::uint32_t> GIFFramePalette(Integer FrameBits, const TGIFColorTable& Colors) {
    // A size of 0 by 0 passes the checks, so just the bit count is judged here.
    const int Bpp = FrameDepth(FrameBits, 0, 0);
    std::vector<std::uint32_t> Palette(std::size_t(1) << Bpp, 0x808080u);
    for (Integer I = 0; I < std::min<Integer>(Colors.Count, static_cast<Integer>(Palette.size())); ++I)
        Palette[static_cast<std::size_t>(I)] = (std::uint32_t(Colors.Colors[I][0]) << 16) |
                                               (std::uint32_t(Colors.Colors[I][1]) << 8) | Colors.Colors[I][2];
    return Palette;
}

void DecodeGIFFramePixels(const TGIFBytes& S, Integer Width, Integer Height, Integer FrameBits,
                          const std::vector<std::uint32_t>& Palette, bool Interlaced, bool Tolerate, bool& Corrupt,
                          std::uint32_t* Pixels, const TGIFProgress& Progress) {
    FrameDepth(FrameBits, Width, Height);
    // The table has 256 entries whatever the palette's size, so TWordWriter can look up any byte
    // value. Entries past the end of the palette are 0.
    std::uint32_t Lut[256] = {};
    std::copy_n(Palette.begin(), std::min<std::size_t>(Palette.size(), 256), Lut);
    TWordWriter Out(Pixels, Width, Height, Lut, Interlaced);
    DecodeCodes(S, FrameBits, Tolerate, Corrupt, Progress, Out);
    // Reached only when DecodeCodes returns. After an exception Pixels may be partly written, and
    // the caller has to discard it.
    Out.FillRest();
}

// ------------------------------------------------------------------ encoder
namespace {

// Packs codes least significant bit first into 255-byte sub-blocks.
class TCodeWriter {
public:
    explicit TCodeWriter(TGIFBytes& Out) : FOut(Out) {}
    void Write(int Code, int Size) {
        FBuffer |= static_cast<std::uint64_t>(Code) << FBits;
        FBits += Size;
        while (FBits >= 8) {
            FBlock.push_back(static_cast<Byte>(FBuffer));
            FBuffer >>= 8;
            FBits -= 8;
            if (FBlock.size() == 255) EmitBlock();
        }
    }
    // Has to follow the last code: leftover bits are padded with zeros to a whole byte and the
    // unfinished block goes out. An empty block is skipped, because its length of 0 would already
    // read as the terminator that is added at the end.
    void Flush() {
        if (FBits > 0) FBlock.push_back(static_cast<Byte>(FBuffer));
        FBits = 0;
        FBuffer = 0;
        if (!FBlock.empty()) EmitBlock();
        FOut.push_back(0);
    }

private:
    void EmitBlock() {
        FOut.push_back(static_cast<Byte>(FBlock.size()));
        FOut.insert(FOut.end(), FBlock.begin(), FBlock.end());
        FBlock.clear();
    }
    TGIFBytes& FOut;
    TGIFBytes FBlock;
    std::uint64_t FBuffer = 0;
    int FBits = 0;
};

} // namespace

namespace {
// Started: set once the starting report has gone out and cleared with the
// ending one, so that a failure in between gets its ending report.
TGIFBytes EncodeCodeStream(const TGIFBytes& F, TGIFColorTable& Colors, Integer& Width, Integer& Height,
                           const TGIFProgress& Progress, bool& Started) {
    if (F.size() < 54 || F[0] != 'B' || F[1] != 'M') Fail("GIF image encoding error");
    const std::uint32_t HeaderSize = Get32(F, 14);
    const int Bits = static_cast<int>(Get16(F, 28));
    if (Bits != 1 && Bits != 4 && Bits != 8) Fail("GIF image encoding error");
    const std::int32_t W = static_cast<std::int32_t>(Get32(F, 18));
    std::int32_t H = static_cast<std::int32_t>(Get32(F, 22));
    const bool TopDown = H < 0;
    if (TopDown) H = -H;
    if (W <= 0 || H <= 0) Fail("GIF image encoding error");
    const std::uint64_t Stride = ((static_cast<std::uint64_t>(W) * Bits + 31) / 32) * 4;
    const std::uint32_t PixelOffset = Get32(F, 10);
    // From here on each stored row is known to lie inside F, so RowAt and PixelIn read without
    // further tests.
    if (static_cast<std::uint64_t>(W) * static_cast<std::uint64_t>(H) > MaxGIFPixels ||
        static_cast<std::uint64_t>(PixelOffset) + Stride * static_cast<std::uint64_t>(H) > F.size())
        Fail("GIF image encoding error");
    // The palette: colours-used entries, or 2^bits.
    const int Count = 1 << Bits;
    std::uint32_t Used = Get32(F, 46);
    if (Used == 0 || Used > static_cast<std::uint32_t>(Count)) Used = static_cast<std::uint32_t>(Count);
    const std::size_t PalAt = 14 + HeaderSize;
    Colors = TGIFColorTable{};
    // The count is the full 2^bits even when the header declares fewer colours; the entries not
    // read stay black. A palette cut short by the end of the data is read as far as it goes.
    Colors.Count = Count;
    for (std::uint32_t I = 0; I < Used && PalAt + 4 * I + 3 <= F.size(); ++I) {
        Colors.Colors[I][0] = F[PalAt + 4 * I + 2];
        Colors.Colors[I][1] = F[PalAt + 4 * I + 1];
        Colors.Colors[I][2] = F[PalAt + 4 * I];
    }
    Width = W;
    Height = H;

    // One bit a pixel would call for 2-bit codes, but 3 are used so that the size byte becomes 2,
    // the least the decoder accepts. Clear is then 4 and end is 5.
    const int Initial = Bits == 1 ? 3 : Bits + 1;
    const int Clear = 1 << (Initial - 1), End = Clear + 1;
    TGIFBytes Out;
    Out.push_back(static_cast<Byte>(Initial - 1));
    TCodeWriter Writer(Out);
    int CodeSize = Initial, Limit = 1 << Initial, NextCode = Clear + 2;
    // The string table: the code of each (prefix code, next pixel) pair in
    // an open-addressed table. Slots carry the generation they were filled
    // in, so starting the table again is one increment, not a clear.
    constexpr int TableBits = 14;
    constexpr std::uint32_t TableMask = (1u << TableBits) - 1;
    // A slot packs the generation from bit 40 up, the assigned code from bit 20 and the key in the
    // low 20 bits, which hold a 12-bit code and an 8-bit pixel. Generations start at 1, so zeroed
    // slots count as free.
    std::vector<std::uint64_t> Table(std::size_t(1) << TableBits, 0);
    std::uint64_t Generation = 1;
    auto SlotOf = [](std::uint32_t Key) { return (Key * 2654435761u) >> (32 - TableBits); };
    const std::size_t RowBytes = static_cast<std::size_t>(Stride);
    auto RowAt = [&](std::int32_t Row) {
        // Row 0 is the top of the picture: the last stored row of a bottom-up file.
        const std::int32_t Stored = TopDown ? Row : H - 1 - Row;
        return F.data() + PixelOffset + static_cast<std::size_t>(Stored) * RowBytes;
    };
    auto PixelIn = [Bits](const Byte* P, std::int32_t X) -> int {
        switch (Bits) {
        case 8:
            return P[X];
        case 4:
            return (X & 1) ? P[X / 2] & 15 : P[X / 2] >> 4;
        default:
            return (P[X / 8] >> (7 - (X & 7))) & 1;
        }
    };

    if (Progress) Progress(gpsStarting, 0, "");
    Started = true;
    Writer.Write(Clear, CodeSize);
    int Current = -1;
    for (std::int32_t Row = 0; Row < H; ++Row) {
        const Byte* Line = RowAt(Row);
        for (std::int32_t X = 0; X < W; ++X) {
            const int P = Bits == 8 ? Line[X] : PixelIn(Line, X);
            // No string is open at the very start or after the table was started again, so the
            // pixel opens one. Strings run on across the ends of rows.
            if (Current < 0) {
                Current = P;
                continue;
            }
            const std::uint32_t Key = (static_cast<std::uint32_t>(Current) << 8) | static_cast<std::uint32_t>(P);
            std::uint32_t Slot = SlotOf(Key);
            int Found = -1;
            // The search must end: one generation adds fewer than 4096 entries to 16384 slots, so
            // a free one turns up. Slot then points to where the new pair is stored.
            for (;;) {
                const std::uint64_t E = Table[Slot];
                if ((E >> 40) != Generation) break;
                if (static_cast<std::uint32_t>(E & 0xFFFFF) == Key) {
                    Found = static_cast<int>((E >> 20) & 0xFFFFF);
                    break;
                }
                Slot = (Slot + 1) & TableMask;
            }
            if (Found >= 0) {
                Current = Found;
                continue;
            }
            Writer.Write(Current, CodeSize);
            const int Assigned = NextCode++;
            Table[Slot] = (Generation << 40) | (static_cast<std::uint64_t>(Assigned) << 20) | Key;
            Current = P;
            // Code 512 is the first that does not fit 9 bits, so the width grows as soon as it is
            // assigned and before it can be written. The decoder runs one entry behind: it fills
            // 511 at this point and widens for the same next code.
            if (Assigned >= Limit) {
                Limit <<= 1;
                ++CodeSize;
            } else if (Assigned > 4093) {
                // The table is full: the string so far goes out alone and
                // the table starts again.
                Writer.Write(Current, CodeSize);
                Writer.Write(Clear, CodeSize);
                ++Generation;
                NextCode = Clear + 2;
                CodeSize = Initial;
                Limit = 1 << Initial;
                Current = -1;
            }
        }
        if (Progress) Progress(gpsRunning, Percent(static_cast<std::size_t>(Row) + 1, static_cast<std::size_t>(H)), "");
    }
    // The last string is still open when the pixels run out. If the table was started again on the
    // last pixel, Current is -1 and nothing is left to write.
    if (Current >= 0) Writer.Write(Current, CodeSize);
    Writer.Write(End, CodeSize);
    Writer.Flush();
    // Cleared before the ending report, so that a handler throwing there does not get a second one
    // from EncodeGIFFrame.
    Started = false;
    if (Progress) Progress(gpsEnding, 100, "");
    return Out;
}
} // namespace

TGIFBytes EncodeGIFFrame(const TGIFBytes& F, TGIFColorTable& Colors, Integer& Width, Integer& Height,
                         const TGIFProgress& Progress) {
    bool Started = false;
    try {
        return EncodeCodeStream(F, Colors, Width, Height, Progress, Started);
    } catch (const Exception& E) {
        if (Started && Progress) Progress(gpsEnding, 0, E.GetMessage());
        throw;
    }
}
