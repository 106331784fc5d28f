#include "travane/vyx.hpp"

namespace travane {

namespace {

// Raw vertices, counter-clockwise: the body, then the upper and the lower wing.
std::vector<HullPolygon> vyxHull() {
    return {
        {5.0f, {{42, 14}, {-28, 21}, {-28, -28}, {42, -21}}},
        {5.0f, {{42, 14}, {70, 14}, {-49, 63}, {-70, 63}, {-28, 21}}},
        {5.0f, {{-28, -28}, {-70, -63}, {-49, -63}, {70, -21}, {42, -21}}},
    };
}

}  // namespace

Vyx::Vyx(varnel::vrWorld& world_) : Ship(world_) {
    build(vrVec2(0.0f, 5000.0f), vrVec2(20.0f, 15.0f), 1.5707964f, vyxHull(), scale);
}

}  // namespace travane
