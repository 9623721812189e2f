/*
 * Compares single-byte text and builds sort keys from tables that the constructor fills once per
 * code page. The tables that depend on symbol handling exist four times, and FlagSet picks the one
 * for the caller's flags. Compare skips the common start, tries the first differing bytes and then
 * goes through primary, secondary and tertiary weights and the marks. The key writers put the same
 * order into bytes: a fast form handles text made only of plain bytes, and WriteGeneralKey takes
 * over when it meets another. After construction the tables are only read, so threads can share an
 * instance.
 */
#include "platform/os/ByteCollation.h"

#include "platform/os/CodePage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using TTable = std::array<TCharWeights, 256>;
using TCounted = std::array<std::uint8_t, 256>;

// One level of the comparison: the weights Weight picks, element by element.
template <class F>
int CompareLevel(const TTable& T, const TCounted& Counted, const Byte* A, const Byte* AEnd, const Byte* B,
                 const Byte* BEnd, F Weight) {
    // SA and SB are the next element within the current byte of each text, so bytes with different
    // element counts can be matched. If A's byte gives two elements and B's bytes one each, A
    // stays on its byte with SA = 1 while B moves to its next byte.
    unsigned SA = 0, SB = 0;
    for (;;) {
        // The same byte gives the same elements: step over it whole.
        while (SA == 0 && SB == 0 && A != AEnd && B != BEnd && *A == *B) {
            ++A;
            ++B;
        }
        // Steps past bytes whose elements are used up, and past those that count none under these
        // flags.
        while (A != AEnd && SA >= Counted[*A]) {
            ++A;
            SA = 0;
        }
        while (B != BEnd && SB >= Counted[*B]) {
            ++B;
            SB = 0;
        }
        // The text with elements left is the greater: 1 when only B has ended, -1 when only A has,
        // 0 when both have.
        if (A == AEnd || B == BEnd) return (A != AEnd) - (B != BEnd);
        const auto WA = Weight(T[*A].E[SA]), WB = Weight(T[*B].E[SB]);
        if (WA != WB) return WA < WB ? -1 : 1;
        ++SA;
        ++SB;
    }
}

int CompareMarks(const TTable& T, const TCounted& Counted, const std::array<bool, 256>& Separate,
                 const Byte* A, const Byte* AEnd, const Byte* B, const Byte* BEnd) {
    // PA and PB count the elements before each text's current mark; marks are then compared pair
    // by pair.
    std::size_t PA = 0, PB = 0;
    for (;;) {
        for (; A != AEnd && !Separate[*A]; ++A)
            PA += Counted[*A];
        for (; B != BEnd && !Separate[*B]; ++B)
            PB += Counted[*B];
        if (A == AEnd || B == BEnd) return (A != AEnd) - (B != BEnd);
        // The mark further right sorts first: with one element a letter, "b-" has PA = 1 against
        // PB = 0 for "-b", which gives -1.
        if (PA != PB) return PA > PB ? -1 : 1;
        if (T[*A].Char != T[*B].Char) return T[*A].Char < T[*B].Char ? -1 : 1;
        ++A;
        ++B;
    }
}

} // namespace

