#include "travane/planet.hpp"

#include "varnel/collision/shapes/vrCircle.hpp"

namespace travane {

using namespace varnel;

// The constructor's call reaches this class's own init, whatever a subclass overrides.
Planet::Planet(vrWorld& world_) : world(&world_) { init(); }

void Planet::init() {
    vrBody* body = world->createBody(vrBodyDef(vrVec2(0.0f, 0.0f), 0.0f));
    vrCircleDef def(7.5f, 7.0f);
    def.friction = 1.0f;
    def.restitution = 0.1f;
    // No mass is computed from the density: the body stays static.
    body->createShape(def);
}

}  // namespace travane
