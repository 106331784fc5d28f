/*
 * Checks a rigid body from its definition to its destruction: flags, mass, shapes, edge chains,
 * movement, freezing, sleep and forces. Nearly all tests share a fixture that owns one
 * gravity-free world, and they read the world's proxy and pair counts to see whether a body still
 * takes part in collision. No test steps the world; motion is staged by editing the sweep or
 * calling the setters, followed by synchronizeShapes. Setting world.lock by hand imitates the
 * inside of a step, where changes to bodies are refused.
 */
#include "varnel/dynamics/vrBody.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

using test::messageOf;

// A quarter turn in radians, which maps the x axis onto the y axis and keeps expected points easy
// to work out.
constexpr float quarter = 1.5707964f;

// A world over (-100, -100)-(100, 100) without gravity.
class BodyTest : public ::testing::Test {
protected:
    BodyTest() : world(vrAABB(vrVec2(-100, -100), vrVec2(100, 100)), vrVec2(0, 0), false) {}

    // The definition has no mass, so the body is static until setMass or setMassFromShapes gives
    // it some.
    vrBody* body(vrVec2 at = {}, float angle = 0.0f) {
        return world.createBody(vrBodyDef(at, angle));
    }

    // The centre is in body coordinates, so an offset circle also moves the centre of mass once
    // setMassFromShapes runs.
    static vrCircleDef circle(float radius, vrVec2 at = {}, float density = 1.0f) {
        vrCircleDef def(density, radius);
        def.localPosition = at;
        return def;
    }
    static vrPolyDef box(float hx, float hy, float density = 1.0f) {
        vrPolyDef def(density);
        def.setAsBox(hx, hy);
        return def;
    }
    static vrEdgeDef chain(std::vector<vrVec2> vertices, bool loop) {
        vrEdgeDef def;
        def.vertices = std::move(vertices);
        def.isLoop = loop;
        return def;
    }
    // Follows the body's list, which starts with the newest shape: index 0 is the last one
    // created.
    static std::vector<vrShape*> shapesOf(const vrBody* b) {
        std::vector<vrShape*> out;
        for (vrShape* s = b->shapeList(); s; s = s->next) out.push_back(s);
        return out;
    }
    // True for a body without shapes, as is noneHasAProxy, so tests that mean something by it
    // create a shape first.
    static bool allHaveProxies(const vrBody* b) {
        for (vrShape* s = b->shapeList(); s; s = s->next) {
            if (s->proxyId == nullProxy) return false;
        }
        return true;
    }
    static bool noneHasAProxy(const vrBody* b) {
        for (vrShape* s = b->shapeList(); s; s = s->next) {
            if (s->proxyId != nullProxy) return false;
        }
        return true;
    }

    vrWorld world;
};

TEST(vrBodyDef, Defaults) {
    const vrBodyDef def(vrVec2(1, 2), 0.5f);
    EXPECT_EQ(def.massData.mass, 0.0f);
    EXPECT_EQ(def.massData.center, vrVec2(0, 0));
    EXPECT_EQ(def.massData.I, 0.0f);
    EXPECT_EQ(def.userData, nullptr);
    EXPECT_EQ(def.position, vrVec2(1, 2));
    EXPECT_EQ(def.angle, 0.5f);
    EXPECT_EQ(def.linearDamping, 0.0f);
    EXPECT_EQ(def.angularDamping, 0.0f);
    EXPECT_TRUE(def.allowSleep);
    EXPECT_TRUE(def.allowFreeze);
    EXPECT_FALSE(def.isSleeping);
    EXPECT_FALSE(def.fixedRotation);
    EXPECT_FALSE(def.isBullet);
}

TEST_F(BodyTest, EachDefinitionFlagSetsItsOwnFlag) {
    struct Case {
        const char* name;
        void (*edit)(vrBodyDef&);
        // The whole flag word is compared, so a definition field that set a second flag by mistake
        // would fail too.
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"defaults", [](vrBodyDef&) {}, vrBody::allowSleepFlag | vrBody::allowFreezeFlag},
        {"no sleep", [](vrBodyDef& d) { d.allowSleep = false; }, vrBody::allowFreezeFlag},
        {"no freeze", [](vrBodyDef& d) { d.allowFreeze = false; }, vrBody::allowSleepFlag},
        {"asleep", [](vrBodyDef& d) { d.isSleeping = true; },
         vrBody::allowSleepFlag | vrBody::allowFreezeFlag | vrBody::sleepFlag},
        {"fixed rotation", [](vrBodyDef& d) { d.fixedRotation = true; },
         vrBody::allowSleepFlag | vrBody::allowFreezeFlag | vrBody::fixedRotationFlag},
        {"bullet", [](vrBodyDef& d) { d.isBullet = true; },
         vrBody::allowSleepFlag | vrBody::allowFreezeFlag | vrBody::bulletFlag},
    };
    for (const Case& c : cases) {
        vrBodyDef def;
        c.edit(def);
        EXPECT_EQ(world.createBody(def)->flags, c.flags) << c.name;
    }
}

