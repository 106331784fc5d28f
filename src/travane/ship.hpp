#pragma once
// A ship: a rigid body of the physics world built from convex hull polygons, with an engine
// along its heading, two turn actions, the planet's pull and speed limits. The kinds (Drazhi,
// Vyx) differ only in their numbers and hulls.
#include <vector>

#include "varnel/vrWorld.hpp"

namespace travane {

using varnel::vrVec2;

// What the steering code reads of a ship, refreshed once per frame by Ship::updateState.
struct ShipState {
    vrVec2 position;  // the body origin
    vrVec2 velocity;
    vrVec2 forward;         // unit heading
    vrVec2 target;          // the point the opponent steers at
    float speed = 0.0f;     // length of velocity
    float maxForce = 0.0f;  // steering force limit; nothing sets it
    bool turning = false;   // a turn torque was given and its spin not stopped yet
};

// One hull polygon in raw units, before the kind's scale.
struct HullPolygon {
    float density;
    std::vector<vrVec2> vertices;
};

class Ship {
public:
    virtual ~Ship() = default;
    Ship(const Ship&) = delete;
    Ship& operator=(const Ship&) = delete;

    // The force and torque go straight into the body's accumulators; the world applies them
    // in its next step and clears them, so each call acts for exactly one step.
    virtual void thrust();
    virtual void turnLeft();
    virtual void turnRight();
    // Registers an attractor towards the planet at the origin; done once, at construction.
    virtual void addPlanetGravity();
    // Holds each linear velocity component and the angular velocity to [-limit, limit];
    // a NaN becomes +limit.
    virtual void limitVelocity();
    virtual void updateState();

    varnel::vrWorld* world;
    varnel::vrBody* body = nullptr;        // owned by the world
    std::vector<varnel::vrShape*> shapes;  // newest first; owned by the body
    vrVec2 engineForce;                    // body coordinates
    vrVec2 turnForce;
    vrVec2 leftTurnPoint;
    vrVec2 rightTurnPoint;
    ShipState state;
    float maxLinearVelocity = 50.0f;
    float maxAngularVelocity = 2.0f;

protected:
    explicit Ship(varnel::vrWorld& world_) : world(&world_) {}

    // The common construction of the kinds: the engine and turn numbers (the kinds differ
    // only in the turn force), the body (never frozen, so that the match can wrap it around),
    // the hull scaled by scale, the mass, the planet's pull.
    void build(vrVec2 turnForce_, vrVec2 position, float angle,
               const std::vector<HullPolygon>& hull, float scale);

private:
    // The rotation by the body's angle applied to v.
    vrVec2 rotated(vrVec2 v) const;
};

}  // namespace travane
