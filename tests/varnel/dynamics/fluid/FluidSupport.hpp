#pragma once
// Fluid scenes for the tests and the benchmark: particles, and a static open container.
#include <memory>

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel::test {

inline constexpr float particleRadius = 0.234375f * 0.5f;

inline vrFluidParticle* pour(vrWorld& world, vrVec2 at, float mass = 0.5f) {
    return world.addFluidParticle(std::make_unique<vrFluidParticle>(at, particleRadius, mass));
}

// An open box of inner width w and height ht standing on y = 0, centred on x = 0: a floor and
// two walls, 0.5 thick, on one static body. The walls reach down through the floor: a particle
// on a seam where two faces meet flush is pushed out by neither.
inline vrBody* addContainer(vrWorld& world, float w, float ht) {
    vrBody* body = world.createBody(vrBodyDef(vrVec2{}, 0.0f));
    const float t = 0.25f;
    const float wallHalf = 0.5f * ht + t;
    const struct {
        float hx, hy;
        vrVec2 c;
    } walls[] = {
        {w * 0.5f + 2.0f * t, t, vrVec2(0.0f, -t)},
        {t, wallHalf, vrVec2(-w * 0.5f - t, ht - wallHalf)},
        {t, wallHalf, vrVec2(w * 0.5f + t, ht - wallHalf)},
    };
    for (const auto& wall : walls) {
        vrPolyDef pd(0.0f);
        pd.setAsOrientedBox(wall.hx, wall.hy, wall.c, 0.0f);
        pd.friction = 0.2f;
        body->createShape(pd);
    }
    return body;
}

}  // namespace varnel::test
