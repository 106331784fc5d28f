// The continuous pass of the world's step: fast bodies against thin ones, bullets, sensors,
// simultaneous impacts, the sub-island's room, waves of bullets, and bodies wrapped around the
// arena by the boundary listener inside the step.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/vrBulletWedge.hpp"
#include "varnel/vrGameScenario.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrTethers.hpp"

namespace varnel {
namespace {

using test::addBall;
using test::addBox;
using test::bigBox;
using test::RecordingListener;

constexpr float dt = 1.0f / 60.0f;

bool finite(const vrBody* b) {
    return b->position().isValid() && std::isfinite(b->angle()) && b->linearVelocity.isValid() &&
           std::isfinite(b->angularVelocity);
}

// A ball of radius 0.1 fired along +x at 200 units/s (3.3 units a step) at a plank 0.1 thick
// and 4 long whose centre is 10 ahead. The plank is upright or tilted by 45 degrees; a tilted
// plank's box reaches 1.4 ahead of its face, so a ball's proxy meets it the step before the
// ball does.
struct Shot {
    const char* name;
    bool dynamicPlank;
    bool tiltedPlank;
    bool bullet;
    bool sensor;
    bool continuous;
    bool tunnels;
};

class Firing : public ::testing::TestWithParam<Shot> {};

TEST_P(Firing, ThroughAThinPlankOnlyWhereNoTimeOfImpactStopsIt) {
    const Shot& shot = GetParam();
    vrWorld world(bigBox(), vrVec2(), false);
    world.setContinuousPhysics(shot.continuous);
    RecordingListener listener;
    world.setContactListener(&listener);

    const float tilt = shot.tiltedPlank ? 0.7853982f : 0.0f;
    vrBody* plank = addBox(world, vrVec2(10.0f, 0.0f), 0.05f, 2.0f, {5.0f, 0.6f, 0.0f}, tilt,
                           shot.dynamicPlank);
    vrBodyDef bd(vrVec2(1.9f, 0.0f), 0.0f);
    bd.isBullet = shot.bullet;
    vrBody* ball = world.createBody(bd);
    vrCircleDef cd(1.0f, 0.1f);
    cd.isSensor = shot.sensor;
    ball->createShape(cd);
    ball->setMassFromShapes();
    ball->linearVelocity = vrVec2(200.0f, 0.0f);

    // The ball's place in the plank's own frame (x across its thickness, y along it); beyond
    // the plank's ends the ball has gone round it, not through it.
    bool crossed = false;
    float deepest = -1.0f;
    for (int i = 0; i < 20; ++i) {
        world.step(dt, 3, 1);
        ASSERT_TRUE(finite(ball) && finite(plank)) << "step " << i;
        const vrVec2 p = plank->getLocalPoint(ball->position());
        if (std::fabs(p.y) >= 2.0f) continue;
        crossed = crossed || p.x > 0.0f;
        deepest = std::fmax(deepest, p.x);
    }
    EXPECT_EQ(crossed, shot.tunnels);
    if (!shot.tunnels) {
        // Stopped on its face (0.05 from the middle), not in it.
        EXPECT_LT(deepest, -0.05f);
        EXPECT_GT(listener.count(RecordingListener::added), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    vrWorldContinuous, Firing,
    ::testing::Values(
        //   name                       dynamic tilted bullet sensor continuous tunnels
        Shot{"StaticPlank", false, false, false, false, true, false},
        Shot{"StaticPlankDiscreteOnly", false, false, false, false, false, true},
        Shot{"StaticTiltedPlank", false, true, false, false, true, false},
        Shot{"StaticPlankBullet", false, false, true, false, true, false},
        Shot{"DynamicPlankBullet", true, true, true, false, true, false},
        // Touched in an earlier step, the plain pair is slow and gets no time of impact.
        Shot{"DynamicPlankPlain", true, true, false, false, true, true},
        Shot{"DynamicPlankBulletDiscreteOnly", true, true, true, false, false, true},
        // A pair that first meets in the step's closing commit is not slow yet: the pass stops
        // the ball at the plank even though neither body is a bullet.
        Shot{"DynamicPlankPlainFirstMet", true, false, false, false, true, false},
        // Sensors are never solved, so never stopped either.
        Shot{"SensorBullet", false, false, true, true, true, true}),
    [](const ::testing::TestParamInfo<Shot>& shotInfo) {
        return std::string(shotInfo.param.name);
    });

// The contact the solve's commit creates is evaluated by the pass in that very step: its
// first points are heard before the step returns, and the ball never reaches into the plank.
TEST(vrWorldContinuous, PairMetInTheClosingCommitTakesPartInTheSameStep) {
    vrWorld world(bigBox(), vrVec2(), false);
    RecordingListener listener;
    world.setContactListener(&listener);
    vrBody* plank = addBox(world, vrVec2(10.0f, 0.0f), 0.05f, 2.0f, {5.0f, 0.6f, 0.0f});
    vrBody* ball = addBall(world, vrVec2(1.9f, 0.0f), 0.1f);
    ball->linearVelocity = vrVec2(200.0f, 0.0f);

    int metAt = -1;
    for (int i = 0; i < 10 && metAt < 0; ++i) {
        const std::int32_t before = world.contactCount;
        listener.clear();
        world.step(dt, 3, 1);
        if (before == 0 && world.contactCount == 1) metAt = i;
    }
    ASSERT_GE(metAt, 0);
    EXPECT_GT(listener.count(RecordingListener::added), 0);
    const vrContact* c = world.contactList;
    EXPECT_EQ(c->flags & vrContact::slowFlag, vrContact::slowFlag);  // updated by the pass
    EXPECT_GT(c->toi(), 0.0f);
    EXPECT_LT(c->toi(), 1.0f);
    EXPECT_LT(plank->getLocalPoint(ball->position()).x, -0.05f);
}

// A row of bullets level with each other reaches a wall at one and the same time: every one
// of those events is resolved, none is taken for a pass that goes round in circles.
TEST(vrWorldContinuous, SimultaneousImpactsAreEachResolved) {
    vrWorld world(bigBox(), vrVec2(), false);
    vrBody* wall = addBox(world, vrVec2(10.0f, 0.0f), 0.05f, 30.0f, {}, 0.0f, false);
    std::vector<vrBody*> row;
    for (int i = 0; i < 12; ++i) {
        vrBody* b = addBall(world, vrVec2(1.9f, -22.0f + 4.0f * static_cast<float>(i)), 0.1f);
        b->setBullet(true);
        b->linearVelocity = vrVec2(200.0f, 0.0f);
        row.push_back(b);
    }
    for (int i = 0; i < 10; ++i) world.step(dt, 3, 1);
    for (const vrBody* b : row) {
        EXPECT_LT(wall->getLocalPoint(b->position()).x, -0.05f);
        EXPECT_EQ(b->position().x, row.front()->position().x);
    }
}

// A box asleep on the ground: its contact with the ground is left out of the pass (both
// bodies static or asleep). A bullet that reaches it within a step is stopped by the pass,
// which wakes the box in that same step.
TEST(vrWorldContinuous, BulletWakesASleepingBoxWithinTheStep) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
    test::addGround(world);
    vrBody* box = addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    for (int i = 0; i < 120 && !box->isSleeping(); ++i) world.step(dt, 10, 8);
    ASSERT_TRUE(box->isSleeping());
    world.step(dt, 10, 8);
    ASSERT_EQ(world.contactCount, 1);
    EXPECT_EQ(world.contactList->flags & vrContact::toiFlag, 0u);

    vrBody* bullet = addBall(world, vrVec2(-4.5f, 0.5f), 0.1f);
    bullet->setBullet(true);
    bullet->linearVelocity = vrVec2(200.0f, 0.0f);
    world.step(dt, 10, 8);  // to -1.2, short of the box
    ASSERT_TRUE(box->isSleeping());
    world.step(dt, 10, 8);  // would end at 2.1, beyond it
    EXPECT_FALSE(box->isSleeping());
    EXPECT_LT(bullet->position().x, box->position().x - 0.5f);
}

// A bullet that leaves the world box and then strikes a static block sticking out of it: the
// sub-step's synchronization finds it wholly outside and freezes it, which ends its contact
// with the block there and then. The pass goes on without that contact.
TEST(vrWorldContinuous, BulletFrozenByItsSubStepTakesItsContactsWithIt) {
    vrWorld world(vrAABB(vrVec2(-10.0f, -10.0f), vrVec2(10.0f, 10.0f)), vrVec2(), false);
    RecordingListener listener;
    world.setContactListener(&listener);
    addBox(world, vrVec2(11.5f, 2.0f), 2.5f, 1.0f, {}, 0.0f, false);  // x 9 to 14, y 1 to 3
    vrBody* bullet = addBall(world, vrVec2(9.0f, 0.3f), 0.1f);
    bullet->setBullet(true);
    bullet->linearVelocity = vrVec2(200.0f, 40.0f);
    world.step(dt, 3, 1);
    EXPECT_TRUE(bullet->isFrozen());
    EXPECT_EQ(world.contactCount, 0);
    // It was stopped under the block, past the world's edge, before it froze.
    EXPECT_LT(bullet->position().y, 0.95f);
    EXPECT_GT(bullet->position().x, 10.1f);
    EXPECT_EQ(listener.count(RecordingListener::added), listener.count(RecordingListener::removed));
    EXPECT_GT(listener.count(RecordingListener::added), 0);
}

// A ball tethered to a frozen one strikes a static plank: the event's sub-island must not
// take the frozen body in through the joint, neither to advance its sweep (which would pull it
// back along its last flight), nor to solve the joint, which the strike stretches.
TEST(vrWorldContinuous, SubIslandLeavesOutAFrozenBodyAndItsJoint) {
    const vrJointType kinds[] = {distanceJoint, revoluteJoint, prismaticJoint, lineJoint,
                                 pulleyJoint};
    for (const vrJointType kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        vrWorld world(vrAABB(vrVec2(-20.0f, -20.0f), vrVec2(20.0f, 20.0f)), vrVec2(), false);
        RecordingListener listener;
        world.setContactListener(&listener);
        vrBody* frozen = test::flownOut(world, vrVec2(19.0f, 0.0f), vrVec2(200.0f, 0.0f));
        ASSERT_NE(frozen->sweep.c0, frozen->sweep.c);
        const test::Pose froze(frozen);
        addBox(world, vrVec2(5.0f, 0.0f), 0.05f, 2.0f, {}, 0.0f, false);
        vrBody* ball = addBall(world, vrVec2(12.0f, 0.0f), 0.1f);
        ASSERT_NE(test::tether(world, kind, ball, frozen), nullptr);
        ball->linearVelocity = vrVec2(-200.0f, 0.0f);
        for (int i = 0; i < 5; ++i) world.step(dt, 10, 8);
        EXPECT_GT(listener.count(RecordingListener::solved), 0);  // the strike was solved
        EXPECT_TRUE(frozen->isFrozen());
        EXPECT_EQ(test::Pose(frozen), froze);
        EXPECT_TRUE(finite(ball));
        EXPECT_GT(ball->position().x, 5.05f);  // stopped at the plank's face
    }
}

// The same strike by a ship that may not freeze: the sub-step's synchronization reports it to
// the wrap-around listener, which moves it inside the opposite edge from within the pass. The
// pass leaves it there.
TEST(vrWorldContinuous, ShipWrappedFromItsSubStepEndsWhereTheListenerPutIt) {
    const vrAABB box(vrVec2(-10.0f, -10.0f), vrVec2(10.0f, 10.0f));
    vrWorld world(box, vrVec2(), false);
    test::WrapAround wrap(box);
    world.setBoundaryListener(&wrap);
    addBox(world, vrVec2(11.5f, 2.0f), 2.5f, 1.0f, {}, 0.0f, false);
    vrBodyDef bd(vrVec2(9.0f, 0.3f), 0.0f);
    bd.isBullet = true;
    bd.allowFreeze = false;
    vrBody* ship = world.createBody(bd);
    ship->createShape(vrCircleDef(1.0f, 0.1f));
    ship->setMassFromShapes();
    ship->linearVelocity = vrVec2(200.0f, 40.0f);
    world.step(dt, 3, 1);
    EXPECT_FALSE(ship->isFrozen());
    ASSERT_EQ(wrap.calls, 1);
    EXPECT_EQ(ship->position().x, box.lowerBound.x + 5.0f);
    EXPECT_LT(ship->position().y, 0.95f);
    EXPECT_EQ(ship->sweep.c0, ship->sweep.c);
}

// Counts the contacts of each run of solver reports: a report names every contact of its
// island once, its points one after another. A contact seen again, or any point callback in
// between (a time-of-impact event updates its contact before its sub-step), starts a new run.
class ReportSizes : public vrContactListener {
public:
    void add(const vrContactPoint&) override { broken_ = true; }
    void persist(const vrContactPoint&) override { broken_ = true; }
    void remove(const vrContactPoint&) override { broken_ = true; }
    void result(const vrContactResult& r) override {
        const auto pair = std::make_tuple(r.shape1, r.shape2);
        if (!sizes.empty() && !broken_ && pair == last_) return;  // the contact's next point
        if (sizes.empty() || broken_ || seen_.count(pair) > 0) {
            broken_ = false;
            sizes.push_back(0);
            seen_.clear();
        }
        seen_.insert(pair);
        ++sizes.back();
        last_ = pair;
    }
    void newStep() {
        sizes.clear();
        seen_.clear();
        broken_ = false;
    }

    std::vector<int> sizes;

private:
    std::set<std::tuple<vrShape*, vrShape*>> seen_;
    std::tuple<vrShape*, vrShape*> last_;
    bool broken_ = false;
};

// A slab resting on 40 static blocks is hit by a bullet: the event's sub-island reaches 41
// touching contacts, takes 32 of them and leaves the rest out. The island's storage is exactly
// its room, so a write past it would not get by the address sanitizer.
TEST(vrWorldContinuous, SubIslandOfASeedTouchingMoreThanItsRoomStopsAtItsRoom) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    ReportSizes reports;
    world.setContactListener(&reports);
    const int blocks = 40;
    for (int i = 0; i < blocks; ++i) {
        addBox(world, vrVec2(-19.5f + static_cast<float>(i), 0.0f), 0.4f, 0.5f, {}, 0.0f, false);
    }
    vrBody* slab = addBox(world, vrVec2(0.0f, 0.75f), 20.0f, 0.25f);
    for (int i = 0; i < 60; ++i) world.step(dt, 10, 8);
    std::int32_t touching = 0;
    for (const vrContact* c = world.contactList; c; c = c->next) touching += c->manifoldCount();
    ASSERT_EQ(touching, blocks);

    vrBody* bullet = addBall(world, vrVec2(0.3f, 4.0f), 0.1f);
    bullet->setBullet(true);
    bullet->linearVelocity = vrVec2(0.0f, -200.0f);
    bool filled = false;
    for (int i = 0; i < 3; ++i) {
        reports.newStep();
        world.step(dt, 10, 8);
        ASSERT_FALSE(reports.sizes.empty());
        // The step's own solve reports the slab's whole island first.
        EXPECT_GE(reports.sizes.front(), blocks);
        for (std::size_t k = 1; k < reports.sizes.size(); ++k) {
            EXPECT_LE(reports.sizes[k], vrWorld::toiIslandCapacity) << "step " << i;
            filled = filled || reports.sizes[k] == vrWorld::toiIslandCapacity;
        }
    }
    EXPECT_TRUE(filled);
    EXPECT_GT(bullet->position().y, slab->position().y);
    EXPECT_TRUE(finite(slab) && finite(bullet));
}

// A sleeping hub held by 40 rigid distance joints to 40 small bodies round it is struck by a
// bullet: the event's sub-island takes 32 of the joints, and wakes the bodies they lead to;
// the other 8 are left out of it and sleep on until the next step's islands reach them.
TEST(vrWorldContinuous, SubIslandTakesNoMoreJointsThanItsRoom) {
    vrWorld world(bigBox(), vrVec2(), true);
    vrBody* hub = addBall(world, vrVec2(), 1.0f);
    const int spokes = 40;
    std::vector<vrBody*> rim;
    for (int i = 0; i < spokes; ++i) {
        const float a = (static_cast<float>(i) + 0.5f) * 2.0f * piF / static_cast<float>(spokes);
        vrBody* b = addBall(world, vrVec2(4.0f * std::cos(a), 4.0f * std::sin(a)), 0.1f);
        vrDistanceJointDef jd;
        jd.type = distanceJoint;
        jd.body1 = hub;
        jd.body2 = b;
        jd.localAnchor1 = vrVec2();
        jd.localAnchor2 = vrVec2();
        jd.length = 4.0f;
        jd.frequencyHz = 0.0f;
        jd.dampingRatio = 0.0f;
        ASSERT_NE(world.createJoint(jd), nullptr);
        rim.push_back(b);
    }
    for (int i = 0; i < 60 && !hub->isSleeping(); ++i) world.step(dt, 10, 8);
    ASSERT_TRUE(hub->isSleeping());

    // Between the two rim bodies either side of the -x axis, into the hub.
    vrBody* bullet = addBall(world, vrVec2(-7.0f, 0.0f), 0.05f);
    bullet->setBullet(true);
    bullet->linearVelocity = vrVec2(200.0f, 0.0f);
    world.step(dt, 10, 8);
    ASSERT_TRUE(hub->isSleeping());
    world.step(dt, 10, 8);
    EXPECT_FALSE(hub->isSleeping());
    int awake = 0;
    for (const vrBody* b : rim) awake += b->isSleeping() ? 0 : 1;
    EXPECT_EQ(awake, vrWorld::toiIslandCapacity);
    EXPECT_LT(bullet->position().x, hub->position().x - 1.0f);

    world.step(dt, 10, 8);
    for (const vrBody* b : rim) EXPECT_FALSE(b->isSleeping());
}

// Waves of bullets into a static wedge: the pass always comes to an end, nothing becomes
// infinite, no bullet goes through an arm, and the proxies stay inside the pool. (Bullets
// squeezed into the tip by the pile behind them may sink into it: that is the discrete
// solver's doing, not a missed impact.)
TEST(vrWorldContinuous, WavesOfBulletsIntoAWedgeNeverGoThroughIt) {
    test::BulletWedge scene;
    int through = 0;
    std::vector<vrVec2> before;
    for (int wave = 0; wave < 4; ++wave) {
        scene.fire();
        for (int i = 0; i < test::BulletWedge::stepsPerWave; ++i) {
            before.clear();
            for (const vrBody* b : scene.bullets) before.push_back(b->worldCenter());
            scene.step();
            ASSERT_LT(scene.world.proxyCount(), maxProxies);
            for (std::size_t k = 0; k < scene.bullets.size(); ++k) {
                const vrBody* b = scene.bullets[k];
                ASSERT_TRUE(finite(b)) << "wave " << wave << " step " << i;
                if (test::BulletWedge::throughAnArm(before[k], b->worldCenter())) ++through;
            }
        }
    }
    EXPECT_EQ(through, 0);
    // The waves did reach the wedge.
    int near = 0;
    for (const vrBody* b : scene.bullets) near += b->position().x > -25.0f ? 1 : 0;
    EXPECT_GT(near, test::BulletWedge::bulletsPerWave / 4);
}

// A bullet jammed between two static blocks closer than its own width, driven into one of
// them: the events of the pass get no further in time, and the pass ends all the same.
TEST(vrWorldContinuous, JammedBulletEndsThePass) {
    vrWorld world(bigBox(), vrVec2(), false);
    addBox(world, vrVec2(-0.55f, 0.0f), 0.5f, 2.0f, {}, 0.0f, false);
    addBox(world, vrVec2(0.55f, 0.0f), 0.5f, 2.0f, {}, 0.0f, false);
    vrBody* b = addBall(world, vrVec2(0.0f, 0.0f), 0.1f);
    b->setBullet(true);
    for (int i = 0; i < 60; ++i) {
        b->linearVelocity = vrVec2(200.0f, 37.0f);
        b->angularVelocity = 250.0f;
        world.step(dt, 3, 1);
        ASSERT_TRUE(finite(b)) << "step " << i;
    }
}

// The game's wrap-around: a ship leaves the arena's right edge, away from a static block near
// that edge which it rested against, with a second ship sitting on the block. The listener
// moves the first ship 5 units inside the left edge from inside the step. Its contact with the
// block lives on until its proxies move again, and the pass must not sweep the ship back
// across the arena into that block: it ends where the listener put it.
TEST(vrWorldContinuous, ShipWrappedAwayFromABlockItTouchedEndsWhereTheListenerPutIt) {
    const vrAABB arena = test::GameScenario::arena();
    struct Case {
        const char* name;
        bool bullets;
    };
    for (const Case& c : {Case{"plain", false}, Case{"bullets", true}}) {
        SCOPED_TRACE(c.name);
        vrWorld world(arena, vrVec2(), false);
        test::WrapAround wrap(arena);
        world.setBoundaryListener(&wrap);
        RecordingListener contacts;
        world.setContactListener(&contacts);
        addBox(world, vrVec2(395.55f, 0.0f), 1.5f, 3.0f, {}, 0.0f, false);  // right face 397.05
        auto ship = [&](vrVec2 at) {
            vrBodyDef bd(at, 0.0f);
            bd.allowFreeze = false;
            bd.isBullet = c.bullets;
            vrBody* b = world.createBody(bd);
            vrPolyDef pd(5.0f);
            pd.setAsBox(1.0f, 1.0f);
            b->createShape(pd);
            b->setMassFromShapes();
            return b;
        };
        // Against the block's right face: one step at 200 units/s takes it to 401.3, still
        // overlapping the arena, and the next one wholly out of it.
        vrBody* first = ship(vrVec2(398.0f, 0.0f));
        vrBody* second = ship(vrVec2(395.5f, 3.99f));  // on top of the block
        world.step(dt, 3, 1);
        ASSERT_EQ(wrap.calls, 0);
        ASSERT_EQ(contacts.count(RecordingListener::added), 4);  // two points each

        first->linearVelocity = vrVec2(200.0f, 0.0f);
        second->linearVelocity = vrVec2(60.0f, 0.0f);
        for (int i = 0; i < 5 && wrap.calls == 0; ++i) world.step(dt, 3, 1);
        ASSERT_EQ(wrap.calls, 1);
        // Exactly the listener's place: 5 inside the left edge, at the height it left.
        const vrVec2 put = first->position();
        EXPECT_EQ(put.x, arena.lowerBound.x + 5.0f);
        EXPECT_NEAR(put.y, 0.0f, 0.05f);
        // The next step carries it on from there.
        world.step(dt, 3, 1);
        EXPECT_NEAR(first->position().x, put.x + dt * first->linearVelocity.x, 1e-3f);
        EXPECT_GT(second->position().x, 395.5f);
        EXPECT_TRUE(finite(first) && finite(second));
    }
}

}  // namespace
}  // namespace varnel
