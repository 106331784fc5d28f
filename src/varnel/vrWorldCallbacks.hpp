#pragma once
// The interfaces through which a world talks to its user, and the records the contact listener
// receives. The world holds these objects but never owns or frees them.
#include "varnel/collision/vrCollision.hpp"
#include "varnel/common/vrMath.hpp"

namespace varnel {

class vrShape;
class vrBody;
class vrJoint;

// One contact point as the listener sees it while contacts are evaluated.
struct vrContactPoint {
    vrShape* shape1 = nullptr;
    vrShape* shape2 = nullptr;
    vrVec2 position;          // world
    vrVec2 velocity;          // of the point on body 2 relative to the point on body 1
    vrVec2 normal;            // from shape 1 to shape 2
    float separation = 0.0f;  // negative when penetrating
    float friction = 0.0f;
    float restitution = 0.0f;
    vrContactId id;
};

// One solved contact point with the impulses the solver applied.
struct vrContactResult {
    vrShape* shape1 = nullptr;
    vrShape* shape2 = nullptr;
    vrVec2 position;
    vrVec2 normal;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    vrContactId id;
};

// Called inside the step: the world is locked, so bodies, shapes and joints can be neither
// created nor destroyed from here.
class vrContactListener {
public:
    virtual ~vrContactListener() = default;
    virtual void add(const vrContactPoint& point) = 0;
    virtual void persist(const vrContactPoint& point) = 0;
    virtual void remove(const vrContactPoint& point) = 0;
    virtual void result(const vrContactResult& point) = 0;
};

// Told of the joints and shapes a body destruction takes with it, before each goes.
class vrDestructionListener {
public:
    virtual ~vrDestructionListener() = default;
    virtual void jointDestroyed(vrJoint* joint) = 0;
    virtual void shapeDestroyed(vrShape* shape) = 0;
};

// Told of a body whose shapes left the world box.
class vrBoundaryListener {
public:
    virtual ~vrBoundaryListener() = default;
    virtual void violation(vrBody* body) = 0;
};

// Decides which shape pairs may collide. The default rule: equal non-zero groups collide
// exactly when the group is positive; otherwise each shape's mask must take the other's
// category.
class vrContactFilter {
public:
    virtual ~vrContactFilter() = default;
    virtual bool shouldCollide(vrShape* shape1, vrShape* shape2);
    // True for no user data; otherwise the user data is taken as a shape.
    virtual bool rayCollide(void* userData, vrShape* shape);
};

}  // namespace varnel
