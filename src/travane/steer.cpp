/*
 * Computes steering forces, predicted positions and bearing tests for one ship from a snapshot of
 * its motion. update() has to run first, and again whenever the ship has moved, because the other
 * methods read the copied members and not the ship. Results go back to the caller as vectors,
 * numbers or flags; nothing here changes the ship.
 */
#include "travane/steer.hpp"

#include "travane/utilities.hpp"

namespace travane {

using namespace varnel;

namespace {

vrVec2 divided(vrVec2 v, float s) { return vrVec2(v.x / s, v.y / s); }

constexpr float inFront = 0.707f;  // about 45 degrees either side of the heading

// Pursuit time factors by where the quarry lies (rows: ahead, aside, behind) and which way it
// heads relative to us (columns: the same way, across, the opposite way).
constexpr float pursuitFactor[3][3] = {
    {4.0f, 1.8f, 0.85f},
    {1.0f, 0.8f, 4.0f},
    {0.5f, 2.0f, 2.0f},
};

}  // namespace

void Steer::reset() {
    wanderUp = 0.0f;
    wanderSide = 0.0f;
}

void Steer::update() {
    const ShipState& s = ship->state;
    position = s.position;
    velocity = s.velocity;
    speed = s.speed;
    maxForce = s.maxForce;
    forward = s.forward;
}

// Draws twice from the shared generator, up before side, so swapping the two walks would change a
// seeded run. At dt = 1/60 the step is 0.2: an offset of 0.9 goes to 0.7 or is held at 1.
vrVec2 Steer::wanderForce(float dt) {
    const float s = 12.0f * dt;
    wanderUp = randomWalk(wanderUp, s, -1.0f, 1.0f);
    wanderSide = randomWalk(wanderSide, s, -1.0f, 1.0f);
    return side * wanderSide + up * wanderUp;
}

// Treats the whole offset as the wanted velocity and returns the correction to it, not limited by
// maxForce: a target 10 ahead, approached at 1, gives 9.
vrVec2 Steer::seekForce(vrVec2 target) { return (target - position) - velocity; }

vrVec2 Steer::fleeForce(vrVec2 target) { return (position - target) - velocity; }

vrVec2 Steer::avoidObstaclesForce(float, const ObstacleGroup&) { return vrVec2(); }

// Projects the separation onto the direction of relative motion. A negative result means that the
// two were closest in the past.
float Steer::nearestApproachTime(ShipState other) {
    const vrVec2 rv = other.velocity - velocity;
    const float rs = rv.length();
    if (rs == 0.0f) return 0.0f;
    return dot(divided(rv, rs), position - other.position) / rs;
}

float Steer::nearestApproachDistance(ShipState other, float t) {
    const vrVec2 mine = position + forward * (speed * t);
    const vrVec2 theirs = other.position + other.forward * (other.speed * t);
    return (mine - theirs).length();
}

vrVec2 Steer::pursuitTargetUnlimited(ShipState quarry) { return pursuitTarget(quarry, floatMax); }

vrVec2 Steer::pursuitTarget(ShipState quarry, float maxPredictionTime) {
    const vrVec2 offset = quarry.position - position;
    const float distance = offset.length();
    const vrVec2 unitOffset = divided(offset, distance);
    const float parallelness = dot(forward, quarry.forward);
    const float forwardness = dot(forward, unitOffset);
    // At rest the travel time is infinite and the limit takes over.
    const float directTravelTime = distance / speed;
    // A quarry dead ahead and coming head-on has f = 1 and p = -1, which picks row 0, column 2: at
    // distance 100 and speed 10, t is 10 * 0.85 = 8.5.
    const int f = compareToInterval(forwardness, -inFront, inFront);
    const int p = compareToInterval(parallelness, -inFront, inFront);
    float t = directTravelTime * pursuitFactor[1 - f][1 - p];
    if (t > maxPredictionTime) t = maxPredictionTime;
    return quarry.position + quarry.velocity * t;
}

vrVec2 Steer::evasionForce(ShipState menace, float maxPredictionTime) {
    // A menace at rest some way off gives an infinite time, which the limit then replaces.
    float t = (menace.position - position).length() / menace.speed;
    if (t > maxPredictionTime) t = maxPredictionTime;
    return fleeForce(menace.position + menace.velocity * t);
}

vrVec2 Steer::targetSpeedForce(float targetSpeed) {
    const float wanted = targetSpeed - speed;
    // With maxForce 3, a wish of +6 becomes 3 and a wish of -8 brakes with -3.
    const float upper = wanted < maxForce ? wanted : maxForce;
    const float c = upper > -maxForce ? upper : -maxForce;
    return forward * c;
}

bool Steer::isAhead(vrVec2 target) { return isAhead(target, inFront); }
bool Steer::isAside(vrVec2 target) { return isAside(target, inFront); }
bool Steer::isBehind(vrVec2 target) { return isBehind(target, -inFront); }

bool Steer::isAhead(vrVec2 target, float cosine) { return headingCosine(target) > cosine; }

bool Steer::isAside(vrVec2 target, float cosine) {
    const float d = headingCosine(target);
    return -cosine < d && d < cosine;
}

bool Steer::isBehind(vrVec2 target, float cosine) { return headingCosine(target) < cosine; }

float Steer::headingCosine(vrVec2 target) const {
    vrVec2 toTarget = target - position;
    toTarget.normalize();
    return dot(forward, toTarget);
}

}  // namespace travane
