/*
 * Steps small worlds with a box on a straight axis and checks what the joint leaves behind:
 * translation, speed, limit state and reported impulses. The typed fixture takes its definition
 * and joint types from a Kind, so the shared motor and limit cases run for both joints, while the
 * last two tests use the prismatic joint alone. A definition is built and edited first, then
 * handed to create, and the results are read after stepping. Tolerances are mostly multiples of
 * linearSlop or angularSlop, because the position solver may leave an error of that size.
 */
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "varnel/dynamics/joints/JointTestWorld.hpp"
#include "varnel/dynamics/joints/SliderKinds.hpp"

namespace varnel {
namespace {

using test::JointTestWorld;

// The sliding behaviour the prismatic and line joints share, for both.
// A box of mass 1 on a horizontal axis through the ground, no gravity unless asked.
template <class Kind>
class SliderTest : public ::testing::Test {
protected:
    using Def = typename Kind::Def;
    using Joint = typename Kind::Joint;

    explicit SliderTest(vrVec2 gravity = vrVec2(0, 0)) : w(gravity) {}

    Def definition() {
        Def def;
        def.type = Kind::type;
        def.body1 = w.ground();
        def.body2 = slider;
        def.localAxis1 = vrVec2(1.0f, 0.0f);
        Kind::fill(def);
        return def;
    }

    Def motor(float speed, float force) {
        Def def = definition();
        def.enableMotor = true;
        def.motorSpeed = speed;
        def.maxMotorForce = force;
        return def;
    }

    Joint* create(const Def& def) { return w.template create<Joint>(def); }

