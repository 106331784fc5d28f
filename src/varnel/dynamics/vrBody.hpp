#pragma once
// Rigid bodies. A world builds each body from a vrBodyDef and owns it; a body owns its shapes,
// which it builds from shape definitions and keeps in its shape list, newest first.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/vrBodyDef.hpp"

namespace varnel {

class vrWorld;
class vrEdge;
class vrFluidParticle;
class vrForceGenerator;
struct vrJointEdge;
struct vrContactEdge;

QK_DECLARE_EXCEPTION(vrEdgeChainException, vrShapeException,
                     "varnel.dynamics.vrBody.vrEdgeChainException");

// Joins two consecutive edges of a chain (edge1's second end is edge2's first end): one core
// point, corner direction and convexity flag for the shared corner, stored in both. angle1 is
// edge1's direction angle; the result is edge2's. A chain that turns back on itself has no
// usable core point there and raises vrEdgeChainException.
float connectEdges(vrEdge& edge1, vrEdge& edge2, float angle1);

class vrBody {
public:
    enum Flags : std::uint32_t {
        frozenFlag = 0x0001,  // left the world box; its proxies are gone
        islandFlag = 0x0002,
        sleepFlag = 0x0004,
        allowSleepFlag = 0x0008,
        bulletFlag = 0x0010,
        fixedRotationFlag = 0x0020,
        allowFreezeFlag = 0x0040,
    };

    ~vrBody();
    vrBody(const vrBody&) = delete;
    vrBody& operator=(const vrBody&) = delete;

    // The new shape (for an edge chain its first edge), or null while the world is locked or
    // for a chain without edges.
    vrShape* createShape(const vrShapeDef& def);
    // Nothing while the world is locked.
    void destroyShape(vrShape* shape);
    void setMass(const vrMassData& massData);
    // Raises vrInvalidValueException, leaving the body as it was, when the shapes' sums are not
    // finite.
    void setMassFromShapes();
    // False for a frozen body, while the world is locked (the body does not move), and when a
    // shape leaves the world box (the body is then frozen).
    bool setTransform(vrVec2 position, float angle);
    vrVec2 position() const { return transform.position; }  // the origin, not the centre of mass
    // Places the centre of mass at point. The body is teleported: the sweep starts there too.
    // The setters and the apply operations raise vrInvalidValueException for a value that is
    // not finite and leave the body as it was; so do setMass and setTransform.
    void setPosition(vrVec2 point);
    float angle() const { return sweep.a; }
    // Turns the body to angle, teleported like setPosition.
    void setAngle(float angle);
    // The checked form of a write to linearVelocity or angularVelocity. A direct write is not
    // checked; a non-finite velocity so written spreads to what the body touches, but never to
    // a static body.
    void setLinearVelocity(vrVec2 velocity);
    void setAngularVelocity(float velocity);
    vrVec2 worldCenter() const { return sweep.c; }
    vrVec2 localCenter() const { return sweep.localCenter; }
    void applyForce(vrVec2 f, vrVec2 point);
    void applyParticleForce(const vrFluidParticle& particle);
    void applyTorque(float t);
    void applyImpulse(vrVec2 impulse, vrVec2 point);
    float mass() const { return mass_; }
    float invMass() const { return invMass_; }
    float inertia() const { return I; }
    float invInertia() const { return invI; }
    vrVec2 getWorldPoint(vrVec2 localPoint) const;
    vrVec2 getWorldVector(vrVec2 localVector) const;
    vrVec2 getLocalPoint(vrVec2 worldPoint) const;
    vrVec2 getLocalVector(vrVec2 worldVector) const;
    vrVec2 getLinearVelocityFromWorldPoint(vrVec2 worldPoint) const;
    vrVec2 getLinearVelocityFromLocalPoint(vrVec2 localPoint) const;
    bool isBullet() const { return (flags & bulletFlag) != 0; }
    void setBullet(bool flag);
    bool isFrozen() const { return (flags & frozenFlag) != 0; }
    bool isSleeping() const { return (flags & sleepFlag) != 0; }
    void setAllowSleep(bool flag);
    void setAllowFreeze(bool flag);
    void wakeUp();
    // Clears the frozen flag and gives the shapes that are in the world box their proxies
    // back. Refused (false, nothing changes) while the world is locked.
    bool unfreeze();
    void putToSleep();
    vrShape* shapeList() const { return shapeList_; }
    // Sets the head of the walk; the shapes stay owned by the body whatever the list holds.
    void setShapeList(vrShape* shape) { shapeList_ = shape; }
    std::int32_t shapeCount() const { return shapeCount_; }
    void setShapeCount(std::int32_t count) { shapeCount_ = count; }
    vrWorld* world() const { return world_; }
    // Moves every shape's proxy over the step's sweep; freezes the body (when it allows) and
    // returns false as soon as one leaves the world box. A body without shapes yields false.
    bool synchronizeShapes();
    void synchronizeTransform();
    // The solvers' changes to a body (velocities, then the sweep with the transform after it).
    // A static body takes none: 0 x NaN is NaN, and nothing a dynamic body holds may reach the
    // ground everything else rests on. Nor does any body take a change that is not finite, or
    // a joint's position correction past ten thousand times the largest: only a solve gone
    // unstable at the edge of the floats' precision makes those (see vrIsland's runaway hold),
    // and such a solve then moves nothing.
    void solverSetVelocity(vrVec2 v, float w) {
        if (isStatic || !v.isValid() || !std::isfinite(w)) return;
        linearVelocity = v;
        angularVelocity = w;
    }
    void solverAddVelocity(vrVec2 dv, float dw) {
        if (isStatic) return;
        const vrVec2 v = linearVelocity + dv;
        const float w = angularVelocity + dw;
        if (!v.isValid() || !std::isfinite(w)) return;
        linearVelocity = v;
        angularVelocity = w;
    }
    void solverMove(vrVec2 dc, float da) {
        if (isStatic) return;
        if (!(dc.lengthSquared() <= runawayCorrectionSquared) ||
            !(da * da <= runawayAngularCorrectionSquared)) {
            return;
        }
        sweep.c += dc;
        sweep.a += da;
        synchronizeTransform();
    }
    void advance(float t);
    // Decided by the first joint edge that leads to other: true when that joint keeps the two
    // bodies from colliding.
    bool isConnected(const vrBody* other) const;
    std::int32_t islandIndex() const { return islandIndex_; }
    void setIslandIndex(std::int32_t index) { islandIndex_ = index; }
    float sleepTime() const { return sleepTime_; }
    void setSleepTime(float time) { sleepTime_ = time; }

