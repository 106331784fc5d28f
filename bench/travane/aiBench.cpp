// One pass of the game's simulation (the opponent, a physics step, the ships' upkeep), and
// the opponent's decision alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "travane/ai.hpp"
#include "travane/drazhi.hpp"
#include "travane/planet.hpp"
#include "travane/utilities.hpp"
#include "travane/vyx.hpp"

namespace {

using namespace travane;
using namespace varnel;

struct Match {
    std::unique_ptr<vrWorld> world = std::make_unique<vrWorld>(
        vrAABB(vrVec2(-400.0f, -250.0f), vrVec2(400.0f, 250.0f)), vrVec2(0.0f, 0.0f), false);
    Drazhi drazhi{*world};
    Vyx vyx{*world};
    Planet planet{*world};
    AI ai{vyx};

    void pass() {
        ai.move(drazhi);
        world->step(1.0f / 60.0f, 3, 1);
        drazhi.limitVelocity();
        vyx.limitVelocity();
        drazhi.updateState();
        vyx.updateState();
    }
};

void BM_MatchPass(benchmark::State& state) {
    seedSharedRandom(1u);
    Match m;
    for (auto _ : state) {
        m.drazhi.thrust();
        m.pass();
    }
}
BENCHMARK(BM_MatchPass);

void BM_OpponentMove(benchmark::State& state) {
    Match m;
    m.drazhi.updateState();
    m.vyx.updateState();
    for (auto _ : state) {
        m.ai.move(m.drazhi);
        // Keep the accumulators from growing without bound.
        m.vyx.body->force = vrVec2();
        m.vyx.body->torque = 0.0f;
        m.vyx.state.turning = false;
        benchmark::DoNotOptimize(m.vyx.state.target);
    }
}
BENCHMARK(BM_OpponentMove);

}  // namespace
