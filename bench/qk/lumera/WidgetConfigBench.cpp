// Parse throughput and growth of the configuration parser and document model.
//   build/release/bench/benchmarks --benchmark_filter=Config
#include <benchmark/benchmark.h>

#include <string>

#include "qk/lumera/Config.hpp"
#include "qk/lumera/WidgetConfig.hpp"

namespace {

// A document in the style of a GUI description: type definitions, nested widgets with
// layout texts, assignments of every value form, "@" blocks and comments.
std::string generatedConfig(int widgets) {
    std::string t = "// generated\nimport \"common.cfg\"\n";
    t += "widget Panel {\n  [hexpand hfill] new HBox box { spacing = 4; }\n  size = 100 20;\n}\n";
    for (int i = 0; i < widgets; ++i) {
        const std::string n = std::to_string(i);
        t += "[hexpand] new Panel p" + n +
             " {\n"
             "  /* main settings */\n"
             "  text = \"Panel number " +
             n +
             "\";\n"
             "  size = " +
             n +
             " 20;\n"
             "  weight = 0." +
             n +
             ";\n"
             "  style.normal.color = rgba(1, 0.5, 0.25, 1);\n"
             "  style.hover = { color = 1 1 1 1; image = \"hover.png\"; }\n"
             "  enabled = true;\n"
             "  new Button b" +
             n +
             " { text = \"ok\"; } \n"
             "  label;\n"
             "} @ overlay { new Label tip { text = \"tip\"; } }\n";
    }
    return t;
}

// One body holding n assignments: the stacks grow with n, and so would any copying branch.
std::string longBody(std::int64_t n) {
    std::string t = "x {\n";
    for (std::int64_t i = 0; i < n; ++i)
        t += "  a" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    return t + "}\n";
}

void BM_ConfigParseThroughput(benchmark::State& state) {
    const std::string text = generatedConfig(2000);
    for (auto _ : state) {
        auto cfg = qk::lumera::parseConfigText(text, "bench.cfg");
        benchmark::DoNotOptimize(cfg);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ConfigParseThroughput)->Unit(benchmark::kMillisecond);

void BM_ConfigSyntaxOnlyThroughput(benchmark::State& state) {
    const std::string text = generatedConfig(2000);
    for (auto _ : state) {
        std::unique_ptr<qk::lumera::SyntaxTree> tree;
        benchmark::DoNotOptimize(
            qk::lumera::parseConfigSyntax("bench.cfg", text, tree, true, false, 4));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ConfigSyntaxOnlyThroughput)->Unit(benchmark::kMillisecond);

// Time per assignment should stay flat from 1,000 to 100,000 (complexity: O(N)).
void BM_ConfigLongBody(benchmark::State& state) {
    const std::string text = longBody(state.range(0));
    for (auto _ : state) {
        auto cfg = qk::lumera::parseConfigText(text, "bench.cfg");
        benchmark::DoNotOptimize(cfg);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConfigLongBody)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The syntax tree alone, without the document model.
void BM_ConfigLongBodySyntax(benchmark::State& state) {
    const std::string text = longBody(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<qk::lumera::SyntaxTree> tree;
        benchmark::DoNotOptimize(
            qk::lumera::parseConfigSyntax("bench.cfg", text, tree, true, false, 4));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConfigLongBodySyntax)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The same body with a stray "=" at its end: the failing search must stay linear too.
void BM_ConfigLongBodyError(benchmark::State& state) {
    const std::string text = longBody(state.range(0));
    const std::string broken = text.substr(0, text.size() - 2) + "= }\n";
    for (auto _ : state) {
        try {
            std::unique_ptr<qk::lumera::SyntaxTree> tree;
            qk::lumera::parseConfigSyntax("bench.cfg", broken, tree, false, false, 4);
        } catch (const qk::lumera::ParserException&) {
        }
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConfigLongBodyError)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
