#pragma once
// Steering behaviours over the ships' state records: seek, flee, pursuit, evasion, wander,
// speed keeping, nearest approach and where another point lies relative to the heading. The
// steerer works on a copy of its ship's state taken by update(); the other party is passed as
// a state record by value.
#include <limits>
#include <vector>

#include "travane/ship.hpp"

namespace travane {

// Something to steer clear of. Obstacle avoidance examines none yet.
struct Obstacle {
    vrVec2 position;
    float radius = 0.0f;
};
using ObstacleGroup = std::vector<Obstacle>;

class Steer {
public:
    explicit Steer(Ship& ship_) : ship(&ship_) {}
    virtual ~Steer() = default;
    Steer(const Steer&) = delete;
    Steer& operator=(const Steer&) = delete;

    // Starts the wander offsets from 0; until then they are NaN and wandering stays NaN.
    virtual void reset();
    // Copies position, velocity, speed, maxForce and forward from the ship's state.
    virtual void update();
    // Walks both wander offsets by 12 dt within [-1, 1] and steers along side and up by them.
    virtual vrVec2 wanderForce(float dt);
    virtual vrVec2 seekForce(vrVec2 target);
    virtual vrVec2 fleeForce(vrVec2 target);
    virtual vrVec2 avoidObstaclesForce(float minTimeToCollision, const ObstacleGroup& obstacles);
    // The time at which the two would be closest on their present velocities; 0 when those
    // are equal.
    virtual float nearestApproachTime(ShipState other);
    // How far apart the two are after t seconds on their present headings and speeds.
    virtual float nearestApproachDistance(ShipState other, float t);
    virtual vrVec2 pursuitTargetUnlimited(ShipState quarry);
    // Where the quarry will be: its velocity carried on for the direct travel time scaled by
    // how it lies and heads relative to us, cut to maxPredictionTime.
    virtual vrVec2 pursuitTarget(ShipState quarry, float maxPredictionTime);
    virtual vrVec2 evasionForce(ShipState menace, float maxPredictionTime);
    // Along the heading by targetSpeed - speed, held to [-maxForce, maxForce] (NaN: maxForce).
    virtual vrVec2 targetSpeedForce(float targetSpeed);
    virtual bool isAhead(vrVec2 target);
    virtual bool isAside(vrVec2 target);
    virtual bool isBehind(vrVec2 target);
    // By the cosine between the heading and the direction to target.
    virtual bool isAhead(vrVec2 target, float cosine);
    virtual bool isAside(vrVec2 target, float cosine);
    virtual bool isBehind(vrVec2 target, float cosine);

    Ship* ship;
    vrVec2 position;
    vrVec2 velocity;
    vrVec2 side;  // wander axes; nothing sets them
    vrVec2 up;
    vrVec2 forward;
    float speed = 0.0f;
    float maxForce = 0.0f;
    float wanderUp = std::numeric_limits<float>::quiet_NaN();  // in [-1, 1] once walked
    float wanderSide = std::numeric_limits<float>::quiet_NaN();

private:
    // The cosine between the heading and the direction to target.
    float headingCosine(vrVec2 target) const;
};

}  // namespace travane
