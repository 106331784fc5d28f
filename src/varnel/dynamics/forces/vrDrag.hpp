#pragma once
// Air drag against the direction of motion, linear and quadratic in the speed.
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrDrag : public vrForceGenerator {
public:
    void updateForce() override;

    float linearDrag = 0.0f;
    float quadraticDrag = 0.0f;
};

}  // namespace varnel
