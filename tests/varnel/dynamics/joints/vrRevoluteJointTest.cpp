/*
 * Pins a bar to the ground under gravity and a wheel to an axle without it, then checks the pin,
 * the angle limits and the motor by stepping the world. The hinged bar covers limits, whose
 * impulse has to carry weight, and the wheel covers the motor, where the expected speeds follow
 * directly from torque and inertia. Two free-standing tests cover a body that cannot rotate and a
 * pin pulled far apart, the latter by calling the position solver directly. Angles are written in
 * degrees and converted, since the joint works in radians.
 */
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel/dynamics/joints/JointTestWorld.hpp"

namespace varnel {
namespace {

using test::degrees;
using test::JointTestWorld;

// A bar of length 4 pinned to the ground at its left end, horizontal at first, under gravity.
class HingedBarTest : public ::testing::Test, protected JointTestWorld {
protected:
    HingedBarTest() { bar = box(pivot + vrVec2(2.0f, 0.0f), 2.0f, 0.1f); }

    // The pin sits at the bar's left end, (-2, 0) in its own coordinates, which is the pivot while
    // the bar is level. The joint therefore starts closed and at angle 0.
    vrRevoluteJoint* hinge(bool limit, float lower, float upper) {
        vrRevoluteJointDef def;
        def.type = revoluteJoint;
        def.body1 = ground();
        def.body2 = bar;
        def.localAnchor1 = pivot;
        def.localAnchor2 = vrVec2(-2.0f, 0.0f);
        def.enableLimit = limit;
        def.lowerAngle = lower;
        def.upperAngle = upper;
        return create<vrRevoluteJoint>(def);
    }

    // The two anchors are one point in an ideal joint, so their distance is the error the solver
    // has left.
    float pinGap(const vrRevoluteJoint* j) const { return distance(j->anchor1(), j->anchor2()); }

