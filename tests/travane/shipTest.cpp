/*
 * Checks the ships and the planet as bodies in a physics world: hulls and masses, the pull of the
 * planet, thrust and turning, the velocity limit and the state read from a body. A ship adds its
 * body and its attractor to the world it is built in, and the tests then set the body's motion,
 * call the ship and compare, often after a gameStep. Expected masses come from expectedMass, which
 * integrates the raw outlines without the engine, and expectMass holds a built ship to them.
 * Bodies, shapes and forces are listed newest first, so the order of construction decides what the
 * head of a list is.
 */
#include "travane/ship.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "travane/drazhi.hpp"
#include "travane/planet.hpp"
#include "travane/travaneTestSupport.hpp"
#include "travane/vyx.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/forces/vrAttractor.hpp"

namespace travane {
namespace {

using namespace varnel;
using test::gameStep;
using test::makeGameWorld;

// Given as a velocity component, to see which limit a value that is not a number ends at.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Mass, centre and inertia about the centre of mass of a set of polygons, worked out in
// double precision from the raw outlines: what the engine should find from the hull.
struct ExpectedMass {
    double mass = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    double inertia = 0.0;
};

// The vertices are in unscaled units and run counter-clockwise; the other direction would make the
// area, and so the mass, negative.
struct RawPolygon {
    double density;
    std::vector<std::pair<double, double>> vertices;
};

// Splits each polygon into triangles from the origin to each edge and adds up their signed areas,
// moments and inertias. The signs cancel what lies outside the outline, so the origin need not be
// inside a polygon.
ExpectedMass expectedMass(const std::vector<RawPolygon>& hull, double scale) {
    double mass = 0.0, mx = 0.0, my = 0.0, originInertia = 0.0;
    for (const RawPolygon& p : hull) {
        double area = 0.0, ax = 0.0, ay = 0.0, i0 = 0.0;
        const std::size_t n = p.vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const double x1 = p.vertices[i].first * scale, y1 = p.vertices[i].second * scale;
            // The remainder leads from the last vertex back to the first, which closes the
            // outline.
            const double x2 = p.vertices[(i + 1) % n].first * scale;
            const double y2 = p.vertices[(i + 1) % n].second * scale;
            // The cross product is twice the signed area of the triangle from the origin to this
            // edge.
            const double k = x1 * y2 - x2 * y1;
            area += 0.5 * k;
            ax += k * (x1 + x2) / 6.0;
            ay += k * (y1 + y2) / 6.0;
            i0 += k * (x1 * x1 + x1 * x2 + x2 * x2 + y1 * y1 + y1 * y2 + y2 * y2) / 12.0;
        }
        // The second Drazhi polygon, for example, is 28 by 17.5 raw units: 490 times 0.025 squared
        // is 0.30625, and a density of 5 makes that 1.53125.
        mass += p.density * area;
        mx += p.density * ax;
        my += p.density * ay;
        originInertia += p.density * i0;
    }
    ExpectedMass e;
    e.mass = mass;
    e.cx = mx / mass;
    e.cy = my / mass;
    // The sums are taken about the origin. By the parallel axis theorem, the mass times the
    // squared distance of the centre is subtracted to get the inertia about the centre of mass.
    e.inertia = originInertia - mass * (e.cx * e.cx + e.cy * e.cy);
    return e;
}

// Five of the ship's six polygons: the nose plate has density 0 and is left out. The order does
// not matter, as only sums are taken.
const std::vector<RawPolygon> drazhiMassive = {
    {5, {{-70, -28}, {42, -31.5}, {42, 24.5}, {-70, 24.5}}},
    {5, {{0, 24.5}, {0, 42}, {-28, 42}, {-28, 24.5}}},
    {5, {{-70, 42}, {28, 42}, {28, 63}, {-49, 63}}},
    {5, {{0, -31.5}, {-28, -31.5}, {-28, -49}, {0, -49}}},
    {5, {{-70, -49}, {-42, -70}, {28, -70}, {28, -49}}},
};

const std::vector<RawPolygon> vyxHull = {
    {5, {{42, 14}, {-28, 21}, {-28, -28}, {42, -21}}},
    {5, {{42, 14}, {70, 14}, {-49, 63}, {-70, 63}, {-28, 21}}},
    {5, {{-28, -28}, {-70, -63}, {-49, -63}, {70, -21}, {42, -21}}},
};

// Follows the shape list, so the counts come in reverse order of construction. The type is checked
// first because the cast is valid for polygons only.
std::vector<std::int32_t> vertexCounts(const Ship& ship) {
    std::vector<std::int32_t> counts;
    for (vrShape* s = ship.body->shapeList(); s; s = s->next) {
        EXPECT_EQ(s->type(), polygonShape);
        counts.push_back(static_cast<vrPolygon*>(s)->vertexCount());
    }
    return counts;
}

// Mass and inertia are compared relative to their size, since the engine works in float; the
// centre has a fixed tolerance, as it may lie near 0.
void expectMass(const Ship& ship, const ExpectedMass& e) {
    EXPECT_NEAR(ship.body->mass(), e.mass, e.mass * 1e-5);
    EXPECT_NEAR(ship.body->localCenter().x, e.cx, 1e-4);
    EXPECT_NEAR(ship.body->localCenter().y, e.cy, 1e-4);
    EXPECT_NEAR(ship.body->inertia(), e.inertia, e.inertia * 1e-4);
    EXPECT_GT(ship.body->invMass(), 0.0f);
    EXPECT_FALSE(ship.body->isStatic);
}

class ShipTest : public ::testing::Test {
protected:
    // A new world for each test. Ships declared in a test body are destroyed before it.
    std::unique_ptr<vrWorld> world = makeGameWorld();
};

TEST_F(ShipTest, DrazhiHullAndMassComeFromItsSixPolygonsButTheNoseAddsNone) {
    Drazhi ship(*world);
    // Newest first: the nose plate, built first, comes last.
    EXPECT_EQ(vertexCounts(ship), (std::vector<std::int32_t>{4, 4, 4, 4, 4, 8}));
    ASSERT_EQ(ship.shapes.size(), 6u);
    // The ship's own list runs in the same order as the body's, so its back is the nose.
    EXPECT_EQ(ship.shapes.front(), ship.body->shapeList());
    EXPECT_EQ(ship.shapes.back()->density, 0.0f);
    expectMass(ship, expectedMass(drazhiMassive, 0.025));

    // Scaled vertices: raw (42, 49) of the nose is (1.05, 1.225).
    const auto* nose = static_cast<const vrPolygon*>(ship.shapes.back());
    EXPECT_VEC_NEAR(nose->vertices().front(), vrVec2(1.05f, 1.225f), 1e-6f);
    EXPECT_VEC_NEAR(ship.body->position(), vrVec2(30.0f, 5.0f), 1e-5f);
    EXPECT_EQ(ship.body->angle(), 0.0f);
}

TEST_F(ShipTest, VyxHullAndMassComeFromItsThreePolygons) {
    Vyx ship(*world);
    // The reverse of the hull's outlines of 4, 5 and 5 vertices.
    EXPECT_EQ(vertexCounts(ship), (std::vector<std::int32_t>{5, 5, 4}));
    EXPECT_EQ(ship.shapes.size(), 3u);
    expectMass(ship, expectedMass(vyxHull, 0.025));
    EXPECT_VEC_NEAR(ship.body->position(), vrVec2(20.0f, 15.0f), 1e-5f);
    EXPECT_EQ(ship.body->angle(), 1.5707964f);
}

TEST_F(ShipTest, ShapesKeepTheDefaultMaterialAndFilter) {
    Vyx ship(*world);
    for (vrShape* s = ship.body->shapeList(); s; s = s->next) {
        EXPECT_EQ(s->friction, 1.0f);
        EXPECT_EQ(s->restitution, 0.0f);
        EXPECT_FALSE(s->isSensor());
        EXPECT_EQ(s->filter.categoryBits, 1u);
        EXPECT_EQ(s->filter.maskBits, 0xFFFFu);
        EXPECT_EQ(s->filter.groupIndex, 0);
    }
}

TEST_F(ShipTest, EachShipRegistersOneAttractorTowardsThePlanet) {
    Drazhi a(*world);
    Vyx b(*world);
    const std::vector<vrForceGenerator*> forces = world->forces();
    ASSERT_EQ(forces.size(), 2u);
    // Newest first.
    const auto* pullB = dynamic_cast<vrAttractor*>(forces[0]);
    const auto* pullA = dynamic_cast<vrAttractor*>(forces[1]);
    // dynamic_cast gives null for another kind of force, so this has to hold before the pointers
    // are used.
    ASSERT_TRUE(pullA && pullB);
    EXPECT_EQ(pullA->body, a.body);
    EXPECT_EQ(pullB->body, b.body);
    for (const vrAttractor* pull : {pullA, pullB}) {
        EXPECT_EQ(pull->center, vrVec2(0.0f, 0.0f));
        EXPECT_EQ(pull->strength, 4.0f);
        EXPECT_EQ(pull->innerRadius, 0.1f);
        EXPECT_EQ(pull->outerRadius, 10.0f);
    }
}

// The engine force is given in the body's frame and turned by its angle: at 45 degrees 500 splits
// into 500 times 0.70711, or 353.553, on each axis.
TEST_F(ShipTest, ThrustAddsTheEngineForceAlongTheHeading) {
    struct Case {
        float angle;
        vrVec2 force;
    };
    const Case cases[] = {
        {0.0f, {500.0f, 0.0f}},
        {1.5707964f, {0.0f, 500.0f}},
        {3.1415927f, {-500.0f, 0.0f}},
        {0.7853982f, {353.55339f, 353.55339f}},
    };
    Drazhi ship(*world);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ship.body->setAngle(c.angle);
        // The case before left twice its thrust on the body, which would add to this one.
        ship.body->force = vrVec2();
        ship.thrust();
        EXPECT_VEC_NEAR(ship.body->force, c.force, 1e-3f);
        // It adds to what is there.
        ship.thrust();
        EXPECT_VEC_NEAR(ship.body->force, 2.0f * c.force, 2e-3f);
    }
}

