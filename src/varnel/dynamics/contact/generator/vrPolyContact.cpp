/*
 * Recomputes the manifold of two polygons, then hands impulses on point by point through
 * finishMatching, since one point can persist while another comes or goes.
 */
#include "varnel/dynamics/contact/generator/vrPolyContact.hpp"

#include "varnel/collision/pairwise/vrCollidePoly.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrPolyContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrPolyContact>(shape1, shape2);
}

void vrPolyContact::evaluate(vrContactListener* listener) {
    // Holds the ids and impulses that the new points are matched against.
    const vrManifold old = manifold;
    collidePolygons(manifold, static_cast<const vrPolygon&>(*shape1_),
                    static_cast<const vrPolygon&>(*shape2_));
    finishMatching(old, listener);
}

}  // namespace varnel
