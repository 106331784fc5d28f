/*
 * Evaluates factor * (h - |r|)^3 and its gradient, whose size grows as particles approach each
 * other. Inside the support laplacian raises vrKernelException.
 */
#include "varnel/dynamics/fluid/smoothingKernals/vrSKSpiky.hpp"

#include <cmath>

#include "varnel/common/vrConstants.hpp"

namespace varnel {

vrSKSpiky::vrSKSpiky(float h) : vrSmoothingKernel(h) { computeFactor(); }

void vrSKSpiky::computeFactor() {
    const long double h = static_cast<long double>(smoothingLength);
    factor = static_cast<float>(15.0L / (pi * std::pow(h, 6.0L)));
}

float vrSKSpiky::value(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return 0.0f;
    const float d = smoothingLength - absR;
    return factor * d * d * d;
}

vrVec2 vrSKSpiky::gradient(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return vrVec2{};
    const float d = smoothingLength - absR;
    // Dividing by absR reduces r to a direction. With h = 1 and |r| = 0.5 the size is 3 * 0.25 *
    // factor = 0.75 * factor; exactly coincident particles get a zero vector, since r is zero.
    return (-3.0f * factor * d * d / absR) * r;
}

float vrSKSpiky::laplacian(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return 0.0f;
    throw vrKernelException("Not yet implemented!");
}

}  // namespace varnel