TEST_F(BodyTest, ConstructionFromTheDefinition) {
    int tag = 0;
    // A quarter turn with the centre of mass at (1, 0) separates origin from centre: the origin
    // stays at (3, 4) and the centre lands at (3, 5).
    vrBodyDef def(vrVec2(3, 4), quarter);
    def.massData.mass = 2.0f;
    def.massData.center = vrVec2(1, 0);
    def.massData.I = 0.5f;
    def.linearDamping = 0.1f;
    def.angularDamping = 0.2f;
    def.userData = &tag;
    vrBody* b = world.createBody(def);
    EXPECT_EQ(b->world(), &world);
    EXPECT_EQ(b->position(), vrVec2(3, 4));
    EXPECT_EQ(b->angle(), quarter);
    EXPECT_VEC_NEAR(b->transform.R.col1, vrVec2(0, 1), 1e-6f);
    EXPECT_EQ(b->localCenter(), vrVec2(1, 0));
    EXPECT_VEC_NEAR(b->worldCenter(), vrVec2(3, 5), 1e-6f);
    // Both ends of the sweep are the same and its time is 1, so a new body has no motion left to
    // sweep through.
    EXPECT_EQ(b->sweep.c0, b->sweep.c);
    EXPECT_EQ(b->sweep.a0, quarter);
    EXPECT_EQ(b->sweep.t0, 1.0f);
    EXPECT_EQ(b->mass(), 2.0f);
    EXPECT_EQ(b->invMass(), 0.5f);
    EXPECT_EQ(b->inertia(), 0.5f);
    EXPECT_EQ(b->invInertia(), 2.0f);
    EXPECT_FALSE(b->isStatic);
    EXPECT_EQ(b->linearDamping, 0.1f);
    EXPECT_EQ(b->angularDamping, 0.2f);
    EXPECT_EQ(b->userData, &tag);
    EXPECT_EQ(b->shapeList(), nullptr);
    EXPECT_EQ(b->shapeCount(), 0);
    EXPECT_EQ(b->jointList, nullptr);
    EXPECT_EQ(b->contactList, nullptr);
    EXPECT_EQ(b->sleepTime(), 0.0f);

    def.fixedRotation = true;
    vrBody* fixed = world.createBody(def);
    // The inertia of 0.5 in the definition is dropped for a body that may not rotate, while its
    // mass is kept.
    EXPECT_EQ(fixed->inertia(), 0.0f);
    EXPECT_EQ(fixed->invInertia(), 0.0f);
    EXPECT_FALSE(fixed->isStatic);  // it still has mass

    EXPECT_TRUE(body()->isStatic);  // no mass, no inertia
}

TEST_F(BodyTest, MassFromShapesWithTheParallelAxisShift) {
    vrBody* b = body(vrVec2(10, 0), quarter);
    // The circle weighs pi and the box 4, so the centre of mass lies at 2 * pi / (4 + pi), about
    // 0.88 along x.
    b->createShape(circle(1.0f, vrVec2(2, 0)));
    b->createShape(box(1.0f, 1.0f));
    b->createShape(chain({{-5, -5}, {5, -5}}, false));  // edges add no mass
    b->setMassFromShapes();

    const double pi = 3.14159265358979;
    const double mass = 4.0 + pi;
    const double cx = 2.0 * pi / mass;
    // The circle's part is pi / 2 for itself plus pi * 2 * 2 for its offset, 4.5 * pi in all; the
    // 2 by 2 box adds 4 * (4 + 4) / 12 = 8/3.
    const double inertiaAtOrigin = 4.5 * pi + 8.0 / 3.0;
    // Moving the inertia from the body origin to the centre of mass takes off mass * cx * cx:
    // about 16.80 - 5.53 = 11.28.
    const double inertia = inertiaAtOrigin - mass * cx * cx;
    EXPECT_NEAR(b->mass(), mass, 1e-5);
    EXPECT_NEAR(b->invMass(), 1.0 / mass, 1e-6);
    EXPECT_VEC_NEAR(b->localCenter(), vrVec2(static_cast<float>(cx), 0), 1e-6f);
    EXPECT_NEAR(b->inertia(), inertia, 1e-4);
    EXPECT_NEAR(b->invInertia(), 1.0 / inertia, 1e-5);
    EXPECT_FALSE(b->isStatic);
    // The centre of mass in the world: the body is turned a quarter.
    EXPECT_VEC_NEAR(b->worldCenter(), vrVec2(10, static_cast<float>(cx)), 1e-5f);
    EXPECT_EQ(b->sweep.c0, b->sweep.c);
    // Sweep radii now measure from the centre of mass: the far side of the box core.
    vrShape* boxShape = shapesOf(b)[1];
    // The core is the box shrunk by 0.04, so its corners are at 0.96. Seen from a centre at 0.88,
    // the far ones are 1.84 away along x and 0.96 along y.
    EXPECT_NEAR(boxShape->sweepRadius(), std::hypot(0.96 + cx, 0.96), 1e-5);
    EXPECT_TRUE(allHaveProxies(b));
}

