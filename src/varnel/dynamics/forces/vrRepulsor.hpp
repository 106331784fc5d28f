#pragma once
// A force along the line between a body and a centre, full inside innerRadius and fading to
// nothing at outerRadius. A positive strength points it at the centre; a negative one pushes
// the body away.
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
