/*
 * Collides an edge with a circle at their bodies' current transforms and settles the result as a
 * single point. evaluate goes through the virtual collide, so an override can change the geometry
 * test and keep the impulse and listener handling.
 */
#include "varnel/dynamics/contact/generator/vrEdgeCircleContact.hpp"

#include "varnel/collision/pairwise/vrCollideEdge.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrEdgeCircleContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrEdgeCircleContact>(shape1, shape2);
}

void vrEdgeCircleContact::evaluate(vrContactListener* listener) {
    // The previous state must be saved before collide overwrites manifold.
    const vrManifold old = manifold;
    collide(manifold, shape1_, shape1_->body->transform, shape2_, shape2_->body->transform);
    finishSinglePoint(old, listener);
}

void vrEdgeCircleContact::collide(vrManifold& m, vrShape* edge, const vrTransform& tf1,
                                  vrShape* circle, const vrTransform& tf2) {
    collideEdgeAndCircle(m, static_cast<const vrEdge&>(*edge), tf1,
                         static_cast<const vrCircle&>(*circle), tf2);
}

}  // namespace varnel
