#include "varnel/collision/pairwise/vrTimeOfImpact.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "varnel/collision/pairwise/NarrowPhaseFixture.hpp"
#include "varnel/collision/pairwise/vrDistance.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"

namespace varnel {
namespace {

using test::NarrowPhaseTest;

using TimeOfImpactTest = NarrowPhaseTest;

vrSweep sweep(vrVec2 from, vrVec2 to, float a0 = 0.0f, float a = 0.0f, float t0 = 0.0f) {
    vrSweep s;
    s.c0 = from;
    s.c = to;
    s.a0 = a0;
    s.a = a;
    s.t0 = t0;
    return s;
}

// The gap between the cores at fraction alpha of the rest of the step.
float gapAt(const vrShape& a, const vrSweep& sa, const vrShape& b, const vrSweep& sb, float alpha) {
    const float t = (1.0f - alpha) * sa.t0 + alpha;
    vrTransform ta, tb;
    sa.getTransform(ta, t);
    sb.getTransform(tb, t);
    vrVec2 x1, x2;
    return distance(x1, x2, a, ta, b, tb);
}

TEST_F(TimeOfImpactTest, CirclesTable) {
    // Radius-1 circles: cores of 0.96, so centres 1.92 apart put the cores in touch.
    struct Case {
        const char* name;
        vrSweep s1, s2;
        float expected;
        float tolerance;
    };
    // Head-on, closing 10 per step from 10 apart: the cores are 0.06 apart (the target for a
    // far start) when the centres are 1.98 apart.
    const float headOn = (10.0f - 1.98f) / 10.0f;
    // Spinning 300 rad per step, the bound is 10 + 2 * 300 * 0.96 = 586, so each advancement
    // closes only 10/586 of the remaining gap and the 20 advancements run out first.
    const float q = 1.0f - 10.0f / 586.0f;
    const float capped = headOn * (1.0f - std::pow(q, 20.0f));
    const Case cases[] = {
        {"head-on", sweep({0, 0}, {5, 0}), sweep({10, 0}, {5, 0}), headOn, 2e-4f},
        // The same motion over the second half of a step: alpha is a fraction of that half.
        {"head-on from the middle of the step", sweep({0, 0}, {5, 0}, 0, 0, 0.5f),
         sweep({10, 0}, {5, 0}, 0, 0, 0.5f), headOn, 2e-4f},
        {"moving together", sweep({0, 0}, {5, 3}), sweep({3, 0}, {8, 3}), 1.0f, 0.0f},
        {"separating", sweep({0, 0}, {-1, 0}), sweep({3, 0}, {4, 0}), 1.0f, 0.0f},
        {"closing, but not within the step", sweep({0, 0}, {0.5f, 0}), sweep({10, 0}, {9.5f, 0}),
         1.0f, 0.0f},
        // Cores 0.003 apart at the start: the target drops to 0.002 and is already met.
        {"starting within the tolerance", sweep({0, 0}, {5, 0}), sweep({1.923f, 0}, {-3, 0}), 0.0f,
         0.0f},
        // Spinning about their centres changes nothing for circles on them, but the bound
        // grows: the advance is slower but still stops short of the target gap.
        {"head-on while spinning", sweep({0, 0}, {5, 0}, 0, 3), sweep({10, 0}, {5, 0}, 0, -3),
         headOn, 0.02f},
        {"spinning fast: out of advancements", sweep({0, 0}, {5, 0}, 0, 300),
         sweep({10, 0}, {5, 0}, 0, -300), capped, 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrCircle& a = circle(1.0f);
        vrCircle& b = circle(1.0f);
        const float alpha = timeOfImpact(a, c.s1, b, c.s2);
        EXPECT_NEAR(alpha, c.expected, c.tolerance);
        if (alpha > 0.0f && alpha < 1.0f && c.expected == headOn) {
            const float gap = gapAt(a, c.s1, b, c.s2, alpha);
            EXPECT_GE(gap, 0.06f - 1e-4f);
            EXPECT_LT(gap, 0.062f + 1e-4f);
        }
    }
}

TEST_F(TimeOfImpactTest, BoxDroppingOnABox) {
    vrPolygon& ground = box(1, 1);
    vrPolygon& falling = box(1, 1);
    const vrSweep still = sweep({0, 0}, {0, 0});
    const vrSweep drop = sweep({0.3f, 5}, {0.3f, -1});
    const float alpha = timeOfImpact(ground, still, falling, drop);
    // Core faces 0.96 from each centre: the gap is 3.08 at the start, closing 6 per step.
    EXPECT_NEAR(alpha, (3.08f - 0.06f) / 6.0f, 1e-3f);
    const float gap = gapAt(ground, still, falling, drop, alpha);
    EXPECT_GT(gap, 0.05f);
    EXPECT_LT(gap, 0.063f);
}

TEST_F(TimeOfImpactTest, EdgesAndParticlesGiveZero) {
    vrCircle& c = circle(1.0f);
    const vrEdge e(vrVec2(0, -5), vrVec2(2, -5), vrEdgeDef());
    vrFluidParticle particle(vrVec2(5, 5), 0.1f, 1.0f);
    const vrSweep moving = sweep({0, 0}, {0, -10});
    const vrSweep still = sweep({0, 0}, {0, 0});
    EXPECT_EQ(timeOfImpact(c, moving, e, still), 0.0f);
    EXPECT_EQ(timeOfImpact(e, still, c, moving), 0.0f);
    EXPECT_EQ(timeOfImpact(c, moving, particle, still), 0.0f);
}

TEST_F(TimeOfImpactTest, RandomSweepsNeverPassThrough) {
    // Random polygons thrown at each other, turning as they go: up to the reported time the
    // cores never overlap. (Where turning makes the bound loose, the advancement may stop
    // well short of the target gap; that is early, never late.)
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-6.0f, 6.0f), near(-1.5f, 1.5f), turn(-1.0f, 1.0f);
    std::vector<vrPolygon*> pool;
    for (int i = 0; i < 16; ++i) pool.push_back(&randomPolygon(rng));
    int impacts = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        const vrPolygon& a = *pool[static_cast<std::size_t>(trial) % pool.size()];
        const vrPolygon& b = *pool[static_cast<std::size_t>(trial / 5 + 3) % pool.size()];
        // Both end near the origin, from far apart.
        const vrSweep sa =
            sweep({coord(rng), coord(rng)}, {near(rng), near(rng)}, turn(rng), turn(rng));
        const vrSweep sb =
            sweep({coord(rng), coord(rng)}, {near(rng), near(rng)}, turn(rng), turn(rng));
        if (gapAt(a, sa, b, sb, 0.0f) < 0.1f) continue;
        SCOPED_TRACE(trial);
        const float alpha = timeOfImpact(a, sa, b, sb);
        ASSERT_GE(alpha, 0.0f);
        ASSERT_LE(alpha, 1.0f);
        for (int k = 0; k <= 20; ++k) {
            EXPECT_GT(gapAt(a, sa, b, sb, alpha * static_cast<float>(k) / 20.0f), 0.0f);
        }
        impacts += alpha < 1.0f;
    }
    EXPECT_GT(impacts, 300);
}

}  // namespace
}  // namespace varnel
