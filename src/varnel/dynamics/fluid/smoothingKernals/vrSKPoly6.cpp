/*
 * Evaluates factor * (h^2 - r^2)^3 and its gradient. Both work from the squared distance and reach
 * 0 at the support's edge, so nothing jumps when a neighbour leaves it; laplacian raises
 * vrKernelException inside the support.
 */
#include "varnel/dynamics/fluid/smoothingKernals/vrSKPoly6.hpp"

#include <cmath>

#include "varnel/common/vrConstants.hpp"

namespace varnel {

// Called here because the base constructor cannot dispatch to this class's override.
vrSKPoly6::vrSKPoly6(float h) : vrSmoothingKernel(h) { computeFactor(); }

void vrSKPoly6::computeFactor() {
    const long double h = static_cast<long double>(smoothingLength);
    factor = static_cast<float>(315.0L / (64.0L * pi * std::pow(h, 9.0L)));
}

float vrSKPoly6::value(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return 0.0f;
    const float d = smoothingLength2 - r2;
    return factor * d * d * d;
}

vrVec2 vrSKPoly6::gradient(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return vrVec2{};
    const float d = smoothingLength2 - r2;
    // Differentiating the cube gives this factor times r itself, so no division by the distance is
    // needed.
    return (-6.0f * factor * d * d) * r;
}

float vrSKPoly6::laplacian(vrVec2 r) const {
    float r2;
    float absR;
    if (!within(r, r2, absR)) return 0.0f;
    throw vrKernelException("Net yet implemented!");
}

}  // namespace varnel