TByteCollation::TByteCollation(UINT CodePage, bool WideRanks) {
    for (unsigned B = 0; B < 256; ++B)
        FWeights[B] = WeighChar(SingleByteToWide(CodePage, static_cast<Byte>(B)));
    // The order must match FlagSet: bit 0 is NORM_IGNORESYMBOLS, bit 1 is SORT_STRINGSORT.
    const DWORD Sets[4] = {0, NORM_IGNORESYMBOLS, SORT_STRINGSORT, NORM_IGNORESYMBOLS | SORT_STRINGSORT};
    for (unsigned S = 0; S < 4; ++S)
        for (unsigned B = 0; B < 256; ++B) {
            FCounted[S][B] = static_cast<std::uint8_t>(CountedElements(FWeights[B], Sets[S]));
            FSeparateMark[S][B] = IsSeparateMark(FWeights[B], Sets[S]);
            // 0 also means "no single element", so Compare falls back to the full comparison when
            // it finds it.
            FSinglePrimary[S][B] = FCounted[S][B] == 1 ? FWeights[B].E[0].Primary : 0;
        }
    // Dense ranks keep each level's order and equalities, so keys made of
    // them order as keys of the weights would, in fewer bytes.
    std::vector<std::uint32_t> Primaries, Secondaries, Tertiaries;
    for (const TCharWeights& W : FWeights)
        for (unsigned K = 0; W.Kind != TCharWeights::Ignored && K < W.Count; ++K) {
            Primaries.push_back(W.E[K].Primary);
            Secondaries.push_back(W.E[K].Secondary);
            Tertiaries.push_back(W.E[K].Tertiary);
        }
    auto Distinct = [](std::vector<std::uint32_t>& V) {
        std::sort(V.begin(), V.end());
        V.erase(std::unique(V.begin(), V.end()), V.end());
    };
    Distinct(Primaries);
    Distinct(Secondaries);
    Distinct(Tertiaries);
    auto Width = [WideRanks](const std::vector<std::uint32_t>& V) {
        // Ranks start at 1, so 255 distinct weights still fit in one byte; the 256th needs two.
        return WideRanks || V.size() > 255 ? 2u : 1u;
    };
    FPrimaryBytes = Width(Primaries);
    FSecondaryBytes = Width(Secondaries);
    FTertiaryBytes = Width(Tertiaries);
    // Two-byte ranks start at 0x100: a primary's first byte is never the
    // level separator.
    auto Rank = [](const std::vector<std::uint32_t>& V, unsigned Bytes, std::uint32_t Weight) {
        // The rank is the place in the sorted list plus 1: of the weights 10, 20 and 30, 20 gets
        // 2, or 0x102 in the two-byte form.
        const auto R =
            static_cast<std::uint16_t>(std::lower_bound(V.begin(), V.end(), Weight) - V.begin() + 1);
        return static_cast<std::uint16_t>(Bytes == 2 ? R + 0x100 : R);
    };
    // Both element slots are filled, even for a byte that has fewer elements. Such ranks mean
    // nothing, and the key writers stop at FCounted before reading them.
    for (unsigned B = 0; B < 256; ++B)
        for (unsigned K = 0; K < 2; ++K) {
            const TCollationElement& E = FWeights[B].E[K];
            FRanks[B][K] = {Rank(Primaries, FPrimaryBytes, E.Primary),
                            Rank(Secondaries, FSecondaryBytes, E.Secondary),
                            Rank(Tertiaries, FTertiaryBytes, E.Tertiary)};
        }
    const std::size_t ElementBytes = FPrimaryBytes + FSecondaryBytes + FTertiaryBytes;
    const bool Narrow = ElementBytes == 3;
    for (unsigned S = 0; S < 4; ++S)
        for (unsigned B = 0; B < 256; ++B) {
            // The largest need of one byte under any flag set: its elements on all three levels,
            // plus 7 for a mark. MaxSortKeyLength builds on this and adds 1 for the separator.
            FMaxKeyBytesPerByte =
                std::max(FMaxKeyBytesPerByte, FCounted[S][B] * ElementBytes + (FSeparateMark[S][B] ? 7 : 0));
            const TRanks& R = FRanks[B][0];
            // The ranks 5, 2 and 1 pack into 0x01010205. With wide ranks every entry is 0, so any
            // text that is not empty takes the general form.
            FPlainKey[S][B] = Narrow && FCounted[S][B] == 1 && !FSeparateMark[S][B]
                                  ? R.Primary | std::uint32_t(R.Secondary) << 8 |
                                        std::uint32_t(R.Tertiary) << 16 | PlainMark
                                  : 0;
        }
}

std::unique_ptr<TByteCollation> TByteCollation::WithWideRanks(UINT CodePage) {
    if (!IsSingleByteCodePage(CodePage)) return nullptr;
    return std::unique_ptr<TByteCollation>(new TByteCollation(CodePage, true));
}

// Both flags together give 3. Other flags do not change the tables; the callers test them to leave
// out levels.
unsigned TByteCollation::FlagSet(DWORD Flags) {
    return (Flags & NORM_IGNORESYMBOLS ? 1u : 0u) | (Flags & SORT_STRINGSORT ? 2u : 0u);
}

const TByteCollation* TByteCollation::For(UINT CodePage) {
    thread_local UINT LastPage = 0;
    thread_local const TByteCollation* Last = nullptr;
    // The last page asked for on this thread is answered without the lock. The pointer stays valid
    // because the collations are never freed.
    if (Last && LastPage == CodePage) return Last;
    if (!IsSingleByteCodePage(CodePage)) return nullptr;
    static std::mutex Guard;
    // Never freed: comparisons may run while the program shuts down.
    static auto* Built = new std::map<UINT, std::unique_ptr<TByteCollation>>;
    // Held while a collation is built too, so two threads cannot build the same page twice.
    std::lock_guard<std::mutex> Lock(Guard);
    auto& Slot = (*Built)[CodePage];
    if (!Slot) Slot.reset(new TByteCollation(CodePage, false));
    LastPage = CodePage;
    Last = Slot.get();
    return Last;
}

