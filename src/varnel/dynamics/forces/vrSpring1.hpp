#pragma once
// A spring from a point on one body to a fixed anchor in the world.
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrSpring1 : public vrForceGenerator {
public:
    void updateForce() override;

    vrVec2 anchor;      // world point
    vrVec2 localPoint;  // body point
    float restLength = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;

protected:
    // Pull along d (attachment minus anchor) of a rope stretched beyond its rest length, or
    // nothing when slack: false then.
    bool stretchedForce(vrVec2 d, vrVec2& F) const;
    // Adds F, damped along itself, at arm r.
    void apply(vrVec2 F, vrVec2 r);
    vrVec2 arm() const;
};

// Damping along the spring force: F + c F with c = -damping v.F / F.F. A force of exactly zero
// (a spring at its rest length) has no direction to damp along and is left as it is.
vrVec2 dampAlong(vrVec2 F, vrVec2 v, float damping);

}  // namespace varnel
