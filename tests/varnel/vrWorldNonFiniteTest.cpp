// One bad number must not spread: a static body takes nothing from what rests on it or hangs
// from it, the interface refuses numbers it cannot use and leaves the world as it was, and a
// destruction listener cannot pull the world apart under a destroy call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/common/vrChecks.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrGearJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrMouseJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrTethers.hpp"

namespace varnel {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float dt = 1.0f / 60.0f;

bool finite(const vrBody* b) {
    return b->transform.position.isValid() && b->transform.R.col1.isValid() &&
           b->sweep.c.isValid() && std::isfinite(b->sweep.a) && b->linearVelocity.isValid() &&
           std::isfinite(b->angularVelocity);
}

std::vector<test::Pose> poses(const vrWorld& world) {
    std::vector<test::Pose> out;
    for (const vrBody* b = world.bodyList(); b; b = b->next) out.emplace_back(b);
    return out;
}

// A stack of three boxes on a wide static ground, and a box resting far from it on the same
// ground.
struct StackScene {
    StackScene() : world(test::bigBox(), vrVec2(0.0f, -10.0f), false) {
        ground = test::addGround(world, 0.0f, 60.0f);
        for (int i = 0; i < 3; ++i) {
            stack.push_back(
                test::addBox(world, vrVec2(0.0f, 0.5f + static_cast<float>(i)), 0.5f, 0.5f));
        }
        far = test::addBox(world, vrVec2(40.0f, 0.5f), 0.5f, 0.5f);
        // Settled, so that every contact touches.
        for (int i = 0; i < 30; ++i) world.step(dt, 10, 8);
    }

