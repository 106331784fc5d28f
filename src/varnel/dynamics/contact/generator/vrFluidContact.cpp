/*
 * Makes the contact for a pair of fluid particles, whose evaluate leaves manifold and impulses
 * alone.
 */
#include "varnel/dynamics/contact/generator/vrFluidContact.hpp"

namespace varnel {

std::unique_ptr<vrContact> vrFluidContact::create(vrShape* shape1, vrShape* shape2) {
    return std::make_unique<vrFluidContact>(shape1, shape2);
}

void vrFluidContact::evaluate(vrContactListener* listener) { (void)listener; }

}  // namespace varnel
