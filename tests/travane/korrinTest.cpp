// The match without a display: its set-up, the keyboard table, the wrap-around and the
// contact table.
#include "travane/korrin.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "travane/boundaryListener.hpp"
#include "travane/contactListener.hpp"
#include "travane/drazhi.hpp"
#include "travane/render.hpp"
#include "travane/travaneTestSupport.hpp"
#include "travane/vyx.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"

namespace travane {
namespace {

using namespace varnel;
using qk::KeySym;
using qk::lumera::KeyboardEvent;

// gtest builds this fixture anew for each test, so nothing a test does to the match or its
// settings reaches the next one.
class KorrinTest : public ::testing::Test {
protected:
    // Declared before the match because the match refers to this very object instead of copying
    // it. Members are destroyed in reverse order, so the settings also outlive the match.
    Settings settings = initialSettings;
    // On the heap: the contact table alone is 128 KiB.
    std::unique_ptr<Render> match = std::make_unique<Render>(settings);
};

TEST_F(KorrinTest, SetUpMakesTheArenaWorldTheShipsAndThePlanet) {
    EXPECT_EQ(settings.stepRate, 60.0f);
    EXPECT_EQ(settings.velocityPasses, 3);
    EXPECT_EQ(settings.positionPasses, 1);
    EXPECT_TRUE(settings.showShapes && settings.showJoints);
    // The key table depends on showProxyBounds starting off: a single Space press is expected to
    // leave it on.
    EXPECT_FALSE(settings.showForceGenerators || settings.showCoreShapes ||
                 settings.showProxyBounds || settings.showPairs);

    const Korrin& k = *match;
    // Compares addresses, not values. Since the match shares the caller's settings, the key tests
    // can read a toggled flag straight from their own object.
    EXPECT_EQ(&k.settings, &settings);
    EXPECT_FALSE(k.quit || k.thrust || k.doSleep);
    // Zoom and centre are only starting values, which drawing replaces: with the ships at x = -12
    // and x = 12, the display test finds a zoom of 1000 / 24 and a centre of (0, 0).
    EXPECT_EQ(k.zoom, 40.0f);
    EXPECT_EQ(k.viewCentre, vrVec2(10.0f, 10.0f));
    EXPECT_EQ(k.viewportSize, qk::vec2i(0, 0));
    EXPECT_EQ(k.pointCount, 0);

    const vrWorld& w = *k.world;
    EXPECT_EQ(k.worldBounds.lowerBound, vrVec2(-400.0f, -250.0f));
    EXPECT_EQ(k.worldBounds.upperBound, vrVec2(400.0f, 250.0f));
    EXPECT_EQ(w.broadPhase->worldAABB.lowerBound, k.worldBounds.lowerBound);
    EXPECT_EQ(w.broadPhase->worldAABB.upperBound, k.worldBounds.upperBound);
    EXPECT_EQ(w.gravity(), vrVec2(0.0f, 0.0f));
    EXPECT_FALSE(w.allowSleep);
    // The match owns both listeners through smart pointers, and the world must point at those same
    // objects for its reports to reach this match.
    EXPECT_EQ(w.boundaryListener, k.boundaryListener.get());
    EXPECT_EQ(w.contactListener(), k.contactListener.get());

    ASSERT_NE(dynamic_cast<Drazhi*>(k.ship1.get()), nullptr);
    ASSERT_NE(dynamic_cast<Vyx*>(k.ship2.get()), nullptr);
    EXPECT_EQ(k.ship1->body->position(), vrVec2(30.0f, 5.0f));
    EXPECT_EQ(k.ship1->body->angle(), 0.0f);
    // π/4, not the π/2 of the kind's own body definition, turned about the centre of mass.
    EXPECT_EQ(k.ship2->body->angle(), 0.7853982f);
    {
        // A second world lets an unturned ship of the same kind exist without adding a body to the
        // match, whose bodies are counted below. Turning about the centre of mass moves the origin
        // but not that centre, so the centre is what the two ships can be compared by.
        const std::unique_ptr<vrWorld> other = test::makeGameWorld();
        const Vyx unturned(*other);
        EXPECT_EQ(unturned.body->position(), vrVec2(20.0f, 15.0f));
        EXPECT_EQ(k.ship2->body->worldCenter(), unturned.body->worldCenter());
    }
    // The first column of the rotation matrix starts with cos(π/4) = 0.7071068, so this shows that
    // the matrix was brought up to date along with the angle.
    EXPECT_NEAR(k.ship2->body->transform.R.col1.x, 0.7071068f, 1e-6f);

    // The planet is the newest body: static, at the origin, one circle of radius 7. With the
    // ground body and the ships the world has four.
    const vrBody* planet = w.bodyList();
    ASSERT_NE(planet, nullptr);
    EXPECT_TRUE(planet->isStatic);
    EXPECT_EQ(planet->position(), vrVec2(0.0f, 0.0f));
    ASSERT_EQ(planet->shapeCount(), 1);
    // Must stop the test on failure, as the cast below is valid only for a circle.
    ASSERT_EQ(planet->shapeList()->type(), circleShape);
    EXPECT_EQ(static_cast<const vrCircle*>(planet->shapeList())->radius(), 7.0f);
    EXPECT_EQ(w.bodyCount(), 4);
    for (const vrBody* b = w.bodyList(); b != nullptr; b = b->next)
        EXPECT_EQ(b->userData, nullptr) << "no body of a match has user data";
}

// A handler returning false ends the event here, and true lets it travel on. Mouse moves are
// stopped just as buttons are.
TEST_F(KorrinTest, HandlersStopKeysAndButtonsAndPassTheRestOn) {
    qk::lumera::MouseButtonEvent button(qk::vec2(3.0f, 4.0f), true, 1);
    qk::lumera::MouseMoveEvent move;
    qk::lumera::TimeUpdateEvent time(0.016f);
    qk::lumera::MouseEnterEvent enter;
    qk::lumera::MouseLeaveEvent leave;
    EXPECT_FALSE(match->onMouseButton(button));
    EXPECT_FALSE(match->onMouseMove(move));
    EXPECT_TRUE(match->onTimeUpdate(time));
    EXPECT_TRUE(match->onMouseEnter(enter));
    EXPECT_TRUE(match->onMouseLeave(leave));
    // None of them touches the match.
    EXPECT_FALSE(match->quit || match->thrust || settings.showProxyBounds);
}

// One row: the presses are fed in order to a fresh match, then the remaining fields are compared
// with its state. No physics step runs in between, so torque is the plain sum of what the keys
// applied.
struct KeyCase {
    const char* name;
    std::vector<std::pair<KeySym, bool>> presses;  // key, down
    bool quit;
    bool thrust;
    bool proxies;  // settings.showProxyBounds
    float torque;  // on the player's ship
    float spin;    // its angular velocity afterwards, from 1.25 before
};

// Being non-zero, it tells a key that clears the spin from one that leaves it alone.
constexpr float spin0 = 1.25f;  // as a collision might have left it

// Each Left press adds 4500, so two presses without a step give 9000, and Right subtracts the same
// amount. Releasing either turn key sets the spin from 1.25 to 0, even when no press came before.
// Escape quits on the way down only.
const KeyCase keyCases[] = {
    {"Space", {{KeySym::space, true}}, false, false, true, 0.0f, spin0},
    {"Space twice",
     {{KeySym::space, true}, {KeySym::space, false}, {KeySym::space, true}, {KeySym::space, false}},
     false,
     false,
     false,
     0.0f,
     spin0},
    {"Escape", {{KeySym::Escape, true}, {KeySym::Escape, false}}, true, false, false, 0.0f, spin0},
    {"Escape up alone", {{KeySym::Escape, false}}, false, false, false, 0.0f, spin0},
    {"Up held", {{KeySym::Up, true}}, false, true, false, 0.0f, spin0},
    {"Up released", {{KeySym::Up, true}, {KeySym::Up, false}}, false, false, false, 0.0f, spin0},
    {"Left", {{KeySym::Left, true}}, false, false, false, 4500.0f, spin0},
    {"Left twice",
     {{KeySym::Left, true}, {KeySym::Left, true}},
     false,
     false,
     false,
     9000.0f,
     spin0},
    {"Right", {{KeySym::Right, true}}, false, false, false, -4500.0f, spin0},
    {"Left up", {{KeySym::Left, false}}, false, false, false, 0.0f, 0.0f},
    {"Right up", {{KeySym::Right, false}}, false, false, false, 0.0f, 0.0f},
    {"Down", {{KeySym::Down, true}, {KeySym::Down, false}}, false, false, false, 0.0f, spin0},
    {"a letter", {{qk::keySymOf('a'), true}}, false, false, false, 0.0f, spin0},
};

TEST(KorrinKeysTest, TheKeyTableActsOnThePlayersShipOnly) {
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.name);
        Settings settings = initialSettings;
        // A new match for each row, since quit, thrust and torque would otherwise carry over from
        // the row before.
        auto match = std::make_unique<Render>(settings);
        match->ship1->body->angularVelocity = spin0;
        // Differs from the player's 1.25, so an action on the wrong ship, or a value copied
        // between them, would show.
        match->ship2->body->angularVelocity = 0.75f;
        for (const auto& [key, down] : c.presses) {
            KeyboardEvent e(key, down, KeyboardEvent::noCharacter, 0);
            EXPECT_FALSE(match->onKey(e)) << "a key stops at the viewport";
        }
        EXPECT_EQ(match->quit, c.quit);
        EXPECT_EQ(match->thrust, c.thrust);
        EXPECT_EQ(settings.showProxyBounds, c.proxies);
        const vrBody& own = *match->ship1->body;
        EXPECT_EQ(own.torque, c.torque);
        EXPECT_EQ(own.angularVelocity, c.spin);
        EXPECT_EQ(own.force, vrVec2(0.0f, 0.0f)) << "thrust is the frame's, not the key's";
        const vrBody& other = *match->ship2->body;
        EXPECT_EQ(other.torque, 0.0f);
        EXPECT_EQ(other.angularVelocity, 0.75f);
        EXPECT_EQ(other.force, vrVec2(0.0f, 0.0f));
    }
}

