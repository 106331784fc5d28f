#pragma once
// A two-body spring that only pulls: slack while shorter than its rest length.
#include "varnel/dynamics/forces/vrSpring2.hpp"

namespace varnel {

class vrBungee2 : public vrSpring2 {
public:
    void updateForce() override;
};

}  // namespace varnel
