// The narrow phase runs for every touching pair every step: none of it may allocate.
#include <gtest/gtest.h>

#include "support/AllocationCounter.hpp"
#include "varnel/collision/pairwise/NarrowPhaseFixture.hpp"
#include "varnel/collision/pairwise/vrCollideCircle.hpp"
#include "varnel/collision/pairwise/vrCollideEdge.hpp"
#include "varnel/collision/pairwise/vrCollidePoly.hpp"
#include "varnel/collision/pairwise/vrDistance.hpp"
#include "varnel/collision/pairwise/vrTimeOfImpact.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"

namespace varnel {
namespace {

using NarrowPhaseAllocationTest = test::NarrowPhaseTest;

// Runs the pair routines on fixed shapes while a counter is active, then checks the sums so that
// early exits alone can't pass.
TEST_F(NarrowPhaseAllocationTest, NoRoutineAllocates) {
    vrCircle& c1 = circle(0.5f, {0, 0});
    vrCircle& c2 = circle(0.5f, {0.8f, 0});
    vrPolygon& p1 = box(1, 1, {0, 1.5f});
    vrPolygon& p2 = polygon(regular(7, 0.8f), {0.5f, 2.9f}, 0.3f);
    const vrEdge e(vrVec2(5, 0), vrVec2(-5, 0), vrEdgeDef());
    vrFluidParticle particle(vrVec2(0.1f, 0.1f), 0.1f, 1.0f);
    vrSweep s1, s2;
    s1.c0 = vrVec2(-5, 0);
    s1.a = 1.0f;
    s2.c0 = vrVec2(5, 1);
    s2.c = vrVec2(0, 1);

    // Counting starts only after the shapes and sweeps exist, so whatever their construction
    // allocates is not charged to the routines.
    qk::test::AllocationCounter scope;
    vrManifold m;
    vrVec2 a, b;
    // The manifold is shared, so each pointCount is added before the next call reuses it.
    int touching = 0;
    collideCircles(m, c1, c2);
    touching += m.pointCount;
    collidePolygonAndCircle(m, p1, c2);
    touching += m.pointCount;
    collidePolygons(m, p1, p2);
    touching += m.pointCount;
    collideEdgeAndCircle(m, e, test::identity(), c1, shapeTransform(c1));
    touching += m.pointCount;
    // The pose handed in sinks the lowest corner to 0.9 - (cos 0.2 + sin 0.2), about -0.28, below
    // the edge at y = 0. At its body's height of 1.5 the box would clear it by 0.5.
    collidePolyAndEdge(m, p1, test::placed(0, 0.9f, 0.2f), e, test::identity());
    touching += m.pointCount;
    touching += collideCircleAndParticle(c1, particle, a, b);
    touching += collidePolygonAndParticle(p1, particle, a, b);
    const float d1 = distance(a, b, p1, shapeTransform(p1), p2, shapeTransform(p2));
    const float d2 = distance(a, b, c1, shapeTransform(c1), p2, shapeTransform(p2));
    const float toi = timeOfImpact(p2, s1, c1, s2);
    EXPECT_EQ(scope.count(), 0);

    // The calls did real work.
    EXPECT_GE(touching, 6);
    // Zero is allowed here because these two polygons overlap.
    EXPECT_GE(d1, 0.0f);
    EXPECT_GT(d2, 0.0f);
    EXPECT_LT(toi, 1.0f);
}

}  // namespace
}  // namespace varnel
