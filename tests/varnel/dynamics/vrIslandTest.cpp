#include "varnel/dynamics/vrIsland.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "varnel/dynamics/joints/vrJoint.hpp"
#include "varnel/vrStepSupport.hpp"

namespace varnel {
namespace {

// Records what the island asks of a joint.
class ProbeJoint : public vrJoint {
public:
    ProbeJoint(const vrJointDef& def, std::vector<std::string>& log, bool settled)
        : vrJoint(def), log_(log), settled_(settled) {}

    vrVec2 anchor1() const override { return vrVec2(); }
    vrVec2 anchor2() const override { return vrVec2(); }
    vrVec2 reactionForce(float) const override { return vrVec2(); }
    float reactionTorque(float) const override { return 0.0f; }
    void initVelocityConstraints(vrTimeStep step) override {
        log_.push_back(step.warmStarting ? "init warm" : "init cold");
    }
    void solveVelocityConstraints(vrTimeStep) override { log_.push_back("velocity"); }
    bool solvePositionConstraints(float baumgarte) override {
        log_.push_back("position " + std::to_string(baumgarte).substr(0, 3));
        return settled_;
    }

private:
    std::vector<std::string>& log_;
    bool settled_;
};

vrTimeStep stepOf(bool warm) {
    vrTimeStep s;
    s.dt = 1.0f / 60.0f;
    s.inv_dt = 60.0f;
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
    EXPECT_FALSE(island.addContact(nullptr));
    EXPECT_TRUE(island.addJoint(&j1));
    EXPECT_FALSE(island.addJoint(&j2));
    EXPECT_EQ(island.bodyCount, 1);
    EXPECT_EQ(island.jointCount, 1);
    island.clear();
    EXPECT_TRUE(island.addBody(b));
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
            island.solveTOI(stepOf(false));
        } else {
            island.solve(stepOf(false), vrVec2(), false);
        }
        EXPECT_EQ(log, c.expected);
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
    for (int i = 0; i < 29; ++i) island.solve(s, vrVec2(), true);
    EXPECT_FALSE(a->isSleeping());
    island.solve(s, vrVec2(), true);
    EXPECT_TRUE(a->isSleeping());
    EXPECT_TRUE(ground->isSleeping());
    EXPECT_EQ(ground->sleepTime(), 0.0f);  // static bodies keep no time of their own
}

}  // namespace
}  // namespace varnel
