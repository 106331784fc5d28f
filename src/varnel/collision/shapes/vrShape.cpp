/*
 * Builds shapes from their definitions and manages their cached box and broad-phase proxy. proxyId
 * carries the proxy's state: createProxy sets it, synchronize moves the proxy it names, and
 * destroyProxy resets it to nullProxy. While it is nullProxy, synchronize and refilterProxy do
 * nothing, so only createProxy brings a shape into the broad phase.
 */
#include "varnel/collision/shapes/vrShape.hpp"

#include <limits>

#include "qk/core/Format.hpp"
#include "varnel/collision/nbody/vrBroadPhase.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/common/vrChecks.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrShapeDef::setAsBox(float, float) {}

namespace {
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
}

vrShape::vrShape() : maxX(nan), minX(nan), maxY(nan), minY(nan) {}

vrShape::vrShape(const vrShapeDef& def, vrShapeType kind)
    : userData(def.userData),
      friction(def.friction),
      restitution(def.restitution),
      body(def.body),
      filter(def.filter),
      maxX(nan),
      minX(nan),
      maxY(nan),
      minY(nan),
      density(def.density),
      type_(kind),
      isSensor_(def.isSensor) {
    // These run before a derived constructor's body, so a polygon with a bad density fails before
    // its vertices are examined.
    checkFinite("createShape", "friction", def.friction);
    checkFinite("createShape", "restitution", def.restitution);
    checkNotNegative("createShape", "density", def.density);
}

std::unique_ptr<vrShape> vrShape::create(const vrShapeDef& def) {
    switch (def.type) {
        case circleShape:
            // type is a plain public field, so the cast confirms the definition's real class; a
            // mismatch leaves the switch for the throw at the end.
            if (auto* circle = dynamic_cast<const vrCircleDef*>(&def))
                return std::make_unique<vrCircle>(*circle);
            break;
        case polygonShape:
            if (auto* poly = dynamic_cast<const vrPolyDef*>(&def))
                return std::make_unique<vrPolygon>(*poly);
            break;
        default:
            throw vrShapeException("Unknown shape type!");
    }
    // A known type code on a definition of another kind: its fields are not there to read.
    throw vrShapeException(
        qk::format("Shape definition of type {} is not of that kind", static_cast<int>(def.type)));
}

void vrShape::storeCachedAABB(const vrAABB& box) {
    maxX = box.upperBound.x;
    minX = box.lowerBound.x;
    maxY = box.upperBound.y;
    minY = box.lowerBound.y;
}

vrAABB vrShape::cachedAABB() const {
    vrAABB box;
    box.lowerBound = vrVec2{minX, minY};
    box.upperBound = vrVec2{maxX, maxY};
    return box;
}

vrTransform vrShape::bodyTransform() const {
    if (body) return body->transform;
    vrTransform identity;
    identity.setIdentity();
    return identity;
}

void vrShape::createProxy(vrBroadPhase& broadPhase, const vrTransform& transform) {
    vrAABB box;
    computeAABB(box, transform);
    // Overwrites proxyId, so an existing proxy must be destroyed first, as refilterProxy does.
    proxyId = broadPhase.inRange(box) ? broadPhase.createProxy(box, this) : nullProxy;
}

void vrShape::destroyProxy(vrBroadPhase& broadPhase) {
    if (proxyId == nullProxy) return;
    broadPhase.destroyProxy(proxyId);
    proxyId = nullProxy;
}

bool vrShape::synchronize(vrBroadPhase& broadPhase, const vrTransform& transform1,
                          const vrTransform& transform2) {
    if (proxyId == nullProxy) return false;
    vrAABB box;
    // For circles of fluid and polygons alike this refreshes the cached box, even when the range
    // test below then refuses the move.
    computeSweptAABB(box, transform1, transform2);
    if (!broadPhase.inRange(box)) return false;
    broadPhase.moveProxy(proxyId, box);
    return true;
}

void vrShape::refilterProxy(vrBroadPhase& broadPhase, const vrTransform& transform) {
    if (proxyId == nullProxy) return;
    broadPhase.destroyProxy(proxyId);
    proxyId = nullProxy;
    // If the box at transform is out of range, the shape ends up without a proxy.
    createProxy(broadPhase, transform);
}

}  // namespace varnel
