/*
 * Turns 24-bit pixels into palette indexes by one of six methods and writes bitmap files into
 * memory streams. ReduceBitmapColors chooses a pixel format from a colour count and hands over to
 * BitmapToMemoryStream, which saves the bitmap as it is, converts a copy, or, for 8 bits, gathers
 * the rows, calls ReducePixels and builds the file byte by byte. The reducers share one contract:
 * rows of blue, green, red bytes come in with a stride, and Out receives a palette and one index
 * per pixel without row padding. Streams come back rewound and belong to the caller.
 */
#include "controls/JvColorReduction.h"

#include "platform/rtl/Stream.h"
#include "support/JvComponent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

TColorReductionMethod DefaultColorReduction = rmHistogram;

namespace {

struct TRgb {
    Byte R, G, B;
};

inline TRgb PixelOf(const Byte* Pixels, Integer Stride, Integer X, Integer Y) {
    const Byte* P = Pixels + static_cast<std::size_t>(Y) * Stride + static_cast<std::size_t>(X) * 3;
    return TRgb{P[2], P[1], P[0]};
}

inline void SetEntry(TPaletteEntry& E, int R, int G, int B, int Reserved = 0) {
    E.Red = static_cast<Byte>(R);
    E.Green = static_cast<Byte>(G);
    E.Blue = static_cast<Byte>(B);
    E.Reserved = static_cast<Byte>(Reserved);
}

// ------------------------------------------------------------------ histogram
// A fixed colour table with an open-addressed index; when a picture has more
// colours than the table holds, the masks coarsen and counting restarts.
constexpr int MaxColors = 2049;
// More than twice MaxColors, so a free slot is left even with a full table and the probe in Slot
// must end.
constexpr int HashSize = 5191;
constexpr std::uint16_t FreeSlot = 0xFFFF;

struct THistogram {
    struct Entry {
        Byte B, G, R;
        std::uint32_t Count;
        int Index;
    };
    std::vector<Entry> Entries;
    std::array<std::uint16_t, HashSize> Hash;
    Byte MaskR = 0xFF, MaskG = 0xFF, MaskB = 0xFF;

    // Returns the slot holding the colour, or the free one where it belongs. The start is
    // symmetric in the components: (1,2,3) and (2,1,3) both give a product of 60, so the second to
    // arrive probes on from 61. The largest product, 510 cubed, fits an int.
    int Slot(Byte R, Byte G, Byte B) const {
        int S = ((R + G) * (B + G) * (R + B)) % HashSize;
        for (;;) {
            const std::uint16_t E = Hash[static_cast<std::size_t>(S)];
            if (E == FreeSlot) return S;
            const Entry& En = Entries[E];
            if (En.R == R && En.G == G && En.B == B) return S;
            S = S + 1 == HashSize ? 0 : S + 1;
        }
    }

    bool CountAll(const Byte* Pixels, Integer Width, Integer Height, Integer Stride) {
        // Each try starts from nothing, because entries counted under finer masks no longer match
        // the coarser colours.
        Entries.clear();
        Hash.fill(FreeSlot);
        for (Integer Y = 0; Y < Height; ++Y)
            for (Integer X = 0; X < Width; ++X) {
                const TRgb P = PixelOf(Pixels, Stride, X, Y);
                const Byte R = P.R & MaskR, G = P.G & MaskG, B = P.B & MaskB;
                const int S = Slot(R, G, B);
                if (Hash[static_cast<std::size_t>(S)] != FreeSlot) {
                    ++Entries[Hash[static_cast<std::size_t>(S)]].Count;
                    continue;
                }
                // The 2050th distinct colour ends the try; the caller coarsens the masks and calls
                // again.
                if (static_cast<int>(Entries.size()) == MaxColors) return false;
                Hash[static_cast<std::size_t>(S)] = static_cast<std::uint16_t>(Entries.size());
                Entries.push_back(Entry{B, G, R, 1, -1});
            }
        return true;
    }

