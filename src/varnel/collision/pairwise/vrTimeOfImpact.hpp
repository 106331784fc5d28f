#pragma once
// Time of impact by conservative advancement over the cores of two moving shapes.
#include "varnel/common/vrMath.hpp"

namespace varnel {

class vrShape;

// The fraction of the rest of the step, from sweep1's start time to the step's end, at which
// the cores come within the target gap; 1 when they do not meet in this step. Pairs the
// distance does not serve (edges, fluid particles) give 0.
float timeOfImpact(const vrShape& shape1, const vrSweep& sweep1, const vrShape& shape2,
                   const vrSweep& sweep2);

}  // namespace varnel
