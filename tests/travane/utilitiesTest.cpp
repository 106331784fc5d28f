/*
 * Pins down the interval comparison and random helpers by exact results where the outcome is fixed
 * and by statistical bounds where it is not. The random walk draws on shared state, so its tests
 * call seedSharedRandom first and do not depend on what ran before. The generator tests build
 * their own Kiss objects from listed seeds, which makes their counts repeatable too.
 */
#include "travane/utilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace travane {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(CompareToIntervalTest, BelowInsideAboveAndNaN) {
    struct Case {
        float x, lower, upper;
        int expected;
    };
    // Each comparison with NaN is false, so a NaN bound never puts x outside: -5 against [-1, NaN]
    // is still below, while 1 against two NaN bounds falls through to 0.
    const Case cases[] = {
        {0.707f, -0.707f, 0.707f, 0},  {0.71f, -0.707f, 0.707f, 1},
        {-0.707f, -0.707f, 0.707f, 0}, {-0.71f, -0.707f, 0.707f, -1},
        {0.0f, -0.707f, 0.707f, 0},    {nan, -0.707f, 0.707f, 0},
        {1.0f, nan, nan, 0},           {-5.0f, -1.0f, nan, -1},
        {5.0f, nan, 1.0f, 1},          {std::numeric_limits<float>::infinity(), -1.0f, 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " in [" << c.lower << ", " << c.upper << "]");
        EXPECT_EQ(compareToInterval(c.x, c.lower, c.upper), c.expected);
    }
}

TEST(RandomWalkTest, StepsBySpeedEitherWayAndHoldsToTheBounds) {
    seedSharedRandom(42u);
    struct Case {
        float initial;
        std::set<float> outcomes;
    };
    // From 0.95 a step up gives 1.05, held to 1.0. The unclamped results are written as float sums
    // because the sets are compared exactly.
    const Case cases[] = {
        {0.95f, {1.0f, 0.95f - 0.1f}},
        {-0.95f, {-0.95f + 0.1f, -1.0f}},
        {0.0f, {0.1f, -0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        std::set<float> seen;
        // Restarting from the same value leaves one step's outcomes; 64 draws make it very
        // unlikely that one direction is missed.
        for (int i = 0; i < 64; ++i) seen.insert(randomWalk(c.initial, 0.1f, -1.0f, 1.0f));
        EXPECT_EQ(seen, c.outcomes);
    }
    // Plain comparisons: a NaN walk stays NaN.
    EXPECT_TRUE(std::isnan(randomWalk(nan, 0.1f, -1.0f, 1.0f)));
}

TEST(RandomWalkTest, ASeedRepeatsItsWalk) {
    const auto walk = [] {
        std::vector<float> steps;
        float x = 0.0f;
        for (int i = 0; i < 100; ++i) steps.push_back(x = randomWalk(x, 0.25f, -1.0f, 1.0f));
        return steps;
    };
    seedSharedRandom(7u);
    const std::vector<float> first = walk();
    seedSharedRandom(7u);
    EXPECT_EQ(walk(), first);
    seedSharedRandom(8u);
    EXPECT_NE(walk(), first);
}

TEST(KissTest, LowBitIsEvenlySpreadForManySeeds) {
    // Only the lowest bit of each draw is used: it must not stick for any seed.
    for (std::uint32_t seed : {0u, 1u, 2u, 0x80000000u, 0xFFFFFFFFu, 123456789u}) {
        SCOPED_TRACE(seed);
        Kiss kiss(seed);
        int odd = 0;
        int flips = 0;
        std::uint32_t last = kiss.next() & 1u;
        for (int i = 0; i < 10000; ++i) {
            const std::uint32_t bit = kiss.next() & 1u;
            odd += static_cast<int>(bit);
            // Strict alternation would pass the odd count with 5000 but flip about 10000 times.
            flips += bit != last ? 1 : 0;
            last = bit;
        }
        // A fair bit gives 5000 with a standard deviation of 50, so the margin is six deviations.
        EXPECT_GT(odd, 4700);
        EXPECT_LT(odd, 5300);
        // Not a plain alternation either.
        EXPECT_GT(flips, 4700);
        EXPECT_LT(flips, 5300);
    }
}

TEST(KissTest, DifferentSeedsGiveDifferentSequences) {
    Kiss a(1u);
    Kiss b(2u);
    int same = 0;
    for (int i = 0; i < 100; ++i) same += a.next() == b.next() ? 1 : 0;
    EXPECT_LT(same, 3);
}

}  // namespace
}  // namespace travane
