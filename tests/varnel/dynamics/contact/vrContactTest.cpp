/*
 * Follows contacts through worlds: which pairs get one, how its points are reported while they
 * touch, and what happens when they part or a body is destroyed. The broad phase makes a contact
 * as soon as overlapping shapes exist, and world.step evaluates it. A recording listener collects
 * added, persisted, removed and solved events, which the tests compare with the expected sequence.
 * Contacts found in a world belong to it, so a kept pointer is good only while its pair lasts.
 */
#include "varnel/dynamics/contact/vrContact.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "varnel/dynamics/contact/generator/vrPolyCircleContact.hpp"
#include "varnel/dynamics/contact/vrContactFactory.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::addBall;
using test::addBox;
using test::addGround;
using test::bigBox;
using test::Material;
using test::RecordingListener;
using Kind = RecordingListener::Kind;

constexpr float dt = 1.0f / 60.0f;

// Tries both orders, because the shapes of a contact may be swapped when it is made. Returns the
// first match, which is enough for bodies with one shape each, and null if the bodies have no
// contact in the world's list.
vrContact* contactBetween(vrWorld& world, const vrBody* a, const vrBody* b) {
    for (vrContact* c = world.contactList; c; c = c->next) {
        const vrBody* b1 = c->shape1()->body;
        const vrBody* b2 = c->shape2()->body;
        if ((b1 == a && b2 == b) || (b1 == b && b2 == a)) return c;
    }
    return nullptr;
}

TEST(vrContactLifecycle, CirclesAreAddedPersistWithTheirImpulsesAndAreRemoved) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    RecordingListener listener;
    world.setContactListener(&listener);
    vrBody* base = addBall(world, vrVec2(0.0f, 0.0f), 1.0f, {}, false);
    // The radii add up to 1.5 and the centres are 1.49 apart, so the circles overlap by 0.01 and
    // touch in the very first step.
    vrBody* ball = addBall(world, vrVec2(0.0f, 1.49f), 0.5f);
    vrContact* c = contactBetween(world, base, ball);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->manifoldCount(), 0);  // made by the broad phase, not yet evaluated

    // Reads the impulse from inside the callback, because by the end of the step the solver has
    // stored a new one. The start value of -1 makes the check for 0 fail if the callback never
    // runs.
    struct AddPeek : RecordingListener {
        vrContact* contact = nullptr;
        float seen = -1.0f;
        void add(const vrContactPoint& p) override {
            seen = contact->manifold.points[0].normalImpulse;
            // Passed on to the base class so that the event is still recorded and pointKinds() can
            // see it.
            RecordingListener::add(p);
        }
    } first;
    first.contact = c;
    world.setContactListener(&first);
    world.step(dt, 10, 8);
    world.setContactListener(&listener);
    ASSERT_EQ(first.pointKinds(), (std::vector<Kind>{RecordingListener::added}));
    EXPECT_EQ(first.seen, 0.0f);  // an added point starts from nothing
    const RecordingListener::Event& add = first.events.front();
    EXPECT_EQ(add.point.shape1, c->shape1());
    // The normal points from shape1 to shape2, so its sign depends on which of them is the lower
    // circle.
    EXPECT_VEC_NEAR(add.point.normal, vrVec2(0.0f, c->shape1()->body == base ? 1.0f : -1.0f),
                    1e-6f);
    EXPECT_LT(add.point.separation, 0.0f);

    for (int i = 0; i < 30; ++i) {
        // Taken before the step: this is what the previous step's solver left behind, and the
        // persisting point must start from exactly that value.
        const float carried = c->manifold.points[0].normalImpulse;
        listener.clear();
        // Read the impulse the persisting point took over while the step's collide runs.
        struct Peek : RecordingListener {
            vrContact* contact = nullptr;
            float seen = -1.0f;
            void persist(const vrContactPoint& p) override {
                seen = contact->manifold.points[0].normalImpulse;
                RecordingListener::persist(p);
            }
        } peek;
        peek.contact = c;
        world.setContactListener(&peek);
        world.step(dt, 10, 8);
        ASSERT_EQ(peek.pointKinds(), (std::vector<Kind>{RecordingListener::persisted}));
        EXPECT_EQ(peek.seen, carried);
        EXPECT_EQ(peek.count(RecordingListener::solved), 1);
        // peek lives only for this pass of the loop, so the world must be given the longer-lived
        // listener before it goes out of scope.
        world.setContactListener(&listener);
    }
    EXPECT_GT(c->manifold.points[0].normalImpulse, 0.0f);  // the ball rests on the base
    // Kept now, since the remove event is later compared with the normal of the last touching
    // step, with no tolerance.
    const vrVec2 lastNormal = c->manifold.normal;

    // Thrown upwards, it leaves: exactly one remove, with the last point's normal.
    listener.clear();
    ball->linearVelocity = vrVec2(0.0f, 30.0f);
    // At 30 units a second the ball rises about 0.5 per step, so the contact is lost on the second
    // step. The remaining steps show that no further events follow.
    for (int i = 0; i < 20; ++i) world.step(dt, 10, 8);
    // The step that throws it still starts touching; then the point goes.
    ASSERT_EQ(listener.pointKinds(),
              (std::vector<Kind>{RecordingListener::persisted, RecordingListener::removed}));
    EXPECT_VEC_NEAR(listener.events.back().point.normal, lastNormal, 0.0f);
}

