/*
 * Checks the world's bookkeeping without stepping it: the linked list of bodies, the counts of
 * bodies, proxies and pairs, the box query, the lock and the setters. The fixture gives each test
 * a fresh arena and two ways to read the body list, forwards and backwards, which the tests use
 * after removals to find broken links. A new world already holds its ground body, so a body count
 * of 1 stands for an otherwise empty world.
 */
#include "varnel/vrWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

// The game's arena: (-400, -250)-(400, 250), no gravity, no sleeping.
class WorldTest : public ::testing::Test {
protected:
    WorldTest() : world(vrAABB(vrVec2(-400, -250), vrVec2(400, 250)), vrVec2(0, 0), false) {}

    std::vector<vrBody*> bodies() const {
        std::vector<vrBody*> out;
        for (vrBody* b = world.bodyList(); b; b = b->next) out.push_back(b);
        return out;
    }
    // The list walked backwards from its tail must give the same bodies.
    bool linksAgree() const {
        std::vector<vrBody*> forward = bodies();
        std::vector<vrBody*> backward;
        // The walk starts from the last body found going forwards, or from null when the list is
        // empty, so an empty world agrees with itself.
        for (vrBody* b = forward.empty() ? nullptr : forward.back(); b; b = b->prev)
            backward.push_back(b);
        std::reverse(backward.begin(), backward.end());
        // The count is compared too, as intact links say nothing about a counter that was missed
        // when a body was added or removed.
        return forward == backward &&
               static_cast<std::int32_t>(forward.size()) == world.bodyCount();
    }

    vrWorld world;
};

TEST_F(WorldTest, NewWorld) {
    vrBody* ground = world.groundBody();
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->isStatic);
    EXPECT_EQ(ground->position(), vrVec2(0, 0));
    EXPECT_EQ(ground->world(), &world);
    EXPECT_EQ(world.bodyList(), ground);
    // The ground body counts as a body, but it has no shapes yet, so there are no proxies or
    // pairs.
    EXPECT_EQ(world.bodyCount(), 1);
    EXPECT_EQ(world.jointCount(), 0);
    EXPECT_EQ(world.jointList(), nullptr);
    EXPECT_EQ(world.contactCount, 0);
    EXPECT_EQ(world.proxyCount(), 0);
    EXPECT_EQ(world.pairCount(), 0);
    EXPECT_FALSE(world.isLocked());
    EXPECT_FALSE(world.allowSleep);
    EXPECT_TRUE(world.warmStarting);
    EXPECT_TRUE(world.continuousPhysics);
    EXPECT_EQ(world.inv_dt0, 0.0f);
    EXPECT_EQ(world.gravity(), vrVec2(0, 0));
    EXPECT_EQ(world.contactListener(), nullptr);
    EXPECT_EQ(world.contactFilter(), nullptr);
    EXPECT_EQ(world.boundaryListener, nullptr);
    EXPECT_EQ(world.broadPhase->worldAABB.upperBound, vrVec2(400, 250));
}

TEST_F(WorldTest, BodiesComeNewestFirstAndLeaveCleanly) {
    vrBody* ground = world.groundBody();
    vrBody* a = world.createBody(vrBodyDef(vrVec2(1, 0)));
    vrBody* b = world.createBody(vrBodyDef(vrVec2(2, 0)));
    vrBody* c = world.createBody(vrBodyDef(vrVec2(3, 0)));
    EXPECT_EQ(bodies(), (std::vector<vrBody*>{c, b, a, ground}));
    EXPECT_EQ(world.bodyCount(), 4);
    EXPECT_TRUE(linksAgree());

    struct Step {
        vrBody* gone;
        std::vector<vrBody*> left;
    };
    // The steps run in order on the same world, so each expected list takes the earlier removals
    // as done. Together they cover the three places where unlinking differs: both neighbours
    // present, no previous body and no next one.
    const Step steps[] = {
        {b, {c, a, ground}},  // from the middle
        {c, {a, ground}},     // the head
        {ground, {a}},        // the tail, and the ground body itself
    };
    for (const Step& s : steps) {
        world.destroyBody(s.gone);
        EXPECT_EQ(bodies(), s.left);
        EXPECT_TRUE(linksAgree());
    }
    // The world must forget its ground body when that is destroyed, or groundBody() would hand out
    // a pointer to freed memory. Destroying null is then ignored, and the one body left is a.
    EXPECT_EQ(world.groundBody(), nullptr);
    world.destroyBody(nullptr);
    EXPECT_EQ(world.bodyCount(), 1);
}

TEST_F(WorldTest, DestroyBodyFreesItsShapesAndProxies) {
    vrBody* planet = world.createBody(vrBodyDef());
    planet->createShape(vrCircleDef(1.0f, 40.0f));
    vrBody* ship = world.createBody(vrBodyDef(vrVec2(30, 0)));
    vrPolyDef hull(1.0f, {{-1, -1}, {2, 0}, {-1, 1}});
    ship->createShape(hull);
    vrPolyDef wing(1.0f);
    wing.setAsOrientedBox(0.5f, 2.0f, vrVec2(-1, 0), 0.0f);
    ship->createShape(wing);
    ship->setMassFromShapes();
    vrBody* walls = world.createBody(vrBodyDef());
    vrEdgeDef rim;
    rim.vertices = {{-390, -240}, {390, -240}, {390, 240}, {-390, 240}};
    walls->createShape(rim);
    // One proxy for the planet, two for the ship's polygons and four for the rim, whose four
    // corners close into a loop.
    ASSERT_EQ(world.proxyCount(), 7);
    // The ship stands at x = 30, inside the planet's radius of 40, so pairs exist. Otherwise the
    // check for zero pairs at the end would prove nothing.
    ASSERT_GT(world.pairCount(), 0);

    world.destroyBody(ship);
    EXPECT_EQ(world.proxyCount(), 5);
    world.destroyBody(planet);
    world.destroyBody(walls);
    EXPECT_EQ(world.proxyCount(), 0);
    EXPECT_EQ(world.pairCount(), 0);
    EXPECT_EQ(world.bodyCount(), 1);
}

