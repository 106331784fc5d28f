// Moves, commits, creation and destruction must run on the pools sized at construction.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/AllocationCounter.hpp"
#include "varnel/collision/nbody/vrBroadPhase.hpp"

namespace varnel {
namespace {

// Counts pairs without allocating.
class CountingCallback : public vrPairCallback {
public:
    // The callback's own address serves as each pair's user data, so an add needs no storage of
    // its own; pairRemoved takes the value back unused.
    void* pairAdded(void*, void*) override {
        ++added;
        return this;
    }
    void pairRemoved(void*, void*, void*) override { ++removed; }
    long added = 0, removed = 0;
};

TEST(vrBroadPhaseAllocation, MovesCommitsCreationAndDestructionAllocateNothing) {
    CountingCallback callback;
    vrBroadPhase bp(vrAABB({-400.0f, -250.0f}, {400.0f, 250.0f}), &callback);
    std::mt19937 rng(42);
    // A start at x = 380 plus the 8 unit size still ends at 388, inside the world box. Fifty steps
    // of up to 3 can add 150, though, so boxes may drift over the edge and be clamped.
    std::uniform_real_distribution<float> x(-390.0f, 380.0f), y(-240.0f, 230.0f), step(-3.0f, 3.0f);
    // Everything the loop needs is made before counting starts.
    std::vector<vrAABB> boxes(400);
    std::vector<vrVec2> steps(400 * 50);
    for (vrAABB& b : boxes) {
        const vrVec2 p(x(rng), y(rng));
        b = vrAABB(p, p + vrVec2(8.0f, 8.0f));
    }
    for (vrVec2& s : steps) s = vrVec2(step(rng), step(rng));
    std::vector<char> shapes(boxes.size());
    std::vector<std::int32_t> ids(boxes.size());

    {
        // The counter opens after the vectors are filled and the broad phase is built, so it sees
        // only the calls below.
        const qk::test::AllocationCounter scope;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            ids[i] = bp.createProxy(boxes[i], &shapes[i]);
        for (std::size_t round = 0; round < 50; ++round) {
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const vrVec2 s = steps[round * boxes.size() + i];
                boxes[i] = vrAABB(boxes[i].lowerBound + s, boxes[i].upperBound + s);
                bp.moveProxy(ids[i], boxes[i]);
            }
            bp.commit();
        }
        // Half the proxies go and return at the positions their boxes have drifted to, which puts
        // freed slots back into use.
        for (std::size_t i = 0; i < boxes.size(); i += 2) bp.destroyProxy(ids[i]);
        for (std::size_t i = 0; i < boxes.size(); i += 2)
            ids[i] = bp.createProxy(boxes[i], &shapes[i]);
        bp.commit();
        EXPECT_EQ(scope.count(), 0);
    }
    // A run without pairs would pass the zero count without exercising the pair pool.
    EXPECT_GT(callback.added, 0);
    EXPECT_GT(callback.removed, 0);

    // The counter itself works: a query hands back a new array.
    {
        const qk::test::AllocationCounter scope;
        const std::vector<void*> r = bp.query(vrAABB({-400.0f, -250.0f}, {400.0f, 250.0f}), 10);
        EXPECT_EQ(r.size(), 10u);
        EXPECT_EQ(scope.count(), 1);
    }
}

}  // namespace
}  // namespace varnel