    const vrVec2 pivot = vrVec2(0.0f, 10.0f);
    vrBody* bar = nullptr;
};

TEST_F(HingedBarTest, WithoutLimitTheBarSwingsDownOnItsPin) {
    vrRevoluteJoint* j = hinge(false, 0.0f, 0.0f);
    float lowest = 0.0f;
    // The lowest angle is recorded on the way, because the bar swings back up again and its final
    // angle would depend on the step count.
    for (int i = 0; i < 120; ++i) {
        step();
        lowest = std::min(lowest, j->jointAngle());
        EXPECT_LT(pinGap(j), linearSlop);
    }
    EXPECT_LT(lowest, degrees(-150.0f));  // past the vertical
    EXPECT_EQ(j->limitState, inactiveLimit);
}

TEST_F(HingedBarTest, LowerLimitHoldsTheBarAndCarriesItsWeight) {
    vrRevoluteJoint* j = hinge(true, degrees(-30.0f), degrees(30.0f));
    step(120);
    EXPECT_EQ(j->limitState, atLowerLimit);
    EXPECT_NEAR(j->jointAngle(), degrees(-30.0f), angularSlop);
    EXPECT_LT(pinGap(j), linearSlop);

    // At rest on the limit, the limit impulse holds the bar's weight about the pin from step
    // to step: torque m g (L/2) cos 30.
    const float weightTorque = bar->mass() * 10.0f * 2.0f * std::cos(degrees(30.0f));
    // Read before one more step: the accumulated impulse should carry over and stay nearly the
    // same, not be built up anew.
    const float held = j->impulse.z;
    step();
    EXPECT_NEAR(j->reactionTorque(1.0f / test::stepDt), weightTorque, 0.02f * weightTorque);
    EXPECT_NEAR(j->impulse.z, held, 0.02f * std::fabs(held));
    // And the pin holds the weight itself.
    EXPECT_NEAR(j->reactionForce(1.0f / test::stepDt).y, bar->mass() * 10.0f,
                0.02f * bar->mass() * 10.0f);
}

TEST_F(HingedBarTest, UpperLimitStopsARisingBar) {
    vrRevoluteJoint* j = hinge(true, degrees(-30.0f), degrees(20.0f));
    bar->angularVelocity = 6.0f;  // flung upwards
    // Matches the spin about the pin: 6 rad/s at 2 units from the pivot is 12 upwards. Any other
    // value would make the pin spend its first step correcting the mismatch.
    bar->linearVelocity = vrVec2(0.0f, 12.0f);
    // In radians this is about -57 degrees, below the lower limit, so the first step replaces it.
    float highest = -1.0f;
    for (int i = 0; i < 40; ++i) {
        step();
        highest = std::max(highest, j->jointAngle());
    }
    EXPECT_LT(highest, degrees(20.0f) + 2.0f * angularSlop);
    // Shows that the bar really rose to the limit; without it a bar that barely moved would pass.
    EXPECT_GT(highest, degrees(15.0f));
}

// Equal limits hold the bar at their value, whatever gravity and the motor ask, and from a
// start away from it.
TEST_F(HingedBarTest, EqualLimitsHoldTheirAngle) {
    struct Case {
        float limit;
        float start;
    };
    // The second case starts 5 degrees below its limit and has to be pulled up; the others start
    // on it.
    const Case cases[] = {{30.0f, 30.0f}, {30.0f, 25.0f}, {-45.0f, -45.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        JointTestWorld w;
        vrBody* b = w.box(vrVec2(2.0f, 10.0f), 2.0f, 0.1f);
        // This is the bar's centre, 2 units from the pivot along the start angle, so that its left
        // end lies on the pin. At 30 degrees it is about (1.73, 11).
        const vrVec2 tip =
            pivot + 2.0f * vrVec2(std::cos(degrees(c.start)), std::sin(degrees(c.start)));
        b->setAngle(degrees(c.start));
        b->setPosition(tip);
        vrRevoluteJointDef def;
        def.type = revoluteJoint;
        def.body1 = w.ground();
        def.body2 = b;
        def.localAnchor1 = pivot;
        def.localAnchor2 = vrVec2(-2.0f, 0.0f);
        def.enableLimit = true;
        def.lowerAngle = def.upperAngle = degrees(c.limit);
        def.enableMotor = true;  // does nothing between equal limits
        def.motorSpeed = 5.0f;
        def.maxMotorTorque = 1000.0f;
        auto* j = w.create<vrRevoluteJoint>(def);
        w.step(120);
        EXPECT_EQ(j->limitState, equalLimits);
        EXPECT_NEAR(j->jointAngle(), degrees(c.limit), 0.5f * angularSlop);
        EXPECT_EQ(j->motorTorque(), 0.0f);
        EXPECT_LT(distance(j->anchor1(), j->anchor2()), linearSlop);
    }
}

TEST_F(HingedBarTest, LimitsWithinFourDegreesCountAsEqual) {
    // The two limits are 3.9 degrees apart. The joint treats so narrow a range as one fixed angle,
    // because a bar inside it would flip between the two limits.
    vrRevoluteJoint* j = hinge(true, degrees(10.0f), degrees(13.9f));
    step();
    EXPECT_EQ(j->limitState, equalLimits);
    // The next step works the state out afresh from the new limits, so equalLimits does not stick.
    j->setLimits(degrees(-30.0f), degrees(30.0f));
    step();
    EXPECT_EQ(j->limitState, inactiveLimit);
}

TEST_F(HingedBarTest, DisabledLimitKeepsItsStateButActsNoMore) {
    vrRevoluteJoint* j = hinge(true, degrees(-30.0f), degrees(30.0f));
    step(60);
    ASSERT_EQ(j->limitState, atLowerLimit);
    j->enableLimit(false);
    step(60);
    EXPECT_EQ(j->limitState, atLowerLimit);
    // Twice as far down as the disabled limit, although limitState still names it.
    EXPECT_LT(j->jointAngle(), degrees(-60.0f));
}

// A wheel on an axle at its centre, no gravity.
class WheelMotorTest : public ::testing::Test, protected JointTestWorld {
protected:
    WheelMotorTest() : JointTestWorld(vrVec2(0, 0)) { wheel = circle(vrVec2(0, 0), 1.0f); }

    // Both local anchors keep their defaults, which puts the pin at the ground's origin and the
    // wheel's centre.
    vrRevoluteJoint* axle(float speed, float maxTorque) {
        vrRevoluteJointDef def;
        def.type = revoluteJoint;
        def.body1 = ground();
        def.body2 = wheel;
        def.enableMotor = true;
        def.motorSpeed = speed;
        def.maxMotorTorque = maxTorque;
        return create<vrRevoluteJoint>(def);
    }

    vrBody* wheel = nullptr;
};

TEST_F(WheelMotorTest, StrongMotorReachesItsSpeed) {
    vrRevoluteJoint* j = axle(3.0f, 1000.0f);
    step(10);
    EXPECT_NEAR(wheel->angularVelocity, 3.0f, 1e-4f);
    EXPECT_NEAR(j->jointSpeed(), 3.0f, 1e-4f);
    // Ten full steps at 3 rad/s: the motor has to reach its speed within the first step, or the
    // angle would fall short.
    EXPECT_NEAR(j->jointAngle(), 10.0f * test::stepDt * 3.0f, 1e-4f);
    EXPECT_VEC_NEAR(wheel->worldCenter(), vrVec2(0, 0), 1e-6f);
}

TEST_F(WheelMotorTest, WeakMotorAcceleratesByItsTorque) {
    const float torque = 2.0f;
    vrRevoluteJoint* j = axle(100.0f, torque);
    step(30);
    // Saturated every step: the accumulated impulse is dt * torque, not divided by dt.
    EXPECT_NEAR(j->motorTorque(), test::stepDt * torque, 1e-6f);
    // The target of 100 is out of reach, so each step adds stepDt * torque * invInertia and 30
    // steps add 30 times that.
    EXPECT_NEAR(wheel->angularVelocity, 30.0f * test::stepDt * torque * wheel->invInertia(), 1e-4f);

    // The same torque now acts the other way for as many steps, which brings the wheel back to
    // rest.
    j->setMotorSpeed(-100.0f);
    step(30);
    EXPECT_NEAR(wheel->angularVelocity, 0.0f, 1e-4f);
    EXPECT_EQ(j->motorSpeed(), -100.0f);
}

TEST_F(WheelMotorTest, SettersWakeBothBodies) {
    vrRevoluteJoint* j = axle(1.0f, 1.0f);
    // The plus turns each lambda into a plain function pointer; as lambdas they would have
    // different types and could not share one list.
    const auto setters = {
        +[](vrRevoluteJoint* r) { r->enableMotor(false); },
        +[](vrRevoluteJoint* r) { r->setMotorSpeed(2.0f); },
        +[](vrRevoluteJoint* r) { r->setMaxMotorTorque(2.0f); },
        +[](vrRevoluteJoint* r) { r->enableLimit(true); },
        +[](vrRevoluteJoint* r) { r->setLimits(-1.0f, 1.0f); },
    };
    for (auto set : setters) {
        // Both bodies are put to sleep again for each setter, since the one before has just woken
        // them.
        wheel->putToSleep();
        ground()->putToSleep();
        set(j);
        EXPECT_FALSE(wheel->isSleeping());
        EXPECT_FALSE(ground()->isSleeping());
    }
    // What the setters left behind, in the order they ran: motor off, limit on, limits -1 to 1.
    EXPECT_FALSE(j->isMotorEnabled());
    EXPECT_TRUE(j->isLimitEnabled());
    EXPECT_EQ(j->lowerLimit(), -1.0f);
    EXPECT_EQ(j->upperLimit(), 1.0f);
}

TEST(RevoluteJointTest, FixedRotationBodiesGiveNoNaN) {
    JointTestWorld w;
    // The definition is filled in by a lambda called on the spot, because fixedRotation is set as
    // a field and not through the constructor.
    vrBody* b = w.world.createBody([] {
        vrBodyDef d(vrVec2(2.0f, 10.0f));
        d.fixedRotation = true;
        return d;
    }());
    b->createShape(vrCircleDef(1.0f, 0.5f));
    b->setMassFromShapes();
    ASSERT_EQ(b->invInertia(), 0.0f);
    vrRevoluteJointDef def;
    def.type = revoluteJoint;
    def.body1 = w.ground();
    def.body2 = b;
    def.localAnchor1 = vrVec2(0.0f, 10.0f);
    def.localAnchor2 = vrVec2(-2.0f, 0.0f);
    def.enableLimit = true;
    // Equal limits and a motor at once, so that both angular parts of the joint meet a body with
    // no inverse inertia.
    def.lowerAngle = def.upperAngle = 0.0f;
    def.enableMotor = true;
    def.motorSpeed = 0.0f;
    def.maxMotorTorque = 10.0f;
    auto* j = w.create<vrRevoluteJoint>(def);
    w.step(30);
    EXPECT_TRUE(b->worldCenter().isValid());
    EXPECT_TRUE(std::isfinite(b->angularVelocity));
    EXPECT_TRUE(std::isfinite(j->impulse.z));
    EXPECT_LT(distance(j->anchor1(), j->anchor2()), linearSlop);
}

TEST(RevoluteJointTest, PinPulledFarApartIsClosedInOnePass) {
    JointTestWorld w(vrVec2(0, 0));
    vrBody* b = w.circle(vrVec2(0, 0), 0.5f);
    vrRevoluteJointDef def;
    def.type = revoluteJoint;
    def.body1 = w.ground();
    def.body2 = b;
    auto* j = w.create<vrRevoluteJoint>(def);
    b->setPosition(vrVec2(1.0f, 0.0f));  // 20 times the allowed stretch
    // The result reports the error found on entry, not the one left behind: the first call closes
    // the gap and still answers false, the second finds it closed and answers true.
    EXPECT_FALSE(j->solvePositionConstraints(0.2f));
    EXPECT_LT(b->worldCenter().length(), 1e-5f);
    EXPECT_TRUE(j->solvePositionConstraints(0.2f));
}

}  // namespace
}  // namespace varnel