TEST_F(BodyTest, MassCases) {
    struct Case {
        const char* name;
        bool fixedRotation;
        float density;
        bool withEdges;
        float mass;
        float inertia;
        bool isStatic;
    };
    // A 2 by 2 box of density 2 has mass 8 and inertia 8 * (4 + 4) / 12 = 16/3. Fixed rotation
    // removes the inertia but does not make the body static; that takes neither mass nor inertia.
    const Case cases[] = {
        {"dense box", false, 2.0f, false, 8.0f, 16.0f / 3.0f, false},
        {"fixed rotation", true, 2.0f, false, 8.0f, 0.0f, false},
        {"no density", false, 0.0f, false, 0.0f, 0.0f, true},
        {"edges only", false, 0.0f, true, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        vrBodyDef def;
        def.fixedRotation = c.fixedRotation;
        vrBody* b = world.createBody(def);
        if (c.withEdges) {
            b->createShape(chain({{0, 0}, {1, 0}, {1, 1}}, true));
        } else {
            b->createShape(box(1.0f, 1.0f, c.density));
        }
        b->setMassFromShapes();
        EXPECT_FLOAT_EQ(b->mass(), c.mass) << c.name;
        EXPECT_NEAR(b->inertia(), c.inertia, 1e-5f) << c.name;
        // Inverse inertia is 0 where there is no inertia, which stands for a body that no torque
        // can turn.
        EXPECT_EQ(b->invInertia(), c.inertia > 0 ? 1.0f / b->inertia() : 0.0f) << c.name;
        EXPECT_EQ(b->isStatic, c.isStatic) << c.name;
    }
}

TEST_F(BodyTest, InertiaLostInTheShiftIsNoInertia) {
    // A tiny dense circle far from the origin: moving its inertia to the centre of mass
    // subtracts two equal large numbers, and nothing of its own inertia survives in floats.
    struct Case {
        float radius;
        vrVec2 at;
    };
    // In the first case the mass is about pi and the shift term pi * 50 * 50, about 7854. The
    // circle's own inertia, about 1.6e-8, is far below the float spacing there, so rounding could
    // leave a small negative number, and its inverse would turn the body against the torque.
    const Case cases[] = {{1e-4f, {50, 0}}, {1e-3f, {-70, 30}}, {1e-4f, {0, 99}}};
    for (const Case& c : cases) {
        vrBody* b = body();
        b->createShape(circle(c.radius, c.at, 1e8f));
        b->setMassFromShapes();
        EXPECT_GT(b->mass(), 0.0f);
        EXPECT_GE(b->inertia(), 0.0f) << c.at.x << "," << c.at.y;
        EXPECT_TRUE(std::isfinite(b->invInertia())) << c.at.x << "," << c.at.y;
        EXPECT_GE(b->invInertia(), 0.0f) << c.at.x << "," << c.at.y;
    }
}

TEST_F(BodyTest, SetMassSwitchesBetweenStaticAndDynamic) {
    vrBody* b = body(vrVec2(1, 1));
    b->createShape(box(1.0f, 1.0f));
    // Creating a shape does not give the body mass by itself, even if the shape has density.
    ASSERT_TRUE(b->isStatic);

    vrMassData md;
    md.mass = 3.0f;
    md.center = vrVec2(0.5f, 0);
    md.I = 1.5f;
    b->setMass(md);
    EXPECT_FALSE(b->isStatic);
    EXPECT_EQ(b->invMass(), 1.0f / 3.0f);
    EXPECT_EQ(b->invInertia(), 1.0f / 1.5f);
    EXPECT_EQ(b->worldCenter(), vrVec2(1.5f, 1));
    EXPECT_TRUE(allHaveProxies(b));  // refiltered, not dropped
    // The change of kind alters which pairs may collide, so the proxy is filtered again, but it
    // must remain the one proxy.
    EXPECT_EQ(world.proxyCount(), 1);

    // Mass data of all zeros turns the body back into a static one.
    b->setMass(vrMassData{});
    EXPECT_TRUE(b->isStatic);
    EXPECT_TRUE(allHaveProxies(b));
}

TEST_F(BodyTest, ShapesLinkNewestFirstWithProxiesOnlyInRange) {
    vrBody* b = body();
    vrShape* first = b->createShape(circle(1.0f));
    vrShape* second = b->createShape(box(1.0f, 2.0f));
    vrShape* third = b->createShape(circle(1.0f, vrVec2(150, 0)));  // outside the world box
    EXPECT_EQ(shapesOf(b), (std::vector<vrShape*>{third, second, first}));
    EXPECT_EQ(b->shapeCount(), 3);
    for (vrShape* s : shapesOf(b)) EXPECT_EQ(s->body, b);
    EXPECT_NE(first->proxyId, nullProxy);
    EXPECT_NE(second->proxyId, nullProxy);
    EXPECT_EQ(third->proxyId, nullProxy);
    EXPECT_EQ(world.proxyCount(), 2);
    // The broad phase counts overlapping proxies even when both belong to one body, so the circle
    // and box make a pair.
    EXPECT_EQ(world.pairCount(), 1);  // the two overlapping ones
    // Sweep radii are set about the current centre.
    EXPECT_NEAR(first->sweepRadius(), 0.96f, 1e-6f);

    // A body placed outside the world gets no proxies at all.
    vrBody* away = body(vrVec2(500, 0));
    away->createShape(box(1.0f, 1.0f));
    EXPECT_TRUE(noneHasAProxy(away));
    EXPECT_EQ(world.proxyCount(), 2);

    // A bad definition changes nothing.
    vrShapeDef unknown;
    // Both definitions are refused, the first for its unset type and the second for its clockwise
    // vertices. The exception has to come before the shape is linked or given a proxy, as the
    // counts below show.
    EXPECT_THROW(b->createShape(unknown), qk::Exception);
    EXPECT_THROW(b->createShape(vrPolyDef(1.0f, {{0, 0}, {0, 1}, {1, 1}, {1, 0}})), qk::Exception);
    EXPECT_EQ(b->shapeCount(), 3);
    EXPECT_EQ(b->shapeList(), third);
    EXPECT_EQ(world.proxyCount(), 2);
}

TEST_F(BodyTest, DestroyShape) {
    vrBody* b = body();
    vrShape* a = b->createShape(circle(1.0f));
    vrShape* m = b->createShape(circle(1.0f));
    vrShape* z = b->createShape(circle(1.0f));
    ASSERT_EQ(world.proxyCount(), 3);
    // The list runs z, m, a, so this unlinks from the middle, the next call takes the head and the
    // last one empties the list.
    b->destroyShape(m);
    EXPECT_EQ(shapesOf(b), (std::vector<vrShape*>{z, a}));
    EXPECT_EQ(b->shapeCount(), 2);
    EXPECT_EQ(world.proxyCount(), 2);
    b->destroyShape(z);
    EXPECT_EQ(shapesOf(b), (std::vector<vrShape*>{a}));
    b->destroyShape(a);
    EXPECT_EQ(b->shapeList(), nullptr);
    EXPECT_EQ(b->shapeCount(), 0);
    EXPECT_EQ(world.proxyCount(), 0);
    EXPECT_EQ(world.pairCount(), 0);

    // A shape of another body is not this body's to destroy.
    vrBody* other = body();
    vrShape* foreign = other->createShape(circle(1.0f));
    // The call is ignored without an error, and the shape keeps its owner and its place in the
    // other list.
    b->destroyShape(foreign);
    EXPECT_EQ(other->shapeList(), foreign);
    EXPECT_EQ(foreign->body, other);
}

TEST_F(BodyTest, EdgeChainLeftTurnOpen) {
    vrBody* b = body();
    // For a chain, createShape returns the first edge built. The list is newest first, so that
    // edge is at the end and the rest is reached through nextEdge.
    auto* first = dynamic_cast<vrEdge*>(b->createShape(chain({{0, 0}, {1, 0}, {1, 1}}, false)));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(b->shapeCount(), 2);
    vrEdge* second = first->nextEdge();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shapesOf(b), (std::vector<vrShape*>{second, first}));
    EXPECT_EQ(first->vertex1(), vrVec2(0, 0));
    EXPECT_EQ(second->vertex2(), vrVec2(1, 1));
    EXPECT_EQ(second->prevEdge(), first);
    EXPECT_EQ(first->prevEdge(), nullptr);
    EXPECT_EQ(second->nextEdge(), nullptr);

    // The shared corner's direction is the normalized sum of the two edge directions: (1, 0) + (0,
    // 1) gives (r, r).
    const float r = std::sqrt(0.5f);
    EXPECT_VEC_NEAR(first->corner2Direction(), vrVec2(r, r), 1e-6f);
    EXPECT_VEC_NEAR(second->corner1Direction(), vrVec2(r, r), 1e-6f);
    EXPECT_TRUE(first->corner2IsConvex());
    EXPECT_TRUE(second->corner1IsConvex());
    // The cores lie 0.04 behind the edges, to the left of their direction. The lines y = 0.04 and
    // x = 0.96 cross here, and both edges must use that one point or a gap would open at the
    // joint.
    EXPECT_VEC_NEAR(first->coreVertex2(), vrVec2(0.96f, 0.04f), 1e-6f);
    EXPECT_VEC_NEAR(second->coreVertex1(), vrVec2(0.96f, 0.04f), 1e-6f);
    // The free ends keep their own values.
    EXPECT_VEC_NEAR(first->coreVertex1(), vrVec2(0.04f, 0.04f), 1e-6f);
    // An unconnected end has no neighbour to average with, so its direction is the edge's own
    // outward normal.
    EXPECT_EQ(first->corner1Direction(), vrVec2(0, -1));
    EXPECT_FALSE(first->corner1IsConvex());
    EXPECT_VEC_NEAR(second->coreVertex2(), vrVec2(0.96f, 0.96f), 1e-6f);
    EXPECT_TRUE(allHaveProxies(b));
}

