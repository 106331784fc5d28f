/*
 * Declares a disc fixed to a body, built from a definition that supplies its centre and radius.
 * Queries take the body's placement as an argument, except worldCenter, which reads it from the
 * body.
 */
#pragma once
// Circles and their definition.
#include "varnel/collision/shapes/vrShape.hpp"

namespace varnel {

class vrCircleDef : public vrShapeDef {
public:
    vrCircleDef(float density, float radius);

    vrVec2 localPosition;  // centre, body coordinates
    float radius;
};

class vrCircle : public vrShape {
public:
    explicit vrCircle(const vrCircleDef& def);

    bool testPoint(const vrTransform& transform, vrVec2 point) const override;
    vrSegmentCollide testSegment(const vrTransform& transform, float& lambda, vrVec2& normal,
                                 const vrSegment& segment, float maxLambda) const override;
    void computeAABB(vrAABB& box, const vrTransform& transform) override;
    void updateSweepRadius(vrVec2 center) override;
    void computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                          const vrTransform& transform2) override;
    void computeMass(vrMassData& massData) override;
    // Only polygons are ever triangulated; a circle leaves its triangles empty.
    void triangulate() override {}
    vrVec2 worldCenter() const override;
    vrVec2 support(const vrTransform& transform, vrVec2 direction) const override;

    vrVec2 localPosition() const { return localPosition_; }
    float radius() const { return radius_; }

private:
    // Neither member has a setter. The area is computed once in the constructor, so code that
    // changed radius_ later would also have to renew area and the sweep radius.
    vrVec2 localPosition_;
    float radius_;
};

}  // namespace varnel