    // Blue, red and green lose one bit each in turn.
    void Coarsen() {
        // From FF for all three, successive calls give blue FE, red FE, green FE; with the masks
        // equal again, blue is next.
        if (MaskR < MaskG)
            MaskG = static_cast<Byte>(MaskG << 1);
        else if (MaskB < MaskR)
            MaskR = static_cast<Byte>(MaskR << 1);
        else
            MaskB = static_cast<Byte>(MaskB << 1);
    }
};

void ReduceHistogram(const Byte* Pixels, Integer Width, Integer Height, Integer Stride, TReducedPixels& Out) {
    THistogram H;
    // Ends after at most 13 rounds: by then 11 of 24 bits are left, and 2048 colours fit the
    // table.
    while (!H.CountAll(Pixels, Width, Height, Stride))
        H.Coarsen();
    const int Chosen = std::min<int>(256, static_cast<int>(H.Entries.size()));
    std::vector<std::uint32_t> Counts(H.Entries.size());
    for (std::size_t I = 0; I < H.Entries.size(); ++I)
        Counts[I] = H.Entries[I].Count;
    // Picks the most frequent colours by repeated search. Zeroing a count in the copy takes it out
    // of the race; ties go to the colour met first.
    for (int Index = 0; Index < Chosen; ++Index) {
        std::size_t Best = 0;
        for (std::size_t I = 1; I < Counts.size(); ++I)
            if (Counts[I] > Counts[Best]) Best = I;
        Counts[Best] = 0;
        THistogram::Entry& E = H.Entries[Best];
        E.Index = Index;
        // The palette holds the masked colour, so after blue has lost a bit a 255 shows as 254.
        SetEntry(Out.Palette[Index], E.R, E.G, E.B);
    }
    for (int Index = Chosen; Index < 256; ++Index)
        SetEntry(Out.Palette[Index], 128, 128, 128);
    // Colours that missed the palette take the nearest entry by squared distance. On a tie the
    // lower index wins, which is the colour at least as frequent.
    for (THistogram::Entry& E : H.Entries) {
        if (E.Index >= 0) continue;
        int Best = 0;
        long BestDistance = -1;
        for (int I = 0; I < Chosen; ++I) {
            const TPaletteEntry& P = Out.Palette[I];
            const long DR = P.Red - E.R, DG = P.Green - E.G, DB = P.Blue - E.B;
            const long D = DR * DR + DG * DG + DB * DB;
            if (BestDistance < 0 || D < BestDistance) {
                BestDistance = D;
                Best = I;
            }
        }
        E.Index = Best;
    }
    for (Integer Y = 0; Y < Height; ++Y)
        for (Integer X = 0; X < Width; ++X) {
            const TRgb P = PixelOf(Pixels, Stride, X, Y);
            // The masks of the last count are needed here, so that the lookup finds an entry and
            // not a free slot.
            const int S = H.Slot(P.R & H.MaskR, P.G & H.MaskG, P.B & H.MaskB);
            Out.Indexes[static_cast<std::size_t>(Y) * Width + X] =
                static_cast<Byte>(H.Entries[H.Hash[static_cast<std::size_t>(S)]].Index);
        }
}

// ------------------------------------------------------------------ median cut
// Works on 4096 cells of 4 bits per component instead of on pixels.
void ReduceMedianCut(const Byte* Pixels, Integer Width, Integer Height, Integer Stride, TReducedPixels& Out) {
    auto Comp = [](int Cell, int C) {
        return C == 0 ? (Cell >> 8) & 15 : C == 1 ? (Cell >> 4) & 15 : Cell & 15;
    };
    std::vector<std::uint32_t> CellCount(4096, 0);
    std::vector<std::uint16_t> Keys(static_cast<std::size_t>(Width) * Height);
    for (Integer Y = 0; Y < Height; ++Y)
        for (Integer X = 0; X < Width; ++X) {
            const TRgb P = PixelOf(Pixels, Stride, X, Y);
            // 200, 100, 50 becomes 12, 6, 3 and so cell 3171. Keys remembers the cell for the
            // final pass.
            const int Key = (P.R >> 4) * 256 + (P.G >> 4) * 16 + (P.B >> 4);
            Keys[static_cast<std::size_t>(Y) * Width + X] = static_cast<std::uint16_t>(Key);
            ++CellCount[static_cast<std::size_t>(Key)];
        }
    struct TBox {
        // Low and Extent use the 0 to 255 scale while cell components run from 0 to 15, hence the
        // factor 16 below.
        int Low[3] = {0, 0, 0};
        int Extent[3] = {255, 255, 255};
        std::vector<int> Cells;
        std::uint64_t PixelCount = 0;
    };
    std::vector<TBox> Boxes(1);
    for (int Key = 0; Key < 4096; ++Key)
        if (CellCount[static_cast<std::size_t>(Key)] != 0) {
            Boxes[0].Cells.push_back(Key);
            Boxes[0].PixelCount += CellCount[static_cast<std::size_t>(Key)];
        }
    while (Boxes.size() < 256) {
        int Chosen = -1, Component = 0, Largest = -1;
        for (std::size_t I = 0; I < Boxes.size(); ++I) {
            if (Boxes[I].Cells.size() <= 1) continue;
            for (int C = 0; C < 3; ++C)
                if (Boxes[I].Extent[C] > Largest) {
                    Largest = Boxes[I].Extent[C];
                    Chosen = static_cast<int>(I);
                    Component = C;
                }
        }
        // No box has two cells left to part, so the palette stays shorter than 256.
        if (Chosen < 0) break;
        // This reference may die when push_back grows the vector, so New is added last.
        TBox& Old = Boxes[static_cast<std::size_t>(Chosen)];
        // Cells with equal components keep their key order.
        std::stable_sort(Old.Cells.begin(), Old.Cells.end(),
                         [&](int A, int B) { return Comp(A, Component) < Comp(B, Component); });
        // The split falls at the pixel median, not the middle cell. Counts 5, 3, 2 give Half 5 and
        // Split 1; counts 9, 1 give Split 0, which the clamp lifts to 1 so that both boxes keep a
        // cell.
        const std::uint64_t Half = Old.PixelCount / 2;
        std::size_t Split = 0;
        std::uint64_t Sum = 0;
        while (Split < Old.Cells.size() &&
               Sum + CellCount[static_cast<std::size_t>(Old.Cells[Split])] <= Half) {
            Sum += CellCount[static_cast<std::size_t>(Old.Cells[Split])];
            ++Split;
        }
        Split = std::clamp<std::size_t>(Split, 1, Old.Cells.size() - 1);
        TBox New;
        std::copy(std::begin(Old.Low), std::end(Old.Low), std::begin(New.Low));
        std::copy(std::begin(Old.Extent), std::end(Old.Extent), std::begin(New.Extent));
        New.Cells.assign(Old.Cells.begin() + static_cast<std::ptrdiff_t>(Split), Old.Cells.end());
        Old.Cells.resize(Split);
        for (int Cell : New.Cells)
            New.PixelCount += CellCount[static_cast<std::size_t>(Cell)];
        Old.PixelCount -= New.PixelCount;
        // Taken before Old.Extent changes. If a box from 0 to 255 splits between components 7 and
        // 8, New gets Low 128 and Extent 127, and Old shrinks to Extent 112.
        const int End = Old.Low[Component] + Old.Extent[Component];
        New.Low[Component] = 16 * Comp(New.Cells.front(), Component);
        New.Extent[Component] = End - New.Low[Component];
        Old.Extent[Component] = 16 * Comp(Old.Cells.back(), Component) - Old.Low[Component];
        Boxes.push_back(std::move(New));
    }
    std::vector<Byte> BoxOfCell(4096, 0);
    for (std::size_t I = 0; I < Boxes.size(); ++I) {
        int Sums[3] = {0, 0, 0};
        for (int Cell : Boxes[I].Cells) {
            BoxOfCell[static_cast<std::size_t>(Cell)] = static_cast<Byte>(I);
            for (int C = 0; C < 3; ++C)
                Sums[C] += Comp(Cell, C);
        }
        // An empty picture leaves one box without cells, and the 1 avoids a division by zero.
        const int N = std::max<int>(1, static_cast<int>(Boxes[I].Cells.size()));
        int V[3];
        // The 15 lets a lone cell at 15 reach 255, but lifts a lone cell at 0 to 15; the next step
        // sends such near-blacks back to 0.
        for (int C = 0; C < 3; ++C)
            V[C] = (16 * Sums[C] + 15) / N;
        if (V[0] <= 16 && V[1] <= 16 && V[2] <= 16) V[0] = V[1] = V[2] = 0;
        SetEntry(Out.Palette[I], V[0], V[1], V[2]);
    }
    for (std::size_t I = 0; I < Keys.size(); ++I)
        Out.Indexes[I] = BoxOfCell[Keys[I]];
    Out.ColorCount = static_cast<Integer>(Boxes.size());
}

// ------------------------------------------------------------------ fixed palettes
struct TLevels {
    std::array<Byte, 256> Lookup;
    std::vector<int> Values;
};

TLevels MakeLevels(int N) {
    TLevels L;
    // Spreads N levels evenly from 0 to 255; N must be at least 2. 4 gives 0, 85, 170, 255, and 42
    // then maps to level 0, 43 to level 1.
    for (int I = 0; I < N; ++I)
        L.Values.push_back(static_cast<int>(std::floor(255.0 * I / (N - 1) + 0.5)));
    for (int V = 0; V < 256; ++V) {
        int Best = 0;
        for (int I = 1; I < N; ++I)
            if (std::abs(L.Values[static_cast<std::size_t>(I)] - V) <
                std::abs(L.Values[static_cast<std::size_t>(Best)] - V))
                Best = I;
        L.Lookup[static_cast<std::size_t>(V)] = static_cast<Byte>(Best);
    }
    return L;
}

// Built once per run.
const TLevels& Levels(int N) {
    static const TLevels L4 = MakeLevels(4), L6 = MakeLevels(6), L7 = MakeLevels(7), L8 = MakeLevels(8);
    switch (N) {
    case 4:
        return L4;
    case 6:
        return L6;
    case 7:
        return L7;
    default:
        return L8;
    }
}

void ReduceTrunc(const Byte* Pixels, Integer Width, Integer Height, Integer Stride, int NR, int NG, int NB,
                 TReducedPixels& Out) {
    const TLevels &R = Levels(NR), &G = Levels(NG), &B = Levels(NB);
    // 224 or 216 with the level counts ReducePixels passes; above 256 an index would no longer fit
    // a byte.
    const int Count = NR * NG * NB;
    for (int I = 0; I < 256; ++I) {
        if (I >= Count) {
            SetEntry(Out.Palette[I], 128, 128, 128, 128);
            continue;
        }
        // Undoes the index formula of the pixel loop: with 7, 8, 4 levels, 100 gives red 3, green
        // 1, blue 0, and 3*32 + 1*4 + 0 is 100 again.
        const int IR = I / (NG * NB), IG = (I / NB) % NG, IB = I % NB;
        SetEntry(Out.Palette[I], R.Values[static_cast<std::size_t>(IR)],
                 G.Values[static_cast<std::size_t>(IG)], B.Values[static_cast<std::size_t>(IB)]);
    }
    for (Integer Y = 0; Y < Height; ++Y)
        for (Integer X = 0; X < Width; ++X) {
            const TRgb P = PixelOf(Pixels, Stride, X, Y);
            Out.Indexes[static_cast<std::size_t>(Y) * Width + X] =
                static_cast<Byte>(R.Lookup[P.R] * NG * NB + G.Lookup[P.G] * NB + B.Lookup[P.B]);
        }
    Out.ColorCount = Count;
}

void ReduceChannelPattern(const Byte* Pixels, Integer Width, Integer Height, Integer Stride,
                          TReducedPixels& Out) {
    for (int I = 0; I < 64; ++I) {
        SetEntry(Out.Palette[I], 4 * I, 0, 0);
        SetEntry(Out.Palette[64 + I], 0, 4 * I, 0);
        SetEntry(Out.Palette[128 + I], 0, 0, 4 * I);
        SetEntry(Out.Palette[192 + I], 0, 0, 0);
    }
    for (Integer Y = 0; Y < Height; ++Y)
        for (Integer X = 0; X < Width; ++X) {
            const TRgb P = PixelOf(Pixels, Stride, X, Y);
            // Each pixel keeps one component, changing along the row. At X 4, Y 1 the phase is 2,
            // so blue 200 becomes index 128 + 50, whose palette colour is blue 200.
            const int Phase = (X + Y) % 3;
            const int Index = Phase == 0 ? P.R / 4 : Phase == 1 ? 64 + P.G / 4 : 128 + P.B / 4;
            Out.Indexes[static_cast<std::size_t>(Y) * Width + X] = static_cast<Byte>(Index);
        }
}

void ReduceGrayscale(const Byte* Pixels, Integer Width, Integer Height, Integer Stride, TReducedPixels& Out) {
    for (int I = 0; I < 256; ++I)
        SetEntry(Out.Palette[I], I, I, I);
    for (Integer Y = 0; Y < Height; ++Y)
        for (Integer X = 0; X < Width; ++X) {
            const TRgb P = PixelOf(Pixels, Stride, X, Y);
            // The weights add up to 256, so white stays 255 after the shift; pure red gives 76.
            Out.Indexes[static_cast<std::size_t>(Y) * Width + X] =
                static_cast<Byte>((P.R * 77 + P.G * 150 + P.B * 29) >> 8);
        }
}

// Writes the low byte first whatever the machine's byte order, as bitmap files need.
void Put16(std::vector<Byte>& V, std::uint32_t X) {
    V.push_back(static_cast<Byte>(X));
    V.push_back(static_cast<Byte>(X >> 8));
}
void Put32(std::vector<Byte>& V, std::uint32_t X) {
    Put16(V, X & 0xFFFF);
    Put16(V, X >> 16);
}

TMemoryStream* ToStream(const std::vector<Byte>& Bytes) {
    auto S = std::make_unique<TMemoryStream>();
    S->Write(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    S->SetPosition(0);
    return S.release();
}

TMemoryStream* SaveBitmap(TBitmap* Bitmap) {
    auto S = std::make_unique<TMemoryStream>();
    Bitmap->SaveToStream(S.get());
    S->SetPosition(0);
    return S.release();
}

} // namespace

TReducedPixels ReducePixels(const Byte* Pixels, Integer Width, Integer Height, Integer Stride,
                            TColorReductionMethod Method) {
    TReducedPixels Out;
    Out.Indexes.assign(static_cast<std::size_t>(Width) * Height, 0);
    switch (Method) {
    case rmHistogram:
        ReduceHistogram(Pixels, Width, Height, Stride, Out);
        break;
    case rmMedianCut:
        ReduceMedianCut(Pixels, Width, Height, Stride, Out);
        break;
    case rmTrunc7R8G4B:
        ReduceTrunc(Pixels, Width, Height, Stride, 7, 8, 4, Out);
        break;
    case rmTrunc6R6G6B:
        ReduceTrunc(Pixels, Width, Height, Stride, 6, 6, 6, Out);
        break;
    case rmChannelPattern:
        ReduceChannelPattern(Pixels, Width, Height, Stride, Out);
        break;
    case rmGrayscale:
        ReduceGrayscale(Pixels, Width, Height, Stride, Out);
        break;
    }
    return Out;
}

TMemoryStream* BitmapToMemoryStream(TBitmap* Bitmap, TPixelFormat PixelFormat, TColorReductionMethod Method) {
    if (Bitmap == nullptr || Bitmap->GetEmpty()) throw EInvalidGraphic("Bitmap image is not valid");
    // The shortcut is skipped for rmGrayscale, since an 8-bit picture with colours still has to be
    // turned grey.
    if (Bitmap->GetPixelFormat() == PixelFormat && Method != rmGrayscale) return SaveBitmap(Bitmap);
    switch (PixelFormat) {
    case pf1bit:
    case pf4bit:
    case pf24bit: {
        // The conversion happens on a copy, so the caller's bitmap keeps its format. Method plays
        // no part in this branch.
        TBitmap Copy;
        Copy.Assign(Bitmap);
        Copy.SetPixelFormat(PixelFormat);
        TMemoryStream* S = SaveBitmap(&Copy);
        // A converted file names its palette's size in the colours-used field.
        auto* File = static_cast<Byte*>(S->GetMemory());
        // Bytes 28 and 29 hold the bits per pixel, 46 to 49 the colours used. Where the latter is
        // 0, a 4-bit file gets 16 and a 1-bit file 2; a 24-bit file is left alone.
        const int Bits = File[28] | (File[29] << 8);
        if (Bits <= 8 && (File[46] | File[47] | File[48] | File[49]) == 0)
            File[46] = static_cast<Byte>(1 << Bits);
        return S;
    }
    case pf8bit:
        break;
    default:
        throw EJvException("BitmapToMemoryStream: pixel format not implemented");
    }
    // The 24-bit rows, bottom-up as a bitmap file holds them.
    const Integer W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    const Integer Stride24 = ((W * 24 + 31) / 32) * 4;
    std::vector<Byte> Rows(static_cast<std::size_t>(Stride24) * H, 0);
    for (Integer Y = 0; Y < H; ++Y) {
        const auto* Src = static_cast<const std::uint32_t*>(Bitmap->GetScanLine(H - 1 - Y));
        Byte* Dst = Rows.data() + static_cast<std::size_t>(Y) * Stride24;
        for (Integer X = 0; X < W; ++X) {
            Dst[3 * X] = static_cast<Byte>(Src[X]);
            Dst[3 * X + 1] = static_cast<Byte>(Src[X] >> 8);
            Dst[3 * X + 2] = static_cast<Byte>(Src[X] >> 16);
        }
    }
    const TReducedPixels R = ReducePixels(Rows.data(), W, H, Stride24, Method);
    // These methods set ColorCount; for the others the file gets 0.
    const bool Counts = Method == rmMedianCut || Method == rmTrunc7R8G4B || Method == rmTrunc6R6G6B;
    const std::uint32_t Stride8 = static_cast<std::uint32_t>(((W * 8 + 31) / 32) * 4);
    const std::uint32_t ImageSize = Stride8 * static_cast<std::uint32_t>(H);
    const std::uint32_t Offset = 14 + 40 + 256 * 4;
    std::vector<Byte> Out;
    Out.reserve(Offset + ImageSize);
    Out.push_back('B');
    Out.push_back('M');
    Put32(Out, Offset + ImageSize);
    Put32(Out, 0);
    Put32(Out, Offset);
    Put32(Out, 40);
    Put32(Out, static_cast<std::uint32_t>(W));
    // A positive height marks the rows as bottom-up, matching the order in which they were
    // gathered.
    Put32(Out, static_cast<std::uint32_t>(H));
    Put16(Out, 1);
    Put16(Out, 8);
    Put32(Out, 0);
    Put32(Out, ImageSize);
    Put32(Out, 0);
    Put32(Out, 0);
    Put32(Out, 0);
    // This is the colours-important field. Colours used, just above, stays 0, which means a full
    // 256-entry palette, and that is what follows for every method.
    Put32(Out, Counts ? static_cast<std::uint32_t>(R.ColorCount) : 0);
    for (const TPaletteEntry& E : R.Palette) {
        Out.push_back(E.Blue);
        Out.push_back(E.Green);
        Out.push_back(E.Red);
        Out.push_back(E.Reserved);
    }
    for (Integer Y = 0; Y < H; ++Y) {
        const Byte* Src = R.Indexes.data() + static_cast<std::size_t>(Y) * W;
        Out.insert(Out.end(), Src, Src + W);
        // Pads the row to Stride8: 5 pixels take 3 zero bytes.
        Out.insert(Out.end(), Stride8 - static_cast<std::uint32_t>(W), 0);
    }
    return ToStream(Out);
}

TMemoryStream* ReduceBitmapColors(TBitmap* Bitmap, Integer Colors) {
    TPixelFormat Format = pf8bit;
    // Zero and negative counts also end up as 1 bit; 17 to 256 keep pf8bit, where
    // DefaultColorReduction decides the palette.
    if (Colors <= 2)
        Format = pf1bit;
    else if (Colors <= 16)
        Format = pf4bit;
    else if (Colors > 256)
        Format = pf24bit;
    return BitmapToMemoryStream(Bitmap, Format, DefaultColorReduction);
}