TEST_F(BodyTest, EdgeChainRightTurnOpen) {
    vrBody* b = body();
    auto* first = dynamic_cast<vrEdge*>(b->createShape(chain({{0, 0}, {1, 0}, {1, -1}}, false)));
    ASSERT_NE(first, nullptr);
    vrEdge* second = first->nextEdge();
    ASSERT_NE(second, nullptr);
    const float r = std::sqrt(0.5f);
    // The sum is now (1, 0) + (0, -1), so the corner direction points down and to the right.
    EXPECT_VEC_NEAR(first->corner2Direction(), vrVec2(r, -r), 1e-6f);
    EXPECT_EQ(second->corner1Direction(), first->corner2Direction());
    EXPECT_FALSE(first->corner2IsConvex());
    EXPECT_FALSE(second->corner1IsConvex());
    // Behind both edges: above the first, right of the second.
    EXPECT_VEC_NEAR(first->coreVertex2(), vrVec2(1.04f, 0.04f), 1e-6f);
    EXPECT_EQ(second->coreVertex1(), first->coreVertex2());
}

TEST_F(BodyTest, EdgeChainStraightJoin) {
    vrBody* b = body();
    auto* first = dynamic_cast<vrEdge*>(b->createShape(chain({{0, 0}, {1, 0}, {2, 0}}, false)));
    ASSERT_NE(first, nullptr);
    vrEdge* second = first->nextEdge();
    ASSERT_NE(second, nullptr);
    // No turn: the core point lies straight behind the joint, and the corner is not convex.
    EXPECT_VEC_NEAR(first->coreVertex2(), vrVec2(1, 0.04f), 1e-6f);
    // Both edges have to hold exactly the same point, hence the comparison without a tolerance.
    EXPECT_EQ(second->coreVertex1(), first->coreVertex2());
    EXPECT_VEC_NEAR(first->corner2Direction(), vrVec2(1, 0), 1e-6f);
    EXPECT_FALSE(first->corner2IsConvex());
    EXPECT_FALSE(second->corner1IsConvex());
}