TEST_F(WorldTest, QueryFindsShapesByTheirProxies) {
    vrBody* b = world.createBody(vrBodyDef(vrVec2(100, 100)));
    vrShape* near = b->createShape(vrCircleDef(1.0f, 1.0f));
    vrCircleDef farDef(1.0f, 1.0f);
    // Shape positions are relative to the body, so this circle lies at (150, 100) in the world,
    // well away from the first.
    farDef.localPosition = vrVec2(50, 0);
    vrShape* far = b->createShape(farDef);

    std::vector<vrShape*> found = world.query(vrAABB(vrVec2(99, 99), vrVec2(101, 101)), 5);
    // A query that finds something returns as many entries as were asked for, the shapes first and
    // null after them. Callers have to check each entry before using it.
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0], near);
    EXPECT_EQ(std::count(found.begin(), found.end(), nullptr), 4);

    // The box covers both circles but there is room for one, and which of them comes back is left
    // open.
    found = world.query(vrAABB(vrVec2(90, 90), vrVec2(160, 110)), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0] == near || found[0] == far);

    // Finding nothing gives an empty vector, not five nulls.
    EXPECT_TRUE(world.query(vrAABB(vrVec2(-10, -10), vrVec2(10, 10)), 5).empty());
}

TEST_F(WorldTest, LockedWorldMakesNoBodies) {
    // Sets the flag by hand to stand for a step in progress, so that the refusal can be seen
    // without a listener.
    world.lock = true;
    EXPECT_TRUE(world.isLocked());
    EXPECT_EQ(world.createBody(vrBodyDef()), nullptr);
    EXPECT_EQ(world.bodyCount(), 1);
    world.lock = false;
    EXPECT_NE(world.createBody(vrBodyDef()), nullptr);
}

TEST_F(WorldTest, GravityWakesEveryBody) {
    vrBodyDef def;
    // Both bodies are made asleep, so being awake at the end can only come from setGravity.
    // Sleeping bodies would otherwise hang where they are under the new gravity.
    def.isSleeping = true;
    vrBody* a = world.createBody(def);
    vrBody* b = world.createBody(def);
    world.setGravity(vrVec2(0, -10));
    EXPECT_EQ(world.gravity(), vrVec2(0, -10));
    EXPECT_FALSE(a->isSleeping());
    EXPECT_FALSE(b->isSleeping());
}

TEST_F(WorldTest, FlagSetters) {
    world.setAllowSleep(true);
    world.setWarmStarting(false);
    world.setContinuousPhysics(false);
    EXPECT_TRUE(world.allowSleep);
    EXPECT_FALSE(world.warmStarting);
    EXPECT_FALSE(world.continuousPhysics);
    world.validate();
}

// Many bodies with every kind of shape, shapes destroyed one by one and bodies in a shuffled
// order: the sanitizers check that nothing is used after it is freed or left behind.
TEST_F(WorldTest, CreateAndDestroyChurn) {
    // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-300.0f, 300.0f);
    std::vector<vrBody*> made;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) {
            // Positions stay within 300 across and 210 up or down, inside the arena even with the
            // shapes' own size added, so bodies start out with proxies.
            vrBody* b = world.createBody(vrBodyDef(vrVec2(place(random), place(random) * 0.7f)));
            b->createShape(vrCircleDef(1.0f, 2.0f));
            vrPolyDef box(1.0f);
            box.setAsBox(1.5f, 0.5f);
            vrShape* boxShape = b->createShape(box);
            vrEdgeDef edges;
            edges.vertices = {{0, 0}, {3, 0}, {3, 3}};
            // Three vertices make three edges as a loop and two as an open chain, so bodies
            // alternate between the two.
            edges.isLoop = (i % 2) == 0;
            b->createShape(edges);
            b->setMassFromShapes();
            if (i % 3 == 0) b->destroyShape(boxShape);
            if (i % 5 == 0) b->setTransform(vrVec2(1000, 0), 0.0f);  // frozen
            made.push_back(b);
        }
        std::shuffle(made.begin(), made.end(), random);
        // Destroys a random half and drops those pointers before the next round, as they are
        // dangling from here on. The number left goes from 40 to 20, then 60 to 30, then 70 to 35,
        // so later rounds mix old and new bodies.
        for (std::size_t i = 0; i < made.size() / 2; ++i) world.destroyBody(made[i]);
        made.erase(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(made.size() / 2));
        EXPECT_TRUE(linksAgree());
    }
    std::int32_t proxies = 0;
    for (vrBody* b : made) {
        // The expected number is counted from the shapes still alive, because destroyed boxes and
        // bodies frozen outside the arena make a fixed figure impractical.
        for (vrShape* s = b->shapeList(); s; s = s->next) proxies += s->proxyId != nullProxy;
    }
    EXPECT_EQ(world.proxyCount(), proxies);
    for (vrBody* b : made) world.destroyBody(b);
    EXPECT_EQ(world.proxyCount(), 0);
    EXPECT_EQ(world.pairCount(), 0);
    EXPECT_EQ(world.bodyCount(), 1);
}

}  // namespace
}  // namespace varnel