TEST_F(ShipTest, ThrustActsForOneStepBesideThePlanetsPull) {
    Drazhi ship(*world);
    ship.thrust();
    const vrVec2 origin = ship.body->position();
    gameStep(*world);
    // The attractor at (30, 5) is beyond its outer radius: the full 4 (centre - origin).
    const vrVec2 force = vrVec2(500.0f, 0.0f) + 4.0f * (vrVec2() - origin);
    const vrVec2 dv = test::stepDt * ship.body->invMass() * force;
    EXPECT_VEC_NEAR(ship.body->linearVelocity, dv, 1e-5f);
    // The step clears the force it has used, which is why thrust must be called again for each
    // step.
    EXPECT_EQ(ship.body->force, vrVec2());

    // Without thrust only the pull acts in the next step.
    const vrVec2 v1 = ship.body->linearVelocity;
    // Taken from the position after the first step, as the pull changes with it.
    const vrVec2 pull = 4.0f * (vrVec2() - ship.body->position());
    gameStep(*world);
    EXPECT_VEC_NEAR(ship.body->linearVelocity - v1, test::stepDt * ship.body->invMass() * pull,
                    1e-5f);
}

TEST_F(ShipTest, TurnsAddTheirTorqueAndActForOneStep) {
    struct Case {
        bool drazhi;
        bool left;
        float torque;
    };
    const Case cases[] = {
        {true, true, 4500.0f},
        {true, false, -4500.0f},
        {false, true, 2500.0f},
        {false, false, -2500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.drazhi ? "Drazhi " : "Vyx ") << (c.left ? "left" : "right"));
        // Each case gets its own world, so no spin or force carries over from the last.
        auto w = makeGameWorld();
        std::unique_ptr<Ship> ship;
        if (c.drazhi) {
            ship = std::make_unique<Drazhi>(*w);
        } else {
            ship = std::make_unique<Vyx>(*w);
        }
        // The torque is the same whatever the heading.
        ship->body->setAngle(0.3f);
        if (c.left) {
            ship->turnLeft();
        } else {
            ship->turnRight();
        }
        EXPECT_NEAR(ship->body->torque, c.torque, 1e-2f);
        gameStep(*w);
        EXPECT_EQ(ship->body->torque, 0.0f);
        const float spin = ship->body->angularVelocity;
        // A step adds the torque times the inverse inertia and the step's length. The tolerance is
        // relative because the two ships spin at different rates.
        EXPECT_NEAR(spin, test::stepDt * ship->body->invInertia() * c.torque,
                    std::fabs(spin) * 1e-4f);
        // The spin stays, and grows no further.
        gameStep(*w);
        // The attractor goes on pulling in this step; an unchanged spin shows that it adds no
        // torque.
        EXPECT_NEAR(ship->body->angularVelocity, spin, std::fabs(spin) * 1e-4f);
    }
}

