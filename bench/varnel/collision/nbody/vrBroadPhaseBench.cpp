// Broad-phase throughput: a crowd of proxies drifting a little each step, and churn of
// proxies created and destroyed.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "varnel/collision/nbody/vrBroadPhase.hpp"

namespace {

using namespace varnel;

class NullCallback : public vrPairCallback {
public:
    void* pairAdded(void*, void*) override { return this; }
    void pairRemoved(void*, void*, void*) override {}
};

const vrAABB world({-400.0f, -250.0f}, {400.0f, 250.0f});

// One step: every proxy moves by a small random amount, then one commit. Items are moves.
void BM_BroadPhaseSmallMoves(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    NullCallback callback;
    vrBroadPhase bp(world, &callback);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> x(-380.0f, 380.0f), y(-230.0f, 230.0f), step(-0.5f, 0.5f);
    std::vector<vrAABB> boxes(count);
    std::vector<std::int32_t> ids(count);
    std::vector<char> shapes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const vrVec2 p(x(rng), y(rng));
        boxes[i] = vrAABB(p, p + vrVec2(4.0f, 4.0f));
        ids[i] = bp.createProxy(boxes[i], &shapes[i]);
    }
    // Steps precomputed in a ring; each proxy wanders back and forth around its start.
    std::vector<vrVec2> steps(count * 64);
    for (vrVec2& s : steps) s = vrVec2(step(rng), step(rng));
    std::size_t round = 0;
    for (auto _ : state) {
        const std::size_t base = (round % 64) * count;
        const float sign = (round / 64) % 2 == 0 ? 1.0f : -1.0f;
        for (std::size_t i = 0; i < count; ++i) {
            const vrVec2 s = sign * steps[base + i];
            boxes[i] = vrAABB(boxes[i].lowerBound + s, boxes[i].upperBound + s);
            bp.moveProxy(ids[i], boxes[i]);
        }
        bp.commit();
        ++round;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["pairs"] = bp.pairManager.pairCount;
}
BENCHMARK(BM_BroadPhaseSmallMoves)->Arg(1000);

// A population held at a fixed size: each iteration destroys one proxy and creates another
// somewhere else. Items are create/destroy pairs.
void BM_BroadPhaseChurn(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    NullCallback callback;
    vrBroadPhase bp(world, &callback);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> x(-380.0f, 380.0f), y(-230.0f, 230.0f);
    std::vector<vrAABB> boxes(4096);
    for (vrAABB& b : boxes) {
        const vrVec2 p(x(rng), y(rng));
        b = vrAABB(p, p + vrVec2(4.0f, 4.0f));
    }
    std::vector<std::int32_t> ids(count);
    std::vector<char> shapes(count);
    for (std::size_t i = 0; i < count; ++i) ids[i] = bp.createProxy(boxes[i], &shapes[i]);
    std::size_t next = 0;
    for (auto _ : state) {
        const std::size_t slot = next % count;
        bp.destroyProxy(ids[slot]);
        ids[slot] = bp.createProxy(boxes[(next * 7 + 13) % boxes.size()], &shapes[slot]);
        ++next;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BroadPhaseChurn)->Arg(100)->Arg(500);

}  // namespace
