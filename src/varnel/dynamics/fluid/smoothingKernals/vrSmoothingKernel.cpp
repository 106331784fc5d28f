#include "varnel/dynamics/fluid/smoothingKernals/vrSmoothingKernel.hpp"

#include <cmath>

#include "varnel/common/vrConstants.hpp"

namespace varnel {

vrSmoothingKernel::vrSmoothingKernel(float h)
    : smoothingLength(h), smoothingLength2(h * h), smoothingLength3(h * h * h) {}

bool vrSmoothingKernel::within(vrVec2 r, float& r2, float& absR) const {
    r2 = dot(r, r);
    // Written so that a NaN distance counts as beyond the support.
    if (!(r2 <= smoothingLength2)) return false;
    if (r2 < floatEpsilon) r2 = floatEpsilon;
    absR = std::sqrt(r2);
    return true;
}

}  // namespace varnel
