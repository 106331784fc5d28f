// The body work the world does every step and the game on every wrap: synchronizing shapes
// with the broad phase, and teleporting with setTransform.
#include <benchmark/benchmark.h>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

// A ship of three polygons among a field of circles.
struct Arena {
    // The centres of the circles run along y = 0 from x = -390 to -390 + 3.9 * 199 = 386.1, inside
    // the world's bounds of -400 to 400.
    Arena() : world(vrAABB(vrVec2(-400, -250), vrVec2(400, 250)), vrVec2(0, 0), false) {
        for (int i = 0; i < 200; ++i) {
            vrBody* b =
                world.createBody(vrBodyDef(vrVec2(-390.0f + 3.9f * static_cast<float>(i), 0)));
            b->createShape(vrCircleDef(1.0f, 1.0f));
        }
        ship = world.createBody(vrBodyDef(vrVec2(0, 100)));
        for (int i = 0; i < 3; ++i) {
            vrPolyDef part(1.0f);
            part.setAsOrientedBox(1.0f, 0.4f, vrVec2(0, static_cast<float>(i) - 1.0f), 0.0f);
            ship->createShape(part);
        }
        ship->setMassFromShapes();
    }
    vrWorld world;
    vrBody* ship = nullptr;
};

void BM_BodySynchronizeShapes(benchmark::State& state) {
    Arena arena;
    float x = -300.0f;
    for (auto _ : state) {
        // Steps of 0.5 up to 300.5, the first value past the limit, then one jump back to -300.
        x = x > 300.0f ? -300.0f : x + 0.5f;
        // The old centre goes to c0 before c is overwritten; in the other order the sweep would
        // start and end at the same point.
        arena.ship->sweep.c0 = arena.ship->sweep.c;
        arena.ship->sweep.c = vrVec2(x, 1.0f);
        arena.ship->synchronizeTransform();
        benchmark::DoNotOptimize(arena.ship->synchronizeShapes());
        arena.world.broadPhase->commit();
    }
}
BENCHMARK(BM_BodySynchronizeShapes);

void BM_BodySetTransform(benchmark::State& state) {
    Arena arena;
    bool left = false;
    for (auto _ : state) {
        // Flipped first, so the ship goes to -395, then to 395: from the second pass on, each call
        // is a jump of 790 units.
        left = !left;
        benchmark::DoNotOptimize(
            arena.ship->setTransform(vrVec2(left ? -395.0f : 395.0f, 100), 0.0f));
    }
}
BENCHMARK(BM_BodySetTransform);

void BM_BodyCreateDestroy(benchmark::State& state) {
    Arena arena;
    // Built once outside the loop, so its cost stays out of the timing.
    vrPolyDef hull(1.0f, {{-1, -1}, {2, 0}, {-1, 1}});
    for (auto _ : state) {
        vrBody* b = arena.world.createBody(vrBodyDef(vrVec2(0, -100)));
        b->createShape(hull);
        b->createShape(vrCircleDef(1.0f, 0.5f));
        b->setMassFromShapes();
        // Destroyed in the same pass, so that bodies do not pile up from one pass to the next.
        arena.world.destroyBody(b);
    }
}
BENCHMARK(BM_BodyCreateDestroy);

}  // namespace
}  // namespace varnel
