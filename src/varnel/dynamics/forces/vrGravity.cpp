/*
 * Scales gravity by the body's mass, making it an acceleration independent of mass.
 */
#include "varnel/dynamics/forces/vrGravity.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void Gravity::updateForce() { body->force += body->mass() * gravity; }

}  // namespace varnel