    vrWorld world;
    vrBody* ground = nullptr;
    std::vector<vrBody*> stack;
    vrBody* far = nullptr;
};

TEST(NonFiniteSpread, AStackWithANaNBodyLeavesTheGroundAndTheFarBodyAlone) {
    // How the bad number gets into the middle box: the checked setters refuse it, a direct
    // write of the public fields does not.
    const struct {
        const char* name;
        std::function<void(vrBody*)> set;
        std::function<void(vrBody*)> write;
    } routes[] = {
        {"linear velocity", [](vrBody* b) { b->setLinearVelocity(vrVec2(nan, 0.0f)); },
         [](vrBody* b) { b->linearVelocity = vrVec2(nan, 0.0f); }},
        {"angular velocity", [](vrBody* b) { b->setAngularVelocity(nan); },
         [](vrBody* b) { b->angularVelocity = nan; }},
        {"position", [](vrBody* b) { b->setPosition(vrVec2(0.0f, nan)); },
         [](vrBody* b) { b->sweep.c = vrVec2(0.0f, nan); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        StackScene scene;
        vrBody* bad = scene.stack[1];
        const std::vector<test::Pose> before = poses(scene.world);
        EXPECT_THROW(route.set(bad), vrInvalidValueException);
        EXPECT_EQ(poses(scene.world), before);

        route.write(bad);
        const test::Pose ground(scene.ground);
        for (int i = 0; i < 100; ++i) scene.world.step(dt, 10, 8);
        EXPECT_EQ(test::Pose(scene.ground), ground);
        EXPECT_TRUE(finite(scene.far));
        EXPECT_NEAR(scene.far->worldCenter().y, 0.5f, 0.02f);
        EXPECT_FALSE(finite(scene.stack[0]));  // it did spread where it touches
    }
}

TEST(NonFiniteSpread, NoJointKindCarriesANaNBodyIntoTheGround) {
    const vrJointType kinds[] = {distanceJoint, revoluteJoint, prismaticJoint, lineJoint,
                                 pulleyJoint};
    for (vrJointType kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        StackScene scene;
        // A second body hangs from the ground by its own joint of the same kind.
        vrBody* bad = test::addBall(scene.world, vrVec2(-10.0f, 5.0f), 0.5f);
        vrBody* good = test::addBall(scene.world, vrVec2(10.0f, 5.0f), 0.5f);
        ASSERT_NE(test::tether(scene.world, kind, scene.ground, bad), nullptr);
        ASSERT_NE(test::tether(scene.world, kind, scene.ground, good), nullptr);
        bad->linearVelocity = vrVec2(nan, nan);
        const test::Pose ground(scene.ground);
        for (int i = 0; i < 100; ++i) scene.world.step(dt, 10, 8);
        EXPECT_EQ(test::Pose(scene.ground), ground);
        EXPECT_TRUE(finite(good));
        EXPECT_TRUE(finite(scene.far));
    }
}

// A world with one of everything the refused calls act on.
struct Fixture {
    Fixture() : world(test::bigBox(), vrVec2(0.0f, -10.0f), false) {
        ground = test::addGround(world);
        box = test::addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
        ball = test::addBall(world, vrVec2(3.0f, 2.0f), 0.5f);
        pin = static_cast<vrRevoluteJoint*>(
            test::tether(world, revoluteJoint, world.groundBody(), ball));
        slider = static_cast<vrPrismaticJoint*>(test::tether(world, prismaticJoint, box, ball));
        vrMouseJointDef md;
        md.type = mouseJoint;
        md.body1 = ground;
        md.body2 = box;
        md.target = box->worldCenter();
        md.maxForce = 100.0f;
        md.frequencyHz = 5.0f;
        md.dampingRatio = 0.7f;
        mouse = static_cast<vrMouseJoint*>(world.createJoint(md));
    }

    vrWorld world;
    vrBody* ground = nullptr;
    vrBody* box = nullptr;
    vrBody* ball = nullptr;
    vrRevoluteJoint* pin = nullptr;
    vrPrismaticJoint* slider = nullptr;
    vrMouseJoint* mouse = nullptr;
};

vrDistanceJointDef rod(vrBody* b1, vrBody* b2) {
    vrDistanceJointDef def;
    def.type = distanceJoint;
    def.body1 = b1;
    def.body2 = b2;
    def.length = 2.0f;
    def.frequencyHz = 0.0f;
    return def;
}

vrPrismaticJointDef rail(vrBody* b1, vrBody* b2) {
    vrPrismaticJointDef def;
    def.type = prismaticJoint;
    def.body1 = b1;
    def.body2 = b2;
    def.localAxis1 = vrVec2(1.0f, 0.0f);
    def.referenceAngle = 0.0f;
    return def;
}

vrPulleyJointDef ropes(vrBody* b1, vrBody* b2) {
    vrPulleyJointDef def;
    def.type = pulleyJoint;
    def.body1 = b1;
    def.body2 = b2;
    def.groundAnchor1 = vrVec2(0.0f, 6.0f);
    def.groundAnchor2 = vrVec2(3.0f, 6.0f);
    def.length1 = def.length2 = 5.0f;
    def.maxLength1 = def.maxLength2 = 8.0f;
    def.ratio = 1.0f;
    return def;
}

TEST(NonFiniteInput, IsRefusedNamingTheValueAndTheWorldIsLeftAsItWas) {
    const struct {
        const char* message;
        std::function<void(Fixture&)> call;
    } cases[] = {
        {"setGravity: gravity must be finite, not (nan, -10.00)",
         [](Fixture& f) { f.world.setGravity(vrVec2(nan, -10.0f)); }},
        {"step: dt must be finite and invertible, not inf",
         [](Fixture& f) { f.world.step(inf, 10, 8); }},
        {"step: dt must be finite and invertible, not nan",
         [](Fixture& f) { f.world.step(nan, 10, 8); }},
        {"step: dt must be finite and invertible, not 1.00e-40",
         [](Fixture& f) { f.world.step(1e-40f, 10, 8); }},
        {"createBody: position must be finite, not (inf, 0.00)",
         [](Fixture& f) { f.world.createBody(vrBodyDef(vrVec2(inf, 0.0f))); }},
        {"createBody: angle must be finite, not nan",
         [](Fixture& f) { f.world.createBody(vrBodyDef(vrVec2(), nan)); }},
        {"createBody: mass must be finite, not inf",
         [](Fixture& f) {
             vrBodyDef def;
             def.massData.mass = inf;
             f.world.createBody(def);
         }},
        {"setPosition: position must be finite, not (nan, 1.00)",
         [](Fixture& f) { f.box->setPosition(vrVec2(nan, 1.0f)); }},
        {"setAngle: angle must be finite, not -inf", [](Fixture& f) { f.box->setAngle(-inf); }},
        {"setTransform: position must be finite, not (0.00, nan)",
         [](Fixture& f) { f.box->setTransform(vrVec2(0.0f, nan), 0.0f); }},
        {"setLinearVelocity: velocity must be finite, not (inf, 0.00)",
         [](Fixture& f) { f.box->setLinearVelocity(vrVec2(inf, 0.0f)); }},
        {"setAngularVelocity: velocity must be finite, not nan",
         [](Fixture& f) { f.box->setAngularVelocity(nan); }},
        {"applyForce: force must be finite, not (nan, 0.00)",
         [](Fixture& f) { f.box->applyForce(vrVec2(nan, 0.0f), f.box->worldCenter()); }},
        {"applyImpulse: point must be finite, not (inf, inf)",
         [](Fixture& f) { f.box->applyImpulse(vrVec2(1.0f, 0.0f), vrVec2(inf, inf)); }},
        {"applyTorque: torque must be finite, not inf",
         [](Fixture& f) { f.box->applyTorque(inf); }},
        // Finite, but what they add up to is not.
        {"applyImpulse: impulse (3.00e+38, 0.00) at (0.00, 1.00e+10) overflows the body's "
         "velocity",
         [](Fixture& f) { f.box->applyImpulse(vrVec2(3e38f, 0.0f), vrVec2(0.0f, 1e10f)); }},
        {"applyForce: force (0.00, 3.00e+38) at (1.00e+10, 0.00) overflows the body's force or "
         "torque",
         [](Fixture& f) { f.box->applyForce(vrVec2(0.0f, 3e38f), vrVec2(1e10f, 0.0f)); }},
        {"applyTorque: torque 3.00e+38 overflows the body's torque",
         [](Fixture& f) {
             f.box->applyTorque(3e38f);
             f.box->applyTorque(3e38f);
         }},
        {"setMass: mass properties give inverse mass inf, inverse inertia 0.00 and centre ...",
         [](Fixture& f) {
             vrMassData md;
             md.mass = std::numeric_limits<float>::denorm_min();  // no finite inverse
             f.box->setMass(md);
         }},
        {"setMass: inertia must be finite, not nan",
         [](Fixture& f) {
             vrMassData md;
             md.mass = 1.0f;
             md.I = nan;
             f.box->setMass(md);
         }},
        {"createShape: radius must be finite and above 0, not 0.00",
         [](Fixture& f) { f.box->createShape(vrCircleDef(1.0f, 0.0f)); }},
        {"createShape: radius must be finite and above 0, not nan",
         [](Fixture& f) { f.box->createShape(vrCircleDef(1.0f, nan)); }},
        {"createShape: circle position must be finite, not (nan, 0.00)",
         [](Fixture& f) {
             vrCircleDef cd(1.0f, 0.5f);
             cd.localPosition = vrVec2(nan, 0.0f);
             f.box->createShape(cd);
         }},
        {"createShape: density must be finite and not negative, not -1.00",
         [](Fixture& f) { f.box->createShape(vrCircleDef(-1.0f, 0.5f)); }},
        {"createShape: friction must be finite, not nan",
         [](Fixture& f) {
             vrPolyDef pd(1.0f);
             pd.setAsBox(0.5f, 0.5f);
             pd.friction = nan;
             f.box->createShape(pd);
         }},
        {"createShape: restitution must be finite, not inf",
         [](Fixture& f) {
             vrCircleDef cd(1.0f, 0.5f);
             cd.restitution = inf;
             f.box->createShape(cd);
         }},
        {"createShape: vertex must be finite, not (nan, 1.00)",
         [](Fixture& f) {
             vrPolyDef pd(1.0f);
             pd.vertices = {vrVec2(0.0f, 0.0f), vrVec2(1.0f, 0.0f), vrVec2(nan, 1.0f)};
             f.box->createShape(pd);
         }},
        {"createShape: vertex must be finite, not (inf, 0.00)",
         [](Fixture& f) {
             vrEdgeDef ed;
             ed.vertices = {vrVec2(-1.0f, 0.0f), vrVec2(1.0f, 0.0f), vrVec2(inf, 0.0f)};
             ed.isLoop = false;
             f.ground->createShape(ed);
         }},
        // The sign of the NaNs that overflow makes is the processor's: only the start is fixed.
        {"setMassFromShapes: the shapes' mass 4.00e+34, centre (...",
         [](Fixture& f) {
             vrPolyDef pd(1.0f);
             pd.setAsBox(1e17f, 1e17f);
             f.box->createShape(pd);
             f.box->setMassFromShapes();
         }},
        {"createJoint: length must be finite and not negative, not nan",
         [](Fixture& f) {
             vrDistanceJointDef def = rod(f.box, f.ball);
             def.length = nan;  // left unset
             f.world.createJoint(def);
         }},
        {"createJoint: frequencyHz must be finite, not nan",
         [](Fixture& f) {
             vrDistanceJointDef def = rod(f.box, f.ball);
             def.frequencyHz = nan;
             f.world.createJoint(def);
         }},
        {"createJoint: dampingRatio must be finite and not negative, not nan",
         [](Fixture& f) {
             vrDistanceJointDef def = rod(f.box, f.ball);
             def.frequencyHz = 2.0f;  // a spring reads its damping
             f.world.createJoint(def);
         }},
        {"createJoint: lowerAngle must be finite, not nan",
         [](Fixture& f) {
             vrRevoluteJointDef def;
             def.type = revoluteJoint;
             def.body1 = f.box;
             def.body2 = f.ball;
             def.enableLimit = true;
             def.upperAngle = 1.0f;
             f.world.createJoint(def);
         }},
        {"createJoint: maxMotorTorque must be finite, not nan",
         [](Fixture& f) {
             vrRevoluteJointDef def;
             def.type = revoluteJoint;
             def.body1 = f.box;
             def.body2 = f.ball;
             def.enableMotor = true;
             def.motorSpeed = 1.0f;
             f.world.createJoint(def);
         }},
        {"createJoint: maxMotorTorque must be finite, not inf",
         [](Fixture& f) {
             vrRevoluteJointDef def;
             def.type = revoluteJoint;
             def.body1 = f.box;
             def.body2 = f.ball;
             def.maxMotorTorque = inf;  // given, though the motor is off
             f.world.createJoint(def);
         }},
        {"createJoint: localAxis1 must not be (0, 0)",
         [](Fixture& f) {
             vrPrismaticJointDef def = rail(f.box, f.ball);
             def.localAxis1 = vrVec2();
             f.world.createJoint(def);
         }},
        {"createJoint: referenceAngle must be finite, not nan",
         [](Fixture& f) {
             vrPrismaticJointDef def = rail(f.box, f.ball);
             def.referenceAngle = nan;
             f.world.createJoint(def);
         }},
        {"createJoint: motorSpeed must be finite, not nan",
         [](Fixture& f) {
             vrLineJointDef def;
             def.type = lineJoint;
             def.body1 = f.box;
             def.body2 = f.ball;
             def.localAxis1 = vrVec2(0.0f, 1.0f);
             def.enableMotor = true;
             def.maxMotorForce = 10.0f;
             f.world.createJoint(def);
         }},
        {"createJoint: ratio must be finite and above 0, not 0.00",
         [](Fixture& f) {
             vrPulleyJointDef def = ropes(f.box, f.ball);
             def.ratio = 0.0f;
             f.world.createJoint(def);
         }},
        {"createJoint: maxLength2 must be finite and not negative, not nan",
         [](Fixture& f) {
             vrPulleyJointDef def = ropes(f.box, f.ball);
             def.maxLength2 = nan;
             f.world.createJoint(def);
         }},
        {"createJoint: ratio must be finite, not inf",
         [](Fixture& f) {
             vrGearJointDef def;
             def.joint1 = f.pin;
             def.joint2 = f.slider;
             def.ratio = inf;
             f.world.createJoint(def);
         }},
        {"createJoint: frequencyHz must be finite and above 0, not nan",
         [](Fixture& f) {
             vrMouseJointDef def;
             def.type = mouseJoint;
             def.body1 = f.ground;
             def.body2 = f.ball;
             def.maxForce = 10.0f;
             def.dampingRatio = 0.5f;
             f.world.createJoint(def);
         }},
        {"setTarget: target must be finite, not (nan, nan)",
         [](Fixture& f) { f.mouse->setTarget(vrVec2(nan, nan)); }},
        {"setLimits: upper must be finite, not inf",
         [](Fixture& f) { f.pin->setLimits(0.0f, inf); }},
        {"setMotorSpeed: speed must be finite, not nan",
         [](Fixture& f) { f.slider->setMotorSpeed(nan); }},
        {"setMaxMotorForce: force must be finite, not inf",
         [](Fixture& f) { f.slider->setMaxMotorForce(inf); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Fixture f;
        f.world.step(dt, 10, 8);
        const std::vector<test::Pose> before = poses(f.world);
        const vrVec2 gravity = f.world.gravity();
        const std::int32_t joints = f.world.jointCount();
        const std::int32_t proxies = f.world.proxyCount();
        const std::int32_t boxShapes = f.box->shapeCount();
        const std::string message = test::messageOf<qk::Exception>([&] { c.call(f); });
        const std::string expected = c.message;
        if (expected.ends_with("...")) {
            EXPECT_TRUE(message.starts_with(expected.substr(0, expected.size() - 3))) << message;
        } else {
            EXPECT_EQ(message, expected);
        }
        if (std::string(c.message).starts_with("setMassFromShapes")) {
            // The shape was taken; the body's mass was not.
            f.box->destroyShape(f.box->shapeList());
        }
        EXPECT_EQ(poses(f.world), before);
        EXPECT_EQ(f.world.gravity(), gravity);
        EXPECT_EQ(f.world.jointCount(), joints);
        EXPECT_EQ(f.world.proxyCount(), proxies);
        EXPECT_EQ(f.box->shapeCount(), boxShapes);
        for (int i = 0; i < 30; ++i) f.world.step(dt, 10, 8);
        for (const vrBody* b = f.world.bodyList(); b; b = b->next) EXPECT_TRUE(finite(b));
    }
}

TEST(NonFiniteInput, ValuesAcceptedBeforeStayAccepted) {
    Fixture f;
    // Nothing moves for a zero or negative step, as before.
    const std::vector<test::Pose> before = poses(f.world);
    f.world.step(0.0f, 10, 8);
    f.world.step(-dt, 10, 8);
    EXPECT_EQ(poses(f.world), before);
    // Unset limit and motor values of a joint whose limit and motor are off, as the tethers
    // leave them; enabling them later gives no NaN either.
    f.pin->enableLimit(true);
    f.pin->enableMotor(true);
    f.slider->enableLimit(true);
    f.slider->enableMotor(true);
    vrMassData md;
    md.mass = -1.0f;  // a negative mass is taken as none, as before, and now kept as none
    md.I = -1.0f;
    f.ball->setMass(md);
    EXPECT_EQ(f.ball->mass(), 0.0f);
    EXPECT_EQ(f.ball->inertia(), 0.0f);
    // An impulse on a static body moves nothing, however long its lever.
    const test::Pose ground(f.ground);
    f.ground->applyImpulse(vrVec2(3e38f, 3e38f), vrVec2(1e30f, -1e30f));
    EXPECT_EQ(test::Pose(f.ground), ground);
    for (int i = 0; i < 60; ++i) f.world.step(dt, 10, 8);
    for (const vrBody* b = f.world.bodyList(); b; b = b->next) EXPECT_TRUE(finite(b));
}

TEST(NonFiniteInput, ABodyThatMayNotFreezeCannotBeSentToNaN) {
    // Outside the box, told every step, it could never be brought back.
    StackScene scene;
    vrBodyDef def(vrVec2(0.0f, 50.0f));
    def.allowFreeze = false;
    vrBody* ship = scene.world.createBody(def);
    ship->createShape(vrCircleDef(1.0f, 0.5f));
    ship->setMassFromShapes();
    EXPECT_THROW(ship->setPosition(vrVec2(nan, 0.0f)), vrInvalidValueException);
    EXPECT_THROW(ship->setTransform(vrVec2(0.0f, inf), 0.0f), vrInvalidValueException);
    EXPECT_FALSE(ship->isFrozen());
    EXPECT_TRUE(finite(ship));
    scene.world.step(dt, 10, 8);
    EXPECT_TRUE(finite(ship));
}

TEST(JointRefusal, OneBodyTwiceOrAGearOnOneJointOrBody) {
    Fixture f;
    const vrJointType kinds[] = {distanceJoint, revoluteJoint, prismaticJoint, lineJoint,
                                 pulleyJoint};
    for (vrJointType kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::string message =
            test::messageOf<vrJointException>([&] { test::tether(f.world, kind, f.box, f.box); });
        EXPECT_EQ(message, "Joint definition names one body twice.");
    }
    vrMouseJointDef md;
    md.type = mouseJoint;
    md.body1 = md.body2 = f.box;
    md.maxForce = 1.0f;
    md.frequencyHz = 1.0f;
    md.dampingRatio = 0.0f;
    EXPECT_EQ(test::messageOf<vrJointException>([&] { f.world.createJoint(md); }),
              "Joint definition names one body twice.");

    vrGearJointDef gd;
    gd.joint1 = gd.joint2 = f.pin;
    EXPECT_EQ(test::messageOf<vrJointException>([&] { f.world.createJoint(gd); }),
              "Gear joint couples one joint with itself.");
    // A second pin on the ball: both coupled joints end on it.
    vrJoint* pin2 = test::tether(f.world, revoluteJoint, f.box, f.ball);
    gd.joint2 = pin2;
    EXPECT_EQ(test::messageOf<vrJointException>([&] { f.world.createJoint(gd); }),
              "Gear joint's coupled joints end on one body.");

    const std::int32_t joints = f.world.jointCount();
    EXPECT_EQ(joints, 4);
    // Destroying the bodies walks only whole joints.
    EXPECT_TRUE(f.world.destroyBody(f.ball));
    EXPECT_TRUE(f.world.destroyBody(f.box));
    EXPECT_EQ(f.world.jointCount(), 0);
}

TEST(JointRefusal, AMouseJointNeedsABodyWithMass) {
    Fixture f;
    vrBody* spinner = f.world.createBody(vrBodyDef(vrVec2(5.0f, 5.0f)));
    spinner->createShape(vrCircleDef(0.0f, 0.5f));
    vrMassData md;
    md.I = 1.0f;  // turns, but has no mass
    spinner->setMass(md);
    vrMouseJointDef def;
    def.type = mouseJoint;
    def.body1 = f.ground;
    def.body2 = spinner;
    def.target = spinner->worldCenter();
    def.maxForce = 10.0f;
    def.frequencyHz = 5.0f;
    def.dampingRatio = 0.7f;
    EXPECT_EQ(test::messageOf<vrJointException>([&] { f.world.createJoint(def); }),
              "Mouse joint needs a body with mass.");

    // Made before the body lost its mass: the spring has nothing to pull with, and no NaN.
    spinner->setMass(vrMassData{1.0f, vrVec2(), 1.0f});
    ASSERT_NE(f.world.createJoint(def), nullptr);
    spinner->setMass(md);
    for (int i = 0; i < 10; ++i) f.world.step(dt, 10, 8);
    EXPECT_TRUE(finite(spinner));
}

TEST(ZeroEffectiveMass, ABodyWithInertiaButNoMassStaysFinite) {
    StackScene scene;
    // A ball touches the ground straight below its centre: its normal row has no mass at all.
    vrBody* ball = scene.world.createBody(vrBodyDef(vrVec2(-20.0f, 0.5f)));
    ball->createShape(vrCircleDef(0.0f, 0.5f));
    ball->setMass(vrMassData{0.0f, vrVec2(), 1.0f});
    ASSERT_FALSE(ball->isStatic);
    // A spring to it from the ground through its centre has no mass to work on either.
    vrDistanceJointDef spring = rod(scene.ground, ball);
    spring.localAnchor1 = scene.ground->getLocalPoint(vrVec2(-20.0f, 3.0f));
    spring.frequencyHz = 4.0f;
    spring.dampingRatio = 0.5f;
    ASSERT_NE(scene.world.createJoint(spring), nullptr);
    for (int i = 0; i < 60; ++i) {
        scene.world.step(dt, 10, 8);
        ASSERT_TRUE(finite(ball)) << "step " << i;
    }
    EXPECT_TRUE(finite(scene.stack[2]));
}

TEST(SlidingAxis, IsMadeUnitSoThatHighIterationCountsConverge) {
    // The same slider with its axis given at length 1 and at length 3, at 200 iterations.
    for (vrJointType kind : {prismaticJoint, lineJoint}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::vector<test::Pose> results;
        for (float length : {1.0f, 3.0f}) {
            vrWorld world(test::bigBox(), vrVec2(0.0f, -10.0f), false);
            vrBody* cart = test::addBox(world, vrVec2(0.0f, 5.0f), 0.5f, 0.25f, {}, 0.3f);
            vrJoint* j = test::tether(world, kind, world.groundBody(), cart);
            ASSERT_NE(j, nullptr);
            world.destroyJoint(j);
            vrPrismaticJointDef pd = rail(world.groundBody(), cart);
            pd.type = kind;
            pd.localAnchor1 = cart->worldCenter();
            pd.localAxis1 = vrVec2(0.6f * length, 0.8f * length);
            vrLineJointDef ld;
            ld.type = lineJoint;
            ld.body1 = world.groundBody();
            ld.body2 = cart;
            ld.localAnchor1 = pd.localAnchor1;
            ld.localAxis1 = pd.localAxis1;
            if (kind == prismaticJoint) {
                world.createJoint(pd);
            } else {
                world.createJoint(ld);
            }
            for (int i = 0; i < 120; ++i) world.step(dt, 200, 200);
            EXPECT_TRUE(finite(cart));
            results.emplace_back(cart);
        }
        // The axis of length 3 is made the unit axis: the same motion, to rounding.
        EXPECT_VEC_NEAR(results[1].c, results[0].c, 1e-4f);
        EXPECT_VEC_NEAR(results[1].velocity, results[0].velocity, 1e-3f);
        EXPECT_NEAR(results[1].a, results[0].a, 1e-4f);
    }
}

TEST(RevoluteEqualLimits, ATinyInertiaFarFromThePinStaysFinite) {
    // A small ball 100 from its pin, held at one angle with its motor on: Cramer's rule on the
    // joint's 3x3 block loses its determinant in rounding here.
    vrWorld world(test::bigBox(), vrVec2(0.0f, -10.0f), false);
    vrBody* ball = test::addBall(world, vrVec2(100.0f, 10.0f), 0.05f);
    vrRevoluteJointDef def;
    def.type = revoluteJoint;
    def.body1 = world.groundBody();
    def.body2 = ball;
    def.localAnchor1 = vrVec2(0.0f, 10.0f);
    def.localAnchor2 = ball->getLocalPoint(vrVec2(0.0f, 10.0f));
    def.enableLimit = true;
    def.lowerAngle = def.upperAngle = 0.0f;
    def.enableMotor = true;
    def.motorSpeed = 1.0f;
    def.maxMotorTorque = 1000.0f;
    world.createJoint(def);
    for (int i = 0; i < 600; ++i) {
        world.step(dt, 10, 10);
        ASSERT_TRUE(finite(ball)) << "step " << i;
    }
    // Within the engine's speed limits; the pin holds the ball near its circle.
    EXPECT_LE(ball->linearVelocity.length(), maxLinearVelocity * 1.5f);
    EXPECT_NEAR(distance(ball->worldCenter(), vrVec2(0.0f, 10.0f)), 100.0f, 1.0f);
}

TEST(RunawaySolve, SlidersThatFightLetTheBodyComeToRest) {
    // A body without shapes on two sliders that cannot both hold: a prismatic joint to the
    // ground with its limit on, and a line joint held at one translation from another static
    // body. Each step's position pass throws the body about, and the warm start of the
    // joints' impulses kicked it a hundred times harder each step: held at the runaway speed
    // for ever, and with a mouse joint on it as well, NaN.
    vrWorld world(vrAABB(vrVec2(-100.0f, -100.0f), vrVec2(100.0f, 100.0f)), vrVec2(0.0f, -10.0f),
                  false);
    vrBodyDef bd(vrVec2(9.12885857f, -59.5129318f), -3.99951172f);
    bd.allowFreeze = false;
    bd.allowSleep = false;
    vrBody* body = world.createBody(bd);
    body->setMass(vrMassData{10.0f, vrVec2(1.0f, 1.0f), 1.0f});

    vrPrismaticJointDef prismatic = rail(body, world.groundBody());
    prismatic.localAnchor1 = vrVec2(1.45575643f, -0.15770191f);
    prismatic.localAnchor2 = vrVec2(-0.980956793f, -0.623529375f);
    prismatic.localAxis1 = vrVec2(-0.623529375f, -2.97665358f);
    prismatic.referenceAngle = 1.0f;
    prismatic.enableLimit = true;
    prismatic.lowerTranslation = 1.0f;
    prismatic.upperTranslation = -1.03921556f;
    prismatic.enableMotor = true;
    prismatic.maxMotorForce = 1.0f;
    prismatic.motorSpeed = 9.68627453f;
    ASSERT_NE(world.createJoint(prismatic), nullptr);

    vrBody* post = world.createBody(vrBodyDef(vrVec2(0.0f, 3.89562607f), 0.617013931f));
    vrLineJointDef line;
    line.type = lineJoint;
    line.body1 = post;
    line.body2 = body;
    line.localAnchor1 = vrVec2(-0.769008994f, -0.528496206f);
    line.localAnchor2 = vrVec2(-0.459647477f, -0.29411763f);
    line.localAxis1 = vrVec2(-0.153398931f, -0.76415652f);
    line.enableLimit = true;
    line.lowerTranslation = line.upperTranslation = -1.03921556f;
    ASSERT_NE(world.createJoint(line), nullptr);

    for (int i = 0; i < 300; ++i) {
        world.step(1.0f / 30.0f, 16, 16);
        ASSERT_TRUE(finite(body)) << "step " << i;
        // Brought back into the world box, as the game's wrap-around does.
        const vrVec2 c = body->worldCenter();
        if (std::fabs(c.x) > 95.0f || std::fabs(c.y) > 95.0f) {
            body->setPosition(
                vrVec2(std::clamp(c.x, -95.0f, 95.0f), std::clamp(c.y, -95.0f, 95.0f)));
        }
    }
    EXPECT_LT(body->linearVelocity.length(), 10.0f);
    EXPECT_LT(std::fabs(body->angularVelocity), 10.0f);
}

// A listener that, told a joint or shape is going, tries to take more of the world with it.
class GreedyListener : public vrDestructionListener {
public:
    GreedyListener(vrWorld& world) : world_(world) {}
    void jointDestroyed(vrJoint* joint) override {
        ++calls;
        // The joint's other body, every other joint, and something new.
        refused += world_.destroyBody(joint->body2()) ? 0 : 1;
        refused += world_.destroyBody(joint->body1()) ? 0 : 1;
        for (vrJoint* j = world_.jointList(); j; j = j->next) {
            refused += world_.destroyJoint(j) ? 0 : 1;
        }
        vrDistanceJointDef def = rod(joint->body1(), joint->body2());
        refused += world_.createJoint(def) == nullptr ? 1 : 0;
    }
    void shapeDestroyed(vrShape* shape) override {
        ++calls;
        refused += shape->body->createShape(vrCircleDef(1.0f, 0.5f)) == nullptr ? 1 : 0;
        shape->body->destroyShape(shape);
        refused += world_.destroyBody(world_.bodyList()) ? 0 : 1;
    }

    int calls = 0;
    int refused = 0;

private:
    vrWorld& world_;
};

TEST(DestructionListener, CannotDestroyOrBuildWhileTheWorldTakesABodyApart) {
    Fixture f;
    GreedyListener listener(f.world);
    f.world.setDestructionListener(&listener);
    const std::int32_t bodies = f.world.bodyCount();
    const std::int32_t joints = f.world.jointCount();  // pin, slider and mouse

    // The ball has the pin and the slider.
    ASSERT_TRUE(f.world.destroyBody(f.ball));
    EXPECT_EQ(f.world.bodyCount(), bodies - 1);
    EXPECT_EQ(f.world.jointCount(), joints - 2);
    EXPECT_GT(listener.calls, 0);
    // Told of the first joint: two bodies, three joints and one new joint refused; of the
    // second: two, two and one; of the ball's shape: a new shape and a body.
    EXPECT_EQ(listener.refused, 6 + 5 + 2);

    // Outside the listener the world takes calls again.
    f.world.setDestructionListener(nullptr);
    EXPECT_TRUE(f.world.destroyJoint(f.mouse));
    EXPECT_TRUE(f.world.destroyBody(f.box));
    EXPECT_EQ(f.world.jointCount(), 0);
    for (int i = 0; i < 10; ++i) f.world.step(dt, 10, 8);
}

}  // namespace
}  // namespace varnel
