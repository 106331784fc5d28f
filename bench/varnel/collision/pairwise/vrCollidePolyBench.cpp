// Cost of one polygon-polygon collide call, for resting boxes, touching many-sided polygons
// and pairs that the first axis search already separates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "varnel/collision/pairwise/vrCollidePoly.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrWorld.hpp"

namespace {

using namespace varnel;

std::vector<vrVec2> regular(int n, float r) {
    std::vector<vrVec2> v;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * piF * static_cast<float>(i) / static_cast<float>(n);
        v.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return v;
}

// 128 pairs on bodies of one world; the second of each pair placed relative to the first by
// distance (centre to centre) and random angles.
struct Pairs {
    Pairs(int sides, float gap) : world(vrAABB({-1000, -1000}, {1000, 1000}), {0, 0}, false) {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> turn(-piF, piF), jitter(-0.02f, 0.02f);
        for (int i = 0; i < 128; ++i) {
            vrPolyDef def(1.0f);
            if (sides == 4) {
                def.setAsBox(1, 1);
            } else {
                def.vertices = regular(sides, 1.0f);
            }
            const vrVec2 at(static_cast<float>(i % 16) * 20.0f, static_cast<float>(i / 16) * 20.0f);
            // Boxes rest face to face; other shapes meet at random turns.
            const float a1 = sides == 4 ? jitter(rng) : turn(rng);
            const float a2 = sides == 4 ? jitter(rng) : turn(rng);
            vrBody* b1 = world.createBody(vrBodyDef(at, a1));
            vrBody* b2 = world.createBody(vrBodyDef(at + vrVec2(0, gap), a2));
            pairs.emplace_back(static_cast<vrPolygon*>(b1->createShape(def)),
                               static_cast<vrPolygon*>(b2->createShape(def)));
        }
    }
    vrWorld world;
    std::vector<std::pair<vrPolygon*, vrPolygon*>> pairs;
};

void run(benchmark::State& state, Pairs& p) {
    vrManifold m;
    std::size_t i = 0;
    std::int64_t points = 0;
    for (auto _ : state) {
        const auto& [a, b] = p.pairs[i++ & 127];
        collidePolygons(m, *a, *b);
        points += m.pointCount;
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["points/call"] =
        benchmark::Counter(static_cast<double>(points) / static_cast<double>(state.iterations()));
}

void BM_CollidePolygonsRestingBoxes(benchmark::State& state) {
    Pairs p(4, 1.98f);
    run(state, p);
}
BENCHMARK(BM_CollidePolygonsRestingBoxes);

void BM_CollidePolygonsTouching(benchmark::State& state) {
    // Centres a little nearer than twice the inner radius: always touching, whatever the turn.
    const int sides = static_cast<int>(state.range(0));
    Pairs p(sides, 1.98f * std::cos(piF / static_cast<float>(sides)));
    run(state, p);
}
BENCHMARK(BM_CollidePolygonsTouching)->Arg(6)->Arg(16);

void BM_CollidePolygonsApart(benchmark::State& state) {
    Pairs p(8, 3.0f);
    run(state, p);
}
BENCHMARK(BM_CollidePolygonsApart);

}  // namespace