// The limits are 50 on each axis and 2 for the spin. They cut each component by itself and do not
// shorten the vector: (-80, 10) becomes (-50, 10), which changes its direction. NaN becomes the
// positive limit.
TEST_F(ShipTest, LimitVelocityHoldsEachComponentAndTurnsNaNIntoTheLimit) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        vrVec2 v;
        float w;
        vrVec2 limitedV;
        float limitedW;
    };
    const Case cases[] = {
        {{-80.0f, 10.0f}, 3.0f, {-50.0f, 10.0f}, 2.0f},
        {{80.0f, -60.0f}, -3.0f, {50.0f, -50.0f}, -2.0f},
        {{50.0f, -50.0f}, 2.0f, {50.0f, -50.0f}, 2.0f},
        {{49.5f, 0.0f}, -1.5f, {49.5f, 0.0f}, -1.5f},
        {{nan, 10.0f}, nan, {50.0f, 10.0f}, 2.0f},
        {{-80.0f, nan}, 0.0f, {-50.0f, 50.0f}, 0.0f},
        {{inf, -inf}, -inf, {50.0f, -50.0f}, -2.0f},
    };
    Vyx ship(*world);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.v.x << ", " << c.v.y << " / " << c.w);
        ship.body->linearVelocity = c.v;
        ship.body->angularVelocity = c.w;
        ship.limitVelocity();
        // Exact comparison would fail on any NaN left behind, since NaN equals nothing.
        EXPECT_EQ(ship.body->linearVelocity, c.limitedV);
        EXPECT_EQ(ship.body->angularVelocity, c.limitedW);
    }
}

