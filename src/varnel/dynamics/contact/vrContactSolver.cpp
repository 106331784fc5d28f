/*
 * Keeps touching bodies from sinking into each other by applying impulses one constraint at a
 * time, each seeing the velocities the former ones left in the bodies. reset copies contacts and
 * masses into constraints_ and must come first; initVelocityConstraints then applies the stored
 * impulses, solveVelocityConstraints refines them and can be repeated, and
 * finalizeVelocityConstraints stores the totals in the manifolds. solvePositionConstraints leaves
 * velocities alone and shifts centres and rotations to reduce the overlap that remains.
 */
#include "varnel/dynamics/contact/vrContactSolver.hpp"

#include <bit>
#include <cstdint>

#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

namespace {

// The two-point matrix is used only while it is well conditioned.
constexpr float maxConditionNumber = 100.0f;

// A zero effective mass (a body of mass 0 but some inertia, pushed through its centre) gives
// impulse 0 (invOrZero), as the joints do, rather than 1/0.

// A point that pushes nothing leaves the angle as it was, bit for bit, and so its rotation:
// the sine and cosine are taken again only for an angle that changed.
void turn(vrBody& b, float angle) {
    // Comparing bits makes a NaN angle with the same bits count as unchanged, and 0.0 and -0.0 as
    // different; a plain == would decide both the other way.
    if (std::bit_cast<std::uint32_t>(angle) == std::bit_cast<std::uint32_t>(b.sweep.a)) return;
    b.sweep.a = angle;
    b.transform.R.setAngle(angle);
}

}  // namespace

vrContactSolver::vrContactSolver(const vrTimeStep& step_, vrContact* const* contacts,
                                 std::int32_t count) {
    reset(step_, contacts, count);
}

