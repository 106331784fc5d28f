#pragma once
// The physics world: it owns the broad phase, the contact manager with every contact, the
// force registry, every body (and through them their shapes) and every joint, and advances
// them by one fixed step at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "varnel/collision/nbody/vrBroadPhase.hpp"
#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/contact/vrContactManager.hpp"
#include "varnel/dynamics/forces/vrForceRegistry.hpp"
#include "varnel/dynamics/vrBody.hpp"
#include "varnel/dynamics/vrBodyDef.hpp"
#include "varnel/dynamics/vrIsland.hpp"
#include "varnel/dynamics/vrTimeStep.hpp"
#include "varnel/vrWorldCallbacks.hpp"

namespace varnel {

class vrContact;
class vrFluidParticle;
class vrJoint;
class vrSPHSimulation;
class vrJointDef;

class vrWorld {
public:
    // Contacts and joints one time-of-impact sub-island holds; further ones reachable from the
    // event are left out of its solve.
    static constexpr std::int32_t toiIslandCapacity = 32;

    // A world over worldAABB with a static ground body at the origin.
    vrWorld(const vrAABB& worldAABB, vrVec2 gravity, bool allowSleep);
    ~vrWorld();
    vrWorld(const vrWorld&) = delete;
    vrWorld& operator=(const vrWorld&) = delete;

    void setAllowSleep(bool flag) { allowSleep = flag; }
    // The listeners and the filter stay the caller's; each setter replaces an earlier one.
    void setDestructionListener(vrDestructionListener* listener) { destructionListener = listener; }
    void setBoundaryListener(vrBoundaryListener* listener) { boundaryListener = listener; }
    // Without a filter every pair that passes the other rules collides.
    void setContactFilter(vrContactFilter* filter) { contactFilter_ = filter; }
    vrContactFilter* contactFilter() const { return contactFilter_; }
    void setContactListener(vrContactListener* listener) { contactListener_ = listener; }
    vrContactListener* contactListener() const { return contactListener_; }

    // Null while the world is locked; otherwise a new body at the head of the body list.
    vrBody* createBody(const vrBodyDef& def);
    // Removes the generators acting on the body, destroys its joints and shapes (telling the
    // destruction listener of each first), then the body. Refused (false) while the world is
    // locked: listeners run inside the step, which is still walking the bodies. Refused too
    // from inside a destruction listener (see isNotifyingDestruction).
    bool destroyBody(vrBody* body);
    // Null while the world is locked or a destruction listener runs; raises "Unknown joint
    // type." for a definition of no known kind, and vrJointException or
    // vrInvalidValueException for one the kind cannot solve.
    vrJoint* createJoint(const vrJointDef& def);
    // Refused (false) while the world is locked or a destruction listener runs. Wakes both
    // bodies. A gear joint coupling the joint is destroyed first, and the destruction listener
    // told of it.
    bool destroyJoint(vrJoint* joint);
    // True while a destruction listener is being told of a joint or shape. The world is then
    // half way through taking a body or joint apart, so it takes no structural change: destroy
    // calls return false, createJoint and createShape null, destroyShape does nothing.
    bool isNotifyingDestruction() const { return notifying_; }
    // The registry keeps the generator alive while it is registered.
    bool addForce(std::shared_ptr<vrForceGenerator> generator);
    bool removeForce(const vrForceGenerator* generator);
    std::vector<vrForceGenerator*> forces() const { return forceRegistry->list(); }
    vrBody* groundBody() const { return groundBody_; }

    // Collides, applies the force generators, solves the islands, moves the proxies and then,
    // with continuous physics on, resolves fast motion by time of impact. The world is locked
    // meanwhile, and unlocked again however the step ends. A step called from inside a step
    // does nothing. A dt that is not finite, or too short for its inverse to be, raises
    // vrInvalidValueException; 0 and negative steps move nothing, as before.
    void step(float dt, std::int32_t velocityIterations, std::int32_t positionIterations);

