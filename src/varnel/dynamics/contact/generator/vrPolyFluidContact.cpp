/*
 * Tests a polygon, always cast from shape1, against a fluid particle, cast from shape2. A hit goes
 * straight to pushParticleOut with the penetration and normal found; no manifold is filled, no
 * impulse is kept and the listener is ignored.
 */
#include "varnel/dynamics/contact/generator/vrPolyFluidContact.hpp"

#include "varnel/collision/pairwise/vrCollidePoly.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrPolyFluidContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrPolyFluidContact>(shape1, shape2);
}

void vrPolyFluidContact::evaluate(vrContactListener*) {
    vrVec2 penetration;
    vrVec2 normal;
    if (collidePolygonAndParticle(static_cast<const vrPolygon&>(*shape1_),
                                  static_cast<const vrFluidParticle&>(*shape2_), penetration,
                                  normal)) {
        pushParticleOut(penetration, normal);
    }
}

}  // namespace varnel
