#pragma once
// The density kernel: smooth at the centre, so that a particle counts fully for itself.
#include "varnel/dynamics/fluid/smoothingKernals/vrSmoothingKernel.hpp"

namespace varnel {

class vrSKPoly6 : public vrSmoothingKernel {
public:
    vrSKPoly6() : vrSKPoly6(1.0f) {}
    explicit vrSKPoly6(float h);

    void computeFactor() override;
    float value(vrVec2 r) const override;
    vrVec2 gradient(vrVec2 r) const override;
    float laplacian(vrVec2 r) const override;
};

}  // namespace varnel
