#include "qk/core/Clock.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace qk {
namespace {

TEST(PerformanceCounterTest, NeverRunsBackwardsAndCountsNanoseconds) {
    const std::uint64_t first = performanceCounter();
    EXPECT_GE(performanceCounter(), first);
    EXPECT_EQ(performanceFrequency(), 1000000000ull);
    EXPECT_EQ(&systemClock(), &systemClock());
}

// A clock whose readings the test sets.
class SetClock final : public Clock {
public:
    std::uint64_t counter() override { return now; }
    std::uint64_t frequency() override { return ticksPerSecond; }
    std::uint64_t now = 0;
    std::uint64_t ticksPerSecond = 1;
};

TEST(ClockTest, SecondsBetweenReadingsKeepTheirPrecisionFarFromZero) {
    SetClock c;
    c.ticksPerSecond = 1000000000ull;
    // An hour of nanoseconds is far beyond a float's 24 bits; the difference is not.
    const std::uint64_t hour = 3600ull * 1000000000ull;
    EXPECT_FLOAT_EQ(c.secondsBetween(hour, hour + 16666667ull), 0.016666667f);
    EXPECT_EQ(c.secondsBetween(hour, hour), 0.0f);
    c.ticksPerSecond = 4;
    EXPECT_EQ(c.secondsBetween(2, 3), 0.25f);
}

}  // namespace
}  // namespace qk
