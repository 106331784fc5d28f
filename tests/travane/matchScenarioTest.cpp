// The ships, the planet and the opponent in the world of a match, stepped headless as the
// game's loop does: the opponent, one physics step, then the ships' upkeep.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "travane/ai.hpp"
#include "travane/render.hpp"
#include "travane/travaneTestSupport.hpp"
#include "travane/utilities.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace travane {
namespace {

using namespace varnel;
using test::arenaLower;
using test::arenaUpper;

// The match with its own wrap-around, noting what the engine reports and where each move put
// the body.
class RecordingMatch : public Render {
public:
    explicit RecordingMatch(Settings& s) : Render(s) {}

    void boundaryViolated(vrBody* body) override {
        ++reports;
        const vrVec2 before = body->position();
        Render::boundaryViolated(body);
        if (body->position() != before) wrapped.push_back(body->position());
    }

    int reports = 0;
    std::vector<vrVec2> wrapped;  // the origin after each move
};

bool outside(vrVec2 p) {
    return p.x < arenaLower.x || p.x > arenaUpper.x || p.y < arenaLower.y || p.y > arenaUpper.y;
}

// How far p lies beyond the arena's edges (0 or less inside).
float beyond(vrVec2 p) {
    const float d[4] = {p.x - arenaUpper.x, arenaLower.x - p.x, p.y - arenaUpper.y,
                        arenaLower.y - p.y};
    float most = d[0];
    for (float v : d) most = v > most ? v : most;
    return most;
}

// The farthest hull vertex from the body origin.
float hullReach(const Ship& ship) {
    float reach = 0.0f;
    for (const vrShape* s : ship.shapes) {
        for (vrVec2 v : static_cast<const vrPolygon*>(s)->vertices()) {
            reach = v.length() > reach ? v.length() : reach;
        }
    }
    return reach;
}

// No part of the hull overlaps the arena.
bool whollyOutside(const Ship& ship) {
    vrVec2 lower(floatMax, floatMax);
    vrVec2 upper(-floatMax, -floatMax);
    for (const vrShape* s : ship.shapes) {
        for (vrVec2 v : static_cast<const vrPolygon*>(s)->worldVertices()) {
            lower = vrMin(lower, v);
            upper = vrMax(upper, v);
        }
    }
    return lower.x > arenaUpper.x || upper.x < arenaLower.x || lower.y > arenaUpper.y ||
           upper.y < arenaLower.y;
}

bool finite(const Ship& ship) {
    const vrBody& b = *ship.body;
    return b.position().isValid() && b.linearVelocity.isValid() && std::isfinite(b.angle()) &&
           std::isfinite(b.angularVelocity) && ship.state.position.isValid() &&
           ship.state.forward.isValid() && std::isfinite(ship.state.speed);
}

class MatchScenarioTest : public ::testing::Test {
protected:
    // One pass of the game loop: the opponent, one step, the upkeep.
    void pass() {
        ai.move(drazhi);
        test::gameStep(*match->world);
        drazhi.limitVelocity();
        vyx.limitVelocity();
        drazhi.updateState();
        vyx.updateState();
    }