    // Must stay declared before slider, whose initializer builds its box in this world; members
    // are constructed in declaration order.
    JointTestWorld w;
    vrBody* slider = w.box(vrVec2(0, 0), 0.5f, 0.5f);
};

using SliderKinds = ::testing::Types<test::PrismaticKind, test::LineKind>;
TYPED_TEST_SUITE(SliderTest, SliderKinds);

TYPED_TEST(SliderTest, MotorOfAnyForceMovesTheBody) {
    ASSERT_FLOAT_EQ(this->slider->mass(), 1.0f);
    const float speed = 5.0f;
    // A fresh world per force keeps the speed gained in one case out of the next, so the fixture's
    // own slider is left unused here.
    for (float force : {10.0f, 100.0f, 127.0f, 1000.0f}) {
        SCOPED_TRACE(force);
        JointTestWorld fresh(vrVec2(0, 0));
        vrBody* b = fresh.box(vrVec2(0, 0), 0.5f, 0.5f);
        auto def = this->motor(speed, force);
        def.body1 = fresh.ground();
        def.body2 = b;
        auto* j = fresh.create<typename TypeParam::Joint>(def);
        EXPECT_EQ(j->maxMotorForce, force);
        fresh.step(30);
        // At mass 1 the speed gained is force times time: force 10 gives 10 * 30 * stepDt, and the
        // min caps stronger motors at the target speed of 5.
        const float expected = std::min(speed, force * 30.0f * test::stepDt);
        EXPECT_NEAR(b->linearVelocity.x, expected, 0.01f * expected);
        EXPECT_NEAR(j->jointSpeed(), expected, 0.01f * expected);
        EXPECT_NEAR(j->jointTranslation(), b->worldCenter().x, 1e-5f);
        EXPECT_NEAR(b->worldCenter().y, 0.0f, 1e-5f);
    }
}

// A negative force is clamped to 0 both when the joint is built and in the setter. The motor stays
// enabled but has nothing to push with, so the speed is exactly 0.
TYPED_TEST(SliderTest, MotorForceIsStoredAsGivenNegativeAsNothing) {
    auto* j = this->create(this->motor(5.0f, -20.0f));
    EXPECT_EQ(j->maxMotorForce, 0.0f);
    this->w.step(30);
    EXPECT_EQ(this->slider->linearVelocity.x, 0.0f);

    j->setMaxMotorForce(10.0f);
    EXPECT_EQ(j->maxMotorForce, 10.0f);
    this->w.step(30);
    EXPECT_NEAR(this->slider->linearVelocity.x, 10.0f * 30.0f * test::stepDt, 0.05f);
    // The accumulated motor impulse, unscaled: dt * force while saturated.
    EXPECT_NEAR(j->motorForce(), test::stepDt * 10.0f, 1e-6f);

    j->setMaxMotorForce(-1.0f);
    EXPECT_EQ(j->maxMotorForce, 0.0f);
}

TYPED_TEST(SliderTest, UpperLimitStopsTheMotor) {
    auto def = this->motor(2.0f, 100.0f);
    def.enableLimit = true;
    def.lowerTranslation = -1.0f;
    def.upperTranslation = 3.0f;
    auto* j = this->create(def);
    // The end position alone would hide an overshoot that was corrected later, so the largest
    // translation of the whole run is kept.
    float farthest = 0.0f;
    for (int i = 0; i < 240; ++i) {
        this->w.step();
        farthest = std::max(farthest, j->jointTranslation());
    }
    EXPECT_EQ(j->limitState, atUpperLimit);
    EXPECT_NEAR(j->jointTranslation(), 3.0f, 2.0f * linearSlop);
    EXPECT_LT(farthest, 3.0f + 2.0f * linearSlop);
    EXPECT_NEAR(this->slider->linearVelocity.x, 0.0f, 1e-3f);
    // The motor pushes with all it has; the limit pushes back as hard.
    EXPECT_NEAR(j->reactionForce(1.0f / test::stepDt).x, 0.0f, 1e-2f);

    // Reversed, it runs down to the lower limit.
    j->setMotorSpeed(-2.0f);
    // The way back is 4 units, from 3 to -1, at the motor's 2 units per second.
    this->w.step(240);
    EXPECT_EQ(j->limitState, atLowerLimit);
    EXPECT_NEAR(j->jointTranslation(), -1.0f, 2.0f * linearSlop);
}

TYPED_TEST(SliderTest, DisabledLimitKeepsItsStateButActsNoMore) {
    auto def = this->motor(2.0f, 100.0f);
    def.enableLimit = true;
    def.lowerTranslation = -1.0f;
    def.upperTranslation = 1.0f;
    auto* j = this->create(def);
    this->w.step(120);
    ASSERT_EQ(j->limitState, atUpperLimit);
    // Put to sleep first, so that the check after enableLimit proves that the call itself woke the
    // body.
    this->slider->putToSleep();
    j->enableLimit(false);
    EXPECT_FALSE(this->slider->isSleeping());
    EXPECT_FALSE(j->isLimitEnabled());
    this->w.step(60);
    // The state is left over from the last step with the limit on; it must not be read as "at the
    // limit" without asking isLimitEnabled too.
    EXPECT_EQ(j->limitState, atUpperLimit);
    EXPECT_GT(j->jointTranslation(), 2.5f);
}

// Equal limits hold the body at their value against a pull along the axis.
template <class Kind>
class PulledSliderTest : public SliderTest<Kind> {
protected:
    // Gravity points along -x, the joint's own axis, so the limit alone has to carry the weight.
    PulledSliderTest() : SliderTest<Kind>(vrVec2(-10.0f, 0.0f)) {}
};
TYPED_TEST_SUITE(PulledSliderTest, SliderKinds);

TYPED_TEST(PulledSliderTest, EqualLimitsHoldTheirValue) {
    // One start on the limit, one below it and one above, so the joint has to pull the body in
    // from both sides.
    for (float start : {2.0f, 1.5f, 2.4f}) {
        SCOPED_TRACE(start);
        this->slider->setPosition(vrVec2(start, 0.0f));
        this->slider->linearVelocity = vrVec2(0, 0);
        auto def = this->definition();
        def.enableLimit = true;
        def.lowerTranslation = 2.0f;
        // The limits differ by 0.005 and still count as equal; the body is then held at the lower
        // value, 2.0.
        def.upperTranslation = 2.005f;
        auto* j = this->create(def);
        this->w.step(120);
        EXPECT_EQ(j->limitState, equalLimits);
        EXPECT_NEAR(j->jointTranslation(), 2.0f, linearSlop);
        // The slider is reused by the next start, and a joint left in place would go on acting on
        // it.
        this->w.world.destroyJoint(j);
    }
}

TEST(PrismaticJointTest, HoldsTheRelativeAngle) {
    JointTestWorld w(vrVec2(0, -10));
    vrBody* slider = w.box(vrVec2(0, 0), 0.5f, 0.5f, 0.3f);
    vrPrismaticJointDef def;
    def.type = prismaticJoint;
    def.body1 = w.ground();
    def.body2 = slider;
    const float h = std::sqrt(0.5f);
    def.localAxis1 = vrVec2(h, h);
    // Matches the angle the box was built with, so the joint starts with no angular error to
    // correct.
    def.referenceAngle = 0.3f;
    auto* j = w.create<vrPrismaticJoint>(def);
    // Spin and torque both try to turn the box; the angle is checked after every step because a
    // brief twist would not show at the end.
    slider->angularVelocity = 4.0f;
    slider->applyTorque(50.0f);
    for (int i = 0; i < 60; ++i) {
        w.step();
        EXPECT_NEAR(slider->angle(), 0.3f, angularSlop);
    }
    // Gravity pulls it down and to the left along the diagonal, not off it.
    const vrVec2 c = slider->worldCenter();
    EXPECT_NEAR(c.x, c.y, 2.0f * linearSlop);
    EXPECT_LT(c.x, -1.0f);
    // The second axis is the first turned a quarter counter-clockwise: (h, h) becomes (-h, h).
    EXPECT_EQ(j->localYAxis1(), vrVec2(-h, h));
    EXPECT_NEAR(j->reactionTorque(60.0f), 0.0f, 1e-3f);
}

TEST(PrismaticJointTest, FixedRotationBodySlidesWithoutNaN) {
    JointTestWorld w(vrVec2(0, -10));
    vrBodyDef bd(vrVec2(0, 0));
    bd.fixedRotation = true;
    vrBody* slider = w.world.createBody(bd);
    vrPolyDef shape(1.0f);
    shape.setAsBox(0.5f, 0.5f);
    slider->createShape(shape);
    // Without this the body would keep its zero mass, count as static and not slide at all.
    slider->setMassFromShapes();
    // With no inverse inertia the joint's angular terms have nothing to divide by, which is the
    // case this test is about.
    ASSERT_EQ(slider->invInertia(), 0.0f);
    vrPrismaticJointDef def;
    def.type = prismaticJoint;
    def.body1 = w.ground();
    def.body2 = slider;
    def.localAxis1 = vrVec2(1.0f, 0.0f);
    def.referenceAngle = 0.0f;
    def.enableMotor = true;
    def.motorSpeed = 1.0f;
    def.maxMotorForce = 100.0f;
    def.enableLimit = true;
    def.lowerTranslation = -1.0f;
    def.upperTranslation = 0.5f;
    auto* j = w.create<vrPrismaticJoint>(def);
    w.step(60);
    EXPECT_TRUE(slider->worldCenter().isValid());
    EXPECT_NEAR(slider->worldCenter().y, 0.0f, linearSlop);  // held against gravity
    EXPECT_NEAR(j->jointTranslation(), 0.5f, 2.0f * linearSlop);
    EXPECT_EQ(j->limitState, atUpperLimit);
}

}  // namespace
}  // namespace varnel