// The size is the sum of manifoldCount, but each touching contact fills one constraint, so that
// count must be 0 or 1. The storage only grows; entries beyond constraintCount_ are left from
// earlier calls.
void vrContactSolver::reset(const vrTimeStep& step_, vrContact* const* contacts,
                            std::int32_t count) {
    step = step_;
    constraintCount_ = 0;
    for (std::int32_t i = 0; i < count; ++i) constraintCount_ += contacts[i]->manifoldCount();
    if (static_cast<std::size_t>(constraintCount_) > constraints_.size()) {
        constraints_.resize(static_cast<std::size_t>(constraintCount_));
    }

    std::int32_t index = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        vrContact* contact = contacts[i];
        if (contact->manifoldCount() == 0) continue;
        vrShape* s1 = contact->shape1();
        vrShape* s2 = contact->shape2();
        vrBody* b1 = s1->body;
        vrBody* b2 = s2->body;
        vrManifold& manifold = contact->manifold;
        const float friction = mixFriction(*s1, *s2);
        const float restitution = mixRestitution(*s1, *s2);
        const vrVec2 v1 = b1->linearVelocity;
        const vrVec2 v2 = b2->linearVelocity;
        const float w1 = b1->angularVelocity;
        const float w2 = b2->angularVelocity;
        const float im1 = b1->invMass(), im2 = b2->invMass();
        const float iI1 = b1->invI, iI2 = b2->invI;
        const float m1 = b1->mass(), m2 = b2->mass();

        vrContactConstraint& c = constraints_[static_cast<std::size_t>(index++)];
        c = vrContactConstraint{};
        c.body1 = b1;
        c.body2 = b2;
        c.mass1 = m1;
        c.invMass1 = im1;
        c.invI1 = iI1;
        c.mass2 = m2;
        c.invMass2 = im2;
        c.invI2 = iI2;
        // Points into the contact, which must therefore stay in place until
        // finalizeVelocityConstraints has written through it.
        c.manifold = &manifold;
        c.normal = manifold.normal;
        c.pointCount = manifold.pointCount;
        c.friction = friction;
        c.restitution = restitution;
        const vrVec2 normal = c.normal;
        const vrVec2 tangent(normal.y, -normal.x);

        for (std::int32_t j = 0; j < c.pointCount; ++j) {
            const vrManifoldPoint& mp = manifold.points[j];
            vrContactConstraintPoint& cp = c.points[j];
            cp.normalImpulse = mp.normalImpulse;
            cp.tangentImpulse = mp.tangentImpulse;
            cp.separation = mp.separation;
            cp.localAnchor1 = mp.localPoint1;
            cp.localAnchor2 = mp.localPoint2;
            cp.localArm1 = mp.localPoint1 - b1->localCenter();
            cp.localArm2 = mp.localPoint2 - b2->localCenter();
            cp.r1 = mul(b1->transform.R, cp.localArm1);
            cp.r2 = mul(b2->transform.R, cp.localArm2);

            const float rn1 = cross(cp.r1, normal);
            const float rn2 = cross(cp.r2, normal);
            // The impulse that changes the normal speed here by one unit. Two bodies of mass 2
            // pushed through their centres give 1 / (0.5 + 0.5) = 1; a lever arm lowers it.
            cp.normalMass = invOrZero(im1 + im2 + iI1 * rn1 * rn1 + iI2 * rn2 * rn2);
            // Each body's inverse terms are scaled by its own mass, so the masses don't decide how
            // a position correction is shared: through the centres, two dynamic bodies give 1 / (1
            // + 1) = 0.5, one against a static body 1 / (1 + 0) = 1.
            cp.equalizedMass =
                invOrZero(m1 * im1 + m2 * im2 + m1 * iI1 * rn1 * rn1 + m2 * iI2 * rn2 * rn2);
            const float rt1 = cross(cp.r1, tangent);
            const float rt2 = cross(cp.r2, tangent);
            cp.tangentMass = invOrZero(im1 + im2 + iI1 * rt1 * rt1 + iI2 * rt2 * rt2);

            cp.velocityBias = 0.0f;
            // With a gap of 0.02 and inv_dt 60 the bias is -1.2: the bodies may approach at 1.2,
            // and only a faster approach is braked.
            if (cp.separation > 0.0f) {
                // A gap may be closed within this step, no further.
                cp.velocityBias = -step.inv_dt * cp.separation;
            } else {
                // Negative means approaching. The speed must be taken before warm starting changes
                // it. With restitution 0.5, a vRel of -4 beyond the threshold gives bias 2, the
                // speed of parting; slower approaches get no bounce.
                const float vRel = dot(normal, v2 + cross(w2, cp.r2) - v1 - cross(w1, cp.r1));
                if (vRel < -velocityThreshold) cp.velocityBias = -restitution * vRel;
            }
        }

        if (c.pointCount == 2) {
            const vrContactConstraintPoint& A = c.points[0];
            const vrContactConstraintPoint& B = c.points[1];
            const float rn1A = cross(A.r1, normal), rn2A = cross(A.r2, normal);
            const float rn1B = cross(B.r1, normal), rn2B = cross(B.r2, normal);
            const float k11 = im1 + im2 + iI1 * rn1A * rn1A + iI2 * rn2A * rn2A;
            const float k22 = im1 + im2 + iI1 * rn1B * rn1B + iI2 * rn2B * rn2B;
            const float k12 = im1 + im2 + iI1 * rn1A * rn1B + iI2 * rn2A * rn2B;
            // For k11 = k22 = 2 and k12 = 1 the test reads 4 < 300 and the block is used. Two
            // points at the same place make the determinant 0, and K has no inverse.
            if (k11 * k11 < maxConditionNumber * (k11 * k22 - k12 * k12)) {
                c.K.col1 = vrVec2(k11, k12);
                c.K.col2 = vrVec2(k12, k22);
                c.normalMass = c.K.getInverse();
            } else {
                // Nearly redundant points: solve the first only.
                c.pointCount = 1;
            }
        }
    }
}

void vrContactSolver::initVelocityConstraints(const vrTimeStep& step_) {
    for (std::int32_t i = 0; i < constraintCount_; ++i) {
        vrContactConstraint& c = constraints_[static_cast<std::size_t>(i)];
        vrBody* b1 = c.body1;
        vrBody* b2 = c.body2;
        const float im1 = c.invMass1, iI1 = c.invI1;
        const float im2 = c.invMass2, iI2 = c.invI2;
        const vrVec2 normal = c.normal;
        const vrVec2 tangent(normal.y, -normal.x);
        if (step_.warmStarting) {
            for (std::int32_t j = 0; j < c.pointCount; ++j) {
                vrContactConstraintPoint& cp = c.points[j];
                cp.normalImpulse *= step_.dtRatio;
                cp.tangentImpulse *= step_.dtRatio;
                const vrVec2 P = cp.normalImpulse * normal + cp.tangentImpulse * tangent;
                b1->solverAddVelocity(-(im1 * P), -(iI1 * cross(cp.r1, P)));
                b2->solverAddVelocity(im2 * P, iI2 * cross(cp.r2, P));
            }
        } else {
            // reset copied the old impulses in. Left there without being applied to the bodies,
            // they would count as pushes already made when the totals are clamped.
            for (std::int32_t j = 0; j < c.pointCount; ++j) {
                c.points[j].normalImpulse = 0.0f;
                c.points[j].tangentImpulse = 0.0f;
            }
        }
    }
}

