#pragma once
// A high-resolution counter that moves only when the test moves it, for code that measures
// time through qk::Clock. It counts nanoseconds and starts far from zero, so that code which
// reads absolute values instead of differences shows.
#include <cmath>
#include <cstdint>

#include "qk/core/Clock.hpp"

namespace qk::test {

class ManualClock final : public qk::Clock {
public:
    std::uint64_t counter() override { return now; }
    std::uint64_t frequency() override { return 1000000000ull; }

    // Moves the counter on by seconds (rounded to whole nanoseconds).
    void advance(double seconds) { now += static_cast<std::uint64_t>(std::llround(seconds * 1e9)); }

    std::uint64_t now = 1000ull * 1000000000ull;
};

}  // namespace qk::test
