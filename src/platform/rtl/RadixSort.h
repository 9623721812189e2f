#pragma once
// Stable LSD radix sort on a 64-bit key: items of equal keys keep the order
// they came in. 11 bits a pass; only the digits that differ between items
// get a pass, so narrow or clustered keys take few. Few items are
// merge-sorted instead (the buckets would cost more than the sort).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Requires: KeyOf(item) answers the item's key; Work is scratch space.
template <class Item, class KeyOfFn>
void RadixSort(std::vector<Item>& Items, std::vector<Item>& Work, KeyOfFn KeyOf) {
    constexpr int Bits = 11, Buckets = 1 << Bits, Passes = (64 + Bits - 1) / Bits;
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
    Work.resize(N);
    std::uint32_t Counts[Buckets];
    for (int P = 0; P < Passes; ++P) {
        const int Shift = P * Bits;
        if (((Varying >> Shift) & (Buckets - 1)) == 0) continue;
        std::fill(Counts, Counts + Buckets, 0u);
        for (const Item& I : Items)
            ++Counts[(KeyOf(I) >> Shift) & (Buckets - 1)];
        std::uint32_t Sum = 0;
        for (int B = 0; B < Buckets; ++B) {
            const std::uint32_t K = Counts[B];
            Counts[B] = Sum;
            Sum += K;
        }
        for (const Item& I : Items)
            Work[Counts[(KeyOf(I) >> Shift) & (Buckets - 1)]++] = I;
        Items.swap(Work);
    }
}
