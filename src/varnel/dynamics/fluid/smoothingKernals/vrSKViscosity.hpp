#pragma once
// The viscosity kernel: its Laplacian stays positive over the whole support.
#include "varnel/dynamics/fluid/smoothingKernals/vrSmoothingKernel.hpp"

namespace varnel {

class vrSKViscosity : public vrSmoothingKernel {
public:
    vrSKViscosity() : vrSKViscosity(1.0f) {}
    explicit vrSKViscosity(float h);

    void computeFactor() override;
    float value(vrVec2 r) const override;
    vrVec2 gradient(vrVec2 r) const override;
    float laplacian(vrVec2 r) const override;
};

}  // namespace varnel