TEST(vrContactLifecycle, StackedBoxesPersistTwoPointsEveryStep) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    RecordingListener listener;
    world.setContactListener(&listener);
    addGround(world);
    addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    // Lets the box settle first, so that the counted steps see a steady two-point contact.
    for (int i = 0; i < 60; ++i) world.step(dt, 10, 8);
    for (int i = 0; i < 30; ++i) {
        listener.clear();
        world.step(dt, 10, 8);
        ASSERT_EQ(listener.pointKinds(),
                  (std::vector<Kind>{RecordingListener::persisted, RecordingListener::persisted}));
        EXPECT_EQ(listener.count(RecordingListener::solved), 2);
    }
}

TEST(vrContactLifecycle, ChangeOfReferenceFaceAddsThenRemoves) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    RecordingListener listener;
    world.setContactListener(&listener);
    // Two squares: turning either by a quarter keeps the geometry but renumbers its faces.
    vrBody* low = addBox(world, vrVec2(0.0f, 0.0f), 0.5f, 0.5f, {}, 0.0f, false);
    // Pressed in a little, so that both points stay below the face through the change.
    vrBody* high = addBox(world, vrVec2(0.0f, 0.99f), 0.5f, 0.5f);
    for (int i = 0; i < 60; ++i) world.step(dt, 10, 8);
    vrContact* c = contactBetween(world, low, high);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->manifold.pointCount, 2);
    // The key identifies a point from one step to the next. Points whose key is found again
    // persist; the others count as new.
    const std::uint32_t keyBefore = c->manifold.points[0].id.key();

    // flip tells which shape owns the reference face: 0 means shape1. That body has to be turned,
    // so that the face number in the key changes.
    vrBody* reference = c->manifold.points[0].id.flip == 0 ? c->shape1()->body : c->shape2()->body;
    // A quarter turn in radians. The square covers the same area as before, so only the numbering
    // of its faces differs.
    ASSERT_TRUE(reference->setTransform(reference->position(), reference->angle() + 1.5707964f));
    listener.clear();
    world.step(dt, 10, 8);
    ASSERT_EQ(c->manifold.pointCount, 2);
    ASSERT_NE(c->manifold.points[0].id.key(), keyBefore);
    // The order matters too: both new points are announced before the two old ones are removed.
    EXPECT_EQ(listener.pointKinds(),
              (std::vector<Kind>{RecordingListener::added, RecordingListener::added,
                                 RecordingListener::removed, RecordingListener::removed}));
}

// A small pile: the same steps with and without a listener must give the same bits.
struct PileRun {
    // Normal then tangent impulse for each point, in the order of the contact list. Comparing two
    // runs by index therefore also requires their lists to be in the same order.
    std::vector<float> impulses;
    std::vector<vrVec2> positions;
};

// Copies the results out, because the world and its bodies are gone on return. A null listener is
// the silent run.
PileRun runPile(vrContactListener* listener) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
    world.setContactListener(listener);
    addGround(world);
    // The boxes are 1 high but set 1.01 apart, each 0.1 further right, so the last starts at (0.3,
    // 3.53). They begin with small gaps and land off centre, which exercises friction as well.
    for (int i = 0; i < 4; ++i)
        addBox(world, vrVec2(0.1f * static_cast<float>(i), 0.5f + 1.01f * static_cast<float>(i)),
               0.5f, 0.5f);
    addBall(world, vrVec2(0.3f, 6.0f), 0.4f);
    for (int i = 0; i < 120; ++i) world.step(dt, 10, 8);
    PileRun run;
    for (vrContact* c = world.contactList; c; c = c->next) {
        for (int k = 0; k < c->manifold.pointCount; ++k) {
            run.impulses.push_back(c->manifold.points[k].normalImpulse);
            run.impulses.push_back(c->manifold.points[k].tangentImpulse);
        }
    }
    for (vrBody* b = world.bodyList(); b; b = b->next) run.positions.push_back(b->position());
    return run;
}

