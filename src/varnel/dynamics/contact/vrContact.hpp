#pragma once
// The contact of one broad-phase pair of shapes: it keeps the pair's manifold from step to
// step and links the two bodies for the island search. Each pair of shape kinds has its own
// subclass, which runs the pair's collide routine in evaluate.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "varnel/collision/vrCollision.hpp"

namespace varnel {

class vrShape;
class vrBody;
class vrContact;
class vrContactListener;
struct vrContactPoint;

// A contact's node in one body's contact list.
struct vrContactEdge {
    vrBody* other = nullptr;  // the body at the other end
    vrContact* contact = nullptr;
    vrContactEdge* prev = nullptr;
    vrContactEdge* next = nullptr;
};

class vrContact {
public:
    enum Flags : std::uint32_t {
        nonSolidFlag = 0x01,  // a sensor takes part: reported, never solved
        slowFlag = 0x02,      // neither body is static or a bullet
        islandFlag = 0x04,
        toiFlag = 0x08,  // toi holds this continuous pass's value
    };

    vrContact(vrShape* shape1, vrShape* shape2);
    virtual ~vrContact() = default;
    // Contacts begin and end with their pairs, many in a step: their memory is kept for the
    // next ones, of every kind, so that once the pool has grown a step allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    vrContact(const vrContact&) = delete;
    vrContact& operator=(const vrContact&) = delete;

    std::int32_t manifoldCount() const { return manifoldCount_; }
    bool isSolid() const { return (flags & nonSolidFlag) == 0; }
    vrShape* shape1() const { return shape1_; }
    vrShape* shape2() const { return shape2_; }
    void setToi(float t) { toi_ = t; }
    float toi() const { return toi_; }
    // Evaluates, then wakes the bodies when the contact stopped touching and recomputes the
    // slow flag. Fluid pairs only evaluate.
    void update(vrContactListener* listener);
    virtual void evaluate(vrContactListener* listener) = 0;

    // The listener's record of a manifold point, with the rigid pairs' mixed material.
    vrContactPoint pointFor(const vrManifoldPoint& mp, vrVec2 normal) const;

    vrManifold manifold;
    std::uint32_t flags = 0;
    vrContact* prev = nullptr;
    vrContact* next = nullptr;
    vrContactEdge node1;  // in body 1's list
    vrContactEdge node2;  // in body 2's list
    // Unique among the world's live contacts; the world's contact manager hands it out.
    std::uint32_t hashKey = 0;
    std::uint32_t ownerSlot = 0;  // where the contact manager keeps it

protected:
    // After the collide routine of a pair with at most one point and no usable id: the point
    // keeps the impulses of the old one, and the listener hears add, persist or remove.
    void finishSinglePoint(const vrManifold& old, vrContactListener* listener);
    // After the collide routine of a pair whose points are matched by id key.
    void finishMatching(const vrManifold& old, vrContactListener* listener);
    // After the collide routine of a body shape (first) and a fluid particle (second) found them
    // touching: pushes the particle out and hands its reaction to the body.
    void pushParticleOut(vrVec2 penetration, vrVec2 normal);

    std::int32_t manifoldCount_ = 0;
    vrShape* shape1_;
    vrShape* shape2_;
    float toi_ = std::numeric_limits<float>::quiet_NaN();
};

// sqrt(friction1 friction2) and max(restitution1, restitution2): the rigid pairs' material.
float mixFriction(const vrShape& s1, const vrShape& s2);
float mixRestitution(const vrShape& s1, const vrShape& s2);

}  // namespace varnel
