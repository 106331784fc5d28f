#pragma once
// Pulls a body towards a centre: nothing inside innerRadius, a pull that grows to full
// strength at outerRadius and beyond it keeps growing with the distance.
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrAttractor : public vrForceGenerator {
public:
    // Active at once, and recorded in the body so that destroying the body unregisters it. The
    // creator still registers it with the world.
    vrAttractor(vrBody* body, vrVec2 center, float strength, float innerRadius, float outerRadius);

    void updateForce() override;

    vrVec2 center;
    float strength;
    float innerRadius;
    float outerRadius;
};

}  // namespace varnel
