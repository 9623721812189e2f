#pragma once
// Stable LSD radix sort on a 64-bit key: items of equal keys keep the order
// they came in. Only the span of bits that differ between items is sorted,
// in as few passes of at most 11 bits as cover it, split evenly (fewer
// buckets scatter into fewer places at once); the counts of every pass come
// from one read of the items. Few items are merge-sorted instead (the
// buckets would cost more than the sort).
//
// Dense keys fill buckets of a power-of-two size, whose starts then lie a
// whole page apart: every write of a pass lands in the same cache set and
// each one misses. So each bucket starts a cache line further on in the
// scratch space; the passes read the buckets where they lie, and the items
// are packed back together after the last.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Requires: KeyOf(item) answers the item's key; Work is scratch space.
template <class Item, class KeyOfFn>
void RadixSort(std::vector<Item>& Items, std::vector<Item>& Work, KeyOfFn KeyOf) {
    constexpr int MaxBits = 11, MaxPasses = (64 + MaxBits - 1) / MaxBits;
    constexpr std::size_t FewItems = 2048;
    const std::size_t N = Items.size();
    if (N < 2) return;
    if (N < FewItems) {
        std::stable_sort(Items.begin(), Items.end(),
                         [&KeyOf](const Item& A, const Item& B) { return KeyOf(A) < KeyOf(B); });
        return;
    }
    std::uint64_t Varying = 0;
    const std::uint64_t First = KeyOf(Items[0]);
    for (const Item& I : Items)
        Varying |= KeyOf(I) ^ First;
    if (Varying == 0) return;
    const int Low = std::countr_zero(Varying);
    const int Width = 64 - std::countl_zero(Varying) - Low;
    const int Passes = (Width + MaxBits - 1) / MaxBits;
    const int Bits = (Width + Passes - 1) / Passes;
    const std::size_t Buckets = std::size_t(1) << Bits;
    const std::uint64_t Mask = Buckets - 1;
    std::uint32_t Counts[MaxPasses][std::size_t(1) << MaxBits];
    for (int P = 0; P < Passes; ++P)
        std::fill(Counts[P], Counts[P] + Buckets, 0u);
    for (const Item& I : Items) {
        const std::uint64_t K = KeyOf(I) >> Low;
        for (int P = 0; P < Passes; ++P)
            ++Counts[P][(K >> (P * Bits)) & Mask];
    }
    constexpr std::size_t Gap = sizeof(Item) >= 64 ? 1 : (64 + sizeof(Item) - 1) / sizeof(Item);
    // The passes go back and forth between the two halves of Work, each
    // reading the buckets the last one filled where they lie (the first
    // reads Items); the items are packed back into Items once, at the end.
    const std::size_t Room = N + Buckets * Gap;
    Work.resize(2 * Room);
    const Item* From = Items.data();
    Item* To = Work.data();
    Item* Spare = Work.data() + Room;
    // The stretches of From that hold items, in order: all of it at first.
    std::uint32_t Begins[std::size_t(1) << MaxBits], Ends[std::size_t(1) << MaxBits];
    std::uint32_t Starts[std::size_t(1) << MaxBits];
    std::size_t Stretches = 1;
    Begins[0] = 0;
    Ends[0] = static_cast<std::uint32_t>(N);
    for (int P = 0; P < Passes; ++P) {
        const int Shift = Low + P * Bits;
        std::uint32_t* C = Counts[P];
        // A digit every item shares moves nothing.
        if (C[(First >> Shift) & Mask] == N) continue;
        std::uint32_t Sum = 0;
        for (std::size_t B = 0; B < Buckets; ++B) {
            const std::uint32_t K = C[B];
            C[B] = Starts[B] = Sum + static_cast<std::uint32_t>(B * Gap);
            Sum += K;
        }
        for (std::size_t S = 0; S < Stretches; ++S)
            for (const Item *I = From + Begins[S], *End = From + Ends[S]; I != End; ++I)
                To[C[(KeyOf(*I) >> Shift) & Mask]++] = *I;
        Stretches = Buckets;
        std::copy(Starts, Starts + Buckets, Begins);
        std::copy(C, C + Buckets, Ends);
        From = To;
        std::swap(To, Spare);
    }
    if (From != Items.data()) {
        Item* Out = Items.data();
        for (std::size_t S = 0; S < Stretches; ++S)
            Out = std::copy(From + Begins[S], From + Ends[S], Out);
    }
}
