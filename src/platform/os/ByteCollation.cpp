#include "platform/os/ByteCollation.h"

#include "platform/os/CodePage.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using TTable = std::array<TCharWeights, 256>;
using TCounted = std::array<std::uint8_t, 256>;

// One level of the comparison: the weights Weight picks, element by element.
template <class F>
int CompareLevel(const TTable& T, const TCounted& Counted, const Byte* A, const Byte* AEnd, const Byte* B,
                 const Byte* BEnd, F Weight) {
    unsigned SA = 0, SB = 0;
    for (;;) {
        // The same byte gives the same elements: step over it whole.
        while (SA == 0 && SB == 0 && A != AEnd && B != BEnd && *A == *B) {
            ++A;
            ++B;
        }
        while (A != AEnd && SA >= Counted[*A]) {
            ++A;
            SA = 0;
        }
        while (B != BEnd && SB >= Counted[*B]) {
            ++B;
            SB = 0;
        }
        if (A == AEnd || B == BEnd) return (A != AEnd) - (B != BEnd);
        const auto WA = Weight(T[*A].E[SA]), WB = Weight(T[*B].E[SB]);
        if (WA != WB) return WA < WB ? -1 : 1;
        ++SA;
        ++SB;
    }
}

int CompareMarks(const TTable& T, const TCounted& Counted, const std::array<bool, 256>& Separate,
                 const Byte* A, const Byte* AEnd, const Byte* B, const Byte* BEnd) {
    std::size_t PA = 0, PB = 0;
    for (;;) {
        for (; A != AEnd && !Separate[*A]; ++A)
            PA += Counted[*A];
        for (; B != BEnd && !Separate[*B]; ++B)
            PB += Counted[*B];
        if (A == AEnd || B == BEnd) return (A != AEnd) - (B != BEnd);
        if (PA != PB) return PA > PB ? -1 : 1;
        if (T[*A].Char != T[*B].Char) return T[*A].Char < T[*B].Char ? -1 : 1;
        ++A;
        ++B;
    }
}

} // namespace

TByteCollation::TByteCollation(UINT CodePage) {
    for (unsigned B = 0; B < 256; ++B)
        FWeights[B] = WeighChar(SingleByteToWide(CodePage, static_cast<Byte>(B)));
    const DWORD Sets[4] = {0, NORM_IGNORESYMBOLS, SORT_STRINGSORT, NORM_IGNORESYMBOLS | SORT_STRINGSORT};
    for (unsigned S = 0; S < 4; ++S)
        for (unsigned B = 0; B < 256; ++B) {
            FCounted[S][B] = static_cast<std::uint8_t>(CountedElements(FWeights[B], Sets[S]));
            FSeparateMark[S][B] = IsSeparateMark(FWeights[B], Sets[S]);
            FSinglePrimary[S][B] = FCounted[S][B] == 1 ? FWeights[B].E[0].Primary : 0;
            FPlain[S][B] = FCounted[S][B] == 1 && !FSeparateMark[S][B];
        }
    for (unsigned B = 0; B < 256; ++B) {
        const TCollationElement& E = FWeights[B].E[0];
        FKeyBytes[B] = {static_cast<char>(E.Primary >> 24),
                        static_cast<char>((E.Primary >> 8) & 0xFF),
                        static_cast<char>(E.Primary & 0xFF),
                        static_cast<char>((E.Secondary >> 16) & 0xFF),
                        static_cast<char>((E.Secondary >> 8) & 0xFF),
                        static_cast<char>(E.Secondary & 0xFF),
                        static_cast<char>(E.Tertiary),
                        0};
    }
}

unsigned TByteCollation::FlagSet(DWORD Flags) {
    return (Flags & NORM_IGNORESYMBOLS ? 1u : 0u) | (Flags & SORT_STRINGSORT ? 2u : 0u);
}

