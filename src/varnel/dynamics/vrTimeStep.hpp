#pragma once
// The record of one world step, handed by value to everything that advances in it.
#include <cstdint>

namespace varnel {

struct vrTimeStep {
    float dt = 0.0f;       // seconds
    float inv_dt = 0.0f;   // 1/dt when dt > 0, else 0
    float dtRatio = 0.0f;  // dt times the previous step's inv_dt; scales warm-start impulses
    std::int32_t velocityIterations = 0;
    std::int32_t positionIterations = 0;
    bool warmStarting = false;
};

}  // namespace varnel
