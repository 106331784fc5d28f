/*
 * Adds a torque proportional to the angle error, less damping times the spin.
 */
#include "varnel/dynamics/forces/vrStayUprightSpring.hpp"

#include <cmath>

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrStayUprightSpring::setUpright(float x, float y) {
    uprightX = x;
    uprightY = y;
    // The vector's length does not matter: (0, 2) gives pi/2.
    targetAngle = std::atan2(y, x);
}

void vrStayUprightSpring::updateForce() {
    body->torque += stiffness * (targetAngle - body->angle()) - damping * body->angularVelocity;
}

}  // namespace varnel