// Puts the body's origin at p, keeping its angle (setPosition places the centre of mass).
void placeOrigin(vrBody& body, vrVec2 p) {
    // The origin sits at the centre of mass minus the rotated local centre, so that offset is
    // added first. With a local centre of (1, 0) and no turn, p = (401, 20) sends the centre to
    // (402, 20) and leaves the origin at (401, 20).
    body.setPosition(p + mul(body.transform.R, body.localCenter()));
}

TEST_F(KorrinTest, AnOriginPastAnEdgeTakesTheCentreOfMassFiveInsideTheOppositeEdge) {
    // The origin decides whether a wrap happens, but the centre of mass is what gets placed. An
    // origin at x = 401 is past 400, so the centre goes to -400 + 5 = -395.
    struct Case {
        vrVec2 origin;
        int axis;     // the one moved: 0 x, 1 y, -1 none
        float value;  // where the centre of mass goes on it
    };
    const Case cases[] = {
        {{401.0f, 20.0f}, 0, -395.0f},
        {{-401.0f, -20.0f}, 0, 395.0f},
        {{30.0f, 251.0f}, 1, -245.0f},
        {{-30.0f, -251.0f}, 1, 245.0f},
        // Strict tests: on the edge is inside.
        {{400.0f, 0.0f}, -1, 0.0f},
        {{0.0f, -250.0f}, -1, 0.0f},
        // The origin inside while the hull sticks out: left alone until the origin crosses.
        {{399.0f, 249.0f}, -1, 0.0f},
    };
    // The second ship keeps its π/4 turn, so the cases also run with a rotated offset between
    // origin and centre of mass.
    for (Ship* ship : {match->ship1.get(), match->ship2.get()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.origin.x << ", " << c.origin.y);
            vrBody& body = *ship->body;
            placeOrigin(body, c.origin);
            // Read back from the body instead of taken from the case, because placing it may round
            // and the comparisons below are exact.
            const vrVec2 p = body.position();
            const vrVec2 centre = body.worldCenter();
            // What the engine calls after a step.
            match->boundaryListener->violation(&body);
            if (c.axis == 0) {
                // The centre of mass lands there, with the origin's other coordinate.
                EXPECT_EQ(body.worldCenter(), vrVec2(c.value, p.y));
            } else if (c.axis == 1) {
                // From (30, 251) the centre goes to y = -250 + 5 = -245 and takes the origin's x.
                // It therefore also shifts sideways by whatever separated it from the origin on
                // that axis.
                EXPECT_EQ(body.worldCenter(), vrVec2(p.x, c.value));
            } else {
                EXPECT_EQ(body.worldCenter(), centre);
            }
        }
    }
}

