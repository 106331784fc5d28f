// The pyramid side by side with Chipmunk2D, the engine a user would otherwise pick, so that
// the ratio of the two step times is read from one run. Both piles are the same: unit boxes
// in rows on a static ground, friction 0.6, gravity (0, -10), steps of 1/60 s, no sleeping,
// settled for 60 steps before the measure. The peer has one iteration count: it gets our
// velocity iterations. Built only where the peer's development package is installed.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <memory>
#include <vector>

#include "support/AllocationCounter.hpp"
#include "varnel/vrBenchmarkScenes.hpp"

namespace varnel {
namespace {

constexpr float dt = 1.0f / 60.0f;
constexpr int settleSteps = 60;

float boxX(int i, int count) {
    return (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * 1.05f;
}

// The peer's pile, freed with it.
class PeerPyramid {
public:
    PeerPyramid(int rows, int iterations) : space_(cpSpaceNew()) {
        cpSpaceSetGravity(space_, cpv(0.0, -10.0));
        cpSpaceSetIterations(space_, iterations);
        cpShape* ground =
            cpBoxShapeNew2(cpSpaceGetStaticBody(space_), cpBBNew(-60.0, -1.0, 60.0, 0.0), 0.0);
        add(ground);
        for (int row = 0; row < rows; ++row) {
            const int count = rows - row;
            for (int i = 0; i < count; ++i) {
                cpBody* body = cpBodyNew(1.0, cpMomentForBox(1.0, 1.0, 1.0));
                cpSpaceAddBody(space_, body);
                bodies_.push_back(body);
                cpBodySetPosition(body, cpv(boxX(i, count), 0.5 + static_cast<double>(row)));
                add(cpBoxShapeNew(body, 1.0, 1.0, 0.0));
            }
        }
    }
    ~PeerPyramid() {
        for (cpShape* s : shapes_) {
            cpSpaceRemoveShape(space_, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies_) {
            cpSpaceRemoveBody(space_, b);
            cpBodyFree(b);
        }
        cpSpaceFree(space_);
    }
    PeerPyramid(const PeerPyramid&) = delete;
    PeerPyramid& operator=(const PeerPyramid&) = delete;

    void step() { cpSpaceStep(space_, dt); }

private:
    void add(cpShape* shape) {
        cpShapeSetFriction(shape, 0.6);
        cpSpaceAddShape(space_, shape);
        shapes_.push_back(shape);
    }

    cpSpace* space_;
    std::vector<cpBody*> bodies_;
    std::vector<cpShape*> shapes_;
};

// Arguments: rows, velocity iterations, position iterations.
void BM_PyramidSideBySideVarnel(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int vi = static_cast<int>(state.range(1));
    const int pi = static_cast<int>(state.range(2));
    std::unique_ptr<vrWorld> world = test::pyramidScene(rows);
    for (int i = 0; i < settleSteps; ++i) world->step(dt, vi, pi);
    qk::test::AllocationCounter allocations;
    long steps = 0;
    for (auto _ : state) {
        world->step(dt, vi, pi);
        ++steps;
    }
    state.counters["allocs/step"] =
        static_cast<double>(allocations.count()) / static_cast<double>(steps > 0 ? steps : 1);
}

void BM_PyramidSideBySidePeer(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    PeerPyramid pile(rows, static_cast<int>(state.range(1)));
    for (int i = 0; i < settleSteps; ++i) pile.step();
    for (auto _ : state) pile.step();
}

void pyramidArgs(benchmark::internal::Benchmark* b) {
    for (int rows : {20, 40}) {
        b->Args({rows, 10, 8});
        b->Args({rows, 3, 1});
    }
}
BENCHMARK(BM_PyramidSideBySideVarnel)->Apply(pyramidArgs)->ArgNames({"rows", "vi", "pi"});
BENCHMARK(BM_PyramidSideBySidePeer)->Apply(pyramidArgs)->ArgNames({"rows", "vi", "pi"});

}  // namespace
}  // namespace varnel
