// The global handler table: a mouse event through a table of pop-up and drag handlers that
// stay installed, and one that installs and finishes a handler each time.
//   build/release/bench/benchmarks --benchmark_filter='GlobalHandlers'
#include <benchmark/benchmark.h>

#include "qk/lumera/Event.hpp"

namespace {

using namespace qk::lumera;

void BM_GlobalHandlersKeepAll(benchmark::State& state) {
    GlobalHandlerTable table;
    int calls = 0;
    for (int i = 0; i < state.range(0); ++i) {
        table.add<MouseButtonEvent>([&](MouseButtonEvent&) { return ++calls < 0; });
        table.add<MouseEvent>([&](MouseEvent&) { return ++calls < 0; });
    }
    MouseButtonEvent e(qk::vec2(1.0f, 2.0f), true, 1);
    for (auto _ : state) table.dispatch(e);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlobalHandlersKeepAll)->Arg(1)->Arg(8);

void BM_GlobalHandlersInstallAndFinish(benchmark::State& state) {
    GlobalHandlerTable table;
    int calls = 0;
    MouseButtonEvent e(qk::vec2(1.0f, 2.0f), false, 1);
    for (auto _ : state) {
        table.add<MouseButtonEvent>([&](MouseButtonEvent&) { return ++calls > 0; });
        table.dispatch(e);
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlobalHandlersInstallAndFinish);

}  // namespace