TEST(vrContactLifecycle, ListenerChangesNothingInTheSimulation) {
    RecordingListener listener;
    const PileRun heard = runPile(&listener);
    const PileRun silent = runPile(nullptr);
    ASSERT_FALSE(heard.impulses.empty());
    // Shows that the listener really was called; otherwise the two runs would be the same for a
    // trivial reason.
    EXPECT_GT(listener.count(RecordingListener::persisted), 0);
    ASSERT_EQ(heard.impulses.size(), silent.impulses.size());
    // Compares bits rather than values, so even a difference in the last digit fails. The sizes
    // are checked first because memcmp reads the same length from both.
    EXPECT_EQ(0, std::memcmp(heard.impulses.data(), silent.impulses.data(),
                             heard.impulses.size() * sizeof(float)));
    ASSERT_EQ(heard.positions.size(), silent.positions.size());
    for (std::size_t i = 0; i < heard.positions.size(); ++i) {
        EXPECT_EQ(heard.positions[i], silent.positions[i]);
    }
}

struct FilterCase {
    const char* name;
    vrFilter a;
    vrFilter b;
    bool collidesWithFilter;
};

TEST(vrContactFilter, RuleTableWithAFilterAndEveryPairWithout) {
    // The fields are category bits, mask bits and group. An equal group other than 0 decides
    // alone, positive for yes and negative for no. Otherwise each mask must contain the other's
    // category: with {1, 0x0002, 0} and {2, 0x0002, 0} the first accepts the second, but 2 & 1 is
    // 0 the other way, so they do not collide.
    const FilterCase cases[] = {
        {"both group -1", {1, 0xFFFF, -1}, {1, 0xFFFF, -1}, false},
        {"both group 2, bits excluding", {1, 0, 2}, {2, 0, 2}, true},
        {"group 0, default bits", {1, 0xFFFF, 0}, {1, 0xFFFF, 0}, true},
        {"group 0, mask misses category", {1, 0xFFFF, 0}, {2, 0xFFFE, 0}, false},
        {"group 0, one way only", {1, 0x0002, 0}, {2, 0x0002, 0}, false},
        {"different groups fall back to bits", {1, 0xFFFF, 1}, {1, 0xFFFF, 2}, true},
        {"different groups, bits excluding", {1, 0xFFFE, -1}, {1, 0xFFFE, -2}, false},
    };
    for (const FilterCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        for (bool withFilter : {true, false}) {
            vrWorld world(bigBox(), vrVec2(), false);
            vrContactFilter filter;
            if (withFilter) world.setContactFilter(&filter);
            vrBody* a = addBall(world, vrVec2(0.0f, 0.0f), 1.0f);
            // Changing the filter on the finished shape is enough here, since no other shape
            // exists yet and the filter is asked only when a pair forms.
            a->shapeList()->filter = fc.a;
            vrBody* b = world.createBody(vrBodyDef(vrVec2(1.5f, 0.0f), 0.0f));
            vrCircleDef cd(1.0f, 1.0f);
            // This one has to be in the definition, because createShape forms the overlapping pair
            // at once.
            cd.filter = fc.b;
            b->createShape(cd);
            b->setMassFromShapes();
            const bool expected = withFilter ? fc.collidesWithFilter : true;
            EXPECT_EQ(world.contactCount, expected ? 1 : 0) << (withFilter ? "filter" : "none");
        }
    }
}

TEST(vrContactManager, NoContactOnOneBodyOrBetweenStaticBodies) {
    vrWorld world(bigBox(), vrVec2(), false);
    addBall(world, vrVec2(0.0f, 0.0f), 1.0f, {}, false);
    addBall(world, vrVec2(0.5f, 0.0f), 1.0f, {}, false);
    // Far from the two static balls, so the only overlap it can have is between its own two
    // shapes.
    vrBody* two = addBall(world, vrVec2(10.0f, 0.0f), 1.0f);
    two->createShape(vrCircleDef(1.0f, 1.0f));  // overlaps its sibling
    EXPECT_EQ(world.contactCount, 0);
    EXPECT_GE(world.pairCount(), 2);  // the broad phase still sees both pairs
}

