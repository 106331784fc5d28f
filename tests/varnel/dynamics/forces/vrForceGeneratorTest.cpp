/*
 * Checks the force generators and the registry that runs them. A table pairs a way of building
 * each generator with the force and torque worked out by hand; one test builds two bodies for each
 * row, calls updateForce directly and reads the bodies' accumulators before any step can clear
 * them. The remaining tests cover side effects on the body, the registry's order and shared
 * ownership, the place of forces within a world step, and the removal of generators when a body
 * they reach is destroyed. Generators hold raw body pointers, so that last removal has to happen
 * before the next step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/dynamics/forces/vrAttractor.hpp"
#include "varnel/dynamics/forces/vrBungee1.hpp"
#include "varnel/dynamics/forces/vrBungee2.hpp"
#include "varnel/dynamics/forces/vrDrag.hpp"
#include "varnel/dynamics/forces/vrForceRegistry.hpp"
#include "varnel/dynamics/forces/vrGravity.hpp"
#include "varnel/dynamics/forces/vrRepulsor.hpp"
#include "varnel/dynamics/forces/vrSpring1.hpp"
#include "varnel/dynamics/forces/vrSpring2.hpp"
#include "varnel/dynamics/forces/vrStayUprightSpring.hpp"
#include "varnel/dynamics/forces/vrThruster.hpp"
#include "varnel/dynamics/forces/vrWind.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

// Extends 100 units each way from the origin, so the idle second bodies placed at (50, 50) are
// well inside it.
vrAABB arena() { return vrAABB(vrVec2(-100, -100), vrVec2(100, 100)); }

// The mass of 2 and inertia of 1 are part of the expected numbers: gravity of -10 gives a force of
// -20, and a force of 2 over half a second gives a speed of 0.5.
vrBody* dynamicBody(vrWorld& world, vrVec2 position, float angle = 0.0f) {
    vrBodyDef def(position, angle);
    def.massData.mass = 2.0f;
    def.massData.I = 1.0f;
    vrBody* body = world.createBody(def);
    // A body needs a shape to stay in the world box; a massless one keeps the mass above.
    body->createShape(vrCircleDef(0.0f, 0.1f));
    return body;
}

// Force and torque on the first body, then on the second. What a row leaves out is expected to be
// zero, so an empty initializer means that neither body is touched.
struct Expected {
    vrVec2 force1;
    float torque1 = 0.0f;
    vrVec2 force2;
    float torque2 = 0.0f;
};

struct GeneratorCase {
    std::string name;
    // Builds the generator on a (at `p1`, angle a1) and b (at p2), and sets velocities.
    vrVec2 p1;
    float a1;
    vrVec2 p2;
    // Called only once both bodies exist in the row's world. It may also change their velocities,
    // which the damping and drag rows depend on.
    std::function<std::shared_ptr<vrForceGenerator>(vrBody* a, vrBody* b)> make;
    Expected expected;
};

// One row per situation, including the degenerate ones where a direction or a length would be
// zero. Generators that act on one body get their second body parked at (50, 50), where a stray
// force on it would show.
std::vector<GeneratorCase> generatorCases() {
    const float pi2 = 1.5707964f;
    return {
        {"attractor at 5: inside the ramp",
         {5, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Arguments are body, centre, strength, inner radius and outer radius. At distance 5
             // the ramp factor is (5 - 0.1) / (10 - 0.1) = 0.495, so the pull is 4 * 0.495 * 5 =
             // 9.899 towards the centre.
             return std::make_shared<vrAttractor>(a, vrVec2(), 4.0f, 0.1f, 10.0f);
         },
         {{-4.0f * (4.9f / 9.9f) * 5.0f, 0}, 0, {}, 0}},
        {"attractor at 20: grows with the distance",
         {0, 20},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Beyond the outer radius of 10 the ramp factor is 1, which leaves strength times
             // distance: 4 * 20 = 80.
             return std::make_shared<vrAttractor>(a, vrVec2(), 4.0f, 0.1f, 10.0f);
         },
         {{0, -80}, 0, {}, 0}},
        {"attractor inside the inner radius",
         {0.05f, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Distance 0.05 is below the inner radius of 0.1, where no force acts.
             return std::make_shared<vrAttractor>(a, vrVec2(), 4.0f, 0.1f, 10.0f);
         },
         {}},
        {"attractor exactly at the centre",
         {1, 1},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // The distance is exactly zero, so there is no direction to pull along and the result
             // has to be zero, not NaN.
             return std::make_shared<vrAttractor>(a, vrVec2(1, 1), 4.0f, 0.1f, 10.0f);
         },
         {}},
        {"repulsor half way out",
         {2, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Distance 2 lies midway between the radii 1 and 3, so half the strength acts: a
             // magnitude of 1.
             auto g = std::make_shared<vrRepulsor>();
             g->body = a;
             g->active = true;
             g->strength = 2;
             g->innerRadius = 1;
             g->outerRadius = 3;
             return g;
         },
         {{-1, 0}, 0, {}, 0}},
        {"repulsor with the body on its centre",
         {1e-7f, 1e-7f},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // The distance is about 1.4e-7, too short to give a usable direction, so no force is
             // expected although the body is inside the inner radius.
             auto g = std::make_shared<vrRepulsor>();
             g->body = a;
             g->active = true;
             g->strength = 2;
             g->innerRadius = 1;
             g->outerRadius = 3;
             return g;
         },
         {}},
        {"gravity of its own",
         {0, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // An acceleration, scaled by the body's mass: 2 * -10 = -20.
             auto g = std::make_shared<Gravity>();
             g->body = a;
             g->active = true;
             g->gravity = vrVec2(0, -10);
             return g;
         },
         {{0, -20}, 0, {}, 0}},
        {"wind",
         {0, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Applied as it stands, scaled neither by mass nor by velocity.
             auto g = std::make_shared<vrWind>();
             g->body = a;
             g->active = true;
             g->force = vrVec2(3, 4);
             return g;
         },
         {{3, 4}, 0, {}, 0}},
        {"drag at (3, 4)",
         {0, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // The speed is 5. The linear part is 0.5 * (3, 4) = (1.5, 2), the quadratic part 0.1
             // * 5 * (3, 4) = (1.5, 2), and their sum opposes the motion.
             a->linearVelocity = vrVec2(3, 4);
             auto g = std::make_shared<vrDrag>();
             g->body = a;
             g->active = true;
             g->linearDrag = 0.5f;
             g->quadraticDrag = 0.1f;
             return g;
         },
         {{-3, -4}, 0, {}, 0}},
        {"drag at rest",
         {0, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // With no velocity there is no direction to oppose; the result has to be zero.
             auto g = std::make_shared<vrDrag>();
             g->body = a;
             g->active = true;
             g->linearDrag = 0.5f;
             g->quadraticDrag = 0.1f;
             return g;
         },
         {}},
        {"upright spring",
         {0, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // The upright direction (0, 1) has angle pi/2 and the body's angle is 0. The torque
             // is 2 * pi/2 for the spring less 0.5 * 1 for the spin, about 2.642.
             a->angularVelocity = 1.0f;
             auto g = std::make_shared<vrStayUprightSpring>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             g->damping = 0.5f;
             g->setUpright(0, 1);
             return g;
         },
         {{}, 2.0f * 1.5707964f - 0.5f, {}, 0}},
        {"thruster on, body turned a quarter",
         {0, 0},
         pi2,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Force and point are in the body's frame. A quarter turn takes the force (10, 0) to
             // (0, 10) and the point (0, 1) to (-1, 0), so the torque is -1 * 10 - 0 * 0 = -10.
             auto g = std::make_shared<vrThruster>();
             g->body = a;
             g->active = true;
             g->force = vrVec2(10, 0);
             g->point = vrVec2(0, 1);
             g->setOn(true);
             return g;
         },
         {{0, 10}, -10, {}, 0}},
        {"thruster off",
         {0, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Being active is not enough: a thruster starts switched off and pushes only after
             // setOn(true).
             auto g = std::make_shared<vrThruster>();
             g->body = a;
             g->active = true;
             g->force = vrVec2(10, 0);
             g->point = vrVec2(0, 1);
             return g;
         },
         {}},
        {"spring, rest length 0",
         {3, 4},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // The anchor is left at the origin. The stretch is the whole length 5, so the force
             // is -2 * (3, 4).
             auto g = std::make_shared<vrSpring1>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             return g;
         },
         {{-6, -8}, 0, {}, 0}},
        {"spring, rest length 2",
         {3, 4},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Only the 3 units beyond the rest length count: 2 * 3 = 6 along (-0.6, -0.8).
             auto g = std::make_shared<vrSpring1>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             g->restLength = 2;
             return g;
         },
         {{-3.6f, -4.8f}, 0, {}, 0}},
        {"spring damped along its force",
         {3, 4},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Damping uses only the velocity along the spring. The body moves away at 0.6, which
             // adds 0.5 * 0.6 = 0.3 to the pull of 10; 10.3 along (-0.6, -0.8) is (-6.18, -8.24).
             a->linearVelocity = vrVec2(1, 0);
             auto g = std::make_shared<vrSpring1>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             g->damping = 0.5f;
             return g;
         },
         {{-6.18f, -8.24f}, 0, {}, 0}},
        {"spring at its anchor with damping: no force, no NaN",
         {0, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // At zero length the spring force is zero and offers no direction to damp along, so
             // the motion is left undamped.
             a->linearVelocity = vrVec2(1, 0);
             auto g = std::make_shared<vrSpring1>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             g->damping = 1;
             return g;
         },
         {}},
        {"spring on an off-centre point gives torque",
         {2, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // The attached point is (2, 1) in the world, so the force is (-4, -2). Its arm from
             // the centre is (0, 1), giving a torque of 0 * -2 - 1 * -4 = 4.
             auto g = std::make_shared<vrSpring1>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             g->localPoint = vrVec2(0, 1);
             return g;
         },
         {{-4, -2}, 4, {}, 0}},
        {"bungee slack",
         {1, 0},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Length 1 is below the rest length 2. A spring would push outwards with 2 here; a
             // bungee does nothing.
             auto g = std::make_shared<vrBungee1>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             g->restLength = 2;
             g->damping = 1;
             return g;
         },
         {}},
        {"bungee stretched",
         {3, 4},
         0,
         {50, 50},
         [](vrBody* a, vrBody*) {
             // Once past its rest length a bungee pulls like the spring above: 2 * (5 - 2) = 6
             // towards the anchor.
             auto g = std::make_shared<vrBungee1>();
             g->body = a;
             g->active = true;
             g->stiffness = 2;
             g->restLength = 2;
             return g;
         },
         {{-3.6f, -4.8f}, 0, {}, 0}},
        {"two-body spring",
         {3, 4},
         0,
         {0, 0},
         [](vrBody* a, vrBody* b) {
             // The other body takes the place of the anchor and receives the opposite force, so
             // the pair gains no net momentum.
             auto g = std::make_shared<vrSpring2>();
             g->body = a;
             g->body2 = b;
             g->active = true;
             g->stiffness = 2;
             return g;
         },
         {{-6, -8}, 0, {6, 8}, 0}},
        {"two-body spring on an off-centre point",
         {3, 4},
         0,
         {0, 0},
         [](vrBody* a, vrBody* b) {
             // The first end moves to (4, 4), giving (-8, -8); with arm (1, 0) the torque is 1 *
             // -8 = -8. The second end is at its body's centre, so that body gets no torque.
             auto g = std::make_shared<vrSpring2>();
             g->body = a;
             g->body2 = b;
             g->active = true;
             g->stiffness = 2;
             g->localPoint1 = vrVec2(1, 0);
             return g;
         },
         {{-8, -8}, -8, {8, 8}, 0}},
        {"two-body spring at rest with damping",
         {0, 0},
         0,
         {0, 0},
         [](vrBody* a, vrBody* b) {
             // Both ends coincide, so the relative velocity has no spring direction to be damped
             // along and neither body is touched.
             a->linearVelocity = vrVec2(0, 1);
             auto g = std::make_shared<vrSpring2>();
             g->body = a;
             g->body2 = b;
             g->active = true;
             g->stiffness = 2;
             g->damping = 1;
             return g;
         },
         {}},
        {"two-body bungee slack",
         {1, 0},
         0,
         {0, 0},
         [](vrBody* a, vrBody* b) {
             // Slack leaves both bodies alone, not just the first.
             auto g = std::make_shared<vrBungee2>();
             g->body = a;
             g->body2 = b;
             g->active = true;
             g->stiffness = 2;
             g->restLength = 2;
             return g;
         },
         {}},
        {"two-body bungee stretched",
         {3, 4},
         0,
         {0, 0},
         [](vrBody* a, vrBody* b) {
             // The stretch of 3 gives a pull of 6, shared as equal and opposite forces.
             auto g = std::make_shared<vrBungee2>();
             g->body = a;
             g->body2 = b;
             g->active = true;
             g->stiffness = 2;
             g->restLength = 2;
             return g;
         },
         {{-3.6f, -4.8f}, 0, {3.6f, 4.8f}, 0}},
    };
}

// A fresh world for each row keeps accumulated forces from carrying over into the next.
TEST(vrForceGenerator, EveryKindAddsTheHandComputedForce) {
    for (const GeneratorCase& c : generatorCases()) {
        SCOPED_TRACE(c.name);
        vrWorld world(arena(), vrVec2(), false);
        vrBody* a = dynamicBody(world, c.p1, c.a1);
        vrBody* b = dynamicBody(world, c.p2);
        std::shared_ptr<vrForceGenerator> g = c.make(a, b);
        // Called directly, without registering the generator or stepping the world, because a step
        // clears the accumulators that are compared below.
        g->updateForce();
        EXPECT_VEC_NEAR(a->force, c.expected.force1, 1e-4f);
        EXPECT_NEAR(a->torque, c.expected.torque1, 1e-4f);
        EXPECT_VEC_NEAR(b->force, c.expected.force2, 1e-4f);
        EXPECT_NEAR(b->torque, c.expected.torque2, 1e-4f);
        EXPECT_TRUE(a->force.isValid() && std::isfinite(a->torque));
    }
}

TEST(vrForceGenerator, AttractorRecordsItselfInItsBody) {
    vrWorld world(arena(), vrVec2(), false);
    vrBody* a = dynamicBody(world, vrVec2(5, 0));
    // Unlike the kinds whose fields are assigned one by one, this constructor also activates the
    // generator and stores a raw pointer to it in the body.
    auto g = std::make_shared<vrAttractor>(a, vrVec2(), 4.0f, 0.1f, 10.0f);
    EXPECT_TRUE(g->active);
    EXPECT_EQ(a->forceGenerator, g.get());
    EXPECT_TRUE(world.forces().empty());  // the creator registers it
}

TEST(vrForceGenerator, ThrusterSwitchedOnWakesItsBody) {
    vrWorld world(arena(), vrVec2(), true);
    vrBody* a = dynamicBody(world, vrVec2());
    a->putToSleep();
    vrThruster t;
    // The body has to be set before the switch is used, since switching on reaches through it to
    // wake it. Switching off leaves a sleeping body asleep.
    t.body = a;
    t.setOn(false);
    EXPECT_TRUE(a->isSleeping());
    t.setOn(true);
    EXPECT_FALSE(a->isSleeping());
    EXPECT_TRUE(t.isOn());
}

// The list goes from b, a to c, b, a, then to c, a and finally a. The local shared pointers keep
// the removed generators alive, so their addresses stay valid for comparison.
TEST(vrForceRegistry, KeepsNewestFirstAndRemovesByIdentity) {
    vrForceRegistry registry;
    auto a = std::make_shared<vrWind>();
    auto b = std::make_shared<vrWind>();
    auto c = std::make_shared<vrWind>();
    registry.add(a);
    registry.add(b);
    EXPECT_EQ(registry.list(), (std::vector<vrForceGenerator*>{b.get(), a.get()}));
    // Removing a generator that was never added reports false and leaves the list as it was.
    EXPECT_FALSE(registry.remove(c.get()));
    EXPECT_EQ(registry.list().size(), 2u);
    registry.add(c);
    EXPECT_TRUE(registry.remove(b.get()));  // from the middle
    EXPECT_EQ(registry.list(), (std::vector<vrForceGenerator*>{c.get(), a.get()}));
    EXPECT_TRUE(registry.remove(c.get()));  // the head
    EXPECT_EQ(registry.list(), (std::vector<vrForceGenerator*>{a.get()}));
    // After the head is removed, its successor becomes the head and must not keep a link back to
    // it.
    EXPECT_EQ(registry.head()->prev, nullptr);
    registry.clear();
    EXPECT_TRUE(registry.list().empty());
}

TEST(vrForceRegistry, SkipsInactiveGeneratorsAndKeepsThemAlive) {
    vrWorld world(arena(), vrVec2(), false);
    vrBody* body = dynamicBody(world, vrVec2());
    std::weak_ptr<vrForceGenerator> watch;
    {
        auto on = std::make_shared<vrWind>();
        on->body = body;
        on->active = true;
        on->force = vrVec2(1, 0);
        // Its active flag is left at the default. Its large force along y would be obvious in the
        // sum if it were applied.
        auto off = std::make_shared<vrWind>();
        off->body = body;
        off->force = vrVec2(0, 100);
        world.addForce(on);
        world.addForce(off);
        watch = on;
    }
    ASSERT_FALSE(watch.expired());  // the world holds it now
    // Runs the registry alone, since a full step would clear the force before it could be read.
    world.forceRegistry->updateForces();
    EXPECT_VEC_NEAR(body->force, vrVec2(1, 0), 0.0f);
    // The temporary from lock() keeps the generator alive through the call and is gone at the end
    // of the statement, so the world's reference was the last one.
    EXPECT_TRUE(world.removeForce(watch.lock().get()));
    EXPECT_TRUE(watch.expired());
}

TEST(vrForceRegistry, ForcesActInTheStepAndTheAccumulatorsAreClearedAfter) {
    vrWorld world(arena(), vrVec2(), false);
    vrBody* body = dynamicBody(world, vrVec2());
    auto wind = std::make_shared<vrWind>();
    wind->body = body;
    wind->active = true;
    wind->force = vrVec2(2, 0);
    world.addForce(wind);
    world.step(0.5f, 1, 1);
    // dv = dt F / m = 0.5 * 2 / 2
    EXPECT_VEC_NEAR(body->linearVelocity, vrVec2(0.5f, 0), 1e-6f);
    EXPECT_VEC_NEAR(body->force, vrVec2(), 0.0f);
}

// Body a is reached in different ways: as the body of the attractor and of one wind, and as the
// second body of the spring. All three generators must go, and only the wind on b may remain.
TEST(vrWorldForces, DestroyingABodyRemovesEveryGeneratorThatReachesIt) {
    vrWorld world(arena(), vrVec2(), false);
    vrBody* a = dynamicBody(world, vrVec2(1, 0));
    vrBody* b = dynamicBody(world, vrVec2(-1, 0));
    auto attractor = std::make_shared<vrAttractor>(a, vrVec2(), 4.0f, 0.1f, 10.0f);
    auto spring = std::make_shared<vrSpring2>();
    spring->body = b;
    spring->body2 = a;
    spring->active = true;
    spring->stiffness = 1;
    auto windA = std::make_shared<vrWind>();
    windA->body = a;
    windA->active = true;
    auto windB = std::make_shared<vrWind>();
    windB->body = b;
    windB->active = true;
    windB->force = vrVec2(0, 1);
    for (auto g : std::vector<std::shared_ptr<vrForceGenerator>>{attractor, spring, windA, windB}) {
        world.addForce(g);
    }
    EXPECT_TRUE(world.destroyBody(a));
    EXPECT_EQ(world.forces(), (std::vector<vrForceGenerator*>{windB.get()}));
    // The sanitizers catch any generator still reaching the freed body.
    world.step(1.0f / 60.0f, 3, 1);
    EXPECT_GT(b->linearVelocity.y, 0.0f);
    // The caller's own references are untouched.
    EXPECT_EQ(spring->body2, a);
}

}  // namespace
}  // namespace varnel