    Settings settings = initialSettings;
    std::unique_ptr<RecordingMatch> match = std::make_unique<RecordingMatch>(settings);
    RecordingMatch& wrap = *match;
    Ship& drazhi = *match->ship1;
    Ship& vyx = *match->ship2;
    vrBody* planetBody = match->world->bodyList();
    AI ai{vyx};
};

struct Kick {
    vrVec2 position;
    vrVec2 velocity;
};

const Kick kicks[] = {
    {{395, 0}, {50, 3}},      {{-395, 10}, {-50, 0}},     {{0, 245}, {-4, 50}},
    {{-20, -245}, {7, -50}},  {{396, 246}, {50, 50}},     {{-396, 246}, {-50, 50}},
    {{396, -246}, {50, -50}}, {{-396, -246}, {-50, -50}},
};

TEST_F(MatchScenarioTest, TenThousandStepsStayFiniteAndInsideTheArena) {
    seedSharedRandom(2026u);
    Ship* ships[2] = {&drazhi, &vyx};
    const float reach[2] = {hullReach(drazhi), hullReach(vyx)};
    int wholeRun[2] = {0, 0};
    int originRun[2] = {0, 0};
    int longestOriginRun = 0;
    for (int i = 0; i < 10000; ++i) {
        // The player holds thrust in bursts and taps the turn keys now and then.
        if (i % 240 < 150) drazhi.thrust();
        if (i % 400 == 0) drazhi.turnLeft();
        if (i % 400 == 40) drazhi.body->angularVelocity = 0.0f;
        if (i % 1000 == 500) drazhi.turnRight();
        if (i % 1000 == 530) drazhi.body->angularVelocity = 0.0f;
        // The planet's pull keeps the ships well inside the arena, so now and then one is
        // put near an edge or a corner, flying out at about full speed.
        if (i % 625 == 300) {
            const Kick& k = kicks[(i / 625) % std::size(kicks)];
            Ship& ship = *ships[(i / 625) % 3 == 0 ? 1 : 0];
            ship.body->setPosition(k.position);
            ship.body->linearVelocity = k.velocity;
        }
        const vrVec2 before[2] = {drazhi.body->position(), vyx.body->position()};

        pass();

        for (int s = 0; s < 2; ++s) {
            const Ship& ship = *ships[s];
            ASSERT_TRUE(finite(ship)) << "ship " << s << " at step " << i;
            ASSERT_FALSE(ship.body->isFrozen());
            // A ship that is out of the arena altogether is brought back, one axis per step.
            wholeRun[s] = whollyOutside(ship) ? wholeRun[s] + 1 : 0;
            ASSERT_LE(wholeRun[s], 2) << "ship " << s << " at step " << i;
            // The engine reports a ship once one of its shapes' swept boxes is wholly out, so
            // the origin may go past an edge by the hull's reach and one step's travel, never
            // more, before it is moved back.
            const vrVec2 p = ship.body->position();
            originRun[s] = outside(p) ? originRun[s] + 1 : 0;
            if (originRun[s] > longestOriginRun) longestOriginRun = originRun[s];
            const float allowed = reach[s] + (p - before[s]).length() + 1e-3f;
            ASSERT_LE(beyond(p), allowed) << "ship " << s << " at step " << i;
        }
    }
    EXPECT_EQ(planetBody->position(), vrVec2(0.0f, 0.0f));
    EXPECT_EQ(planetBody->angle(), 0.0f);
    // The kicks carried ships over every edge and corner.
    EXPECT_GE(wrap.wrapped.size(), 12u);
    // At these speeds an origin is out for three steps at most.
    EXPECT_LE(longestOriginRun, 3);
}

TEST_F(MatchScenarioTest, ACornerCrossingIsWrappedOneAxisAtATime) {
    drazhi.body->setPosition(vrVec2(399.5f, 250.5f));
    drazhi.body->linearVelocity = vrVec2(50.0f, 50.0f);
    int run = 0;
    int longest = 0;
    for (int i = 0; i < 4; ++i) {
        pass();
        run = outside(drazhi.body->position()) ? run + 1 : 0;
        if (run > longest) longest = run;
    }
    ASSERT_EQ(wrap.wrapped.size(), 2u);
    // First x, while the origin is still beyond the upper edge; then y at the next report.
    EXPECT_NEAR(wrap.wrapped[0].x, -395.0f, 2.0f);
    EXPECT_GT(wrap.wrapped[0].y, 250.0f);
    EXPECT_NEAR(wrap.wrapped[1].y, -245.0f, 2.0f);
    EXPECT_NEAR(wrap.wrapped[1].x, wrap.wrapped[0].x + 50.0f / 60.0f, 2.0f);
    EXPECT_EQ(longest, 1);
}

// Each kind flying out at full speed over every edge and corner, under several headings: the
// engine reports it once one of its polygons has wholly left the arena over the step, so the
// origin may be past an edge for a few steps, but the ship is never out altogether for more than
// two steps in a row and comes back inside.
TEST(MatchExitTest, ShipsFlyingOutOverEdgesAndCornersComeBack) {
    struct Exit {
        vrVec2 position;
        vrVec2 velocity;
        std::size_t wraps;  // one per edge crossed
    };
    const Exit exits[] = {
        {{395, 20}, {50, 0}, 1},     {{-395, -20}, {-50, 0}, 1},    {{30, 245}, {0, 50}, 1},
        {{-30, -245}, {0, -50}, 1},  {{396, 246}, {50, 50}, 2},     {{-396, 246}, {-50, 50}, 2},
        {{396, -246}, {50, -50}, 2}, {{-396, -246}, {-50, -50}, 2}, {{396, 100}, {50, 20}, 1},
    };
    const float headings[] = {0.0f, 0.7853982f, 1.5707964f, 3.1415927f, -1.5707964f, 2.3561945f};
    int longestOrigin = 0;
    for (int kind = 0; kind < 2; ++kind) {
        for (const Exit& e : exits) {
            for (float heading : headings) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " from " << e.position.x
                                                << "," << e.position.y << " heading " << heading);
                Settings settings = initialSettings;
                auto match = std::make_unique<RecordingMatch>(settings);
                const RecordingMatch& wrap = *match;
                vrWorld& world = *match->world;
                Ship& ship = kind == 0 ? *match->ship1 : *match->ship2;
                Ship& other = kind == 0 ? *match->ship2 : *match->ship1;
                other.body->setPosition(vrVec2(-100.0f, 0.0f));
                ship.body->setAngle(heading);
                ship.body->setPosition(e.position);
                ship.body->linearVelocity = e.velocity;
                const float reach = hullReach(ship);
                int whole = 0, origin = 0;
                bool back = false;
                for (int i = 0; i < 40 && !back; ++i) {
                    const vrVec2 before = ship.body->position();
                    test::gameStep(world);
                    ship.limitVelocity();
                    ship.updateState();
                    ASSERT_TRUE(finite(ship));
                    const vrVec2 p = ship.body->position();
                    whole = whollyOutside(ship) ? whole + 1 : 0;
                    ASSERT_LE(whole, 2) << "step " << i;
                    origin = outside(p) ? origin + 1 : 0;
                    if (origin > longestOrigin) longestOrigin = origin;
                    ASSERT_LE(beyond(p), reach + (p - before).length() + 1e-3f) << "step " << i;
                    back = wrap.wrapped.size() == e.wraps && !outside(p);
                }
                EXPECT_TRUE(back) << "not wrapped back";
                EXPECT_EQ(wrap.wrapped.size(), e.wraps);
            }
        }
    }
    // The origin runs at full speed, as in the long match.
    EXPECT_LE(longestOrigin, 3);
}

}  // namespace
}  // namespace travane
