#pragma once
// The contact of one shape pair as the narrow phase reports it: up to two points, each with the
// features that produced it, so that a contact can carry its solver impulses from step to step.
#include <cstdint>

#include "varnel/common/vrMath.hpp"

namespace varnel {

class vrShape;

// Marks a feature that does not apply to a point.
inline constexpr std::uint32_t nullFeature = 255;

// The features behind one manifold point. Only the key (the first word) is ever compared when
// points are matched between steps; the other words travel with the point to the listeners.
struct vrContactId {
    std::uint32_t referenceEdge = 0;
    std::uint32_t incidentEdge = 0;
    std::uint32_t incidentVertex = 0;
    std::uint32_t flip = 0;

    constexpr std::uint32_t key() const { return referenceEdge; }
    constexpr bool operator==(const vrContactId&) const = default;
};

struct vrManifoldPoint {
    vrVec2 localPoint1;          // first shape's body coordinates
    vrVec2 localPoint2;          // second shape's body coordinates
    float separation = 0.0f;     // negative when the shapes overlap
    float normalImpulse = 0.0f;  // the solver's, carried over by the contacts
    float tangentImpulse = 0.0f;
    vrContactId id;
};

struct vrManifold {
    vrManifoldPoint points[2];
    vrVec2 normal;  // world, unit, from the first shape towards the second
    std::int32_t pointCount = 0;
};

// Stores a world point as a manifold point's two body-frame points.
constexpr void setWorldPoint(vrManifoldPoint& mp, vrVec2 p, const vrTransform& tf1,
                             const vrTransform& tf2) {
    mp.localPoint1 = mulT(tf1, p);
    mp.localPoint2 = mulT(tf2, p);
}

// The placement the narrow phase uses for a shape: its body's current transform, or the
// identity for a shape that is on no body.
vrTransform shapeTransform(const vrShape& shape);

}  // namespace varnel