TEST(vrContactFactory, MirroredEntrySwapsTheShapes) {
    vrWorld world(bigBox(), vrVec2(), false);
    // The bodies are 100 apart, so the world makes no contact of its own and the factory is tested
    // alone.
    vrBody* ball = addBall(world, vrVec2(50.0f, 50.0f), 1.0f);
    vrBody* box = addBox(world, vrVec2(-50.0f, 50.0f), 1.0f, 1.0f);
    vrContactFactory factory;
    // The circle is passed first, yet the result must be a polygon-circle contact with the box as
    // shape1. This contact belongs to the test and never enters the world's list.
    std::unique_ptr<vrContact> c = factory.create(ball->shapeList(), box->shapeList());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<vrPolyCircleContact*>(c.get()), nullptr);
    EXPECT_EQ(c->shape1(), box->shapeList());
    EXPECT_EQ(c->shape2(), ball->shapeList());
}

TEST(vrContactManager, HashKeysAreUniqueAmongLiveContacts) {
    vrWorld world(bigBox(), vrVec2(), false);
    std::vector<vrBody*> balls;
    for (int i = 0; i < 6; ++i)
        balls.push_back(addBall(world, vrVec2(0.5f * static_cast<float>(i), 0.0f), 1.0f));
    // Removing a ball from the middle of the row and adding another checks that keys stay unique
    // after contacts have been destroyed. balls[2] must not be used after this.
    world.destroyBody(balls[2]);
    addBall(world, vrVec2(1.0f, 0.5f), 1.0f);
    std::vector<std::uint32_t> keys;
    for (vrContact* c = world.contactList; c; c = c->next) keys.push_back(c->hashKey);
    ASSERT_GT(keys.size(), 5u);
    // Sorting puts equal keys side by side, which is the only place adjacent_find looks.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(vrContactSensor, ReportsAndDoesNotPush) {
    vrWorld world(bigBox(), vrVec2(), false);
    RecordingListener listener;
    world.setContactListener(&listener);
    vrBody* a = addBall(world, vrVec2(0.0f, 0.0f), 1.0f);
    vrBody* b = world.createBody(vrBodyDef(vrVec2(1.0f, 0.0f), 0.0f));
    vrCircleDef cd(1.0f, 1.0f);
    // Set before createShape, because the contact is made there and takes its solidity from the
    // shapes.
    cd.isSensor = true;
    b->createShape(cd);
    b->setMassFromShapes();
    vrContact* c = contactBetween(world, a, b);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isSolid());
    for (int i = 0; i < 10; ++i) world.step(dt, 10, 8);
    // The circles overlap for all 10 steps: the first adds the point and the other 9 persist it.
    // With no gravity and no push, the positions must stay exactly as they were.
    EXPECT_EQ(listener.count(RecordingListener::added), 1);
    EXPECT_EQ(listener.count(RecordingListener::persisted), 9);
    EXPECT_EQ(listener.count(RecordingListener::solved), 0);
    EXPECT_VEC_NEAR(a->position(), vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_VEC_NEAR(b->position(), vrVec2(1.0f, 0.0f), 0.0f);
}

TEST(vrContactDestruction, DestroyedTouchingContactReportsEachPointAndWakesTheOtherBody) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
    RecordingListener listener;
    world.setContactListener(&listener);
    addGround(world);
    vrBody* middle = addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    vrBody* top = addBox(world, vrVec2(0.0f, 1.5f), 0.5f, 0.5f);
    // Allows up to 240 steps, four seconds, for the stack to fall asleep, and stops as soon as the
    // top box does.
    for (int i = 0; i < 240 && !top->isSleeping(); ++i) world.step(dt, 10, 8);
    ASSERT_TRUE(top->isSleeping());

    // Both bodies asleep: collide leaves the manifold as it was.
    vrContact* c = contactBetween(world, middle, top);
    ASSERT_NE(c, nullptr);
    const vrManifold before = c->manifold;
    world.step(dt, 10, 8);
    // Compares the whole manifold, ids and impulses included, so a fresh evaluation that changed
    // anything would show.
    EXPECT_EQ(std::memcmp(&before, &c->manifold, sizeof before), 0);

    listener.clear();
    ASSERT_TRUE(world.destroyBody(middle));
    // Two points against the ground, two against the top box.
    EXPECT_EQ(listener.pointKinds(), (std::vector<Kind>(4, RecordingListener::removed)));
    // Without being woken, the top box would stay asleep in place with nothing under it.
    EXPECT_FALSE(top->isSleeping());
    const float y = top->position().y;
    for (int i = 0; i < 10; ++i) world.step(dt, 10, 8);
    // Ten steps of free fall under gravity 10 cover about 0.15, well past the 0.05 asked for.
    EXPECT_LT(top->position().y, y - 0.05f);  // it falls instead of hanging in the air
}

}  // namespace
}  // namespace varnel
