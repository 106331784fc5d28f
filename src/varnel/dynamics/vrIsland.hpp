#pragma once
// A set of bodies joined by touching contacts and joints, solved together: velocities are
// integrated, the contact solver and the joints run their passes, positions are integrated,
// results go to the listener and a rested island goes to sleep.
#include <cstdint>
#include <vector>

#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/contact/vrContactSolver.hpp"
#include "varnel/dynamics/vrTimeStep.hpp"

namespace varnel {

class vrBody;
class vrContact;
class vrJoint;
class vrContactListener;

class vrIsland {
public:
    vrIsland(std::int32_t bodyCapacity, std::int32_t contactCapacity, std::int32_t jointCapacity,
             vrContactListener* listener);
    // Resizes for another phase; storage only grows, so a world reusing its island stops
    // allocating once it has seen its largest step.
    void reset(std::int32_t bodyCapacity, std::int32_t contactCapacity, std::int32_t jointCapacity,
               vrContactListener* listener);

    void clear();
    void solve(const vrTimeStep& step, vrVec2 gravity, bool allowSleep);
    // The sub-island of one time-of-impact event: no velocity integration, no warm start
    // written back, no sleeping.
    void solveTOI(vrTimeStep subStep);
    // False, storing nothing, when the island is full.
    bool addBody(vrBody* body);
    bool addContact(vrContact* contact);
    bool addJoint(vrJoint* joint);
    void report(const vrContactConstraint* constraints);

    std::int32_t bodyCapacity() const { return bodyCapacity_; }
    std::int32_t contactCapacity() const { return contactCapacity_; }
    std::int32_t jointCapacity() const { return jointCapacity_; }

    vrContactSolver contactSolver;
    vrContactListener* listener;
    std::vector<vrBody*> bodies;
    std::int32_t bodyCount = 0;
    std::vector<vrContact*> contacts;
    std::int32_t contactCount = 0;
    std::vector<vrJoint*> joints;
    std::int32_t jointCount = 0;

private:
    void integratePositions(float dt);
    // A solve gone unstable at the edge of the floats' precision (a long lever against small
    // masses, joints that fight each other) grows a body's speed by a factor each step until
    // it overflows. No simulation comes near these speeds: a body past them has diverged and
    // is held at them, finite, and the island's accumulated impulses are dropped. Those hold
    // the divergence: warm started, they would kick the bodies harder the next step, speed
    // held or not (seen: a factor of a hundred a step, to 1e36 and then NaN).
    void holdRunaways();
    void clearImpulses();

    std::int32_t bodyCapacity_ = 0;
    std::int32_t contactCapacity_ = 0;
    std::int32_t jointCapacity_ = 0;
};

}  // namespace varnel
