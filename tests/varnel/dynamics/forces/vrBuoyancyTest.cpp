#include "varnel/dynamics/forces/vrBuoyancy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

constexpr float pi = 3.14159265358979f;

struct Pool {
    vrWorld world{test::bigBox(), vrVec2(0.0f, -10.0f), false};
    std::shared_ptr<vrBuoyancy> buoyancy = std::make_shared<vrBuoyancy>();

    // Density 1, lifting along (0, -1) (against gravity's y), no drag, surface at offset.
    explicit Pool(float offset) {
        buoyancy->density = 1.0f;
        buoyancy->normal = vrVec2(0.0f, -1.0f);
        buoyancy->offset = offset;
        buoyancy->active = true;
    }
    void attach(vrBody* body) {
        buoyancy->body = body;
        world.addForce(buoyancy);
    }
    vrBody* ball(vrVec2 at, float radius) {
        vrBody* b = world.createBody(vrBodyDef(at, 0.0f));
        b->createShape(vrCircleDef(1.0f, radius));
        b->setMassFromShapes();
        return b;
    }
};

TEST(Buoyancy, AWhollySubmergedCircleDisplacesItsArea) {
    Pool pool(5.0f);
    vrBody* b = pool.ball(vrVec2(0.0f, 0.0f), 1.0f);
    pool.attach(b);
    pool.buoyancy->updateForce();
    // displaced = pi, lifted by 10 pi, at the centre: no torque.
    EXPECT_VEC_NEAR(b->force, vrVec2(0.0f, 10.0f * pi), 1e-4f);
    EXPECT_NEAR(b->torque, 0.0f, 1e-5f);
}

TEST(Buoyancy, AHalfSubmergedCircleActsAtTheSegmentsCentroid) {
    // Surface through the centre: half the area, acting 4 r / (3 pi) below the centre. A slanted
    // normal turns that depth into a torque: F = -5 pi (-0.6, -0.8), torque = 4 r/(3 pi) F.x = 4.
    Pool pool(3.0f);
    vrBody* b = pool.ball(vrVec2(2.0f, 3.0f), 1.0f);
    pool.buoyancy->normal = vrVec2(-0.6f, -0.8f);
    pool.attach(b);
    pool.buoyancy->updateForce();
    EXPECT_VEC_NEAR(b->force, vrVec2(3.0f * pi, 4.0f * pi), 1e-3f);
    EXPECT_NEAR(b->torque, 4.0f, 1e-3f);
}

TEST(Buoyancy, PartlySubmergedCircleAreasFollowTheCap) {
    const struct {
        float depth;  // of the surface below the top of a unit circle
        float area;   // submerged
    } cases[] = {{0.5f, pi - (std::acos(0.5f) - 0.5f * std::sqrt(0.75f))},
                 {1.5f, std::acos(0.5f) - 0.5f * std::sqrt(0.75f)}};
    for (const auto& c : cases) {
        Pool pool(1.0f - c.depth);
        vrBody* b = pool.ball(vrVec2(0.0f, 0.0f), 1.0f);
        pool.attach(b);
        pool.buoyancy->updateForce();
        EXPECT_NEAR(b->force.y, 10.0f * c.area, 1e-3f) << c.depth;
        EXPECT_NEAR(b->force.x, 0.0f, 1e-5f);
    }
}

