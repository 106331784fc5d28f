// Property look-up and assignment from configuration values, as widget creation does them.
//   build/release/bench/benchmarks --benchmark_filter='Prop'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "qk/lumera/PropertyFakes.hpp"
#include "qk/lumera/WidgetProp.hpp"

namespace {

using namespace qk::lumera;

// The last property of the list, so the look-up walks all of them.
void BM_PropFindLast(benchmark::State& state) {
    test::Probe w;
    const Property* p = nullptr;
    IPropertySupport* holder = nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(w.findProperty("ready", p, holder));
}
BENCHMARK(BM_PropFindLast);

void BM_PropAssignInt(benchmark::State& state) {
    test::Probe w;
    const PropAssign a{"u16", Value::makeInt(300)};
    for (auto _ : state) benchmark::DoNotOptimize(assignProperty(w, a));
}
BENCHMARK(BM_PropAssignInt);

void BM_PropAssignTextToFloat(benchmark::State& state) {
    test::Probe w;
    const PropAssign a{"f", Value::makeString("12.75")};
    for (auto _ : state) benchmark::DoNotOptimize(assignProperty(w, a));
}
BENCHMARK(BM_PropAssignTextToFloat);

void BM_PropGetByName(benchmark::State& state) {
    test::Probe w;
    for (auto _ : state) benchmark::DoNotOptimize(getPropertyByName<bool>(w, "flag"));
}
BENCHMARK(BM_PropGetByName);

}  // namespace
