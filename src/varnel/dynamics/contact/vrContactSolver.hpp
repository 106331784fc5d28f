#pragma once
// Sequential impulses over the touching contacts of one island: warm starting, velocity passes
// with a two-point block solve and friction clamped to the cone, and position passes.
#include <cstdint>
#include <vector>

#include "varnel/collision/vrCollision.hpp"
#include "varnel/dynamics/vrTimeStep.hpp"

namespace varnel {

class vrBody;
class vrContact;

struct vrContactConstraintPoint {
    vrVec2 localAnchor1, localAnchor2;
    // The anchors less the bodies' centres of mass (fixed within a step): the body-frame arms
    // the position pass turns by the current rotations.
    vrVec2 localArm1, localArm2;
    vrVec2 r1, r2;  // centre of mass to the point, world orientation
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    float normalMass = 0.0f;
    float tangentMass = 0.0f;
    float equalizedMass = 0.0f;  // of the position pass
    float separation = 0.0f;
    float velocityBias = 0.0f;
};

struct vrContactConstraint {
    vrContactConstraintPoint points[2];
    vrVec2 normal;
    vrMat22 normalMass;  // K inverse
    vrMat22 K;
    vrManifold* manifold = nullptr;
    vrBody* body1 = nullptr;
    vrBody* body2 = nullptr;
    // The bodies' masses, fixed within a step, held here so that the passes read them without
    // reaching into the bodies.
    float mass1 = 0.0f, invMass1 = 0.0f, invI1 = 0.0f;
    float mass2 = 0.0f, invMass2 = 0.0f, invI2 = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    std::int32_t pointCount = 0;
};

class vrContactSolver {
public:
    vrContactSolver() = default;
    vrContactSolver(const vrTimeStep& step, vrContact* const* contacts, std::int32_t count);
    // Rebuilds the constraints for new contacts, reusing the storage of earlier ones.
    void reset(const vrTimeStep& step, vrContact* const* contacts, std::int32_t count);

    const vrContactConstraint* constraints() const { return constraints_.data(); }
    std::int32_t constraintCount() const { return constraintCount_; }
    void initVelocityConstraints(const vrTimeStep& step);
    void solveVelocityConstraints();
    // Writes the impulses back into the manifolds for the next step's warm start.
    void finalizeVelocityConstraints();
    // True when no point is deeper than 1.5 linear slops. Moves the bodies' centres and
    // rotations, and their origins unless withOrigins is false: placeOrigins then follows.
    bool solvePositionConstraints(float baumgarteFactor, bool withOrigins = true);
    // The bodies' origins from their centres and rotations: what synchronizeTransform gives.
    void placeOrigins();

    vrTimeStep step;

private:
    std::vector<vrContactConstraint> constraints_;
    std::int32_t constraintCount_ = 0;
};

}  // namespace varnel
