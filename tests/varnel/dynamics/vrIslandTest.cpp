/*
 * Checks how an island accepts, solves and puts to sleep what it is given, by filling one by hand
 * instead of letting a world build it. A world supplies the bodies, and in the runaway test
 * stepping it also produces a loaded contact. The joints are built on the stack and handed only to
 * the island, so whatever their log holds comes from the island's own calls. Bodies go in first,
 * then contacts and joints, and then solve or solveTOI runs. Results are read back from the bodies
 * and contacts themselves, which keep their state from one solve to the next.
 */
#include "varnel/dynamics/vrIsland.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/joints/vrJoint.hpp"
#include "varnel/vrStepSupport.hpp"

namespace varnel {
namespace {

// Records what the island asks of a joint; a runaway one spins body 2 far past any speed a
// simulation reaches, as a diverging solve does.
class ProbeJoint : public vrJoint {
public:
    ProbeJoint(const vrJointDef& def, std::vector<std::string>& log, bool settled,
               bool runaway = false)
        : vrJoint(def), log_(log), settled_(settled), runaway_(runaway) {}

    vrVec2 anchor1() const override { return vrVec2(); }
    vrVec2 anchor2() const override { return vrVec2(); }
    vrVec2 reactionForce(float) const override { return vrVec2(); }
    float reactionTorque(float) const override { return 0.0f; }
    void initVelocityConstraints(vrTimeStep step) override {
        // Logs the flag of the step the island passes on, which need not be the one the test
        // built.
        log_.push_back(step.warmStarting ? "init warm" : "init cold");
    }
    void solveVelocityConstraints(vrTimeStep) override {
        log_.push_back("velocity");
        // Written in every velocity pass, so the last one still leaves the huge speed behind for
        // the island to deal with.
        if (runaway_) body2()->angularVelocity = 1e9f;
    }
    bool solvePositionConstraints(float baumgarte) override {
        // 0.2f prints as "0.200000" and is cut to "0.2"; only the first decimal is compared, so
        // 0.25 would read the same.
        log_.push_back("position " + std::to_string(baumgarte).substr(0, 3));
        return settled_;
    }
    void clearImpulses() override { log_.push_back("clear"); }

private:
    // Held by reference, so the log must outlive the joint; the tests declare it first.
    std::vector<std::string>& log_;
    // The fixed answer to every position pass: false keeps the joint unsettled however many passes
    // run.
    bool settled_;
    bool runaway_;
};

vrTimeStep stepOf(bool warm) {
    vrTimeStep s;
    s.dt = 1.0f / 60.0f;
    s.inv_dt = 60.0f;
    // The two counts differ, so a log would show one being used in place of the other.
    s.velocityIterations = 2;
    s.positionIterations = 3;
    s.warmStarting = warm;
    return s;
}

TEST(vrIsland, AddsStopAtTheCapacity) {
    vrWorld world(test::bigBox(), vrVec2(), false);
    vrBody* a = test::addBall(world, vrVec2(), 0.5f);
    vrBody* b = test::addBall(world, vrVec2(5, 0), 0.5f);
    std::vector<std::string> log;
    vrJointDef def;
    def.body1 = a;
    def.body2 = b;
    ProbeJoint j1(def, log, true), j2(def, log, true);
    vrIsland island(1, 0, 1, nullptr);
    EXPECT_TRUE(island.addBody(a));
    EXPECT_FALSE(island.addBody(b));
    EXPECT_EQ(a->islandIndex(), 0);
    // The contact capacity is 0, so the null pointer has to be refused, not stored.
    EXPECT_FALSE(island.addContact(nullptr));
    EXPECT_TRUE(island.addJoint(&j1));
    EXPECT_FALSE(island.addJoint(&j2));
    EXPECT_EQ(island.bodyCount, 1);
    EXPECT_EQ(island.jointCount, 1);
    island.clear();
    EXPECT_TRUE(island.addBody(b));
    // Clearing restarts the numbering: b takes index 0, which a held before.
    EXPECT_EQ(b->islandIndex(), 0);
}

TEST(vrIsland, DrivesItsJointsThroughEveryPass) {
    struct Case {
        const char* name;
        bool toi;
        bool settled;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"discrete, joint settled: one position pass",
         false,
         true,
         {"init cold", "velocity", "velocity", "position 0.2"}},
        {"discrete, joint unsettled: every position pass",
         false,
         false,
         {"init cold", "velocity", "velocity", "position 0.2", "position 0.2", "position 0.2"}},
        {"sub-step: warm, factor 0, stops with the contacts",
         true,
         false,
         {"init warm", "velocity", "velocity", "position 0.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrWorld world(test::bigBox(), vrVec2(), false);
        vrBody* a = test::addBall(world, vrVec2(), 0.5f);
        vrBody* b = test::addBall(world, vrVec2(5, 0), 0.5f);
        std::vector<std::string> log;
        vrJointDef def;
        def.body1 = a;
        def.body2 = b;
        ProbeJoint joint(def, log, c.settled);
        vrIsland island(2, 0, 1, nullptr);
        island.addBody(a);
        island.addBody(b);
        island.addJoint(&joint);
        if (c.toi) {
            // The step passed in is cold, yet "init warm" is expected: solveTOI chooses warm
            // starting itself. With no contacts in the island, one position pass is enough
            // although the joint reports unsettled.
            island.solveTOI(stepOf(false));
        } else {
            island.solve(stepOf(false), vrVec2(), false);
        }
        EXPECT_EQ(log, c.expected);
    }
}

TEST(vrIsland, ARunawayClearsTheImpulsesItsJointsAndContactsWouldWarmStartFrom) {
    // A ball resting on the ground, so that its contact carries an impulse, and a joint from
    // it whose solve runs away.
    vrWorld world(test::bigBox(), vrVec2(0.0f, -10.0f), false);
    vrBody* ground = test::addGround(world);
    vrBody* ball = test::addBall(world, vrVec2(0.0f, 0.5f), 0.5f);
    vrBody* other = test::addBall(world, vrVec2(5.0f, 0.5f), 0.5f);
    for (int i = 0; i < 10; ++i) world.step(1.0f / 60.0f, 10, 8);
    vrContact* contact = nullptr;
    for (vrContact* c = world.contactList; c; c = c->next) {
        // Either shape may be the ball's, so both sides are checked. The other ball is 5 away, too
        // far to touch this one.
        if (c->shape1()->body == ball || c->shape2()->body == ball) contact = c;
    }
    ASSERT_NE(contact, nullptr);
    ASSERT_GT(contact->manifold.points[0].normalImpulse, 0.0f);

    // Both runs share the bodies and the contact. The calm one goes first, since the runaway one
    // leaves zero impulses and a spinning body behind.
    for (bool runaway : {false, true}) {
        SCOPED_TRACE(runaway ? "runaway" : "calm");
        std::vector<std::string> log;
        vrJointDef def;
        def.body1 = ball;
        def.body2 = other;
        ProbeJoint joint(def, log, true, runaway);
        vrIsland island(3, 1, 1, nullptr);
        island.addBody(ground);
        island.addBody(ball);
        island.addBody(other);
        island.addContact(contact);
        island.addJoint(&joint);
        island.solve(stepOf(true), vrVec2(0.0f, -10.0f), false);
        if (runaway) {
            // "clear" comes once, after the last velocity pass and before the position pass,
            // though the speed was set in both velocity passes.
            EXPECT_EQ(log, (std::vector<std::string>{"init warm", "velocity", "velocity", "clear",
                                                     "position 0.2"}));
            // The 1e9 set by the joint has been cut down to the limit.
            EXPECT_EQ(other->angularVelocity, runawayAngularVelocity);
            EXPECT_EQ(contact->manifold.points[0].normalImpulse, 0.0f);
            EXPECT_EQ(contact->manifold.points[0].tangentImpulse, 0.0f);
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"init warm", "velocity", "velocity",
                                                     "position 0.2"}));
            EXPECT_GT(contact->manifold.points[0].normalImpulse, 0.0f);
        }
    }
}

TEST(vrIsland, RestedIslandSleepsAsAWholeStaticMembersToo) {
    vrWorld world(test::bigBox(), vrVec2(), true);
    vrBody* ground = test::addGround(world);
    vrBody* a = test::addBall(world, vrVec2(0, 3), 0.5f);
    vrIsland island(2, 0, 0, nullptr);
    island.addBody(ground);
    island.addBody(a);
    vrTimeStep s = stepOf(true);
    // With no gravity the ball hangs still and gathers rest time: 29 steps of 1/60 make about
    // 0.483 s, still too short, and the 30th brings it to about 0.5 s.
    for (int i = 0; i < 29; ++i) island.solve(s, vrVec2(), true);
    EXPECT_FALSE(a->isSleeping());
    island.solve(s, vrVec2(), true);
    EXPECT_TRUE(a->isSleeping());
    // The ground sleeps on the ball's rest time, since its own stays at zero and must not hold the
    // island awake.
    EXPECT_TRUE(ground->isSleeping());
    EXPECT_EQ(ground->sleepTime(), 0.0f);  // static bodies keep no time of their own
}

}  // namespace
}  // namespace varnel
