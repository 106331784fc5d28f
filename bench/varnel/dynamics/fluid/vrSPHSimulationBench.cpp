// World steps with 500 fluid particles poured into a static container: the neighbour walks,
// the particle-wall contacts and the proxy moves of a settling fluid.
#include <benchmark/benchmark.h>

#include <memory>

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

struct Tank {
    Tank() : world(vrAABB(vrVec2(-50, -50), vrVec2(50, 50)), vrVec2(0, -10), false) {
        // An open box 4 wide: a floor and two walls reaching down through it.
        vrBody* body = world.createBody(vrBodyDef(vrVec2{}, 0.0f));
        const struct {
            float hx, hy;
            vrVec2 c;
        } walls[] = {{2.5f, 0.25f, vrVec2(0, -0.25f)},
                     {0.25f, 3.25f, vrVec2(-2.25f, 2.75f)},
                     {0.25f, 3.25f, vrVec2(2.25f, 2.75f)}};
        for (const auto& w : walls) {
            vrPolyDef pd(0.0f);
            pd.setAsOrientedBox(w.hx, w.hy, w.c, 0.0f);
            pd.friction = 0.2f;
            body->createShape(pd);
        }
        for (int j = 0; j < 25; ++j) {
            for (int i = 0; i < 20; ++i) {
                const vrVec2 at(-1.14f + 0.12f * static_cast<float>(i),
                                0.3f + 0.12f * static_cast<float>(j));
                world.addFluidParticle(std::make_unique<vrFluidParticle>(at, 0.1171875f, 0.5f));
            }
        }
    }
    vrWorld world;
};

void BM_FluidInContainer(benchmark::State& state) {
    Tank tank;
    // Past the first splash, into the settled state.
    for (int i = 0; i < 120; ++i) tank.world.step(1.0f / 60.0f, 3, 1);
    for (auto _ : state) tank.world.step(1.0f / 60.0f, 3, 1);
    state.SetItemsProcessed(state.iterations());  // steps per second
    state.counters["particles"] = static_cast<double>(tank.world.fluidParticles().size());
}
BENCHMARK(BM_FluidInContainer);

}  // namespace
}  // namespace varnel