void vrContactSolver::solveVelocityConstraints() {
    for (std::int32_t i = 0; i < constraintCount_; ++i) {
        vrContactConstraint& c = constraints_[static_cast<std::size_t>(i)];
        vrBody* b1 = c.body1;
        vrBody* b2 = c.body2;
        float w1 = b1->angularVelocity;
        float w2 = b2->angularVelocity;
        vrVec2 v1 = b1->linearVelocity;
        vrVec2 v2 = b2->linearVelocity;
        const float im1 = c.invMass1, iI1 = c.invI1;
        const float im2 = c.invMass2, iI2 = c.invI2;
        const vrVec2 normal = c.normal;
        const vrVec2 tangent(normal.y, -normal.x);

        if (c.pointCount == 1) {
            vrContactConstraintPoint& cp = c.points[0];
            const vrVec2 dv = v2 + cross(w2, cp.r2) - v1 - cross(w1, cp.r1);
            const float vn = dot(dv, normal);
            float lambda = -cp.normalMass * (vn - cp.velocityBias);
            // The total is clamped, not the increment, so a pass can take back an earlier push:
            // with 3 accumulated and lambda -5, the total becomes 0 and only -3 is applied.
            const float sum = cp.normalImpulse + lambda;
            const float newImpulse = sum > 0.0f ? sum : 0.0f;
            lambda = newImpulse - cp.normalImpulse;
            const vrVec2 P = lambda * normal;
            v1 -= im1 * P;
            w1 -= iI1 * cross(cp.r1, P);
            v2 += im2 * P;
            w2 += iI2 * cross(cp.r2, P);
            cp.normalImpulse = newImpulse;
        } else {
            vrContactConstraintPoint& cpA = c.points[0];
            vrContactConstraintPoint& cpB = c.points[1];
            const vrVec2 a(cpA.normalImpulse, cpB.normalImpulse);
            const vrVec2 dvA = v2 + cross(w2, cpA.r2) - v1 - cross(w1, cpA.r1);
            const vrVec2 dvB = v2 + cross(w2, cpB.r2) - v1 - cross(w1, cpB.r1);
            const float vnA = dot(dvA, normal);
            const float vnB = dot(dvB, normal);
            // b is the normal speed, less the bias, that would remain with both accumulated
            // impulses taken away. The cases below look for totals x where x and K x + b are
            // non-negative and a point pushes only if its entry of K x + b is 0.
            const vrVec2 b = vrVec2(vnA - cpA.velocityBias, vnB - cpB.velocityBias) - mul(c.K, a);
            const float k12 = c.K.col1.y;

            // With K rows (2, 1) and (1, 2), b = (-3, -3) gives x = (1, 1) in the first case. For
            // b = (-3, 1) that case yields (7/3, -5/3) and is refused; A alone then gives 1.5 and
            // leaves B at 2.5, which is accepted.
            vrVec2 x;
            bool solved = false;
            // Both points pushing.
            x = -1.0f * mul(c.normalMass, b);
            if (x.x >= 0.0f && x.y >= 0.0f) {
                solved = true;
            }
            if (!solved) {  // only A pushing
                x = vrVec2(-cpA.normalMass * b.x, 0.0f);
                const float vn2 = k12 * x.x + b.y;
                solved = x.x >= 0.0f && vn2 >= 0.0f;
            }
            if (!solved) {  // only B pushing
                x = vrVec2(0.0f, -cpB.normalMass * b.y);
                const float vn1 = k12 * x.y + b.x;
                solved = x.y >= 0.0f && vn1 >= 0.0f;
            }
            if (!solved) {  // neither
                x = vrVec2(0.0f, 0.0f);
                solved = b.x >= 0.0f && b.y >= 0.0f;
            }
            // When no case passes, the totals and velocities stay as they were.
            if (solved) {
                // The bodies already carry a, so only the change is applied.
                const vrVec2 d = x - a;
                const vrVec2 P1 = d.x * normal;
                const vrVec2 P2 = d.y * normal;
                v1 -= im1 * (P1 + P2);
                w1 -= iI1 * (cross(cpA.r1, P1) + cross(cpB.r1, P2));
                v2 += im2 * (P1 + P2);
                w2 += iI2 * (cross(cpA.r2, P1) + cross(cpB.r2, P2));
                cpA.normalImpulse = x.x;
                cpB.normalImpulse = x.y;
            }
        }

        // Friction follows the normal part because its limit uses the normal impulse just found.
        for (std::int32_t j = 0; j < c.pointCount; ++j) {
            vrContactConstraintPoint& cp = c.points[j];
            const vrVec2 dv = v2 + cross(w2, cp.r2) - v1 - cross(w1, cp.r1);
            const float vt = dot(dv, tangent);
            float lambda = cp.tangentMass * (-vt);
            const float maxFriction = c.friction * cp.normalImpulse;
            // With friction 0.5 and normal impulse 4 the limit is 2: an accumulated 1.5 asked to
            // grow by 1 stops at 2, and 0.5 is applied. A point without normal impulse loses all
            // its friction.
            const float newImpulse = vrClamp(cp.tangentImpulse + lambda, -maxFriction, maxFriction);
            lambda = newImpulse - cp.tangentImpulse;
            const vrVec2 P = lambda * tangent;
            v1 -= im1 * P;
            w1 -= iI1 * cross(cp.r1, P);
            v2 += im2 * P;
            w2 += iI2 * cross(cp.r2, P);
            cp.tangentImpulse = newImpulse;
        }

        // A static body takes nothing back: 0 x NaN is NaN, and what one body holds must not
        // reach every other body resting on the same ground.
        b1->solverSetVelocity(v1, w1);
        b2->solverSetVelocity(v2, w2);
    }
}

