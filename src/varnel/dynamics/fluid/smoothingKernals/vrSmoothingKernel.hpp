#pragma once
// Smoothing kernels of the fluid simulation. Each is built with its support h; beyond h every
// operation gives 0. Distances below sqrt(FLT_EPSILON) are raised to it, so that the kernels
// that divide by the distance stay finite for coincident particles.
#include "qk/core/Exception.hpp"
#include "varnel/common/vrMath.hpp"

namespace varnel {

// A kernel operation the simulation never uses.
QK_DECLARE_EXCEPTION(vrKernelException, qk::Exception,
                     "varnel.dynamics.fluid.smoothingKernals.vrSmoothingKernel.vrKernelException");

class vrSmoothingKernel {
public:
    vrSmoothingKernel() : vrSmoothingKernel(1.0f) {}
    explicit vrSmoothingKernel(float h);
    virtual ~vrSmoothingKernel() = default;
    vrSmoothingKernel(const vrSmoothingKernel&) = default;
    vrSmoothingKernel& operator=(const vrSmoothingKernel&) = default;

    // Recomputes factor from the stored support.
    virtual void computeFactor() = 0;
    // For r the difference of two particle positions.
    virtual float value(vrVec2 r) const = 0;
    virtual vrVec2 gradient(vrVec2 r) const = 0;
    virtual float laplacian(vrVec2 r) const = 0;

    float factor = 1.0f;  // normalisation
    float smoothingLength;
    float smoothingLength2;
    float smoothingLength3;

protected:
    // False beyond the support; otherwise r2 (raised to FLT_EPSILON) and its root.
    bool within(vrVec2 r, float& r2, float& absR) const;
};

}  // namespace varnel
