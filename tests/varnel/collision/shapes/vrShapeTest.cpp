#include "varnel/collision/shapes/vrShape.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "varnel/collision/nbody/vrBroadPhase.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::identity;
using test::messageOf;
using test::placed;

// Counts the pairs the broad phase reports, by the shapes they join.
class PairLog : public vrPairCallback {
public:
    void* pairAdded(void* a, void* b) override {
        added.push_back({a, b});
        return nullptr;
    }
    void pairRemoved(void* a, void* b, void*) override { removed.push_back({a, b}); }

    struct Pair {
        void* a;
        void* b;
    };
    std::vector<Pair> added;
    std::vector<Pair> removed;
};

TEST(vrShapeDef, Defaults) {
    const vrShapeDef def;
    EXPECT_EQ(def.body, nullptr);
    EXPECT_EQ(def.type, unknownShape);
    EXPECT_EQ(def.userData, nullptr);
    EXPECT_EQ(def.friction, 1.0f);
    EXPECT_EQ(def.restitution, 0.0f);
    EXPECT_EQ(def.density, 0.0f);
    EXPECT_FALSE(def.isSensor);
    EXPECT_EQ(def.filter.categoryBits, 1u);
    EXPECT_EQ(def.filter.maskBits, 0xFFFFu);
    EXPECT_EQ(def.filter.groupIndex, 0);

    vrShapeDef plain;
    plain.setAsBox(1, 2);  // does nothing on the base
    const vrPolyDef poly(3.0f);
    EXPECT_EQ(poly.type, polygonShape);
    EXPECT_EQ(poly.density, 3.0f);
    EXPECT_EQ(poly.friction, 1.0f);
    EXPECT_TRUE(poly.vertices.empty());
}

TEST(vrShape, CreateBuildsCirclesAndPolygonsOnly) {
    vrCircleDef circle(1.0f, 2.0f);
    circle.userData = &circle;
    const std::unique_ptr<vrShape> c = vrShape::create(circle);
    EXPECT_EQ(c->type(), circleShape);
    EXPECT_NE(dynamic_cast<vrCircle*>(c.get()), nullptr);
    EXPECT_EQ(c->userData, &circle);

    vrPolyDef poly(1.0f);
    poly.setAsBox(1, 1);
    EXPECT_EQ(vrShape::create(poly)->type(), polygonShape);

    struct Case {
        const char* name;
        vrShapeType type;
    };
    const Case unknown[] = {
        {"base", unknownShape},
        {"edge", edgeShape},
        {"fluid", fluidShape},
        {"beyond the kinds", static_cast<vrShapeType>(7)},
    };
    for (const Case& k : unknown) {
        vrShapeDef def;
        def.type = k.type;
        EXPECT_EQ(messageOf<qk::Exception>([&] { vrShape::create(def); }), "Unknown shape type!")
            << k.name;
    }
    vrEdgeDef edges;
    edges.vertices = {{0, 0}, {1, 0}};
    EXPECT_EQ(messageOf<qk::Exception>([&] { vrShape::create(edges); }), "Unknown shape type!");

    // A known code on a definition of another kind is refused, not read as that kind.
    vrPolyDef posing(1.0f);
    posing.setAsBox(1, 1);
    posing.type = circleShape;
    EXPECT_NE(messageOf<vrShapeException>([&] { vrShape::create(posing); }), "");
    vrCircleDef posingCircle(1.0f, 1.0f);
    posingCircle.type = polygonShape;
    EXPECT_NE(messageOf<vrShapeException>([&] { vrShape::create(posingCircle); }), "");
}

// A broad phase over (-10, -10)-(10, 10) and shapes to put into it.
class ShapeProxies : public ::testing::Test {
protected:
    ShapeProxies() : broadPhase(vrAABB(vrVec2(-10, -10), vrVec2(10, 10)), &log) {}

    static std::unique_ptr<vrShape> circle(float radius) {
        return vrShape::create(vrCircleDef(1.0f, radius));
    }

    PairLog log;
    vrBroadPhase broadPhase;
};