TEST_F(ShipTest, UpdateStateReadsTheOriginVelocityAndUnitHeading) {
    Drazhi ship(*world);
    // Set to 3 so that a heading taken from the engine force without normalising it would come out
    // three times too long.
    ship.engineForce = vrVec2(3.0f, 0.0f);  // the heading is unit whatever the engine's size
    ship.body->setAngle(0.7853982f);
    ship.body->linearVelocity = vrVec2(3.0f, -4.0f);
    ship.state.target = vrVec2(7.0f, 7.0f);
    ship.state.turning = true;
    ship.updateState();
    EXPECT_VEC_NEAR(ship.state.forward, vrVec2(0.7071068f, 0.7071068f), 1e-6f);
    EXPECT_EQ(ship.state.velocity, vrVec2(3.0f, -4.0f));
    EXPECT_FLOAT_EQ(ship.state.speed, 5.0f);
    // The origin, not the centre of mass.
    EXPECT_EQ(ship.state.position, ship.body->position());
    // The hull is not balanced about its origin, so the two points differ and the check above can
    // tell them apart.
    EXPECT_NE(ship.state.position, ship.body->worldCenter());
    // The opponent's fields are its own.
    EXPECT_EQ(ship.state.target, vrVec2(7.0f, 7.0f));
    EXPECT_TRUE(ship.state.turning);
    EXPECT_EQ(ship.state.maxForce, 0.0f);
}

TEST_F(ShipTest, ShipsLeavingTheWorldBoxAreNotFrozen) {
    Vyx ship(*world);
    // Half a unit inside the edge at x = 400, so that the ship crosses it within the five steps.
    ship.body->setPosition(vrVec2(399.5f, 0.0f));
    ship.body->linearVelocity = vrVec2(50.0f, 0.0f);
    for (int i = 0; i < 5; ++i) gameStep(*world);
    EXPECT_FALSE(ship.body->isFrozen());
    EXPECT_GT(ship.body->position().x, 400.0f);
    EXPECT_GT(ship.body->linearVelocity.x, 0.0f);
}

TEST(PlanetTest, IsAStaticCircleWithItsMaterial) {
    auto world = makeGameWorld();
    Planet planet(*world);
    EXPECT_EQ(planet.world, world.get());
    vrBody* body = world->bodyList();  // the newest body
    // The world has a ground body as well; this makes sure that the one examined is the planet's.
    ASSERT_NE(body, world->groundBody());
    EXPECT_TRUE(body->isStatic);
    EXPECT_EQ(body->mass(), 0.0f);
    EXPECT_EQ(body->position(), vrVec2(0.0f, 0.0f));
    EXPECT_EQ(body->angle(), 0.0f);
    ASSERT_NE(body->shapeList(), nullptr);
    EXPECT_EQ(body->shapeList()->next, nullptr);
    ASSERT_EQ(body->shapeList()->type(), circleShape);
    const auto* circle = static_cast<const vrCircle*>(body->shapeList());
    EXPECT_EQ(circle->radius(), 7.0f);
    EXPECT_EQ(circle->localPosition(), vrVec2(0.0f, 0.0f));
    EXPECT_EQ(circle->density, 7.5f);
    EXPECT_EQ(circle->friction, 1.0f);
    EXPECT_EQ(circle->restitution, 0.1f);
}

TEST(PlanetTest, NeverMovesHoweverHardAShipHitsIt) {
    auto world = makeGameWorld();
    Drazhi ship(*world);
    // Built after the ship, so that the planet is the head of the body list read below.
    Planet planet(*world);
    vrBody* body = world->bodyList();
    ship.body->setPosition(vrVec2(15.0f, 0.0f));
    ship.body->linearVelocity = vrVec2(-50.0f, 0.0f);
    bool touched = false;
    for (int i = 0; i < 120; ++i) {
        gameStep(*world);
        // The ship starts at -50 and the planet pulls it the same way, so a velocity above -40
        // means that contact has slowed it. Once set, the flag stays set, whatever the ship does
        // later.
        touched = touched || ship.body->linearVelocity.x > -40.0f;
    }
    EXPECT_TRUE(touched);  // the ship was stopped or thrown back
    EXPECT_EQ(body->position(), vrVec2(0.0f, 0.0f));
    EXPECT_EQ(body->angle(), 0.0f);
    EXPECT_EQ(body->linearVelocity, vrVec2());
    EXPECT_EQ(body->angularVelocity, 0.0f);
}

}  // namespace
}  // namespace travane
