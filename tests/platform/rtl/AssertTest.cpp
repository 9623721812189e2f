/*
 * Checks the index test and the matching assertion: an index holds when it is at least 0 and below
 * the count, whatever mix of signed and unsigned types is passed. The table runs through several
 * type combinations, and the death test needs a build with KELDRO_CHECKED.
 */
#include "platform/rtl/AssertIndex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

struct TRangeCase {
    long long Index;
    long long Count;
    bool Inside;
};

class AssertIndexRange : public ::testing::TestWithParam<TRangeCase> {};

// Each pair is also tried as int, so table values must fit one; the last count is the largest int.
// A negative count becomes 0 for the unsigned check, which changes nothing since neither admits an
// index.
TEST_P(AssertIndexRange, HoldsExactlyInsideTheCount) {
    const TRangeCase& C = GetParam();
    EXPECT_EQ(KeldroIndexInRange(C.Index, C.Count), C.Inside);
    EXPECT_EQ(KeldroIndexInRange(static_cast<int>(C.Index), static_cast<int>(C.Count)), C.Inside);
    // A negative index never passes for an unsigned count, however large.
    EXPECT_EQ(
        KeldroIndexInRange(static_cast<int>(C.Index), static_cast<std::size_t>(C.Count < 0 ? 0 : C.Count)),
        C.Inside);
    // Negative values are left out because the casts would turn them into large positive ones.
    if (C.Index >= 0 && C.Count >= 0) {
        EXPECT_EQ(KeldroIndexInRange(static_cast<std::size_t>(C.Index), static_cast<std::uint32_t>(C.Count)),
                  C.Inside);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AssertIndexRange,
                         ::testing::Values(TRangeCase{0, 1, true}, TRangeCase{0, 0, false},
                                           TRangeCase{-1, 5, false}, TRangeCase{4, 5, true},
                                           TRangeCase{5, 5, false}, TRangeCase{-1, 0, false},
                                           TRangeCase{0, -3, false},
                                           TRangeCase{2147483646, 2147483647, true}));

TEST(AssertDeathTest, IndexOutOfRangeAbortsWithIndexAndCount) {
#if defined(KELDRO_CHECKED)
    int Row = 7;
    EXPECT_DEATH(KELDRO_ASSERT_INDEX(Row, 7), "index out of range: Row = 7, count 7");
    // The message carries the expression as written along with its value, so both are matched.
    EXPECT_DEATH(KELDRO_ASSERT_INDEX(Row - 8, 7), "index out of range: Row - 8 = -1, count 7");
    // Index 7 is the last one inside a count of 8, so this must pass without ending the test
    // process.
    KELDRO_ASSERT_INDEX(Row, 8);
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}

} // namespace
