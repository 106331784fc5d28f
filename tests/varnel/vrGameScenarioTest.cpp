#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "varnel/vrGameScenario.hpp"

namespace varnel {
namespace {

// Checks the order of the callbacks within each step: contact points while contacts are
// evaluated, then solver results, then boundary reports, then points of contacts that the
// closing broad-phase commit ended. Each time-of-impact event of the continuous pass repeats
// that order for its own contact and sub-island. Per point, add comes first and remove last.
class OrderChecker : public vrContactListener, public vrBoundaryListener {
public:
    explicit OrderChecker(test::WrapAround& wrap) : wrap_(wrap) {}

    void beginStep() {
        phase_ = collide;
        // Between steps a pair holds at most the two points of its manifold.
        for (const auto& [pair, n] : points_) EXPECT_LE(n, 2) << "more than two points on one pair";
    }

    void add(const vrContactPoint& p) override {
        startRoundAfterSolve();
        expectPhase(collide, "add");
        ++adds;
        // A change of reference face adds the new points before it removes the old ones.
        EXPECT_LE(++points_[pairOf(p)], 4);
    }
    void persist(const vrContactPoint& p) override {
        startRoundAfterSolve();
        expectPhase(collide, "persist");
        ++persists;
        EXPECT_GT(points_[pairOf(p)], 0) << "persist before add";
    }
    void remove(const vrContactPoint& p) override {
        if (phase_ != collide) phase_ = committed;
        ++removes;
        int& n = points_[pairOf(p)];
        --n;
        EXPECT_GE(n, 0) << "remove without add";
    }
    void result(const vrContactResult&) override {
        expectPhase(solved, "result");
        ++results;
    }
    void violation(vrBody* body) override {
        expectPhase(bounded, "violation");
        wrap_.violation(body);
    }

    int adds = 0, persists = 0, removes = 0, results = 0;
    int rounds = 0;  // continuous-pass events that reported points

private:
    enum Phase { collide, solved, bounded, committed };
    static std::tuple<vrShape*, vrShape*> pairOf(const vrContactPoint& p) {
        return {p.shape1, p.shape2};
    }
    // Points reported once the step's solve has run belong to a time-of-impact event.
    void startRoundAfterSolve() {
        if (phase_ == collide) return;
        phase_ = collide;
        ++rounds;
    }
    void expectPhase(Phase at, const char* what) {
        EXPECT_LE(phase_, at) << what << " out of order";
        phase_ = at;
    }

    test::WrapAround& wrap_;
    Phase phase_ = collide;
    std::map<std::tuple<vrShape*, vrShape*>, int> points_;
};

bool finite(const vrBody* b) {
    return b->position().isValid() && std::isfinite(b->angle()) && b->linearVelocity.isValid() &&
           std::isfinite(b->angularVelocity);
}

TEST(vrGameScenario, SixThousandStepsStayFiniteInsideTheArenaWithOrderedCallbacks) {
    test::GameScenario game;
    OrderChecker checker(game.wrap);
    game.world.setContactListener(&checker);
    game.world.setBoundaryListener(&checker);
    ASSERT_EQ(game.world.forces().size(), 2u);
    const vrAABB arena = test::GameScenario::arena();
    // A ship's origin may be outside by up to its own size while its shapes still overlap
    // the arena: only then is it reported.
    const float reach = 5.0f;

    for (int i = 0; i < 6000; ++i) {
        // Now and then a kick, as the player's thrust would give, sends a ship across an edge.
        if (i % 1500 == 700) game.ship1->linearVelocity = vrVec2(0.0f, 150.0f);
        if (i % 1500 == 1400) game.ship2->linearVelocity = vrVec2(-190.0f, 0.0f);
        checker.beginStep();
        game.step();
        for (vrBody* b = game.world.bodyList(); b; b = b->next) {
            ASSERT_TRUE(finite(b)) << "step " << i;
            const vrVec2 p = b->position();
            ASSERT_TRUE(p.x > arena.lowerBound.x - reach && p.x < arena.upperBound.x + reach &&
                        p.y > arena.lowerBound.y - reach && p.y < arena.upperBound.y + reach)
                << "step " << i << " at " << p.x << ", " << p.y;
            EXPECT_EQ(b->force, vrVec2());
            EXPECT_EQ(b->torque, 0.0f);
        }
    }
    checker.beginStep();
    EXPECT_EQ(game.planet->position(), vrVec2());
    EXPECT_FALSE(game.ship1->isFrozen());
    EXPECT_FALSE(game.ship2->isFrozen());
    // The ships fell onto the planet, and were wrapped around the arena.
    EXPECT_GT(checker.adds, 0);
    EXPECT_GT(checker.persists, 0);
    EXPECT_GT(checker.results, 0);
    EXPECT_GT(game.wrap.calls, 0);
    // Falling onto the planet gave the continuous pass events to report.
    EXPECT_GT(checker.rounds, 0);
}

}  // namespace
}  // namespace varnel
