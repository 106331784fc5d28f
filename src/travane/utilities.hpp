#pragma once
// Small helpers of the steering code: the shared pseudo-random generator, a bounded random
// walk over it, and a three-way comparison against an interval.
#include <cstdint>

namespace qk {
class Startup;
}

namespace travane {

// Marsaglia's KISS: a multiplicative congruential step, a 13/17/5 xorshift step and a
// multiply-with-carry step, summed.
class Kiss {
public:
    explicit Kiss(std::uint32_t seed = 0) { seed_(seed); }
    void seed(std::uint32_t value) { seed_(value); }
    std::uint32_t next();

private:
    void seed_(std::uint32_t value);

    std::uint32_t x_ = 0;
    std::uint32_t y_ = 0;
    std::uint32_t z_ = 0;
    std::uint32_t c_ = 0;
};

// The program's one generator. Made on first use and seeded then from the low 32 bits of the
// high-resolution counter; the game's start-up module makes that happen at start-up.
Kiss& sharedRandom();
// Restarts the shared generator from a known seed (tests, replays).
void seedSharedRandom(std::uint32_t seed);

// One step of a random walk: initial plus or minus speed, by the lowest bit of one draw from
// the shared generator (odd +, even -), then held to [min, max]. Plain comparisons, so a NaN
// walk stays NaN.
float randomWalk(float initial, float speed, float min, float max);

// -1 below lower, +1 above upper, 0 otherwise, NaN included.
int compareToInterval(float x, float lower, float upper);

// Adds the game's start-up modules, those of the GUI toolkit, the platform layer and the
// framework first: seeds the shared generator.
void addGameModules(qk::Startup& s);

}  // namespace travane
