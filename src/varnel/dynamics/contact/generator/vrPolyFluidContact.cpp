#include "varnel/dynamics/contact/generator/vrPolyFluidContact.hpp"

#include "varnel/collision/pairwise/vrCollidePoly.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrPolyFluidContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrPolyFluidContact>(shape1, shape2);
}

void vrPolyFluidContact::evaluate(vrContactListener* listener) {
    (void)listener;
    const float friction = shape1_->friction * shape2_->friction;
    const float restitution = shape1_->restitution * shape2_->restitution;
    auto& particle = static_cast<vrFluidParticle&>(*shape2_);
    vrVec2 penetration;
    vrVec2 normal;
    if (!collidePolygonAndParticle(static_cast<const vrPolygon&>(*shape1_), particle, penetration,
                                   normal)) {
        return;
    }
    particle.resolveContact(penetration, normal, restitution, friction);
    shape1_->body->applyParticleForce(particle);
}

}  // namespace varnel
