// One JobHub.update of a 60 Hz frame with n repeating jobs at 100 runs per second, the
// physics step's rate, so each update runs every job once or twice.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "qk/core/JobHub.hpp"

namespace {

struct Body {
    int steps = 0;
    void step() { benchmark::DoNotOptimize(++steps); }
};

void JobHubUpdate(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    qk::JobHub hub;
    std::vector<Body> bodies(n);
    for (auto& b : bodies) hub.addRepeatableJob(qk::delegate(&b, &Body::step), 100);
    for (auto _ : state) hub.update(1.0f / 60);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["runs/update"] =
        benchmark::Counter(static_cast<double>(bodies[0].steps) * static_cast<double>(n) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(JobHubUpdate)->Arg(1)->Arg(10)->Arg(1000);

// The same with the frequencies spread out, so that runs rarely share a moment.
void JobHubUpdateSpread(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    qk::JobHub hub;
    std::vector<Body> bodies(n);
    for (std::size_t i = 0; i < n; ++i)
        hub.addRepeatableJob(qk::delegate(&bodies[i], &Body::step),
                             60.0f + static_cast<float>(i % 97));
    for (auto _ : state) hub.update(1.0f / 60);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(JobHubUpdateSpread)->Arg(1)->Arg(10)->Arg(1000);

}  // namespace