TEST_F(KorrinTest, ACornerIsWrappedInXFirstAndInYAtTheNextReport) {
    vrBody& body = *match->ship1->body;
    placeOrigin(body, vrVec2(402.0f, 252.0f));
    match->boundaryViolated(&body);
    // The y side is compared with itself, so only x is pinned here; the next check covers y.
    EXPECT_EQ(body.worldCenter(), vrVec2(-395.0f, body.worldCenter().y));
    EXPECT_GT(body.position().y, 250.0f) << "one axis per call";
    // Taken after the first move, because the second wrap gives the centre of mass the x that the
    // origin has now.
    const float x = body.position().x;
    // The origin's x is back in range by now, so this call gets as far as the y test and moves 252
    // to the lower side.
    match->boundaryViolated(&body);
    EXPECT_EQ(body.worldCenter(), vrVec2(x, -245.0f));
    const vrVec2 inside = body.position();
    match->boundaryViolated(&body);
    EXPECT_EQ(body.position(), inside) << "back inside: nothing more to do";
}

// Builds an event whose contents follow from i, so the expected record can be made again later
// instead of stored. For i = 5 the position is (5, 1), the normal (0, 2) and the reference edge 5.
vrContactPoint syntheticPoint(int i, vrShape* a, vrShape* b) {
    vrContactPoint p;
    p.shape1 = a;
    p.shape2 = b;
    p.position = vrVec2(static_cast<float>(i), 1.0f);
    // A marker that must not turn up in the table, since the recorder leaves velocity alone.
    p.velocity = vrVec2(99.0f, 99.0f);
    p.normal = vrVec2(0.0f, static_cast<float>(i % 3));
    p.separation = -0.5f;
    p.id.referenceEdge = static_cast<std::uint32_t>(i);
    p.id.incidentEdge = 7;
    p.id.incidentVertex = 8;
    p.id.flip = 1;
    return p;
}

