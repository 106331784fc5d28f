#include "travane/ai.hpp"

#include <cmath>

namespace travane {

using namespace varnel;

namespace {

constexpr long double onTarget = 0.05L;  // radians either side of the heading
constexpr long double thrustCone = pi / 4.0L;
constexpr float closeRange = 2.0f;  // no thrust nearer than this to the enemy

}  // namespace

AI::AI(Ship& ship_) : steer(std::make_unique<Steer>(ship_)), ship(&ship_) {}

void AI::move(Ship& enemy) {
    steer->update();
    const vrVec2 target = steer->pursuitTarget(enemy.state, maxPredictionTime);
    ShipState& own = ship->state;
    own.target = target;

    // The target in the ship's frame, whose +x axis is the heading and +y its left.
    const vrVec2 l = ship->body->getLocalPoint(target);
    const long double bearing =
        std::atan2(-static_cast<long double>(l.y), static_cast<long double>(l.x));
    const long double off = std::fabs(bearing);

    // The turn is one torque step; the ship then spins on until on target. A NaN bearing
    // fails the test and stops the spin.
    if (off > onTarget) {
        if (!own.turning) {
            if (l.y > 0.0f) {
                ship->turnLeft();
            } else {
                ship->turnRight();
            }
            own.turning = true;
        }
    } else {
        ship->body->angularVelocity = 0.0f;
        own.turning = false;
    }

    if ((own.position - enemy.state.position).length() > closeRange && off < thrustCone) {
        ship->thrust();
    }
}

}  // namespace travane
