#pragma once
// Collision shapes: the definitions a body builds them from, and the base that every kind
// (circle, polygon, edge, fluid particle) shares: material, filter, cached box and the shape's
// broad-phase proxy.
#include <cstdint>
#include <memory>
#include <vector>

#include "qk/core/Exception.hpp"
#include "varnel/common/vrMath.hpp"

namespace varnel {

class vrBody;
class vrBroadPhase;

// The engine's plain error: a broken precondition, never caught inside the engine.
QK_DECLARE_EXCEPTION(vrShapeException, qk::Exception,
                     "varnel.collision.shapes.vrShape.vrShapeException");

enum vrShapeType : std::int32_t {
    unknownShape = -1,
    circleShape = 0,
    polygonShape = 1,
    edgeShape = 2,
    fluidShape = 3,
};

struct vrFilter {
    std::uint32_t categoryBits = 1;
    std::uint32_t maskBits = 0xFFFF;
    std::int32_t groupIndex = 0;
};

struct vrMassData {
    float mass = 0.0f;
    vrVec2 center;   // centre of mass, body coordinates
    float I = 0.0f;  // about the body origin
};

struct vrSegment {
    vrVec2 p1;
    vrVec2 p2;
};

enum vrSegmentCollide : std::int32_t {
    startsInside = -1,  // lambda is 0
    miss = 0,
    hit = 1,
};

class vrShapeDef {
public:
    vrShapeDef() = default;
    virtual ~vrShapeDef() = default;
    vrShapeDef(const vrShapeDef&) = default;
    vrShapeDef& operator=(const vrShapeDef&) = default;

    // Does nothing here; polygon definitions turn it into a box.
    virtual void setAsBox(float hx, float hy);

    vrBody* body = nullptr;  // never set: the creating body fills in the shape's owner
    vrShapeType type = unknownShape;
    void* userData = nullptr;
    float friction = 1.0f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool isSensor = false;
    vrFilter filter;
};

class vrShape {
public:
    virtual ~vrShape() = default;
    vrShape(const vrShape&) = delete;
    vrShape& operator=(const vrShape&) = delete;

    // Builds a circle or a polygon from its definition. Edges come from the body, fluid
    // particles are made ready by their caller.
    static std::unique_ptr<vrShape> create(const vrShapeDef& def);

    float sweepRadius() const { return sweepRadius_; }
    vrShapeType type() const { return type_; }
    const std::vector<vrTri2>& triangles() const { return triangles_; }
    bool isSensor() const { return isSensor_; }

    // Moves the proxy over the box swept from transform1 to transform2. False when the shape
    // has no proxy or the box left the world (the proxy then stays where it was).
    virtual bool synchronize(vrBroadPhase& broadPhase, const vrTransform& transform1,
                             const vrTransform& transform2);
    // Recreates the proxy so that the broad phase reports the shape's pairs afresh.
    virtual void refilterProxy(vrBroadPhase& broadPhase, const vrTransform& transform);

    virtual bool testPoint(const vrTransform& transform, vrVec2 point) const = 0;
    virtual vrSegmentCollide testSegment(const vrTransform& transform, float& lambda,
                                         vrVec2& normal, const vrSegment& segment,
                                         float maxLambda) const = 0;
    virtual void computeAABB(vrAABB& box, const vrTransform& transform) = 0;
    virtual void updateSweepRadius(vrVec2 center) = 0;
    virtual void computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                                  const vrTransform& transform2) = 0;
    virtual void computeMass(vrMassData& massData) = 0;
    virtual void triangulate() = 0;
    virtual vrVec2 worldCenter() const = 0;
    virtual vrVec2 support(const vrTransform& transform, vrVec2 direction) const = 0;

    virtual void createProxy(vrBroadPhase& broadPhase, const vrTransform& transform);
    virtual void destroyProxy(vrBroadPhase& broadPhase);

    // The cached box as a box.
    vrAABB cachedAABB() const;

    void* userData = nullptr;
    float area = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    vrShape* next = nullptr;  // next shape of the owning body's list
    vrBody* body = nullptr;
    vrFilter filter;
    std::int32_t proxyId = nullProxy;  // none while the shape is out of the broad phase
    // The box last computed by computeAABB or computeSweptAABB; NaN until then.
    float maxX, minX, maxY, minY;
    float density = 0.0f;

protected:
    vrShape();
    // The steps every kind built from a definition shares.
    vrShape(const vrShapeDef& def, vrShapeType kind);
    void storeCachedAABB(const vrAABB& box);
    // The owning body's transform; the identity for a shape that is on no body.
    vrTransform bodyTransform() const;

    vrShapeType type_ = unknownShape;
    float sweepRadius_ = 0.0f;
    bool isSensor_ = false;
    std::vector<vrTri2> triangles_;
};

}  // namespace varnel