bool same(const ContactPoint& a, const ContactPoint& b) {
    return a.shape1 == b.shape1 && a.shape2 == b.shape2 && a.normal == b.normal &&
           a.position == b.position && a.velocity == b.velocity && a.id == b.id &&
           a.state == b.state;
}

TEST_F(KorrinTest, TheContactTableKeepsTheFirst2048EventsAndDropsTheRest) {
    vrShape* a = match->ship1->shapes.front();
    vrShape* b = match->world->bodyList()->shapeList();
    // Planted before recording, to show that the slot's old velocity survives when event 5 is
    // written over it.
    match->points[5].velocity = vrVec2(-3.0f, 4.0f);
    ContactListener& listener = *match->contactListener;
    for (int i = 0; i < Korrin::maxContactPoints; ++i) {
        const vrContactPoint p = syntheticPoint(i, a, b);
        // The three kinds of event take turns, and i % 3 is also the numeric value expected of the
        // recorded state: event 5 gives 2, event 2047 gives 1.
        switch (i % 3) {
            case 0:
                listener.add(p);
                break;
            case 1:
                listener.persist(p);
                break;
            default:
                listener.remove(p);
                break;
        }
        // A result must not take up a record. If it did, event 1 would land in slot 2 and the
        // comparisons by index below would fail.
        listener.result(vrContactResult{});
    }
    ASSERT_EQ(match->pointCount, Korrin::maxContactPoints);
    // The first three slots cover each kind of event, 5 is the slot with the planted velocity, and
    // 2047 is the last one.
    for (int i : {0, 1, 2, 5, 2047}) {
        const ContactPoint& r = match->points[static_cast<std::size_t>(i)];
        const vrContactPoint p = syntheticPoint(i, a, b);
        EXPECT_EQ(r.shape1, a);
        EXPECT_EQ(r.shape2, b);
        EXPECT_EQ(r.position, p.position);
        EXPECT_EQ(r.normal, p.normal);
        EXPECT_EQ(r.id, p.id);
        EXPECT_EQ(static_cast<int>(r.state), i % 3);
    }
    // The recorder never fills the velocity.
    EXPECT_EQ(match->points[5].velocity, vrVec2(-3.0f, 4.0f));
    EXPECT_EQ(match->points[6].velocity, vrVec2(0.0f, 0.0f));

    const auto before = match->points;
    for (int i = 0; i < 10; ++i) {
        // Swapped shapes and numbers from 5000 up make these events unlike any stored one, so a
        // write past the limit that wrapped round or replaced a record would be noticed.
        listener.add(syntheticPoint(5000 + i, b, a));
        listener.persist(syntheticPoint(6000 + i, b, a));
        listener.remove(syntheticPoint(7000 + i, b, a));
    }
    EXPECT_EQ(match->pointCount, Korrin::maxContactPoints);
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_TRUE(same(match->points[i], before[i])) << "record " << i;
}

