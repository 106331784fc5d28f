/*
 * Builds a ship's body from scaled hull polygons and turns the ship's actions into force and
 * torque on that body. The engine and turn vectors are kept in body coordinates and rotated by the
 * current angle at each use. build must run before the other methods, since body is null until
 * then.
 */
#include "travane/ship.hpp"

#include <algorithm>
#include <memory>

#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/forces/vrAttractor.hpp"

namespace travane {

using namespace varnel;

namespace {

// Min then max in this order, written out: a NaN fails the first test and takes the limit.
float limit(float value, float bound) {
    const float upper = value < bound ? value : bound;
    return upper > -bound ? upper : -bound;
}

}  // namespace

vrVec2 Ship::rotated(vrVec2 v) const { return mul(vrMat22(body->angle()), v); }

void Ship::thrust() { body->force += rotated(engineForce); }

// Both vectors turn by the same angle, which leaves their cross product unchanged, so the heading
// does not matter: a turn force of (0, 10) gives 0.5 * 10 = 5 here and -5 in turnRight.
void Ship::turnLeft() { body->torque += cross(rotated(leftTurnPoint), rotated(turnForce)); }

void Ship::turnRight() { body->torque += cross(rotated(rightTurnPoint), rotated(turnForce)); }

void Ship::addPlanetGravity() {
    world->addForce(std::make_shared<vrAttractor>(body, vrVec2(0.0f, 0.0f), 4.0f, 0.1f, 10.0f));
}

void Ship::limitVelocity() {
    // Each axis is held on its own, so with the default limit of 50 a diagonal speed can reach
    // about 70.7.
    body->linearVelocity.x = limit(body->linearVelocity.x, maxLinearVelocity);
    body->linearVelocity.y = limit(body->linearVelocity.y, maxLinearVelocity);
    body->angularVelocity = limit(body->angularVelocity, maxAngularVelocity);
}

void Ship::updateState() {
    state.velocity = body->linearVelocity;
    state.speed = state.velocity.length();
    state.position = body->position();
    state.forward = rotated(engineForce);
    state.forward.normalize();
}

void Ship::build(vrVec2 turnForce_, vrVec2 position, float angle,
                 const std::vector<HullPolygon>& hull, float scale) {
    engineForce = vrVec2(500.0f, 0.0f);
    turnForce = turnForce_;
    rightTurnPoint = vrVec2(-0.5f, 0.0f);
    leftTurnPoint = vrVec2(0.5f, 0.0f);

    vrBodyDef def(position, angle);
    def.allowFreeze = false;
    body = world->createBody(def);

    for (const HullPolygon& polygon : hull) {
        std::vector<vrVec2> vertices;
        vertices.reserve(polygon.vertices.size());
        for (vrVec2 v : polygon.vertices) vertices.push_back(vrVec2(v.x * scale, v.y * scale));
        vrPolyDef shapeDef(polygon.density, std::move(vertices));
        shapes.push_back(body->createShape(shapeDef));
    }
    std::reverse(shapes.begin(), shapes.end());  // newest first, like the body's own list
    // Comes after the loop because the mass is worked out from the shapes attached so far.
    body->setMassFromShapes();
    addPlanetGravity();
}

}  // namespace travane
