/*
 * Supplies the hull as density and vertex lists, which the constructor hands to the shared ship
 * builder.
 */
#include "travane/drazhi.hpp"

namespace travane {

namespace {

// Raw vertices, counter-clockwise; the first plate has no density.
std::vector<HullPolygon> drazhiHull() {
    // Plates meet on equal coordinates, such as x = 42 behind the nose; move both edges together.
    return {
        {0.0f,
         {{42, 49},
          {42, -56},
          {63, -56},
          {70, -49},
          {73.5f, -42},
          {73.5f, 38.5f},
          {70, 45.5f},
          {63, 49}}},
        {5.0f, {{-70, -28}, {42, -31.5f}, {42, 24.5f}, {-70, 24.5f}}},
        {5.0f, {{0, 24.5f}, {0, 42}, {-28, 42}, {-28, 24.5f}}},
        {5.0f, {{-70, 42}, {28, 42}, {28, 63}, {-49, 63}}},
        {5.0f, {{0, -31.5f}, {-28, -31.5f}, {-28, -49}, {0, -49}}},
        {5.0f, {{-70, -49}, {-42, -70}, {28, -70}, {28, -49}}},
    };
}

}  // namespace

// scale is initialised before this body runs, so build receives 0.025.
Drazhi::Drazhi(varnel::vrWorld& world_) : Ship(world_) {
    build(vrVec2(0.0f, 9000.0f), vrVec2(30.0f, 5.0f), 0.0f, drazhiHull(), scale);
}

}  // namespace travane
