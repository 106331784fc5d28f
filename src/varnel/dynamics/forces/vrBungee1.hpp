#pragma once
// A one-body spring that only pulls: slack while shorter than its rest length.
#include "varnel/dynamics/forces/vrSpring1.hpp"

namespace varnel {

class vrBungee1 : public vrSpring1 {
public:
    void updateForce() override;
};

}  // namespace varnel