    vrTransform transform;
    vrVec2 linearVelocity;
    float angularVelocity = 0.0f;
    vrVec2 force;
    float torque = 0.0f;
    bool isStatic = false;  // invMass and invI both 0
    vrBody* prev = nullptr;
    vrBody* next = nullptr;
    float linearDamping;
    float angularDamping;
    void* userData;
    vrSweep sweep;
    std::uint32_t flags = 0;
    vrJointEdge* jointList = nullptr;
    vrContactEdge* contactList = nullptr;
    vrForceGenerator* forceGenerator = nullptr;
    float I = 0.0f;  // about the centre of mass
    float invI = 0.0f;

private:
    friend class vrWorld;
    vrBody(const vrBodyDef& def, vrWorld* world);

    vrBroadPhase& broadPhase() const;
    bool locked() const;
    void link(std::unique_ptr<vrShape> shape);
    // Takes one of the body's shapes out of the broad phase and the list, and frees it.
    void unlink(vrShape* shape);
    vrShape* createEdgeChain(const vrShapeDef& def);
    void freeze();
    void updateStatic();
    // Frees every shape, taking its proxy out of the broad phase first.
    void destroyShapes();

    vrWorld* world_;
    float sleepTime_ = 0.0f;
    float mass_ = 0.0f;
    float invMass_ = 0.0f;
    vrShape* shapeList_ = nullptr;
    std::int32_t shapeCount_ = 0;
    std::int32_t islandIndex_ = 0;
    std::vector<std::unique_ptr<vrShape>> shapes_;  // ownership; the order lives in shapeList_
};

}  // namespace varnel
