// Cost of one time-of-impact call: circles head-on, polygons closing without turning, and
// polygons closing while they turn (the loose bound makes the advancement take more steps).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "varnel/collision/pairwise/vrTimeOfImpact.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrWorld.hpp"

namespace {

using namespace varnel;

struct Sweeps {
    vrSweep s1;
    vrSweep s2;
};

// Sweeps from a few units apart to overlapping ends, with turns up to maxTurn radians.
std::vector<Sweeps> makeSweeps(float maxTurn) {
    // The fixed seed gives every benchmark the same 128 sweeps. maxTurn only scales the angles and
    // does not change how many numbers are drawn, so the centres are the same with and without
    // turning.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> far(4.0f, 8.0f), near(-0.3f, 0.3f), turn(-1.0f, 1.0f);
    std::vector<Sweeps> out(128);
    for (Sweeps& s : out) {
        // The two c0 start at least 8 apart in x (-4 and 4 at the nearest), while the two c differ
        // by at most 0.6 on either axis, less than the shapes' size, so the unturned shapes
        // overlap there.
        s.s1.c0 = vrVec2(-far(rng), near(rng));
        s.s1.c = vrVec2(near(rng), near(rng));
        s.s2.c0 = vrVec2(far(rng), near(rng));
        s.s2.c = vrVec2(near(rng), near(rng));
        // a0 and a are drawn separately, so with maxTurn 2 they can differ by almost 4 radians;
        // with 0 neither shape turns.
        s.s1.a0 = maxTurn * turn(rng);
        s.s1.a = maxTurn * turn(rng);
        s.s2.a0 = maxTurn * turn(rng);
        s.s2.a = maxTurn * turn(rng);
    }
    return out;
}

void run(benchmark::State& state, const vrShape& a, const vrShape& b, float maxTurn) {
    const std::vector<Sweeps> sweeps = makeSweeps(maxTurn);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index (128 becomes 0) and works because the vector holds exactly 128
        // entries, a power of two. Both numbers must change together.
        const Sweeps& s = sweeps[i++ & 127];
        benchmark::DoNotOptimize(timeOfImpact(a, s.s1, b, s.s2));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The bodies all keep the default placement and the world is never stepped: positions come from
// the sweeps alone. The shape pointers come from this world, so it has to live through the run.
struct Shapes {
    Shapes() : world(vrAABB({-100, -100}, {100, 100}), {0, 0}, false) {
        vrCircleDef circle(1.0f, 1.0f);
        vrPolyDef box(1.0f);
        box.setAsBox(1.0f, 0.5f);
        c1 = world.createBody(vrBodyDef())->createShape(circle);
        c2 = world.createBody(vrBodyDef())->createShape(circle);
        p1 = world.createBody(vrBodyDef())->createShape(box);
        p2 = world.createBody(vrBodyDef())->createShape(box);
    }
    vrWorld world;
    vrShape* c1;
    vrShape* c2;
    vrShape* p1;
    vrShape* p2;
};

void BM_TimeOfImpactCircles(benchmark::State& state) {
    Shapes s;
    run(state, *s.c1, *s.c2, 0.0f);
}
BENCHMARK(BM_TimeOfImpactCircles);

void BM_TimeOfImpactPolygons(benchmark::State& state) {
    Shapes s;
    run(state, *s.p1, *s.p2, 0.0f);
}
BENCHMARK(BM_TimeOfImpactPolygons);

void BM_TimeOfImpactTurningPolygons(benchmark::State& state) {
    Shapes s;
    run(state, *s.p1, *s.p2, 2.0f);
}
BENCHMARK(BM_TimeOfImpactTurningPolygons);

}  // namespace
