/*
 * Tests a circle against a fluid particle and, on a hit, hands over to pushParticleOut, leaving
 * the manifold and its count untouched. The circle must be shape1 and the particle shape2, as the
 * casts rely on that order.
 */
#include "varnel/dynamics/contact/generator/vrCircleFluidContact.hpp"

#include "varnel/collision/pairwise/vrCollideCircle.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrCircleFluidContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrCircleFluidContact>(shape1, shape2);
}

void vrCircleFluidContact::evaluate(vrContactListener*) {
    vrVec2 penetration;
    vrVec2 normal;
    if (collideCircleAndParticle(static_cast<const vrCircle&>(*shape1_),
                                 static_cast<const vrFluidParticle&>(*shape2_), penetration,
                                 normal)) {
        pushParticleOut(penetration, normal);
    }
}

}  // namespace varnel
