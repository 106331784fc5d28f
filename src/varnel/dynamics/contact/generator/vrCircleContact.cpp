/*
 * Recomputes the manifold of two circles and lets finishSinglePoint carry the impulses over and
 * report the change.
 */
#include "varnel/dynamics/contact/generator/vrCircleContact.hpp"

#include "varnel/collision/pairwise/vrCollideCircle.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrCircleContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrCircleContact>(shape1, shape2);
}

void vrCircleContact::evaluate(vrContactListener* listener) {
    // Copied first, because collideCircles writes its result into the same manifold.
    const vrManifold old = manifold;
    collideCircles(manifold, static_cast<const vrCircle&>(*shape1_),
                   static_cast<const vrCircle&>(*shape2_));
    finishSinglePoint(old, listener);
}

}  // namespace varnel