TEST_F(ShapeProxies, ProxyOnlyInsideTheWorldBox) {
    auto inside = circle(1.0f);
    inside->createProxy(broadPhase, placed(2, 2, 0.0f));
    EXPECT_NE(inside->proxyId, nullProxy);
    ASSERT_NE(broadPhase.getProxy(inside->proxyId), nullptr);
    EXPECT_EQ(broadPhase.getProxy(inside->proxyId)->userData, inside.get());
    // The box computed on the way is cached.
    EXPECT_EQ(inside->maxX, 3.0f);
    EXPECT_EQ(inside->minY, 1.0f);

    struct Case {
        const char* name;
        vrTransform T;
    };
    // Only a box that overlaps the world box gets a proxy; touching it from outside is not
    // enough.
    const Case outside[] = {
        {"far away", placed(50, 0, 0.0f)},
        {"touching the right edge", placed(11, 0, 0.0f)},
        {"touching the lower edge", placed(0, -11, 0.0f)},
    };
    for (const Case& k : outside) {
        auto s = circle(1.0f);
        s->createProxy(broadPhase, k.T);
        EXPECT_EQ(s->proxyId, nullProxy) << k.name;
        // Without a proxy: no synchronization, no refilter, nothing to destroy.
        EXPECT_FALSE(s->synchronize(broadPhase, k.T, placed(0, 0, 0.0f))) << k.name;
        s->refilterProxy(broadPhase, placed(0, 0, 0.0f));
        EXPECT_EQ(s->proxyId, nullProxy) << k.name;
        s->destroyProxy(broadPhase);
        EXPECT_EQ(s->proxyId, nullProxy) << k.name;
    }
    EXPECT_EQ(broadPhase.proxyCount, 1);

    auto crossing = circle(1.0f);
    crossing->createProxy(broadPhase, placed(10.5f, 0, 0.0f));
    EXPECT_NE(crossing->proxyId, nullProxy);
    crossing->destroyProxy(broadPhase);

    inside->destroyProxy(broadPhase);
    EXPECT_EQ(inside->proxyId, nullProxy);
    EXPECT_EQ(broadPhase.proxyCount, 0);
}

TEST_F(ShapeProxies, SynchronizeMovesTheProxyOverTheSweptBox) {
    auto a = circle(1.0f);
    auto b = circle(1.0f);
    a->createProxy(broadPhase, placed(-5, 0, 0.0f));
    b->createProxy(broadPhase, placed(5, 0, 0.0f));
    ASSERT_TRUE(log.added.empty());

    // Swept from -5 to 0 the box does not reach b yet; its cache holds the swept box.
    EXPECT_TRUE(a->synchronize(broadPhase, placed(-5, 0, 0.0f), placed(0, 0, 0.0f)));
    EXPECT_EQ(a->minX, -6.0f);
    EXPECT_EQ(a->maxX, 1.0f);
    broadPhase.commit();
    EXPECT_TRUE(log.added.empty());

    EXPECT_TRUE(a->synchronize(broadPhase, placed(0, 0, 0.0f), placed(4, 0, 0.0f)));
    broadPhase.commit();
    ASSERT_EQ(log.added.size(), 1u);

    // Leaving the world box: false, and the proxy stays where it was.
    EXPECT_FALSE(a->synchronize(broadPhase, placed(20, 0, 0.0f), placed(30, 0, 0.0f)));
    broadPhase.commit();
    EXPECT_TRUE(log.removed.empty());
    EXPECT_EQ(broadPhase.query(vrAABB(vrVec2(3.5f, -0.5f), vrVec2(3.6f, 0.5f)), 4)[0], a.get());

    a->destroyProxy(broadPhase);
    b->destroyProxy(broadPhase);
    EXPECT_EQ(log.removed.size(), 1u);
}

TEST_F(ShapeProxies, RefilterReportsThePairsAfresh) {
    auto a = circle(1.0f);
    auto b = circle(1.0f);
    a->createProxy(broadPhase, identity());
    b->createProxy(broadPhase, placed(1, 0, 0.0f));
    ASSERT_EQ(log.added.size(), 1u);

    a->refilterProxy(broadPhase, identity());
    EXPECT_NE(a->proxyId, nullProxy);
    EXPECT_EQ(log.removed.size(), 1u);
    EXPECT_EQ(log.added.size(), 2u);

    // Refiltered at a place outside the world box, the shape leaves the broad phase.
    a->refilterProxy(broadPhase, placed(30, 0, 0.0f));
    EXPECT_EQ(a->proxyId, nullProxy);
    EXPECT_EQ(log.removed.size(), 2u);
    EXPECT_EQ(broadPhase.proxyCount, 1);
    b->destroyProxy(broadPhase);
}

}  // namespace
}  // namespace varnel
