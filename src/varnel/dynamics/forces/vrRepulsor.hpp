#pragma once
// Pushes a body away from a centre: full strength inside innerRadius, fading to nothing at
// outerRadius.
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrRepulsor : public vrForceGenerator {
public:
    // A body exactly on the (slightly offset) centre has no direction to be pushed in and gets
    // no force.
    void updateForce() override;

    vrVec2 center;
    float strength = 0.0f;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
};

}  // namespace varnel
