/*
 * Adds the same force at each update and leaves torque alone.
 */
#include "varnel/dynamics/forces/vrWind.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrWind::updateForce() { body->force += force; }

}  // namespace varnel
