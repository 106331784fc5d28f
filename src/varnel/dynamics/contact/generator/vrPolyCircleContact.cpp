/*
 * Recomputes the manifold of a polygon, which must be shape1, and a circle, which must be shape2.
 * finishMatching then pairs the new points with the old ones by id.
 */
#include "varnel/dynamics/contact/generator/vrPolyCircleContact.hpp"

#include "varnel/collision/pairwise/vrCollideCircle.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrPolyCircleContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrPolyCircleContact>(shape1, shape2);
}

void vrPolyCircleContact::evaluate(vrContactListener* listener) {
    // Kept because the next call overwrites manifold.
    const vrManifold old = manifold;
    collidePolygonAndCircle(manifold, static_cast<const vrPolygon&>(*shape1_),
                            static_cast<const vrCircle&>(*shape2_));
    finishMatching(old, listener);
}

}  // namespace varnel