TEST_F(BodyTest, EdgeChainLoops) {
    struct Case {
        const char* name;
        std::vector<vrVec2> vertices;
        bool convex;                // every corner
        std::vector<vrVec2> cores;  // the core point at each vertex, in vertex order
    };
    const Case cases[] = {
        // Counter-clockwise: the front is outside, the core inside.
        {"ccw square",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         true,
         {{0.04f, 0.04f}, {0.96f, 0.04f}, {0.96f, 0.96f}, {0.04f, 0.96f}}},
        // Clockwise: the front is inside, the core outside, every corner a right turn.
        {"cw square",
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
         false,
         {{-0.04f, -0.04f}, {-0.04f, 1.04f}, {1.04f, 1.04f}, {1.04f, -0.04f}}},
    };
    for (const Case& c : cases) {
        vrBody* b = body();
        auto* first = dynamic_cast<vrEdge*>(b->createShape(chain(c.vertices, true)));
        ASSERT_NE(first, nullptr) << c.name;
        // A loop has as many edges as vertices, one more than an open chain.
        ASSERT_EQ(b->shapeCount(), 4) << c.name;
        // The loop starts with the edge that closes it, from the last vertex to the first.
        EXPECT_EQ(first->vertex1(), c.vertices.back()) << c.name;
        EXPECT_EQ(first->vertex2(), c.vertices.front()) << c.name;
        // Because the closing edge comes first, edge i ends at vertex i. In the counter-clockwise
        // square, edge 0 runs from (0, 1) to (0, 0) and edge 1 from there to (1, 0).
        vrEdge* e = first;
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_NE(e->nextEdge(), nullptr) << c.name;
            EXPECT_EQ(e->nextEdge()->prevEdge(), e) << c.name;
            EXPECT_EQ(e->vertex2(), c.vertices[i]) << c.name;
            EXPECT_VEC_NEAR(e->coreVertex2(), c.cores[i], 1e-5f) << c.name << " " << i;
            EXPECT_EQ(e->nextEdge()->coreVertex1(), e->coreVertex2()) << c.name;
            EXPECT_EQ(e->corner2IsConvex(), c.convex) << c.name << " " << i;
            EXPECT_EQ(e->nextEdge()->corner1IsConvex(), c.convex) << c.name;
            e = e->nextEdge();
        }
        // After four steps the links must lead back to the first edge, which proves the ring is
        // closed.
        EXPECT_EQ(e, first) << c.name;
        // Sweep radii follow the joined core points.
        EXPECT_NEAR(first->sweepRadius(), std::hypot(c.cores[3].x, c.cores[3].y), 1e-5f) << c.name;
    }
}

TEST_F(BodyTest, EdgeChainCounts) {
    struct Case {
        const char* name;
        std::vector<vrVec2> vertices;
        bool loop;
        std::int32_t edges;
    };
    // An open chain of n vertices has n - 1 edges and a loop n. Empty input has to be caught
    // before the subtraction, and a single open vertex gives none either.
    const Case cases[] = {
        {"no vertex, loop", {}, true, 0},
        {"no vertex, open", {}, false, 0},
        {"one vertex, open", {{1, 1}}, false, 0},
        {"open zigzag", {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}}, false, 4},
        {"closed triangle", {{0, 0}, {1, 0}, {0, 1}}, true, 3},
    };
    for (const Case& c : cases) {
        vrBody* b = body();
        vrShape* first = b->createShape(chain(c.vertices, c.loop));
        EXPECT_EQ(b->shapeCount(), c.edges) << c.name;
        // Null means here that there was nothing to build; it must come back exactly when the
        // chain has no edges.
        EXPECT_EQ(first == nullptr, c.edges == 0) << c.name;
        if (first) {
            EXPECT_EQ(first, shapesOf(b).back()) << c.name;  // the first one built
        }
    }
}

TEST_F(BodyTest, FoldedChainIsRefusedAndTheBodyStaysAsItWas) {
    struct Case {
        const char* name;
        std::vector<vrVec2> vertices;
        bool loop;
    };
    // Every case has an edge that runs straight back along the one before. In the last one the
    // edge to (2, 0) heads along +x and the closing edge to (0, 0) along -x, so the fold shows up
    // only when the loop is closed.
    const Case cases[] = {
        {"back along itself", {{0, 0}, {2, 0}, {1, 0}}, false},
        {"spike in the middle", {{0, 0}, {1, 0}, {1, 1}, {1, 0.2f}, {2, 0}}, false},
        {"two-vertex loop", {{0, 0}, {1, 0}}, true},
        {"fold at the closing corner", {{0, 0}, {1, -1}, {-1, 0}, {2, 0}}, true},
    };
    vrBody* b = body();
    // A shape that was there before, to show that a refused chain takes away its own edges and
    // nothing else.
    vrShape* kept = b->createShape(circle(1.0f));
    for (const Case& c : cases) {
        const std::string message =
            messageOf<vrEdgeChainException>([&] { b->createShape(chain(c.vertices, c.loop)); });
        EXPECT_EQ(message, "Edge chain folds back on itself") << c.name;
        // A fold may be found after some edges are already made, so they all have to be gone
        // again, with their proxies.
        EXPECT_EQ(b->shapeCount(), 1) << c.name;
        EXPECT_EQ(b->shapeList(), kept) << c.name;
        EXPECT_EQ(world.proxyCount(), 1) << c.name;
    }
    // A sharp turn that does not fold back is accepted.
    EXPECT_NE(b->createShape(chain({{0, 0}, {1, 0}, {0, 0.2f}}, false)), nullptr);
}

TEST_F(BodyTest, ConnectEdgesDirectly) {
    const vrEdgeDef def;
    // These edges stand alone, without a body or world, so that the joining step is tested by
    // itself.
    vrEdge a(vrVec2(0, 0), vrVec2(1, 0), def);
    vrEdge b(vrVec2(1, 0), vrVec2(1, 1), def);
    // The first edge runs along +x and the second along +y, so the angle returned is a quarter
    // turn.
    EXPECT_NEAR(connectEdges(a, b, 0.0f), quarter, 1e-6f);
    EXPECT_EQ(a.nextEdge(), &b);
    EXPECT_EQ(b.prevEdge(), &a);

    vrEdge back(vrVec2(1, 0), vrVec2(0, 0), def);
    vrEdge c(vrVec2(0, 0), vrVec2(1, 0), def);
    EXPECT_THROW(connectEdges(c, back, 0.0f), vrEdgeChainException);
    // The fold has to be noticed before the links are set; otherwise an edge would point at a
    // neighbour it was refused.
    EXPECT_EQ(c.nextEdge(), nullptr);
}

