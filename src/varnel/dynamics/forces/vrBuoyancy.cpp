#include "varnel/dynamics/forces/vrBuoyancy.hpp"

#include <algorithm>
#include <cmath>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/vrBody.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {

namespace {

// Where the segment from p to q crosses y = surface; p and q lie on opposite sides.
vrVec2 crossing(vrVec2 p, vrVec2 q, float surface) {
    const float dp = p.y - surface;
    const float t = dp / (dp - (q.y - surface));
    return p + t * (q - p);
}

float pieceArea(const vrVec2 (&t)[3]) {
    return std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) -
                     (t[1].y - t[0].y) * (t[2].x - t[0].x)) *
           0.5f;
}

}  // namespace

std::int32_t vrBuoyancy::splitTriangle(const vrTri2& triangle, float surface) {
    const vrVec2 corners[3] = {triangle.a, triangle.b, triangle.c};
    vrVec2 above[3];
    vrVec2 below[3];
    std::int32_t aboveCount = 0;
    std::int32_t belowCount = 0;
    for (const vrVec2& v : corners) {
        // Written so that a NaN height counts as above.
        if (v.y < surface) {
            below[belowCount++] = v;
        } else {
            above[aboveCount++] = v;
        }
    }

    vrVec2(&first)[3] = scratchTriangles[0];
    vrVec2(&second)[3] = scratchTriangles[1];
    if (aboveCount == 0) {
        first[0] = triangle.a;
        first[1] = triangle.b;
        first[2] = triangle.c;
        return 1;
    }
    if (belowCount == 0) return -1;

    if (aboveCount == 1) {
        // The submerged part is the quadrilateral B0, B1, p2, p1 (convex, being a triangle cut
        // by a line), split along its diagonal B0-p2.
        const vrVec2 a = above[0];
        const vrVec2 b0 = below[0];
        const vrVec2 b1 = below[1];
        const vrVec2 p1 = crossing(a, b0, surface);
        const vrVec2 p2 = crossing(a, b1, surface);
        scratchCrossings[0] = p1;
        scratchCrossings[1] = p2;
        first[0] = b0;
        first[1] = b1;
        first[2] = p2;
        second[0] = b0;
        second[1] = p2;
        second[2] = p1;
        return 2;
    }

    // Two above, one below: the tip below the surface.
    const vrVec2 b = below[0];
    vrVec2 p1 = crossing(b, above[0], surface);
    vrVec2 p2 = crossing(b, above[1], surface);
    if (p1.x > p2.x) std::swap(p1, p2);
    scratchCrossings[0] = p1;
    scratchCrossings[1] = p2;
    first[0] = p2;
    first[1] = p1;
    first[2] = b;
    return 1;
}

void vrBuoyancy::updateForce() {
    if (!body) return;
    float totalArea = 0.0f;
    float submergedArea = 0.0f;
    vrVec2 centroidSum;
    float minX = floatMax;
    float maxX = -floatMax;
    const auto widen = [&](const vrShape& s) {
        minX = std::min(minX, s.minX);
        maxX = std::max(maxX, s.maxX);
    };

    for (vrShape* s = body->shapeList(); s; s = s->next) {
        if (s->type() == polygonShape) s->triangulate();
        totalArea += s->area;
        const vrVec2 c = s->worldCenter();
        if (s->minY > offset) continue;  // wholly above
        if (s->maxY <= offset) {
            submergedArea += s->area;
            centroidSum += s->area * c;
            widen(*s);
            continue;
        }
        if (s->type() == circleShape) {
            const float r = static_cast<const vrCircle*>(s)->radius();
            const float h = s->maxY - offset;  // height of the cap above the surface
            if (2.0f * r - h <= floatEpsilon) continue;
            const float d = r - h;  // the surface's height over the centre
            const float cosine = std::clamp(d / r, -1.0f, 1.0f);
            const float cap =
                r * r * std::acos(cosine) - d * std::sqrt(std::max(2.0f * r * h - h * h, 0.0f));
            const float A = s->area - cap;
            // The submerged circular segment's centroid lies 2 a^3 / (3 A) below the centre,
            // a being half its chord.
            const float a2 = std::max(r * r - d * d, 0.0f);
            const float below = A > 0.0f ? 2.0f * a2 * std::sqrt(a2) / (3.0f * A) : 0.0f;
            centroidSum.x += A * c.x;
            centroidSum.y += A * (c.y - below);
            submergedArea += A;
            widen(*s);
            continue;
        }
        for (const vrTri2& t : s->triangles()) {
            const std::int32_t count = splitTriangle(t, offset);
            for (std::int32_t i = 0; i < count; ++i) {
                const vrVec2(&piece)[3] = scratchTriangles[i];
                const float area = pieceArea(piece);
                if (area > 1e-5f) {
                    centroidSum += (area / 3.0f) * (piece[0] + piece[1] + piece[2]);
                    submergedArea += area;
                }
            }
            widen(*s);
        }
    }

    if (submergedArea <= floatEpsilon) return;
    const vrVec2 centroid = (1.0f / submergedArea) * centroidSum;
    const float displaced = density * submergedArea;
    const vrVec2 g = body->world()->gravity();
    const vrVec2 r = centroid - body->position();
    const float w = body->angularVelocity;
    const vrVec2 v = body->linearVelocity;

    vrVec2 F = (displaced * g.y) * normal;
    float dragTorque = 0.0f;
    // A body whose shapes never had their area computed has no share to scale the drag by.
    if (totalArea > 0.0f) {
        const float dragMass = body->mass() * submergedArea / totalArea;
        F.x += linearDrag * dragMass * (velocity.x - (v.x - w * r.y));
        F.y += linearDrag * dragMass * (velocity.y - (v.y + w * r.x));
        const float width = maxX - minX;
        dragTorque = -dragMass * angularDrag * width * width * w;
    }
    body->force += F;
    body->torque += dragTorque + cross(r, F);
}

}  // namespace varnel