int TByteCollation::Compare(const char* S1, std::size_t Length1, const char* S2, std::size_t Length2,
                            DWORD Flags) const {
    auto A = reinterpret_cast<const Byte*>(S1), B = reinterpret_cast<const Byte*>(S2);
    const Byte *AEnd = A + Length1, *BEnd = B + Length2;
    // A common start weighs the same on every level and holds the same
    // marks at the same places, so only what follows it decides.
    while (A != AEnd && B != BEnd && *A == *B) {
        ++A;
        ++B;
    }
    if (A == AEnd && B == BEnd) return 0;
    const unsigned Set = FlagSet(Flags);
    // Most texts part at their first differing byte: when each of the two
    // gives one element, their primary weights decide unless equal.
    if (A != AEnd && B != BEnd) {
        // Needs both bytes to give exactly one element. An ignored byte or one of two elements
        // could shift what is compared with what, so it is left to CompareLevel.
        const std::uint32_t PA = FSinglePrimary[Set][*A], PB = FSinglePrimary[Set][*B];
        if (PA && PB && PA != PB) return PA < PB ? -1 : 1;
    }
    // Each level runs over the whole rest of the texts before the next one starts, so a late
    // primary difference outweighs an earlier tertiary one.
    const TCounted& Counted = FCounted[Set];
    if (int R = CompareLevel(FWeights, Counted, A, AEnd, B, BEnd,
                             [](const TCollationElement& E) { return E.Primary; }))
        return R;
    if (!(Flags & NORM_IGNORENONSPACE))
        if (int R = CompareLevel(FWeights, Counted, A, AEnd, B, BEnd,
                                 [](const TCollationElement& E) { return E.Secondary; }))
            return R;
    if (!(Flags & NORM_IGNORECASE))
        if (int R = CompareLevel(FWeights, Counted, A, AEnd, B, BEnd,
                                 [](const TCollationElement& E) { return E.Tertiary; }))
            return R;
    return CompareMarks(FWeights, Counted, FSeparateMark[Set], A, AEnd, B, BEnd);
}

namespace {

// One byte a level and element: each level's ranks written in one pass,
// the tertiaries after the secondaries. Null when a byte is not plain (what
// was written then is left for the general form to overwrite).
template <bool Secondary, bool Tertiary>
[[gnu::always_inline]] inline char* WritePlainKey(const std::array<std::uint32_t, 256>& Plain, const Byte* S,
                                                  std::size_t Length, char* Out) {
    // With Length 3 and all levels, the primaries take bytes 0 to 2, the separator 3, the
    // secondaries 4 to 6 and the tertiaries 7 to 9, and End is 10. That much room is needed even
    // when the result is null, since the loop writes before the check.
    char* Secondaries = Out + Length + 1;
    char* Tertiaries = Secondaries + (Secondary ? Length : 0);
    char* End = Tertiaries + (Tertiary ? Length : 0);
    // PlainMark survives the ANDs only if every byte's entry has it, so one test after the loop
    // replaces one per byte. An empty text passes and gives just the separator.
    std::uint32_t All = ~0u;
#pragma GCC unroll 4
    for (std::size_t I = 0; I < Length; ++I) {
        const std::uint32_t K = Plain[S[I]];
        All &= K;
        Out[I] = static_cast<char>(K);
        if constexpr (Secondary) Secondaries[I] = static_cast<char>(K >> 8);
        if constexpr (Tertiary) Tertiaries[I] = static_cast<char>(K >> 16);
    }
    if (!(All & TByteCollation::PlainMark)) return nullptr;
    Out[Length] = 0;
    return End;
}

// Turns the two run-time choices into template arguments, so the loop tests no flags.
[[gnu::always_inline]] inline char* WritePlain(const std::array<std::uint32_t, 256>& Plain, const Byte* S,
                                               std::size_t Length, bool Secondary, bool Tertiary, char* Out) {
    if (Secondary)
        return Tertiary ? WritePlainKey<true, true>(Plain, S, Length, Out)
                        : WritePlainKey<true, false>(Plain, S, Length, Out);
    return Tertiary ? WritePlainKey<false, true>(Plain, S, Length, Out)
                    : WritePlainKey<false, false>(Plain, S, Length, Out);
}

} // namespace

