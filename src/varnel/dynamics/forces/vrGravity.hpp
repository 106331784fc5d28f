#pragma once
// Gravity of its own for one body: a force of mass times the acceleration.
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class Gravity : public vrForceGenerator {
public:
    void updateForce() override;

    vrVec2 gravity;
};

}  // namespace varnel
