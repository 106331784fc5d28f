#pragma once
// Shapes on bodies of one roomy world, placed by writing the body transform directly, as the
// narrow phase reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/collision/vrCollision.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel::test {

class NarrowPhaseTest : public ::testing::Test {
protected:
    NarrowPhaseTest()
        : world(vrAABB(vrVec2(-1000, -1000), vrVec2(1000, 1000)), vrVec2(0, 0), false) {}

    vrCircle& circle(float radius, vrVec2 at = {}, float angle = 0.0f, vrVec2 local = {}) {
        vrCircleDef def(1.0f, radius);
        def.localPosition = local;
        return static_cast<vrCircle&>(*world.createBody(vrBodyDef(at, angle))->createShape(def));
    }

    vrPolygon& polygon(std::vector<vrVec2> vertices, vrVec2 at = {}, float angle = 0.0f) {
        vrPolyDef def(1.0f, std::move(vertices));
        return static_cast<vrPolygon&>(*world.createBody(vrBodyDef(at, angle))->createShape(def));
    }

    vrPolygon& box(float hx, float hy, vrVec2 at = {}, float angle = 0.0f) {
        vrPolyDef def(1.0f);
        def.setAsBox(hx, hy);
        return static_cast<vrPolygon&>(*world.createBody(vrBodyDef(at, angle))->createShape(def));
    }

    // A regular polygon of n vertices on a circle of radius r, counter-clockwise from angle 0.
    static std::vector<vrVec2> regular(int n, float r) {
        std::vector<vrVec2> v;
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * piF * static_cast<float>(i) / static_cast<float>(n);
            v.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        return v;
    }

    // A convex polygon of 3 to 8 vertices on a random ellipse; the polygon's own checks refuse
    // the odd sliver, which is then drawn again.
    vrPolygon& randomPolygon(std::mt19937& rng) {
        std::uniform_real_distribution<float> angle(0.0f, 2.0f * piF), axis(0.2f, 1.5f);
        for (;;) {
            const int n = std::uniform_int_distribution<int>(3, 8)(rng);
            std::vector<float> angles;
            for (int i = 0; i < n; ++i) angles.push_back(angle(rng));
            std::sort(angles.begin(), angles.end());
            bool spread = true;
            for (int i = 0; i < n; ++i) {
                const float next = i + 1 < n ? angles[i + 1] : angles[0] + 2.0f * piF;
                spread = spread && next - angles[i] > 0.3f && next - angles[i] < 2.8f;
            }
            if (!spread) continue;
            const float ax = axis(rng), ay = axis(rng);
            std::vector<vrVec2> v;
            for (float a : angles) v.emplace_back(ax * std::cos(a), ay * std::sin(a));
            try {
                return polygon(v);
            } catch (const vrShapeException&) {
            }
        }
    }

    static void place(vrShape& shape, vrVec2 at, float angle) {
        shape.body->transform.set(at, angle);
    }

    vrWorld world;
};

// Two world points of a manifold point: both local points back in the world.
inline vrVec2 worldPoint1(const vrShape& shape, const vrManifoldPoint& mp) {
    return mul(shapeTransform(shape), mp.localPoint1);
}
inline vrVec2 worldPoint2(const vrShape& shape, const vrManifoldPoint& mp) {
    return mul(shapeTransform(shape), mp.localPoint2);
}

}  // namespace varnel::test
