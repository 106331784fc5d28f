#include "varnel/collision/pairwise/vrTimeOfImpact.hpp"

#include <cmath>
#include <cstdint>

#include "varnel/collision/pairwise/vrDistance.hpp"
#include "varnel/collision/shapes/vrShape.hpp"

namespace varnel {

float timeOfImpact(const vrShape& shape1, const vrSweep& sweep1, const vrShape& shape2,
                   const vrSweep& sweep2) {
    const float r1 = shape1.sweepRadius();
    const float r2 = shape2.sweepRadius();
    // Both sweeps are interpolated at the same times, taken from the first.
    const float t0 = sweep1.t0;
    const vrVec2 v1 = sweep1.c - sweep1.c0;
    const vrVec2 v2 = sweep2.c - sweep2.c0;
    const float omega1 = sweep1.a - sweep1.a0;
    const float omega2 = sweep2.a - sweep2.a0;

    float alpha = 0.0f;
    vrVec2 p1;
    vrVec2 p2;
    std::int32_t iter = 0;
    float target = 0.0f;
    for (;;) {
        const float t = (1.0f - alpha) * t0 + alpha;
        vrTransform xf1;
        vrTransform xf2;
        sweep1.getTransform(xf1, t);
        sweep2.getTransform(xf2, t);

        const float dist = distance(p1, p2, shape1, xf1, shape2, xf2);

        if (iter == 0) {
            // Aim for a small gap between the cores; closer starts aim a little closer.
            if (dist > toiTargetFarDistance) {
                target = toiTargetFar;
            } else {
                target = dist - toiTargetMargin;
                if (target < toiTargetTolerance) target = toiTargetTolerance;
            }
        }

        if (dist - target < toiTargetTolerance || iter == toiMaxIterations) return alpha;

        vrVec2 normal = p2 - p1;
        normal.normalize();

        // An upper bound of how fast the cores close over the step.
        const float approachVelocityBound =
            dot(normal, v1 - v2) + std::fabs(omega1) * r1 + std::fabs(omega2) * r2;
        if (std::fabs(approachVelocityBound) < floatEpsilon) return 1.0f;

        const float newAlpha = alpha + (dist - target) / approachVelocityBound;
        // Moving apart, or no impact before the step ends.
        if (newAlpha < 0.0f || newAlpha > 1.0f) return 1.0f;
        // No significant progress.
        if (newAlpha < alpha * toiAdvanceFactor) return alpha;

        alpha = newAlpha;
        ++iter;
    }
}

}  // namespace varnel
