/*
 * Solves one group of bodies that the world has collected through the add methods, within the
 * capacities last given to reset. The full step turns forces into velocities, lets joints and
 * contacts correct them, moves the bodies, then repairs remaining position errors. The
 * time-of-impact variant skips forces and sleeping and covers only what is left of the step. Both
 * hold diverged speeds before any position is integrated, and report contacts once the poses are
 * final. The bodies, contacts and joints are borrowed pointers, valid only up to their counts.
 */
#include "varnel/dynamics/vrIsland.hpp"

#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/joints/vrJoint.hpp"
#include "varnel/dynamics/vrBody.hpp"
#include "varnel/vrWorldCallbacks.hpp"

namespace varnel {

namespace {

// Never shrinks, so slots beyond the current count may hold pointers from an earlier island; loops
// must stop at the count, not at size().
template <class T>
void growTo(std::vector<T>& v, std::int32_t capacity) {
    if (capacity > 0 && v.size() < static_cast<std::size_t>(capacity)) {
        v.resize(static_cast<std::size_t>(capacity));
    }
}

}  // namespace

vrIsland::vrIsland(std::int32_t bodyCap, std::int32_t contactCap, std::int32_t jointCap,
                   vrContactListener* listener_)
    : listener(listener_) {
    reset(bodyCap, contactCap, jointCap, listener_);
}

// The capacities, not the vector sizes, limit the add methods: after a reset for 10 bodies and
// then one for 4, ten slots remain but the fifth addBody returns false. Negative capacities count
// as 0.
void vrIsland::reset(std::int32_t bodyCap, std::int32_t contactCap, std::int32_t jointCap,
                     vrContactListener* listener_) {
    bodyCapacity_ = bodyCap > 0 ? bodyCap : 0;
    contactCapacity_ = contactCap > 0 ? contactCap : 0;
    jointCapacity_ = jointCap > 0 ? jointCap : 0;
    growTo(bodies, bodyCapacity_);
    growTo(contacts, contactCapacity_);
    growTo(joints, jointCapacity_);
    listener = listener_;
    clear();
}

// Keeps storage and capacities, so the world can gather one island after another from a single
// reset.
void vrIsland::clear() {
    bodyCount = 0;
    contactCount = 0;
    jointCount = 0;
}

bool vrIsland::addBody(vrBody* body) {
    if (bodyCount >= bodyCapacity_) return false;
    // The index is the body's slot in this island. A static body can join several islands in a
    // step and then keeps the index from the latest.
    body->setIslandIndex(bodyCount);
    bodies[static_cast<std::size_t>(bodyCount++)] = body;
    return true;
}

bool vrIsland::addContact(vrContact* contact) {
    if (contactCount >= contactCapacity_) return false;
    contacts[static_cast<std::size_t>(contactCount++)] = contact;
    return true;
}

bool vrIsland::addJoint(vrJoint* joint) {
    if (jointCount >= jointCapacity_) return false;
    joints[static_cast<std::size_t>(jointCount++)] = joint;
    return true;
}

void vrIsland::holdRunaways() {
    bool held = false;
    for (std::int32_t i = 0; i < bodyCount; ++i) {
        vrBody* b = bodies[static_cast<std::size_t>(i)];
        if (b->isStatic) continue;
        if (b->linearVelocity.lengthSquared() > runawayLinearVelocitySquared) {
            b->linearVelocity.normalize();
            b->linearVelocity *= runawayLinearVelocity;
            held = true;
        }
        if (b->angularVelocity * b->angularVelocity > runawayAngularVelocitySquared) {
            b->angularVelocity =
                b->angularVelocity < 0.0f ? -runawayAngularVelocity : runawayAngularVelocity;
            held = true;
        }
    }
    // One held body is enough to drop the impulses of the whole island, since its neighbours'
    // constraints took part in the same solve.
    if (held) clearImpulses();
}

void vrIsland::clearImpulses() {
    for (std::int32_t i = 0; i < jointCount; ++i) {
        joints[static_cast<std::size_t>(i)]->clearImpulses();
    }
    for (std::int32_t i = 0; i < contactCount; ++i) {
        vrManifold& m = contacts[static_cast<std::size_t>(i)]->manifold;
        for (std::int32_t k = 0; k < m.pointCount; ++k) {
            m.points[k].normalImpulse = 0.0f;
            m.points[k].tangentImpulse = 0.0f;
        }
    }
}

void vrIsland::integratePositions(float dt) {
    for (std::int32_t i = 0; i < bodyCount; ++i) {
        vrBody* b = bodies[static_cast<std::size_t>(i)];
        if (b->isStatic) continue;
        // The old pose must be saved before the move, as it becomes the start of the sweep. With c
        // = 2, velocity 3 and dt = 0.5, c0 is 2 and c becomes 3.5.
        b->sweep.c0 = b->sweep.c;
        b->sweep.a0 = b->sweep.a;
        b->sweep.c += dt * b->linearVelocity;
        b->sweep.a += dt * b->angularVelocity;
        b->synchronizeTransform();
    }
}

void vrIsland::solve(const vrTimeStep& step, vrVec2 gravity, bool allowSleep) {
    const float dt = step.dt;
    for (std::int32_t i = 0; i < bodyCount; ++i) {
        vrBody* b = bodies[static_cast<std::size_t>(i)];
        if (b->isStatic) continue;
        // Gravity is an acceleration and needs no mass; the force is divided by mass through
        // invMass. Positions later use this new velocity, not the old one.
        b->linearVelocity += dt * (gravity + b->invMass() * b->force);
        b->angularVelocity += dt * b->invI * b->torque;
        // Cleared once used, so a force acts for one step unless it is applied again.
        b->force = vrVec2{};
        b->torque = 0.0f;
        // The clamp stops strong damping from reversing the motion: dt = 0.1 with damping 20 gives
        // 1 - 2 = -1, which becomes 0, and the body halts.
        b->linearVelocity *= vrClamp(1.0f - dt * b->linearDamping, 0.0f, 1.0f);
        b->angularVelocity *= vrClamp(1.0f - dt * b->angularDamping, 0.0f, 1.0f);
        if (b->linearVelocity.lengthSquared() > maxLinearVelocitySquared) {
            b->linearVelocity.normalize();
            b->linearVelocity *= maxLinearVelocity;
        }
        if (b->angularVelocity * b->angularVelocity > maxAngularVelocitySquared) {
            b->angularVelocity =
                b->angularVelocity < 0.0f ? -maxAngularVelocity : maxAngularVelocity;
        }
    }

    contactSolver.reset(step, contacts.data(), contactCount);
    contactSolver.initVelocityConstraints(step);
    for (std::int32_t i = 0; i < jointCount; ++i) {
        joints[static_cast<std::size_t>(i)]->initVelocityConstraints(step);
    }

    // Each constraint works on the velocities left by the one before, so the last solved is met
    // best. Contacts come last here; in solveTOI the joints do.
    for (std::int32_t it = 0; it < step.velocityIterations; ++it) {
        for (std::int32_t i = 0; i < jointCount; ++i) {
            joints[static_cast<std::size_t>(i)]->solveVelocityConstraints(step);
        }
        contactSolver.solveVelocityConstraints();
    }
    contactSolver.finalizeVelocityConstraints();
    // Comes after the contact solver has finalized, so that impulses cleared here stay cleared,
    // and before integration, so that no runaway speed reaches a position.
    holdRunaways();

    integratePositions(dt);

    for (std::int32_t it = 0; it < step.positionIterations; ++it) {
        // The joints read the origins; without joints only the last pass needs them.
        const bool contactsOkay = contactSolver.solvePositionConstraints(baumgarte, jointCount > 0);
        bool jointsOkay = true;
        for (std::int32_t i = 0; i < jointCount; ++i) {
            // Every joint gets its pass, even after one has reported an error.
            const bool okay =
                joints[static_cast<std::size_t>(i)]->solvePositionConstraints(baumgarte);
            jointsOkay = jointsOkay && okay;
        }
        if (contactsOkay && jointsOkay) break;
    }
    // Needed even when the loop above ended early or ran no pass: report turns local contact
    // points into world points.
    if (jointCount == 0) contactSolver.placeOrigins();

    report(contactSolver.constraints());

    if (!allowSleep) return;
    // The island rests only as long as its least rested body. Times of 0.6, 0.7 and 0 give a
    // minimum of 0, so a single moving body, or one that may not sleep, keeps all awake.
    float minSleepTime = floatMax;
    for (std::int32_t i = 0; i < bodyCount; ++i) {
        vrBody* b = bodies[static_cast<std::size_t>(i)];
        if (b->isStatic) continue;
        if ((b->flags & vrBody::allowSleepFlag) == 0 ||
            b->angularVelocity * b->angularVelocity > angularSleepToleranceSquared ||
            b->linearVelocity.lengthSquared() > linearSleepToleranceSquared) {
            b->setSleepTime(0.0f);
            minSleepTime = 0.0f;
        } else {
            b->setSleepTime(b->sleepTime() + dt);
            minSleepTime = b->sleepTime() < minSleepTime ? b->sleepTime() : minSleepTime;
        }
    }
    // Bodies that lean on each other must fall asleep together. Zeroed velocities make them start
    // from rest when woken.
    if (minSleepTime >= timeToSleep) {
        for (std::int32_t i = 0; i < bodyCount; ++i) {
            vrBody* b = bodies[static_cast<std::size_t>(i)];
            b->flags |= vrBody::sleepFlag;
            b->linearVelocity = vrVec2{};
            b->angularVelocity = 0.0f;
        }
    }
}

void vrIsland::solveTOI(vrTimeStep subStep) {
    // Starts from the impulses the manifolds hold, applies none and writes none back.
    contactSolver.reset(subStep, contacts.data(), contactCount);
    // Set after the contact solver's reset, so only the joints are given the changed value. The
    // step is a copy, and the caller's record stays as it was.
    subStep.warmStarting = true;
    for (std::int32_t i = 0; i < jointCount; ++i) {
        joints[static_cast<std::size_t>(i)]->initVelocityConstraints(subStep);
    }
    for (std::int32_t it = 0; it < subStep.velocityIterations; ++it) {
        contactSolver.solveVelocityConstraints();
        for (std::int32_t i = 0; i < jointCount; ++i) {
            joints[static_cast<std::size_t>(i)]->solveVelocityConstraints(subStep);
        }
    }
    holdRunaways();
    // Here dt is the remainder after the impact: an event at 0.25 of a 0.02 s step leaves 0.015 s.
    integratePositions(subStep.dt);
    for (std::int32_t it = 0; it < subStep.positionIterations; ++it) {
        const bool contactsOkay =
            contactSolver.solvePositionConstraints(toiBaumgarte, jointCount > 0);
        // The joints' results are ignored: contacts alone decide when to stop, so a joint may keep
        // some error.
        for (std::int32_t i = 0; i < jointCount; ++i) {
            joints[static_cast<std::size_t>(i)]->solvePositionConstraints(toiJointBaumgarte);
        }
        if (contactsOkay) break;
    }
    if (jointCount == 0) contactSolver.placeOrigins();
    report(contactSolver.constraints());
}

// Entry i of constraints must belong to contact i, which holds because the solver was reset with
// this same array. The listener gets one call per manifold point, so a two-point contact reports
// twice.
void vrIsland::report(const vrContactConstraint* constraints) {
    if (!listener) return;
    for (std::int32_t i = 0; i < contactCount; ++i) {
        vrContact* c = contacts[static_cast<std::size_t>(i)];
        const vrContactConstraint& cc = constraints[i];
        vrContactResult r;
        r.shape1 = c->shape1();
        r.shape2 = c->shape2();
        r.normal = c->manifold.normal;
        const vrBody* b1 = c->shape1()->body;
        for (std::int32_t k = 0; k < c->manifold.pointCount; ++k) {
            const vrManifoldPoint& mp = c->manifold.points[k];
            r.position = b1->getWorldPoint(mp.localPoint1);
            // Read from the solver, not the manifold, whose impulses holdRunaways may have zeroed.
            r.normalImpulse = cc.points[k].normalImpulse;
            r.tangentImpulse = cc.points[k].tangentImpulse;
            r.id = mp.id;
            listener->result(r);
        }
    }
}

}  // namespace varnel
