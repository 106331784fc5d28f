// Building composites from their definition: 1,000 Buttons of the game's configuration, each a
// button with its caption label, as a list of buttons makes them. The time per button is the
// counter "per_button".
//   build/release/bench/benchmarks --benchmark_filter=Buttons
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/Modules.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "support/QuietStdout.hpp"
#include "support/lumera/GameConfig.hpp"

namespace {

using namespace qk::lumera;

void BM_ButtonsFromOneDefinition(benchmark::State& state) {
    addLumeraModules(qk::startup());
    qk::startup().initAll();
    GuiContext context;
    GuiContext* const before = installGui(&context);
    const std::unique_ptr<Config> cfg = test::gameConfig(context);
    {
        // The definitions are the context's configuration's; the first button loads the font.
        qkbench::QuietStdout quiet;
        context.begin(*cfg);
        context.end();
        createWidgetOfType("Button");
    }

    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::shared_ptr<Widget>> made;
    made.reserve(count);
    qkbench::QuietStdout quiet;
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) made.push_back(createWidgetOfType("Button"));
        state.PauseTiming();
        made.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_button"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    installGui(before);
}
BENCHMARK(BM_ButtonsFromOneDefinition)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