TEST_F(KorrinTest, TheWorldReportsAShipTouchingThePlanetToTheTable) {
    vrBody& planet = *match->world->bodyList();
    // The origin starts 1.5 outside the planet's rim of radius 7, and the velocity set next
    // carries the ship inwards.
    match->ship1->body->setTransform(vrVec2(8.5f, 0.0f), 0.0f);
    match->ship1->body->linearVelocity = vrVec2(-5.0f, 0.0f);
    // Nothing empties the table between these steps, so the first touch and the later reports of
    // the same contact can both be found in it afterwards.
    for (int i = 0; i < 30; ++i) test::gameStep(*match->world);
    ASSERT_GT(match->pointCount, 0);
    const ContactPoint& first = match->points[0];
    EXPECT_EQ(first.state, ContactState::added);
    // Which of the two shapes comes first is left to the engine, so either order is accepted.
    const bool planetFirst = first.shape1 == planet.shapeList();
    vrShape* other = planetFirst ? first.shape2 : first.shape1;
    EXPECT_TRUE(planetFirst || first.shape2 == planet.shapeList());
    ASSERT_NE(other, nullptr);
    // Shows that the contact came from the player's ship and not from the other one.
    EXPECT_EQ(other->body, match->ship1->body);
    bool persisted = false;
    for (int i = 0; i < match->pointCount; ++i)
        persisted = persisted ||
                    match->points[static_cast<std::size_t>(i)].state == ContactState::persisted;
    EXPECT_TRUE(persisted) << "a resting contact is reported again at later steps";
}

}  // namespace
}  // namespace travane
