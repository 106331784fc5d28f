#pragma once
// The high-resolution counter that frame timing reads: readings in ticks and the number of
// ticks per second. Code that measures time takes a Clock, so that tests can hand in one they
// step by hand; the program's is the system's monotonic clock.
#include <cstdint>

#include "qk/core/Exception.hpp"

namespace qk {

QK_DECLARE_EXCEPTION(TimerException, Exception, "qk.core.Clock.TimerException");

class Clock {
public:
    virtual ~Clock() = default;
    // The current reading, in ticks; never smaller than an earlier one.
    virtual std::uint64_t counter() = 0;
    // Ticks per second; never 0.
    virtual std::uint64_t frequency() = 0;

    // Seconds between two readings of this clock, as the frame timing uses them.
    float secondsBetween(std::uint64_t from, std::uint64_t to);
};

// The system's monotonic clock in nanoseconds. Both readings raise TimerException
// "high-resolution timer is not available" when the clock cannot be read.
Clock& systemClock();

// The system clock's reading and frequency.
std::uint64_t performanceCounter();
std::uint64_t performanceFrequency();

}  // namespace qk
