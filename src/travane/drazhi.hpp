#pragma once
// The player's ship: the stronger turn, and a nose plate that collides but adds no mass.
#include "travane/ship.hpp"

namespace travane {

class Drazhi : public Ship {
public:
    explicit Drazhi(varnel::vrWorld& world_);

    float scale = 0.025f;  // raw hull units to world units
};

}  // namespace travane
