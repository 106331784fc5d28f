/*
 * Default pair filtering by group, then masks; ray filtering reuses it through the virtual call.
 */
#include "varnel/vrWorldCallbacks.hpp"

#include "varnel/collision/shapes/vrShape.hpp"

namespace varnel {

bool vrContactFilter::shouldCollide(vrShape* shape1, vrShape* shape2) {
    const vrFilter& f1 = shape1->filter;
    const vrFilter& f2 = shape2->filter;
    // Two shapes in group -2 never collide, whatever their masks.
    if (f1.groupIndex == f2.groupIndex && f1.groupIndex != 0) return f1.groupIndex > 0;
    return (f1.maskBits & f2.categoryBits) != 0 && (f1.categoryBits & f2.maskBits) != 0;
}

bool vrContactFilter::rayCollide(void* userData, vrShape* shape) {
    if (!userData) return true;
    // userData must have been stored as a vrShape pointer.
    return shouldCollide(static_cast<vrShape*>(userData), shape);
}

}  // namespace varnel