TEST(Buoyancy, NothingAboveTheSurfaceIsLifted) {
    Pool pool(-5.0f);
    vrBody* b = pool.ball(vrVec2(0.0f, 0.0f), 1.0f);
    vrBody* box = test::addBox(pool.world, vrVec2(0.0f, 3.0f), 1.0f, 1.0f);
    pool.attach(b);
    pool.buoyancy->updateForce();
    auto second = std::make_shared<vrBuoyancy>();
    second->offset = -5.0f;
    second->density = 1.0f;
    second->normal = vrVec2(0.0f, -1.0f);
    second->body = box;
    second->updateForce();
    EXPECT_VEC_NEAR(b->force, vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_VEC_NEAR(box->force, vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(box->torque, 0.0f);
}

TEST(Buoyancy, AngularDragUsesTheShapesOwnWidthAtNegativeX) {
    Pool pool(50.0f);
    vrBody* b = pool.ball(vrVec2(-10.0f, 0.0f), 1.0f);
    b->angularVelocity = 1.0f;
    pool.buoyancy->angularDrag = 1.0f;
    pool.attach(b);
    pool.buoyancy->updateForce();
    // Wholly submerged: the drag mass is the body's mass, the width 2.
    EXPECT_NEAR(b->torque, -b->mass() * 4.0f, 1e-3f);
}

TEST(Buoyancy, APolygonWithoutComputedAreaGetsNoDrag) {
    // Its mass was never computed, so its area reads 0: the drag would divide by it.
    Pool pool(0.0f);
    vrBody* b = pool.world.createBody(vrBodyDef(vrVec2(0.0f, 0.0f), 0.0f));
    vrPolyDef pd(1.0f);
    pd.setAsBox(1.0f, 1.0f);
    b->createShape(pd);
    b->linearVelocity = vrVec2(3.0f, 0.0f);
    b->angularVelocity = 2.0f;
    pool.buoyancy->linearDrag = 1.0f;
    pool.buoyancy->angularDrag = 1.0f;
    pool.attach(b);
    pool.buoyancy->updateForce();
    // The lower half, 2 by 1, lifts by 20, acting half a unit below the origin.
    EXPECT_VEC_NEAR(b->force, vrVec2(0.0f, 20.0f), 1e-4f);
    EXPECT_NEAR(b->torque, 0.0f, 1e-4f);
}

// The part of a triangle below y = s, clipped exactly: area and centroid.
struct Clip {
    float area = 0.0f;
    vrVec2 centroid;
};

// Area and area-weighted centroid sums, in double.
struct Sums {
    double a = 0.0, cx = 0.0, cy = 0.0;
    void add(vrVec2 p0, vrVec2 p1, vrVec2 p2) {
        const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
        const double ai = 0.5 * std::fabs((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0));
        a += ai;
        cx += ai * (x0 + x1 + x2) / 3.0;
        cy += ai * (y0 + y1 + y2) / 3.0;
    }
    Clip clip() const {
        Clip c;
        c.area = static_cast<float>(a);
        if (a > 0.0) c.centroid = vrVec2(static_cast<float>(cx / a), static_cast<float>(cy / a));
        return c;
    }
};

Clip exactClip(const vrTri2& t, float s) {
    const vrVec2 in[3] = {t.a, t.b, t.c};
    std::vector<vrVec2> out;
    for (int i = 0; i < 3; ++i) {
        const vrVec2 p = in[i];
        const vrVec2 q = in[(i + 1) % 3];
        const bool pIn = p.y < s;
        const bool qIn = q.y < s;
        if (pIn) out.push_back(p);
        if (pIn != qIn) {
            const double px = p.x, py = p.y, qx = q.x, qy = q.y, sy = s;
            const double u = (sy - py) / (qy - py);
            out.push_back(vrVec2(static_cast<float>(px + u * (qx - px)), s));
        }
    }
    Sums sums;
    // A fan from the first vertex: the clipped polygon is convex.
    for (std::size_t i = 0; i + 2 < out.size(); ++i) sums.add(out[0], out[i + 1], out[i + 2]);
    return sums.clip();
}

Clip pieces(vrBuoyancy& b, const vrTri2& t, float s) {
    const std::int32_t n = b.splitTriangle(t, s);
    Sums sums;
    for (std::int32_t i = 0; i < n; ++i) {
        sums.add(b.scratchTriangles[i][0], b.scratchTriangles[i][1], b.scratchTriangles[i][2]);
    }
    return sums.clip();
}

vrTri2 tri(vrVec2 a, vrVec2 b, vrVec2 c) {
    vrTri2 t;
    t.a = a;
    t.b = b;
    t.c = c;
    return t;
}

TEST(Buoyancy, SplitTriangleCases) {
    const struct {
        const char* name;
        vrTri2 t;
        float surface;
        std::int32_t count;
        float area;
    } cases[] = {
        {"one corner above", tri(vrVec2(0, -1), vrVec2(0, 1), vrVec2(-1, 0)), 0.5f, 2, 0.875f},
        {"one above, clockwise", tri(vrVec2(0, 1), vrVec2(0, -1), vrVec2(-1, 0)), 0.5f, 2, 0.875f},
        {"two corners above", tri(vrVec2(0, -1), vrVec2(0, 1), vrVec2(-1, 0)), -0.5f, 1, 0.125f},
        {"all below", tri(vrVec2(0, -1), vrVec2(1, -1), vrVec2(0, -2)), 0.0f, 1, 0.5f},
        {"all above", tri(vrVec2(0, 1), vrVec2(1, 1), vrVec2(0, 2)), 0.0f, -1, 0.0f},
        // A corner on the surface counts as above.
        {"corner on the surface", tri(vrVec2(0, 0), vrVec2(1, -1), vrVec2(-1, -1)), 0.0f, 2, 1.0f},
    };
    for (const auto& c : cases) {
        vrBuoyancy b;
        EXPECT_EQ(b.splitTriangle(c.t, c.surface), c.count) << c.name;
        EXPECT_NEAR(pieces(b, c.t, c.surface).area, c.area, 1e-6f) << c.name;
    }
}

TEST(Buoyancy, SplitTriangleMatchesAnExactClip) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
    vrBuoyancy b;
    for (int i = 0; i < 2000; ++i) {
        const vrTri2 t = tri(vrVec2(coord(rng), coord(rng)), vrVec2(coord(rng), coord(rng)),
                             vrVec2(coord(rng), coord(rng)));
        const float s = coord(rng);
        const Clip want = exactClip(t, s);
        const Clip got = pieces(b, t, s);
        const float whole = exactClip(t, 1e6f).area;
        ASSERT_NEAR(got.area, want.area, 1e-4f * (1.0f + whole)) << "triangle " << i;
        if (want.area > 1e-3f) {
            EXPECT_VEC_NEAR(got.centroid, want.centroid, 1e-3f);
        }
    }
}

TEST(Buoyancy, AFloatingBoxSettlesAtTheDepthOfItsDensityRatio) {
    const struct {
        float density;  // of the box; the fluid's is 1
    } cases[] = {{0.5f}, {0.25f}, {0.75f}};
    for (const auto& c : cases) {
        Pool pool(0.0f);
        vrBody* box =
            test::addBox(pool.world, vrVec2(0.0f, 1.0f), 0.5f, 0.5f, test::Material{c.density});
        pool.buoyancy->linearDrag = 4.0f;
        pool.buoyancy->angularDrag = 1.0f;
        pool.attach(box);
        for (int i = 0; i < 900; ++i) pool.world.step(1.0f / 60.0f, 3, 1);
        // Submerged to the density ratio: the bottom, at y - 0.5, lies that deep.
        const float depth = 0.5f - box->position().y;
        EXPECT_NEAR(depth, c.density, 0.03f) << c.density;
        EXPECT_NEAR(box->linearVelocity.y, 0.0f, 0.05f) << c.density;
    }
}

}  // namespace
}  // namespace varnel
