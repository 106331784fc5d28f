#pragma once
// The computer opponent: once per frame it aims its ship at where the enemy will be a moment
// ahead, starting a turn with one torque step and stopping the spin dead once on target, and
// thrusts while the target lies within 45 degrees and the enemy is not too close.
#include <memory>

#include "travane/steer.hpp"

namespace travane {

class AI {
public:
    explicit AI(Ship& ship_);
    virtual ~AI() = default;
    AI(const AI&) = delete;
    AI& operator=(const AI&) = delete;

    // Works on the ship states of the last refresh.
    virtual void move(Ship& enemy);

    std::unique_ptr<Steer> steer;
    Ship* ship;
    float maxPredictionTime = 0.1f;  // seconds
};

}  // namespace travane
