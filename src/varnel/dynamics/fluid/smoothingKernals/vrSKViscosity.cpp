/*
 * Provides the kernel's value and Laplacian, of which the simulation's pair forces use the
 * Laplacian; gradient raises vrKernelException inside the support.
 */
#include "varnel/dynamics/fluid/smoothingKernals/vrSKViscosity.hpp"

#include <cmath>

#include "varnel/common/vrConstants.hpp"

namespace varnel {

vrSKViscosity::vrSKViscosity(float h) : vrSmoothingKernel(h) { computeFactor(); }

void vrSKViscosity::computeFactor() {
    const long double h = static_cast<long double>(smoothingLength);
    factor = static_cast<float>(15.0L / (2.0L * pi * h * h * h));
}

float vrSKViscosity::value(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return 0.0f;
    const float h = smoothingLength;
    // At |r| = h the terms are 1/2 - 1/2 + 1 - 1 = 0, meeting the zero outside. The first term
    // grows steeply towards the centre and relies on within's minimum distance.
    return factor * (h / (2.0f * absR) - absR * absR * absR / (2.0f * smoothingLength3) +
                     r2 / smoothingLength2 - 1.0f);
}

vrVec2 vrSKViscosity::gradient(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return vrVec2{};
    throw vrKernelException("Net yet implemented!");
}

float vrSKViscosity::laplacian(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return 0.0f;
    // Falls linearly from 6 * factor / h^2 at the centre to 0 at h.
    return 6.0f * factor / smoothingLength3 * (smoothingLength - absR);
}

}  // namespace varnel
