#include "platform/rtl/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using TPair = std::pair<std::uint64_t, int>; // key, the order it came in

// The order std::stable_sort gives: by key, equal keys as they came.
std::vector<TPair> StableOrder(std::vector<TPair> Items) {
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TPair& A, const TPair& B) { return A.first < B.first; });
    return Items;
}

// Keys that differ in low digits only, in high digits only (the passes
// between are skipped), across all 64 bits, and all alike.
TEST(RadixSort, SortsStablyWhateverDigitsDiffer) {
    std::mt19937_64 Random(11);
    const std::vector<std::pair<const char*, std::uint64_t>> Cases = {
        {"low bits", 0x3FULL},
        {"high bits", 0xFFULL << 56},
        {"every bit", ~0ULL},
        {"one key", 0},
    };
    for (const auto& [Name, Mask] : Cases) {
        SCOPED_TRACE(Name);
        for (int Count : {0, 1, 2, 1000}) {
            std::vector<TPair> Items;
            for (int I = 0; I < Count; ++I)
                Items.emplace_back((Random() & Mask) | 0x0123000000000000ULL, I);
            const std::vector<TPair> Want = StableOrder(Items);
            std::vector<TPair> Work;
            RadixSort(Items, Work, [](const TPair& P) { return P.first; });
            EXPECT_EQ(Items, Want) << Count << " items";
        }
    }
}

} // namespace

namespace {

// Past the merge sort's range: the buckets, with few and many keys alike.
TEST(RadixSort, SortsManyItemsStably) {
    std::mt19937_64 Random(13);
    for (std::uint64_t Mask : {0x7ULL, 0xFFFFFULL, ~0ULL}) {
        for (int Count : {2047, 2048, 100000}) {
            std::vector<TPair> Items;
            for (int I = 0; I < Count; ++I)
                Items.emplace_back(Random() & Mask, I);
            const std::vector<TPair> Want = StableOrder(Items);
            std::vector<TPair> Work;
            RadixSort(Items, Work, [](const TPair& P) { return P.first; });
            EXPECT_EQ(Items, Want) << Count << " items, mask " << Mask;
        }
    }
}

} // namespace

namespace {

// Keys whose differing bits lie apart, with a shared span between them and
// a width that no whole number of full-width digits covers.
TEST(RadixSort, SortsKeysWhoseDifferingBitsLieApart) {
    std::mt19937_64 Random(17);
    for (std::uint64_t Mask : {0x1FFFFULL, 0xF00000000FULL, 0x8000000000000001ULL, 0x3FFFFFFFFFFULL << 20}) {
        std::vector<TPair> Items;
        for (int I = 0; I < 50000; ++I)
            Items.emplace_back((Random() & Mask) | 0x0000F00000000000ULL, I);
        const std::vector<TPair> Want = StableOrder(Items);
        std::vector<TPair> Work;
        RadixSort(Items, Work, [](const TPair& P) { return P.first; });
        EXPECT_EQ(Items, Want) << "mask " << Mask;
    }
}

} // namespace

namespace {

// Every key once (a shuffled range): buckets all of one power-of-two size,
// each starting a cache line on in the scratch space and packed back.
TEST(RadixSort, SortsAShuffledRangeOfKeys) {
    std::mt19937_64 Random(19);
    for (int Count : {4096, 100000, 131072}) {
        std::vector<TPair> Items;
        for (int I = 0; I < Count; ++I)
            Items.emplace_back(static_cast<std::uint64_t>(I) << 20, I);
        std::shuffle(Items.begin(), Items.end(), Random);
        const std::vector<TPair> Want = StableOrder(Items);
        std::vector<TPair> Work;
        RadixSort(Items, Work, [](const TPair& P) { return P.first; });
        EXPECT_EQ(Items, Want) << Count << " items";
    }
}

} // namespace

namespace {

// Every number of passes (one to six digits): the last pass leaves the
// items in either half of the scratch space, and they come back whole.
TEST(RadixSort, SortsStablyWithEveryNumberOfPasses) {
    std::mt19937_64 Random(23);
    for (int Width : {5, 11, 12, 22, 23, 33, 34, 44, 45, 55, 56, 64}) {
        const std::uint64_t Mask = Width == 64 ? ~0ULL : (1ULL << Width) - 1;
        std::vector<TPair> Items;
        // Few distinct keys among many items: long runs of equal keys.
        for (int I = 0; I < 5000; ++I)
            Items.emplace_back((Random() % 3 ? Random() % 64 * (Mask / 63) : Random()) & Mask, I);
        Items.emplace_back(Mask, 5000); // the widest key, so that every digit counts
        const std::vector<TPair> Want = StableOrder(Items);
        std::vector<TPair> Work(7, TPair{~0ULL, -1});
        RadixSort(Items, Work, [](const TPair& P) { return P.first; });
        EXPECT_EQ(Items, Want) << Width << " bits";
    }
}

} // namespace
