// Reading style blocks and the per-frame blend of a widget's states.
//   build/release/bench/benchmarks --benchmark_filter=Style
#include <benchmark/benchmark.h>

#include "qk/lumera/StyleStates.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace {

const char* const fullStyle =
    "color = rgb(0.8, 0.8, 0.8); border = 1 rgba(0, 0, 0, 0.5); "
    "background = vgradient(rgb(0.3, 0.3, 0.4), rgb(0.2, 0.2, 0.25)); "
    "image = grid(\"skin/button.png\", hline(4, 12), vline(4, 12)); "
    "textInput = { caretColor = white; } activation = 0.2; deactivation = 0.4;";

void StyleParse(benchmark::State& state) {
    const auto props = qk::lumera::parsePropBlock(fullStyle).first;
    for (auto _ : state) benchmark::DoNotOptimize(qk::lumera::parseStyle(props));
}
BENCHMARK(StyleParse);

// Three states, two of them always fading: every read blends anew.
void StyleFadingStates(benchmark::State& state) {
    using namespace qk::lumera;
    StyleStates states;
    std::shared_ptr<const Style> s = parseStyle(parsePropBlock(fullStyle).first);
    states.registerStyle("normal", s);
    states.registerStyle("hover", parseStyle(parsePropBlock(fullStyle).first));
    states.registerStyle("active", parseStyle(parsePropBlock(fullStyle).first));
    states.enableStyle("normal");
    int frame = 0;
    for (auto _ : state) {
        // Restart the fades before they end so the work per read stays the same.
        if (frame++ % 10 == 0) {
            states.enableStyle("hover");
            states.enableStyle("active");
        }
        states.advanceStyleTime(0.016f);
        benchmark::DoNotOptimize(&states.style());
    }
}
BENCHMARK(StyleFadingStates);

}  // namespace
