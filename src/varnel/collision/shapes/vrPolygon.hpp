#pragma once
// Convex polygons and their definition. A polygon checks its vertices once, when it is built,
// and keeps everything the narrow phase needs: normals, centroid, an oriented box and the
// core vertices (the outline shrunk by toiSlop) that distance and time of impact work on.
#include <vector>

#include "varnel/collision/shapes/vrShape.hpp"

namespace varnel {

class vrPolyDef : public vrShapeDef {
public:
    explicit vrPolyDef(float density = 0.0f, std::vector<vrVec2> vertices = {});

    // Four vertices (-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy).
    void setAsBox(float hx, float hy) override;
    // The same box turned by angle and moved to center.
    virtual void setAsOrientedBox(float hx, float hy, vrVec2 center, float angle);

    std::vector<vrVec2> vertices;  // body coordinates, counter-clockwise
};

struct vrOBB {
    vrMat22 R;       // the box axes as columns
    vrVec2 center;   // body coordinates
    vrVec2 extents;  // half widths along the axes
};

class vrPolygon : public vrShape {
public:
    // Raises "Polygon is non-conved, or too skinny" or "Polygon edges are almost parallel, or
    // vertices are not counter-clockwise" for vertices that make no usable convex outline.
    explicit vrPolygon(const vrPolyDef& def);

    bool testPoint(const vrTransform& transform, vrVec2 point) const override;
    vrSegmentCollide testSegment(const vrTransform& transform, float& lambda, vrVec2& normal,
                                 const vrSegment& segment, float maxLambda) const override;
    void computeAABB(vrAABB& box, const vrTransform& transform) override;
    void updateSweepRadius(vrVec2 center) override;
    void computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                          const vrTransform& transform2) override;
    // Also keeps the area in the shape's area field.
    void computeMass(vrMassData& massData) override;
    // The fan from the world centre, in world coordinates at the body's current placement.
    void triangulate() override;
    vrVec2 worldCenter() const override;
    vrVec2 support(const vrTransform& transform, vrVec2 direction) const override;

    vrVec2 firstVertex(const vrTransform& transform) const;
    vrOBB obb() const { return obb_; }
    vrVec2 centroid() const { return centroid_; }
    vrVec2 worldCentroid(const vrTransform& transform) const;
    std::int32_t vertexCount() const { return vertexCount_; }
    const std::vector<vrVec2>& vertices() const { return vertices_; }
    // Every vertex placed by the owning body's current transform.
    std::vector<vrVec2> worldVertices() const;
    const std::vector<vrVec2>& coreVertices() const { return coreVertices_; }
    const std::vector<vrVec2>& normals() const { return normals_; }

private:
    vrAABB boxUnder(const vrTransform& transform) const;

    vrVec2 centroid_;
    vrOBB obb_;
    std::vector<vrVec2> vertices_;
    std::vector<vrVec2> normals_;
    std::vector<vrVec2> coreVertices_;
    std::int32_t vertexCount_ = 0;
};

}  // namespace varnel
