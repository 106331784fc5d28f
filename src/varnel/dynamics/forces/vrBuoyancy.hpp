#pragma once
// Floats one body in a fluid whose free surface is the line y = offset, the fluid below it.
// Each step it estimates the submerged area of the body's shapes and its centroid, and adds a
// buoyant force there, a linear drag towards the fluid's velocity and an angular drag. Circles
// are cut by the surface exactly; polygons through their triangles, each split by the surface.
#include <cstdint>

#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrBuoyancy : public vrForceGenerator {
public:
    void updateForce() override;

    // The part of a world-space triangle below surface: -1 when none of it is, else the number
    // of pieces (1 or 2) left in scratchTriangles, which together cover exactly that part.
    std::int32_t splitTriangle(const vrTri2& triangle, float surface);

    float density = 0.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.0f;
    vrVec2 velocity;  // the fluid's
    // Direction of the buoyant force, scaled by displaced mass times gravity's y: with gravity
    // (0, -10) a normal of (0, -1) lifts.
    vrVec2 normal;
    float offset = 0.0f;  // the surface's height

    // Working storage of splitTriangle: the pieces, then the two surface crossings.
    vrVec2 scratchTriangles[2][3];
    vrVec2 scratchCrossings[2];
};

}  // namespace varnel
