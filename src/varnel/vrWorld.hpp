#pragma once
// The physics world: it owns the broad phase and every body (and through them their shapes).
#include <cstdint>
#include <memory>
#include <vector>

#include "varnel/collision/nbody/vrBroadPhase.hpp"
#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/vrBody.hpp"
#include "varnel/dynamics/vrBodyDef.hpp"

namespace varnel {

class vrContact;
class vrJoint;
class vrDestructionListener;
class vrBoundaryListener;
class vrContactFilter;
class vrContactListener;

class vrWorld {
public:
    // A world over worldAABB with a static ground body at the origin.
    vrWorld(const vrAABB& worldAABB, vrVec2 gravity, bool allowSleep);
    ~vrWorld();
    vrWorld(const vrWorld&) = delete;
    vrWorld& operator=(const vrWorld&) = delete;

    void setAllowSleep(bool flag) { allowSleep = flag; }
    // The listeners and the filter stay the caller's; each setter replaces an earlier one.
    void setDestructionListener(vrDestructionListener* listener) { destructionListener = listener; }
    void setBoundaryListener(vrBoundaryListener* listener) { boundaryListener = listener; }
    void setContactFilter(vrContactFilter* filter) { contactFilter_ = filter; }
    vrContactFilter* contactFilter() const { return contactFilter_; }
    void setContactListener(vrContactListener* listener) { contactListener_ = listener; }
    vrContactListener* contactListener() const { return contactListener_; }

    // Null while the world is locked; otherwise a new body at the head of the body list.
    vrBody* createBody(const vrBodyDef& def);
    // Takes the body's shapes out of the broad phase and frees them, then the body.
    void destroyBody(vrBody* body);
    vrBody* groundBody() const { return groundBody_; }

    // The shapes whose proxies overlap box: maxCount entries, the first ones the shapes found
    // and the rest null, or none at all when nothing overlaps.
    std::vector<vrShape*> query(const vrAABB& box, std::int32_t maxCount);

    vrBody* bodyList() const { return bodyList_; }
    vrJoint* jointList() const { return jointList_; }
    void setWarmStarting(bool flag) { warmStarting = flag; }
    void setContinuousPhysics(bool flag) { continuousPhysics = flag; }
    void validate() { broadPhase->validate(); }
    std::int32_t bodyCount() const { return bodyCount_; }
    std::int32_t jointCount() const { return jointCount_; }
    std::int32_t proxyCount() const;
    std::int32_t pairCount() const;
    // Also wakes every body.
    void setGravity(vrVec2 g);
    vrVec2 gravity() const { return gravity_; }
    bool isLocked() const { return lock; }

    std::unique_ptr<vrBroadPhase> broadPhase;
    vrContact* contactList = nullptr;
    std::int32_t contactCount = 0;
    bool lock = false;  // set while a step runs
    bool allowSleep;
    vrDestructionListener* destructionListener = nullptr;
    vrBoundaryListener* boundaryListener = nullptr;
    float inv_dt0 = 0.0f;
    bool warmStarting = true;
    bool continuousPhysics = true;

private:
    // Stands in as the broad phase's pair callback until the contact manager takes this
    // place: it makes no contacts, so bodies overlap without colliding.
    class PairCallbackPlaceholder : public vrPairCallback {
    public:
        void* pairAdded(void* userData1, void* userData2) override;
        void pairRemoved(void* userData1, void* userData2, void* pairUserData) override;
    };

    PairCallbackPlaceholder pairCallback_;
    vrBody* bodyList_ = nullptr;
    vrJoint* jointList_ = nullptr;
    std::int32_t bodyCount_ = 0;
    std::int32_t jointCount_ = 0;
    vrVec2 gravity_;
    vrBody* groundBody_ = nullptr;
    vrContactFilter* contactFilter_ = nullptr;
    vrContactListener* contactListener_ = nullptr;
    std::vector<std::unique_ptr<vrBody>> bodies_;  // ownership; the order lives in bodyList_
};

}  // namespace varnel
