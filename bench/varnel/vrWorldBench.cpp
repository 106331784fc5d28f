// Whole world steps. Each benchmark also reports the allocations made per step (counted by the
// shared counter that replaces the global allocation functions in this executable).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "support/AllocationCounter.hpp"
#include "varnel/vrBenchmarkScenes.hpp"
#include "varnel/vrGameScenario.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

constexpr float dt = 1.0f / 60.0f;

// 500 balls dropped into an open box.
std::unique_ptr<vrWorld> ballsInABox() {
    auto world = std::make_unique<vrWorld>(test::bigBox(), vrVec2(0.0f, -10.0f), true);
    test::addGround(*world, 0.0f, 15.0f);
    test::addBox(*world, vrVec2(-15.5f, 20.0f), 0.5f, 20.0f, {}, 0.0f, false);
    test::addBox(*world, vrVec2(15.5f, 20.0f), 0.5f, 20.0f, {}, 0.0f, false);
    for (int i = 0; i < 500; ++i) {
        const float x =
            -13.0f + 1.3f * static_cast<float>(i % 20) + 0.1f * static_cast<float>((i / 20) % 3);
        const float y = 2.0f + 1.3f * static_cast<float>(i / 20);
        test::addBall(*world, vrVec2(x, y), 0.5f);
    }
    return world;
}

void runSteps(benchmark::State& state, vrWorld& world, int velocityIterations,
              int positionIterations) {
    long steps = 0;
    qk::test::AllocationCounter allocations;
    for (auto _ : state) {
        world.step(dt, velocityIterations, positionIterations);
        ++steps;
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["allocs/step"] =
        static_cast<double>(allocations.count()) / static_cast<double>(steps > 0 ? steps : 1);
    state.counters["bodies"] = world.bodyCount();
    state.counters["contacts"] = world.contactCount;
}

void BM_PyramidStep(benchmark::State& state) {
    std::unique_ptr<vrWorld> world = test::pyramidScene(20);
    // Settled first: the measure is of a standing pyramid, not of its first fall.
    for (int i = 0; i < 60; ++i)
        world->step(dt, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    runSteps(state, *world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_PyramidStep)->Args({10, 8})->Args({3, 1});

void BM_BallsFallingIntoABox(benchmark::State& state) {
    std::unique_ptr<vrWorld> world = ballsInABox();
    runSteps(state, *world, 10, 8);
}
BENCHMARK(BM_BallsFallingIntoABox)->Iterations(600);

void BM_GameScenarioStep(benchmark::State& state) {
    test::GameScenario game;
    for (int i = 0; i < 60; ++i) game.step();
    runSteps(state, game.world, 3, 1);
}
BENCHMARK(BM_GameScenarioStep);

}  // namespace
}  // namespace varnel
