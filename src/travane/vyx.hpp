#pragma once
// The computer's ship: a body and two swept wings, with the weaker turn.
#include "travane/ship.hpp"

namespace travane {

class Vyx : public Ship {
public:
    explicit Vyx(varnel::vrWorld& world_);

    float scale = 0.025f;  // raw hull units to world units
};

}  // namespace travane