TEST_F(BodyTest, DestroyingAnEdgeUnhooksItsNeighbours) {
    vrBody* b = body();
    auto* first =
        dynamic_cast<vrEdge*>(b->createShape(chain({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false)));
    ASSERT_NE(first, nullptr);
    vrEdge* middle = first->nextEdge();
    vrEdge* last = middle->nextEdge();
    // The neighbours hold plain pointers to the edge, which would dangle if its destruction did
    // not clear them on both sides.
    b->destroyShape(middle);
    EXPECT_EQ(first->nextEdge(), nullptr);
    EXPECT_EQ(last->prevEdge(), nullptr);
    EXPECT_EQ(b->shapeCount(), 2);
    EXPECT_EQ(world.proxyCount(), 2);
}

TEST_F(BodyTest, SetTransform) {
    vrBody* b = body();
    vrShape* s = b->createShape(circle(1.0f, vrVec2(1, 0)));
    // Moves the centre of mass to the circle's centre, (1, 0), so origin and centre can be told
    // apart below.
    b->setMassFromShapes();
    b->linearVelocity = vrVec2(3, 0);

    EXPECT_TRUE(b->setTransform(vrVec2(20, 10), quarter));
    EXPECT_EQ(b->position(), vrVec2(20, 10));
    EXPECT_EQ(b->angle(), quarter);
    EXPECT_EQ(b->sweep.a0, quarter);
    // The transform places the origin; the centre, one unit along the turned x axis, goes from
    // (20, 10) to (20, 11).
    EXPECT_VEC_NEAR(b->worldCenter(), vrVec2(20, 11), 1e-5f);
    EXPECT_EQ(b->sweep.c0, b->sweep.c);
    // The proxy moved with it.
    const std::vector<vrShape*> found =
        world.query(vrAABB(vrVec2(19.9f, 10.9f), vrVec2(20.1f, 11.1f)), 2);
    // The result has as many entries as were asked for, with null in the unused ones, but it is
    // empty when nothing is found.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], s);
    EXPECT_EQ(found[1], nullptr);
    EXPECT_TRUE(world.query(vrAABB(vrVec2(-0.1f, -0.1f), vrVec2(0.1f, 0.1f)), 2).empty());

    // Out of the world box: false, and the body freezes whatever allowFreeze says.
    b->setAllowFreeze(false);
    EXPECT_FALSE(b->setTransform(vrVec2(200, 0), 0.0f));
    EXPECT_TRUE(b->isFrozen());
    EXPECT_EQ(b->linearVelocity, vrVec2(0, 0));
    EXPECT_EQ(s->proxyId, nullProxy);
    EXPECT_EQ(world.proxyCount(), 0);

    // A frozen body stays where it is.
    EXPECT_FALSE(b->setTransform(vrVec2(0, 0), 0.0f));
    // The failed move had already placed the body at (200, 0) before it froze, so that is where it
    // stays.
    EXPECT_EQ(b->position(), vrVec2(200, 0));

    // A body without shapes always succeeds.
    vrBody* bare = body();
    EXPECT_TRUE(bare->setTransform(vrVec2(-5, 5), 1.0f));
    EXPECT_EQ(bare->position(), vrVec2(-5, 5));
}

TEST_F(BodyTest, SetTransformWhileLockedFailsWithoutMoving) {
    vrBody* b = body(vrVec2(1, 2));
    b->createShape(box(1.0f, 1.0f));
    // With the lock set, the call has to return before it writes anything; leaving the box is not
    // the cause here, so the body must not freeze either.
    world.lock = true;
    EXPECT_FALSE(b->setTransform(vrVec2(5, 5), 1.0f));
    world.lock = false;
    EXPECT_EQ(b->position(), vrVec2(1, 2));
    EXPECT_EQ(b->angle(), 0.0f);
    EXPECT_FALSE(b->isFrozen());
}

TEST_F(BodyTest, FreezeAndUnfreezeGiveTheProxiesBack) {
    vrBody* resting = body(vrVec2(0, 0));
    resting->createShape(box(2.0f, 2.0f));
    vrBody* b = body(vrVec2(1, 0));
    b->createShape(circle(1.0f));
    b->createShape(box(0.5f, 0.5f));
    b->setMassFromShapes();
    ASSERT_EQ(world.pairCount(), 3);  // both shapes touch the box, and each other

    // Wrapped out of the arena, the next synchronization freezes it.
    b->setPosition(vrVec2(150, 0));
    // setPosition alone does not look at the world box. Synchronizing the shapes finds them
    // outside, freezes the body and removes its proxies, and with them its pairs.
    EXPECT_FALSE(b->synchronizeShapes());
    EXPECT_TRUE(b->isFrozen());
    EXPECT_TRUE(noneHasAProxy(b));
    EXPECT_EQ(world.proxyCount(), 1);
    EXPECT_EQ(world.pairCount(), 0);

    // Brought back and unfrozen it takes part in collision again.
    b->setPosition(vrVec2(1, 0));
    // Unfreezing creates proxies, which must not happen while the world is locked. The body stays
    // frozen and the call can be repeated later.
    world.lock = true;
    EXPECT_FALSE(b->unfreeze());  // refused inside a step
    EXPECT_TRUE(b->isFrozen());
    world.lock = false;
    EXPECT_TRUE(b->unfreeze());
    EXPECT_FALSE(b->isFrozen());
    EXPECT_TRUE(allHaveProxies(b));
    // The proxy of the resting box and two new ones; all three original pairs are found again
    // without a step.
    EXPECT_EQ(world.proxyCount(), 3);
    EXPECT_EQ(world.pairCount(), 3);
    EXPECT_TRUE(b->synchronizeShapes());
    EXPECT_FALSE(b->isFrozen());

    // Unfrozen while still outside, it has nothing to collide with and freezes again.
    b->setPosition(vrVec2(150, 0));
    EXPECT_FALSE(b->synchronizeShapes());
    // unfreeze succeeds wherever the body is, so true does not mean that it has proxies. The next
    // synchronization is what freezes it again.
    EXPECT_TRUE(b->unfreeze());
    EXPECT_TRUE(noneHasAProxy(b));
    EXPECT_FALSE(b->synchronizeShapes());
    EXPECT_TRUE(b->isFrozen());

    // Clearing allowFreeze unfreezes too.
    b->setPosition(vrVec2(1, 0));
    b->setAllowFreeze(false);
    EXPECT_FALSE(b->isFrozen());
    EXPECT_TRUE(allHaveProxies(b));
}

TEST_F(BodyTest, ShapeAddedToAFrozenBodyWaitsForTheUnfreeze) {
    vrBody* resting = body(vrVec2(0, 0));
    resting->createShape(box(2.0f, 2.0f));
    vrBody* b = body(vrVec2(1, 0));
    b->createShape(circle(1.0f));
    b->setMassFromShapes();
    // Its first shape left the box and froze it; the next one is made inside the box.
    b->setPosition(vrVec2(150, 0));
    ASSERT_FALSE(b->synchronizeShapes());
    ASSERT_TRUE(b->isFrozen());
    // The body is at x = 150 and this circle at -149 from it, so it lies at x = 1, over the
    // resting box. Its position alone would earn it a proxy.
    vrCircleDef nearBox(1.0f, 0.5f);
    nearBox.localPosition = vrVec2(-149, 0);
    b->createShape(nearBox);
    // A frozen body has no proxies, so no contacts that would pull it into an island.
    EXPECT_TRUE(noneHasAProxy(b));
    EXPECT_EQ(world.proxyCount(), 1);
    EXPECT_EQ(world.pairCount(), 0);

    // Brought back with both shapes inside the box, both take part again.
    b->setPosition(vrVec2(50, 0));
    // At x = 50 the second circle is at -99 and reaches to -99.5, just inside the world's edge at
    // -100.
    EXPECT_TRUE(b->unfreeze());
    EXPECT_TRUE(allHaveProxies(b));
    EXPECT_EQ(world.proxyCount(), 3);
}

TEST_F(BodyTest, SynchronizeShapesWithoutFreezing) {
    vrBodyDef def;
    def.allowFreeze = false;
    vrBody* ship = world.createBody(def);
    ship->createShape(circle(1.0f));
    ship->setMassFromShapes();
    ship->setPosition(vrVec2(150, 0));
    // False still reports that the body is outside. With freezing forbidden, it is up to the
    // caller to act on it.
    EXPECT_FALSE(ship->synchronizeShapes());
    EXPECT_FALSE(ship->isFrozen());
    EXPECT_TRUE(allHaveProxies(ship));  // kept where they were, for the listener to move it
    ship->setPosition(vrVec2(50, 0));
    EXPECT_TRUE(ship->synchronizeShapes());
    EXPECT_EQ(world.query(vrAABB(vrVec2(49.9f, -0.1f), vrVec2(50.1f, 0.1f)), 1)[0],
              ship->shapeList());

    // setTransform answers true for a body without shapes, so the two results cannot be used for
    // each other.
    EXPECT_FALSE(body()->synchronizeShapes());  // no shapes
}

TEST_F(BodyTest, SynchronizeShapesSweepsFromTheStartOfTheStep) {
    vrBody* b = body();
    b->createShape(circle(1.0f));
    b->setMassFromShapes();
    // A step's motion: the sweep starts at the origin and ends at (10, 0).
    b->sweep.c = vrVec2(10, 0);
    // The edited sweep has to be carried into the transform first, because the shapes' end
    // position is taken from it.
    b->synchronizeTransform();
    EXPECT_TRUE(b->synchronizeShapes());
    // The swept box covers the circle of radius 1 at both ends of the motion: from 0 - 1 to 10 +
    // 1. Covering only the end would miss whatever lay in between.
    EXPECT_EQ(b->shapeList()->minX, -1.0f);
    EXPECT_EQ(b->shapeList()->maxX, 11.0f);
}

TEST_F(BodyTest, SetPositionAndAngleTeleport) {
    vrBody* b = body(vrVec2(0, 0));
    b->createShape(circle(1.0f, vrVec2(2, 0)));
    b->createShape(box(0.5f, 0.5f));
    b->setMassFromShapes();
    const vrVec2 local = b->localCenter();
    ASSERT_GT(local.x, 0.0f);

    // The setter places the centre of mass, the getter answers the origin.
    b->setPosition(b->position());
    // Setting the position to itself is therefore not a no-op: the centre moves to (0, 0) and the
    // origin to about -1.52 along x.
    EXPECT_VEC_NEAR(b->position(), -1.0f * local, 1e-6f);
    EXPECT_EQ(b->worldCenter(), vrVec2(0, 0));

    b->setPosition(vrVec2(-90, 40));
    EXPECT_EQ(b->sweep.c, vrVec2(-90, 40));
    EXPECT_EQ(b->sweep.c0, vrVec2(-90, 40));  // no sweep across the arena
    b->setAngle(quarter);
    EXPECT_EQ(b->sweep.a, quarter);
    EXPECT_EQ(b->sweep.a0, quarter);
    // Turning keeps the centre of mass in place.
    EXPECT_VEC_NEAR(b->getWorldPoint(local), vrVec2(-90, 40), 1e-5f);
    // The centre stays put, so the origin is now the turned local centre below it, at about y =
    // 38.48.
    EXPECT_VEC_NEAR(b->position(), vrVec2(-90, 40 - local.x), 1e-5f);
    // The swept box of the next synchronization covers only the new place.
    EXPECT_TRUE(b->synchronizeShapes());
    for (vrShape* s = b->shapeList(); s; s = s->next) EXPECT_LT(s->maxX, -80.0f);
}

TEST_F(BodyTest, ForcesImpulsesAndSleep) {
    vrBodyDef def(vrVec2(1, 1), 0.0f);
    def.isSleeping = true;
    def.massData.mass = 2.0f;
    def.massData.I = 4.0f;
    vrBody* b = world.createBody(def);
    ASSERT_TRUE(b->isSleeping());

    // The arm is (2, 0) and the force (0, 10), so the torque is 2 * 10 = 20; applyTorque then adds
    // to it.
    b->applyForce(vrVec2(0, 10), vrVec2(3, 1));  // 2 to the right of the centre
    EXPECT_FALSE(b->isSleeping());
    EXPECT_EQ(b->force, vrVec2(0, 10));
    EXPECT_EQ(b->torque, 20.0f);
    b->applyTorque(-5.0f);
    EXPECT_EQ(b->torque, 15.0f);

    b->putToSleep();
    EXPECT_TRUE(b->isSleeping());
    // Sleep clears the accumulated force and torque, so nothing old acts when the body wakes.
    EXPECT_EQ(b->force, vrVec2(0, 0));
    EXPECT_EQ(b->torque, 0.0f);
    b->applyImpulse(vrVec2(4, 0), vrVec2(1, 2));  // 1 above the centre
    EXPECT_FALSE(b->isSleeping());
    // The impulse changes velocity at once: 4 / mass 2 = 2 along x, and an arm of (0, 1) gives -4
    // / inertia 4 = -1 of spin.
    EXPECT_EQ(b->linearVelocity, vrVec2(2, 0));
    EXPECT_EQ(b->angularVelocity, -1.0f);
    // A point's velocity is the body's plus the spin's share, (-w * y, w * x). At 2 above the
    // centre that is (2, 0) more, and at (1, 0) it is (0, -1).
    EXPECT_EQ(b->getLinearVelocityFromWorldPoint(vrVec2(1, 3)), vrVec2(4, 0));
    EXPECT_EQ(b->getLinearVelocityFromLocalPoint(vrVec2(1, 0)), vrVec2(2, -1));

    vrFluidParticle drop(vrVec2(1, 3), 0.1f, 1.0f);
    drop.force = vrVec2(2, 0);
    b->putToSleep();
    b->applyParticleForce(drop);
    EXPECT_FALSE(b->isSleeping());
    // The body receives half of the particle's (2, 0). The torque is the moment of that half, -2
    // with the particle 2 above the centre, scaled down by 0.05.
    EXPECT_EQ(b->force, vrVec2(1, 0));
    EXPECT_NEAR(b->torque, 0.05f * -2.0f, 1e-7f);

    b->setAllowSleep(false);
    EXPECT_EQ(b->flags & vrBody::allowSleepFlag, 0u);
    b->setBullet(true);
    EXPECT_TRUE(b->isBullet());
    b->setBullet(false);
    EXPECT_FALSE(b->isBullet());
    // Waking also restarts the sleep timer; otherwise the body could fall asleep again at once.
    b->setSleepTime(3.0f);
    b->wakeUp();
    EXPECT_EQ(b->sleepTime(), 0.0f);
}

TEST_F(BodyTest, PointAndVectorConversions) {
    vrBody* b = body(vrVec2(2, 3), quarter);
    // Points are turned and then moved by the position, vectors are only turned: (1, 0) becomes
    // (2, 4) as a point and (0, 1) as a vector.
    EXPECT_VEC_NEAR(b->getWorldPoint(vrVec2(1, 0)), vrVec2(2, 4), 1e-6f);
    EXPECT_VEC_NEAR(b->getWorldVector(vrVec2(1, 0)), vrVec2(0, 1), 1e-6f);
    EXPECT_VEC_NEAR(b->getLocalPoint(vrVec2(2, 4)), vrVec2(1, 0), 1e-6f);
    EXPECT_VEC_NEAR(b->getLocalVector(vrVec2(0, 1)), vrVec2(1, 0), 1e-6f);
}

TEST_F(BodyTest, Advance) {
    vrBody* b = body();
    // A new body has t0 = 1, with no time left to advance through, so a whole step's motion is set
    // up by hand.
    b->sweep.t0 = 0.0f;
    b->sweep.c0 = vrVec2(0, 0);
    b->sweep.c = vrVec2(10, 0);
    b->sweep.a0 = 0.0f;
    b->sweep.a = 1.0f;
    // A quarter of the way from t0 = 0 gives a centre of 2.5 and an angle of 0.25. The sweep's
    // start time moves up as well, so the rest of the step continues from here.
    b->advance(0.25f);
    EXPECT_VEC_NEAR(b->worldCenter(), vrVec2(2.5f, 0), 1e-6f);
    EXPECT_NEAR(b->angle(), 0.25f, 1e-6f);
    EXPECT_EQ(b->sweep.t0, 0.25f);
    EXPECT_VEC_NEAR(b->position(), vrVec2(2.5f, 0), 1e-6f);
}

TEST_F(BodyTest, LockedBodyChangesNothing) {
    vrBody* b = body();
    vrShape* s = b->createShape(box(1.0f, 1.0f));
    // While the lock is set, creation returns null and the other calls do nothing, all without an
    // exception, so callers have to check the result themselves.
    world.lock = true;
    EXPECT_EQ(b->createShape(circle(1.0f)), nullptr);
    EXPECT_EQ(b->createShape(chain({{0, 0}, {1, 0}}, false)), nullptr);
    b->destroyShape(s);
    b->setMassFromShapes();
    vrMassData md;
    md.mass = 5.0f;
    b->setMass(md);
    world.lock = false;
    EXPECT_EQ(b->shapeCount(), 1);
    EXPECT_EQ(b->shapeList(), s);
    // Neither the shape's density nor the mass of 5 was taken over, and the body is still static.
    EXPECT_EQ(b->mass(), 0.0f);
    EXPECT_TRUE(b->isStatic);
    EXPECT_EQ(world.proxyCount(), 1);
}

}  // namespace
}  // namespace varnel
