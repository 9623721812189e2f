/*
 * Pins the random generator to exact numbers and then checks its ranges, spread and normal
 * distribution. All the functions draw on one global seed, RandSeed, so a test sets it first and
 * the numbers that follow are fixed. The order and count of calls therefore matter: an added draw
 * shifts every later result.
 */
#include "platform/rtl/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Restores the global seed so that tests do not leak into each other.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { FSaved = RandSeed; }
    void TearDown() override { RandSeed = FSaved; }

private:
    Integer FSaved = 0;
};

TEST_F(RandomTest, SequenceFromAFixedSeed) {
    // seed' = seed * 0x08088405 + 1 (mod 2^32); Random(N) = seed' * N >> 32.
    struct Case {
        Integer Seed;
        Integer Range;
        std::vector<Integer> Expected;
    };
    // With seed 0 and range 100 the first step makes the seed 1, and 1 * 100 >> 32 is 0. The
    // second makes it 134775814, and 13477581400 >> 32 is 3.
    const std::vector<Case> Cases = {
        {0, 100, {0, 3, 86, 20, 27, 67}},
        {12345, 1000, {385, 289, 79, 553, 633}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Seed);
        RandSeed = C.Seed;
        for (Integer E : C.Expected)
            EXPECT_EQ(Random(C.Range), E);
    }
    RandSeed = 0;
    Random(1);
    EXPECT_EQ(RandSeed, 1);
    Random(1);
    EXPECT_EQ(RandSeed, 0x08088405 + 1);
    // The seed wraps as a 32-bit number: 0xFFFFFFFF * 0x08088405 + 1 = 0xF7F77BFC (mod 2^32).
    RandSeed = -1;
    Random();
    EXPECT_EQ(static_cast<Cardinal>(RandSeed), 0xF7F77BFCu);
}

TEST_F(RandomTest, FloatsAreTheSeedOver2To32) {
    RandSeed = 12345;
    const double Expected[] = {0.3853505323641002, 0.2893544191028923, 0.07973503787070513};
    for (double E : Expected)
        EXPECT_NEAR(static_cast<double>(Random()), E, 1e-15);
    // The seed before 0xFFFFFFFF: the largest value, still below 1.
    RandSeed = 0x4D60AE66;
    const Extended Largest = Random();
    EXPECT_EQ(static_cast<Cardinal>(RandSeed), 0xFFFFFFFFu);
    EXPECT_LT(Largest, 1);
    EXPECT_EQ(Largest, 4294967295.0L / 4294967296.0L);
    RandSeed = 0x4D60AE66;
    // 0xFFFFFFFF * 1000 >> 32 is 999, so even the largest seed stays below the range.
    EXPECT_EQ(Random(1000), 999);
}

TEST_F(RandomTest, SameSeedSameNumbers) {
    RandSeed = 987654321;
    std::vector<Integer> First;
    for (int I = 0; I < 50; ++I)
        First.push_back(Random(1000000));
    RandSeed = 987654321;
    for (int I = 0; I < 50; ++I)
        ASSERT_EQ(Random(1000000), First[I]);
}

TEST_F(RandomTest, Ranges) {
    RandSeed = 42;
    for (int I = 0; I < 2000; ++I) {
        const Integer R = Random(7);
        ASSERT_GE(R, 0);
        ASSERT_LT(R, 7);
        // A negative range mirrors the positive one: -6 to 0, with -7 left out.
        const Integer N = Random(-7);
        ASSERT_LE(N, 0);
        ASSERT_GT(N, -7);
        const Integer RR = RandomRange(10, 20);
        ASSERT_GE(RR, 10);
        ASSERT_LT(RR, 20);
        const Integer RB = RandomRange(20, 10);
        ASSERT_GE(RB, 10);
        ASSERT_LT(RB, 20);
        // The width here is 2^32 - 1, which does not fit a signed 32-bit Integer.
        const Integer Wide = RandomRange(-2147483647 - 1, 2147483647);
        ASSERT_LT(Wide, 2147483647);
    }
    const Integer Before = RandSeed;
    EXPECT_EQ(Random(0), 0);
    EXPECT_NE(RandSeed, Before) << "the seed advances even for an empty range";
    EXPECT_EQ(RandomRange(5, 5), 5);
}

TEST_F(RandomTest, RangeIsCoveredEvenly) {
    RandSeed = 1;
    int Counts[10] = {};
    for (int I = 0; I < 100000; ++I)
        ++Counts[Random(10)];
    // Each digit is expected 10000 times; the bounds allow 5 percent either way.
    for (int C : Counts) {
        EXPECT_GT(C, 9500);
        EXPECT_LT(C, 10500);
    }
}

TEST_F(RandomTest, GaussianMeanAndDeviation) {
    RandSeed = 7;
    const int N = 20000;
    Extended Sum = 0, SumSq = 0;
    for (int I = 0; I < N; ++I) {
        const Extended V = RandG(5, 2);
        ASSERT_TRUE(std::isfinite(static_cast<double>(V)));
        Sum += V;
        SumSq += V * V;
    }
    const Extended Mean = Sum / N;
    // The variance is the mean of the squares less the square of the mean.
    const Extended StdDev = std::sqrt(static_cast<double>(SumSq / N - Mean * Mean));
    // The standard error of the mean is 2 / sqrt(20000), about 0.014, so 0.1 is a wide margin.
    EXPECT_NEAR(static_cast<double>(Mean), 5, 0.1);
    EXPECT_NEAR(static_cast<double>(StdDev), 2, 0.1);
}

TEST_F(RandomTest, RandomizeChangesTheSeed) {
    RandSeed = 0;
    Randomize();
    const Integer First = RandSeed;
    bool Changed = First != 0;
    // Zero is a possible seed, so one zero proves nothing; up to five more tries follow.
    for (int I = 0; I < 5 && !Changed; ++I) {
        Randomize();
        Changed = RandSeed != 0;
    }
    EXPECT_TRUE(Changed);
}

} // namespace