void vrContactSolver::finalizeVelocityConstraints() {
    for (std::int32_t i = 0; i < constraintCount_; ++i) {
        vrContactConstraint& c = constraints_[static_cast<std::size_t>(i)];
        for (std::int32_t j = 0; j < c.pointCount; ++j) {
            // Index j means the same point on both sides, because reset copied them in order.
            c.manifold->points[j].normalImpulse = c.points[j].normalImpulse;
            c.manifold->points[j].tangentImpulse = c.points[j].tangentImpulse;
        }
    }
}

// Each point is corrected from the centres and rotations the former ones left. The result judges
// depths measured before their own correction, so a pass that has just cured an overlap can still
// return false. Without constraints it returns true.
bool vrContactSolver::solvePositionConstraints(float baumgarteFactor, bool withOrigins) {
    float minSeparation = 0.0f;
    for (std::int32_t i = 0; i < constraintCount_; ++i) {
        vrContactConstraint& c = constraints_[static_cast<std::size_t>(i)];
        vrBody* b1 = c.body1;
        vrBody* b2 = c.body2;
        // Mass-scaled: a dynamic body counts with inverse mass 1, a static one with 0.
        const float im1 = c.mass1 * c.invMass1;
        const float iI1 = c.mass1 * c.invI1;
        const float im2 = c.mass2 * c.invMass2;
        const float iI2 = c.mass2 * c.invI2;
        const vrVec2 normal = c.normal;

        for (std::int32_t j = 0; j < c.pointCount; ++j) {
            const vrContactConstraintPoint& cp = c.points[j];
            // The stored r1 and r2 belong to the rotations at reset, so the arms are turned again
            // here.
            const vrVec2 r1 = mul(b1->transform.R, cp.localArm1);
            const vrVec2 r2 = mul(b2->transform.R, cp.localArm2);
            const vrVec2 p1 = b1->sweep.c + r1;
            const vrVec2 p2 = b2->sweep.c + r2;
            const float separation = dot(p2 - p1, normal) + cp.separation;
            minSeparation = separation < minSeparation ? separation : minSeparation;
            // Overlap up to linearSlop is left alone, and a single correction is capped. At
            // separation -3 slops and factor 0.2, C is -0.4 slop if the cap allows; an
            // equalizedMass of 0.5 then moves two dynamic bodies 0.2 slop each.
            const float C =
                baumgarteFactor * vrClamp(separation + linearSlop, -maxLinearCorrection, 0.0f);
            const float impulse = -cp.equalizedMass * C;
            const vrVec2 P = impulse * normal;

            // The next point reads the rotations; the origins only the pass's end needs.
            if (!b1->isStatic) {
                b1->sweep.c -= im1 * P;
                turn(*b1, b1->sweep.a - iI1 * cross(r1, P));
            }
            if (!b2->isStatic) {
                b2->sweep.c += im2 * P;
                turn(*b2, b2->sweep.a + iI2 * cross(r2, P));
            }
        }
    }
    if (withOrigins) placeOrigins();
    return minSeparation >= -contactPositionTolerance;
}

// The position passes read only sweep.c and the rotation, so the origins can wait until the last
// one. Centre (2, 3) with localCenter (0, 1) and no rotation gives origin (2, 2). A body in
// several constraints is computed again with the same result.
void vrContactSolver::placeOrigins() {
    for (std::int32_t i = 0; i < constraintCount_; ++i) {
        const vrContactConstraint& c = constraints_[static_cast<std::size_t>(i)];
        for (vrBody* b : {c.body1, c.body2}) {
            if (!b->isStatic)
                b->transform.position = b->sweep.c - mul(b->transform.R, b->localCenter());
        }
    }
}

}  // namespace varnel
