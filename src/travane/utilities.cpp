#include "travane/utilities.hpp"

#include "qk/core/Clock.hpp"
#include "qk/core/Startup.hpp"
#include "qk/lumera/Modules.hpp"

namespace travane {

void Kiss::seed_(std::uint32_t value) {
    // The xorshift word must never be zero, and the carry pair never (0, 0): the seed goes
    // into the congruential word whole and is mixed into the xorshift word.
    x_ = value;
    y_ = 362436069u ^ (value * 2654435761u);
    if (y_ == 0) y_ = 362436069u;
    z_ = 521288629u;
    c_ = 7654321u;
}

std::uint32_t Kiss::next() {
    x_ = 69069u * x_ + 1u;
    y_ ^= y_ << 13;
    y_ ^= y_ >> 17;
    y_ ^= y_ << 5;
    const std::uint64_t t = 698769069ull * z_ + c_;
    c_ = static_cast<std::uint32_t>(t >> 32);
    z_ = static_cast<std::uint32_t>(t);
    return x_ + y_ + z_;
}

Kiss& sharedRandom() {
    static Kiss generator(static_cast<std::uint32_t>(qk::performanceCounter()));
    return generator;
}

void seedSharedRandom(std::uint32_t seed) { sharedRandom().seed(seed); }

float randomWalk(float initial, float speed, float min, float max) {
    const float sign = (sharedRandom().next() & 1u) != 0 ? 1.0f : -1.0f;
    const float next = initial + sign * speed;
    if (next < min) return min;
    if (next > max) return max;
    return next;
}

int compareToInterval(float x, float lower, float upper) {
    if (x < lower) return -1;
    if (x > upper) return 1;
    return 0;
}

void addGameModules(qk::Startup& s) {
    // The GUI toolkit's brings the platform layer's and the framework's before it.
    qk::lumera::addLumeraModules(s);
    s.add("travane.utilities", [] { sharedRandom(); });
}

}  // namespace travane
