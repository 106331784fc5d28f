// Building polygons (validation, oriented box, core vertices) and their box and segment tests.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {
namespace {

// Corners run counter-clockwise from (radius, 0): n = 4 and radius 2 give about (2, 0), (0, 2),
// (-2, 0), (0, -2). The first corner is not repeated at the end.
std::vector<vrVec2> regular(int n, float radius) {
    std::vector<vrVec2> v;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        v.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return v;
}

void BM_PolygonConstruct(benchmark::State& state) {
    // Made outside the loop, so the sines and cosines are not timed.
    const vrPolyDef def(1.0f, regular(static_cast<int>(state.range(0)), 2.0f));
    for (auto _ : state) {
        vrPolygon poly(def);
        benchmark::DoNotOptimize(poly.coreVertices().data());
    }
    // Passes the corner count to Complexity(), which fits the growth of the time over the sizes
    // registered below.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PolygonConstruct)->Arg(3)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Complexity();

void BM_PolygonSweptAABB(benchmark::State& state) {
    vrPolygon poly(vrPolyDef(1.0f, regular(8, 2.0f)));
    vrTransform a, b;
    a.set(vrVec2(1, 2), 0.3f);
    b.set(vrVec2(1.5f, 2.2f), 0.35f);
    vrAABB box;
    for (auto _ : state) {
        poly.computeSweptAABB(box, a, b);
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_PolygonSweptAABB);

void BM_PolygonTestSegment(benchmark::State& state) {
    vrPolygon poly(vrPolyDef(1.0f, regular(8, 2.0f)));
    vrTransform T;
    T.set(vrVec2(0, 0), 0.1f);
    // Passes close to the centre of a polygon of radius 2, from well outside on one side to well
    // outside on the other, so the timed case is a crossing and not a miss.
    const vrSegment s{vrVec2(-5, 0.3f), vrVec2(5, -0.2f)};
    for (auto _ : state) {
        float lambda = 0.0f;
        vrVec2 normal;
        benchmark::DoNotOptimize(poly.testSegment(T, lambda, normal, s, 1.0f));
        benchmark::DoNotOptimize(lambda);
    }
}
BENCHMARK(BM_PolygonTestSegment);

}  // namespace
}  // namespace varnel
