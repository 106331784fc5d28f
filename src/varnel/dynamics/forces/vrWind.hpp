#pragma once
// A constant force on one body.
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrWind : public vrForceGenerator {
public:
    void updateForce() override;

    vrVec2 force;
};

}  // namespace varnel