const TByteCollation* TByteCollation::For(UINT CodePage) {
    thread_local UINT LastPage = 0;
    thread_local const TByteCollation* Last = nullptr;
    if (Last && LastPage == CodePage) return Last;
    if (!IsSingleByteCodePage(CodePage)) return nullptr;
    static std::mutex Guard;
    // Never freed: comparisons may run while the program shuts down.
    static auto* Built = new std::map<UINT, std::unique_ptr<TByteCollation>>;
    std::lock_guard<std::mutex> Lock(Guard);
    auto& Slot = (*Built)[CodePage];
    if (!Slot) Slot.reset(new TByteCollation(CodePage));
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
        const std::uint32_t PA = FSinglePrimary[Set][*A], PB = FSinglePrimary[Set][*B];
        if (PA && PB && PA != PB) return PA < PB ? -1 : 1;
    }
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

void TByteCollation::AppendSortKey(const char* S, std::size_t Length, DWORD Flags, std::string& Key) const {
    const unsigned Set = FlagSet(Flags);
    const TCounted& Counted = FCounted[Set];
    auto Begin = reinterpret_cast<const Byte*>(S), End = Begin + Length;
    const bool Secondary = !(Flags & NORM_IGNORENONSPACE), Tertiary = !(Flags & NORM_IGNORECASE);
    bool Plain = true;
    for (const Byte* P = Begin; P != End; ++P)
        Plain = Plain && FPlain[Set][*P];
    if (Plain) {
        // One element a byte, no marks: each level written in one pass.
        const std::size_t Start = Key.size();
        Key.resize(Start + Length * (3 + (Secondary ? 3 : 0) + (Tertiary ? 1 : 0)) + 1);
        char* Primaries = Key.data() + Start;
        char* Secondaries = Primaries + 3 * Length + 1;
        char* Tertiaries = Secondaries + (Secondary ? 3 * Length : 0);
        for (std::size_t I = 0; I < Length; ++I) {
            const char* Bytes = FKeyBytes[Begin[I]].data();
            std::memcpy(Primaries + 3 * I, Bytes, 3);
            if (Secondary) std::memcpy(Secondaries + 3 * I, Bytes + 3, 3);
            if (Tertiary) Tertiaries[I] = Bytes[6];
        }
        Primaries[3 * Length] = 0;
        return;
    }
    std::size_t Elements = 0, Marks = 0;
    for (const Byte* P = Begin; P != End; ++P) {
        Elements += Counted[*P];
        Marks += FSeparateMark[Set][*P];
    }
    // Sized once: keys are made by the hundred thousand.
    const std::size_t Start = Key.size();
    Key.resize(Start + Elements * (3 + (Secondary ? 3 : 0) + (Tertiary ? 1 : 0)) + 1 + Marks * 7);
    char* Out = Key.data() + Start;
    auto Put = [&Out](std::uint32_t Value, int Bytes) {
        for (int Shift = (Bytes - 1) * 8; Shift >= 0; Shift -= 8)
            *Out++ = static_cast<char>((Value >> Shift) & 0xFF);
    };
    auto EachElement = [&](auto Write) {
        for (const Byte* P = Begin; P != End; ++P)
            for (unsigned K = 0; K < Counted[*P]; ++K)
                Write(FWeights[*P].E[K]);
    };
    EachElement([&](const TCollationElement& E) {
        Put(E.Primary >> 24, 1);
        Put(E.Primary & 0xFFFF, 2);
    });
    *Out++ = 0;
    if (Secondary) EachElement([&](const TCollationElement& E) { Put(E.Secondary, 3); });
    if (Tertiary) EachElement([&](const TCollationElement& E) { *Out++ = static_cast<char>(E.Tertiary); });
    std::uint32_t Position = 0;
    for (const Byte* P = Begin; P != End; ++P) {
        if (FSeparateMark[Set][*P]) {
            *Out++ = 1;
            Put(0xFFFFFFFFu - Position, 4);
            Put(FWeights[*P].Char, 2);
        }
        Position += Counted[*P];
    }
}
