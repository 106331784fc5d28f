/*
 * Collides a polygon with an edge at their bodies' current transforms, then matches the points by
 * id to keep their impulses. The geometry test sits in the virtual collide, so an override can
 * replace it without touching that bookkeeping.
 */
#include "varnel/dynamics/contact/generator/vrPolyEdgeContact.hpp"

#include "varnel/collision/pairwise/vrCollideEdge.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrPolyEdgeContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrPolyEdgeContact>(shape1, shape2);
}

void vrPolyEdgeContact::evaluate(vrContactListener* listener) {
    // Taken before collide, which refills manifold in place.
    const vrManifold old = manifold;
    collide(manifold, shape1_, shape1_->body->transform, shape2_, shape2_->body->transform);
    finishMatching(old, listener);
}

void vrPolyEdgeContact::collide(vrManifold& m, vrShape* polygon, const vrTransform& tf1,
                                vrShape* edge, const vrTransform& tf2) {
    collidePolyAndEdge(m, static_cast<const vrPolygon&>(*polygon), tf1,
                       static_cast<const vrEdge&>(*edge), tf2);
}

}  // namespace varnel
