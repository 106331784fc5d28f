#pragma once
// The pressure kernel: its gradient does not vanish at the centre, so close particles repel.
#include "varnel/dynamics/fluid/smoothingKernals/vrSmoothingKernel.hpp"

namespace varnel {

class vrSKSpiky : public vrSmoothingKernel {
public:
    vrSKSpiky() : vrSKSpiky(1.0f) {}
    explicit vrSKSpiky(float h);

    void computeFactor() override;
    float value(vrVec2 r) const override;
    vrVec2 gradient(vrVec2 r) const override;
    float laplacian(vrVec2 r) const override;
};

}  // namespace varnel