    // The shapes whose proxies overlap box: maxCount entries, the first ones the shapes found
    // and the rest null, or none at all when nothing overlaps.
    std::vector<vrShape*> query(const vrAABB& box, std::int32_t maxCount);
    // Records its arguments; reports no shape.
    std::int32_t raycast(const vrSegment& segment, std::vector<vrShape*>& shapes, bool solidShapes,
                         void* userData);
    vrShape* raycastOne(const vrSegment& segment, float& lambda, vrVec2& normal, bool solidShapes,
                        void* userData);

    vrBody* bodyList() const { return bodyList_; }
    vrJoint* jointList() const { return jointList_; }
    void setWarmStarting(bool flag) { warmStarting = flag; }
    void setContinuousPhysics(bool flag) { continuousPhysics = flag; }
    void validate() { broadPhase->validate(); }
    std::int32_t bodyCount() const { return bodyCount_; }
    std::int32_t jointCount() const { return jointCount_; }
    std::int32_t proxyCount() const;
    std::int32_t pairCount() const;
    // Also wakes every body. Raises vrInvalidValueException for a gravity that is not finite.
    void setGravity(vrVec2 g);
    vrVec2 gravity() const { return gravity_; }
    bool isLocked() const { return lock; }

    // Takes a fluid particle over: the fluid simulation (made on the first call) numbers it,
    // and the particle gets its broad-phase proxy then (afresh when it had one), so that its
    // pairs are filed under its index. Raises "Invalid shape type" for any other shape, after
    // taking that shape out of the broad phase; vrInvalidValueException, the same way, for a
    // particle whose position or velocity is not finite or whose radius or mass is not above 0.
    vrFluidParticle* addFluidParticle(std::unique_ptr<vrShape> shape);
    // In order of addition; empty without a fluid simulation.
    const std::vector<vrFluidParticle*>& fluidParticles() const;

    std::unique_ptr<vrBroadPhase> broadPhase;
    vrContact* contactList = nullptr;
    std::int32_t contactCount = 0;
    std::unique_ptr<vrSPHSimulation> fluidSimulation;  // null until the first fluid particle
    // Contacts between a fluid particle and a rigid shape, by hash key.
    std::map<std::uint32_t, vrContact*> fluidContacts;
    bool lock = false;  // set while a step runs
    std::unique_ptr<vrContactManager> contactManager;
    void* rayUserData = nullptr;
    vrSegment raySegment;
    bool raySolidShapes = false;
    bool allowSleep;
    std::unique_ptr<vrForceRegistry> forceRegistry;
    vrDestructionListener* destructionListener = nullptr;
    vrBoundaryListener* boundaryListener = nullptr;
    float inv_dt0 = 0.0f;
    bool warmStarting = true;
    bool continuousPhysics = true;

private:
    void solve(const vrTimeStep& step);
    // The continuous pass: one sub-step per time-of-impact event, earliest first.
    void solveTOI(const vrTimeStep& step);
    // Moves the fluid, then lets the fluid contacts push particles out of rigid shapes and hand
    // the particles' forces to the bodies.
    void stepFluid(const vrTimeStep& step);
    void updateFluidContact(vrContact* contact);
    void tellJointDestroyed(vrJoint* joint);
    // Refilters the proxies of whichever of the joint's bodies has fewer shapes.
    void refilterJointPair(vrBody* body1, vrBody* body2);

    vrBody* bodyList_ = nullptr;
    vrJoint* jointList_ = nullptr;
    std::int32_t bodyCount_ = 0;
    std::int32_t jointCount_ = 0;
    vrVec2 gravity_;
    vrBody* groundBody_ = nullptr;
    vrContactFilter* contactFilter_ = nullptr;
    vrContactListener* contactListener_ = nullptr;
    bool notifying_ = false;                        // a destruction listener runs
    std::vector<std::unique_ptr<vrBody>> bodies_;   // ownership; the order lives in bodyList_
    std::vector<std::unique_ptr<vrJoint>> joints_;  // ownership; the order lives in jointList_
    // Reused from step to step, so that a steady world steps without allocating.
    vrIsland island_;
    std::vector<vrBody*> stack_;
    // The continuous pass's island, its contact and joint room fixed at toiIslandCapacity, and
    // its breadth-first queue.
    vrIsland toiIsland_;
    std::vector<vrBody*> queue_;
};

}  // namespace varnel
