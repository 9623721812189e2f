#pragma once
// Stable LSD radix sort on a 64-bit key: items of equal keys keep the order
// they came in. 11 bits a pass; only the digits that differ between items
// get a pass, so narrow or clustered keys take few. One read counts every
// digit; few items are merge-sorted instead (the buckets would cost more).

#include <algorithm>
#include <array>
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
    std::vector<std::array<std::uint32_t, Buckets>> Counts(Passes);
    for (auto& C : Counts)
        C.fill(0);
    for (const Item& I : Items) {
        const std::uint64_t K = KeyOf(I);
        for (int P = 0; P < Passes; ++P)
            ++Counts[static_cast<std::size_t>(P)][(K >> (P * Bits)) & (Buckets - 1)];
    }
    Work.resize(N);
    for (int P = 0; P < Passes; ++P) {
        auto& C = Counts[static_cast<std::size_t>(P)];
        // A digit every item shares orders nothing.
        if (C[(KeyOf(Items[0]) >> (P * Bits)) & (Buckets - 1)] == N) continue;
        std::uint32_t Sum = 0;
        for (int B = 0; B < Buckets; ++B) {
            const std::uint32_t K = C[static_cast<std::size_t>(B)];
            C[static_cast<std::size_t>(B)] = Sum;
            Sum += K;
        }
        const int Shift = P * Bits;
        for (const Item& I : Items)
            Work[C[(KeyOf(I) >> Shift) & (Buckets - 1)]++] = I;
        Items.swap(Work);
    }
}