// Must agree byte for byte with WriteGeneralKey, as AppendSortKey sizes the string by it. Three
// elements with one-byte ranks on all levels and one mark give 3 * 3 + 1 + 7 = 17.
std::size_t TByteCollation::GeneralKeyLength(const Byte* Begin, const Byte* End, unsigned Set, bool Secondary,
                                             bool Tertiary) const {
    std::size_t Elements = 0, Marks = 0;
    for (const Byte* P = Begin; P != End; ++P) {
        Elements += FCounted[Set][*P];
        Marks += FSeparateMark[Set][*P];
    }
    return Elements * (FPrimaryBytes + (Secondary ? FSecondaryBytes : 0) + (Tertiary ? FTertiaryBytes : 0)) +
           1 + Marks * 7;
}

char* TByteCollation::WriteGeneralKey(const Byte* Begin, const Byte* End, unsigned Set, bool Secondary,
                                      bool Tertiary, char* Out) const {
    const TCounted& Counted = FCounted[Set];
    // Writes the high byte first, so that comparing bytes compares the numbers.
    auto Put = [&Out](std::uint32_t Value, unsigned Bytes) {
        for (int Shift = (static_cast<int>(Bytes) - 1) * 8; Shift >= 0; Shift -= 8)
            *Out++ = static_cast<char>((Value >> Shift) & 0xFF);
    };
    auto EachElement = [&](auto Write) {
        for (const Byte* P = Begin; P != End; ++P)
            for (unsigned K = 0; K < Counted[*P]; ++K)
                Write(FRanks[*P][K]);
    };
    EachElement([&](const TRanks& R) { Put(R.Primary, FPrimaryBytes); });
    *Out++ = 0;
    // No separator is needed from here on: keys with equal primaries have the same number of
    // elements, so their later levels line up.
    if (Secondary) EachElement([&](const TRanks& R) { Put(R.Secondary, FSecondaryBytes); });
    if (Tertiary) EachElement([&](const TRanks& R) { Put(R.Tertiary, FTertiaryBytes); });
    std::uint32_t Position = 0;
    for (const Byte* P = Begin; P != End; ++P) {
        if (FSeparateMark[Set][*P]) {
            *Out++ = 1;
            // Subtracting turns the order round: position 5 gives 0xFFFFFFFA and sorts before
            // position 2 with 0xFFFFFFFD, as in CompareMarks.
            Put(0xFFFFFFFFu - Position, 4);
            Put(FWeights[*P].Char, 2);
        }
        Position += Counted[*P];
    }
    return Out;
}

char* TByteCollation::WriteSortKey(const char* S, std::size_t Length, DWORD Flags, char* Out) const {
    const unsigned Set = FlagSet(Flags);
    auto Begin = reinterpret_cast<const Byte*>(S);
    const bool Secondary = !(Flags & NORM_IGNORENONSPACE), Tertiary = !(Flags & NORM_IGNORECASE);
    // A failed attempt has already written to Out; the general form starts again at the same
    // place.
    if (char* End = WritePlain(FPlainKey[Set], Begin, Length, Secondary, Tertiary, Out)) return End;
    return WriteGeneralKey(Begin, Begin + Length, Set, Secondary, Tertiary, Out);
}

void TByteCollation::AppendSortKey(const char* S, std::size_t Length, DWORD Flags, std::string& Key) const {
    const unsigned Set = FlagSet(Flags);
    auto Begin = reinterpret_cast<const Byte*>(S);
    const bool Secondary = !(Flags & NORM_IGNORENONSPACE), Tertiary = !(Flags & NORM_IGNORECASE);
    // Short keys are made on the stack and appended: cheaper than growing
    // the string first, which fills what it adds.
    if (MaxSortKeyLength(Length) <= 256) {
        char Buffer[256];
        const char* End = WritePlain(FPlainKey[Set], Begin, Length, Secondary, Tertiary, Buffer);
        if (!End) End = WriteGeneralKey(Begin, Begin + Length, Set, Secondary, Tertiary, Buffer);
        Key.append(Buffer, static_cast<std::size_t>(End - Buffer));
        return;
    }
    const std::size_t Start = Key.size();
    // Sized for the plain form: one byte a level for each byte of text, and the separator.
    Key.resize(Start + Length * (1 + Secondary + Tertiary) + 1);
    if (WritePlain(FPlainKey[Set], Begin, Length, Secondary, Tertiary, Key.data() + Start)) return;
    // Resized to the exact general length, which may be more or less. The string may move, so the
    // next line asks for data() again; what stood before Start is kept.
    Key.resize(Start + GeneralKeyLength(Begin, Begin + Length, Set, Secondary, Tertiary));
    WriteGeneralKey(Begin, Begin + Length, Set, Secondary, Tertiary, Key.data() + Start);
}
