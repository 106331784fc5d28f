// The continuous pass under load: waves of bullets fired into a static wedge. One iteration
// is one wave (its bullets created, then stepped until the next wave); the counters give the
// worst and the mean single step over the whole run, since a frame budget is met or missed by
// its worst step. The same scene with the pass off shows what the pass costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "varnel/vrBulletWedge.hpp"

namespace varnel {
namespace {

void runWaves(benchmark::State& state, bool continuous) {
    test::BulletWedge scene;
    scene.world.setContinuousPhysics(continuous);
    double worst = 0.0;
    double total = 0.0;
    long steps = 0;
    for (auto _ : state) {
        scene.fire();
        for (int i = 0; i < test::BulletWedge::stepsPerWave; ++i) {
            const auto start = std::chrono::steady_clock::now();
            scene.step();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            worst = std::max(worst, took.count());
            total += took.count();
            ++steps;
        }
    }
    state.counters["worst step ms"] = worst;
    state.counters["mean step ms"] = total / static_cast<double>(steps > 0 ? steps : 1);
    state.counters["bullets"] = test::BulletWedge::bulletsPerWave;
    state.counters["proxies"] = scene.world.proxyCount();
}

void BM_BulletWavesIntoAWedge(benchmark::State& state) { runWaves(state, true); }
BENCHMARK(BM_BulletWavesIntoAWedge)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BulletWavesIntoAWedgeWithoutContinuousPass(benchmark::State& state) {
    runWaves(state, false);
}
BENCHMARK(BM_BulletWavesIntoAWedgeWithoutContinuousPass)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel
