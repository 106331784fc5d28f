/*
 * Looks up a shape's placement at each call and returns a copy that later body motion leaves
 * unchanged.
 */
#include "varnel/collision/vrCollision.hpp"

#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

vrTransform shapeTransform(const vrShape& shape) {
    if (shape.body) return shape.body->transform;
    vrTransform T;
    T.setIdentity();
    return T;
}

}  // namespace varnel
