#pragma once
// An angular spring that turns a body towards a target angle.
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrStayUprightSpring : public vrForceGenerator {
public:
    // The upright direction; the target angle becomes its angle.
    virtual void setUpright(float x, float y);
    void updateForce() override;

    float uprightY = 0.0f;
    float uprightX = 0.0f;
    float targetAngle = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
};

}  // namespace varnel
