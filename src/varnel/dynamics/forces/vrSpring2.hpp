#pragma once
// A spring between a point on each of two bodies; body 2 gets the opposite force.
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrSpring2 : public vrForceGenerator {
public:
    void updateForce() override;
    bool actsOn(const vrBody* b) const override {
        return b != nullptr && (b == body || b == body2);
    }

    vrVec2 localPoint1;  // on body
    vrVec2 localPoint2;  // on body2
    vrBody* body2 = nullptr;
    float restLength = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;

protected:
    struct Ends {
        vrVec2 r1, r2, d;  // arms and p1 - p2
    };
    Ends ends() const;
    // Adds F (damped) to body and -F to body2.
    void apply(vrVec2 F, const Ends& e);
};

}  // namespace varnel
