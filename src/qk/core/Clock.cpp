#include "qk/core/Clock.hpp"

#include <ctime>

namespace qk {

namespace {

class SystemClock final : public Clock {
public:
    std::uint64_t counter() override {
        timespec now{};
        if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
            throw TimerException("high-resolution timer is not available");
        return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull +
               static_cast<std::uint64_t>(now.tv_nsec);
    }
    std::uint64_t frequency() override {
        // The clock must exist for its frequency to mean anything.
        timespec resolution{};
        if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
            throw TimerException("high-resolution timer is not available");
        return 1000000000ull;
    }
};

}  // namespace

float Clock::secondsBetween(std::uint64_t from, std::uint64_t to) {
    // In double first: a float cannot hold a nanosecond count of more than a few seconds.
    return static_cast<float>(static_cast<double>(to - from) / static_cast<double>(frequency()));
}

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

std::uint64_t performanceCounter() { return systemClock().counter(); }
std::uint64_t performanceFrequency() { return systemClock().frequency(); }

}  // namespace qk
