#pragma once
// Edge chains: one-sided outlines made of straight edges. Each edge is a shape of its own on
// the body; the edges of a chain know their neighbours and, for each end, how the outline turns
// there, so that a shape touching a join is handled by one edge only.
#include <vector>

#include "varnel/collision/shapes/vrShape.hpp"

namespace varnel {

class vrEdgeDef : public vrShapeDef {
public:
    vrEdgeDef();

    std::vector<vrVec2> vertices;  // the chain's corners, body coordinates, in chain order
    bool isLoop = true;            // the chain closes from the last vertex back to the first
};

class vrEdge : public vrShape {
public:
    // One edge from a to b; the body builds them while it builds a chain.
    vrEdge(vrVec2 a, vrVec2 b, const vrEdgeDef& def);
    // Leaves no neighbour pointing at a freed edge.
    ~vrEdge() override;

    // An edge has no inside.
    bool testPoint(const vrTransform&, vrVec2) const override { return false; }
    // One-sided: only a segment that crosses from the normal's side hits.
    vrSegmentCollide testSegment(const vrTransform& transform, float& lambda, vrVec2& normal,
                                 const vrSegment& segment, float maxLambda) const override;
    void computeAABB(vrAABB& box, const vrTransform& transform) override;
    void updateSweepRadius(vrVec2 center) override;
    void computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                          const vrTransform& transform2) override;
    void computeMass(vrMassData& massData) override;
    // Edges are never triangulated.
    void triangulate() override {}
    vrVec2 worldCenter() const override { return vrVec2{}; }
    vrVec2 support(const vrTransform& transform, vrVec2 direction) const override;

    // The part of the fan triangle (surface point, vertex1, vertex2) below the surface line
    // dot(normal, p) = offset; c receives its centre unless nothing is submerged.
    virtual float computeSubmergedArea(vrVec2 normal, float offset, const vrTransform& transform,
                                       vrVec2& c) const;

    float length() const { return length_; }
    vrVec2 vertex1() const { return vertex1_; }
    vrVec2 vertex2() const { return vertex2_; }
    vrVec2 coreVertex1() const { return coreVertex1_; }
    vrVec2 coreVertex2() const { return coreVertex2_; }
    vrVec2 normal() const { return normal_; }
    vrVec2 direction() const { return direction_; }
    vrVec2 corner1Direction() const { return corner1Direction_; }
    vrVec2 corner2Direction() const { return corner2Direction_; }
    bool corner1IsConvex() const { return corner1IsConvex_; }
    bool corner2IsConvex() const { return corner2IsConvex_; }
    vrVec2 firstVertex(const vrTransform& transform) const;
    vrEdge* nextEdge() const { return nextEdge_; }
    vrEdge* prevEdge() const { return prevEdge_; }
    virtual void setPrevEdge(vrEdge* edge, vrVec2 core, vrVec2 cornerDir, bool convex);
    virtual void setNextEdge(vrEdge* edge, vrVec2 core, vrVec2 cornerDir, bool convex);

private:
    vrVec2 vertex1_;
    vrVec2 vertex2_;
    vrVec2 coreVertex1_;
    vrVec2 coreVertex2_;
    float length_;
    vrVec2 normal_;
    vrVec2 direction_;
    vrVec2 corner1Direction_;
    vrVec2 corner2Direction_;
    bool corner1IsConvex_ = false;
    bool corner2IsConvex_ = false;
    vrEdge* nextEdge_ = nullptr;
    vrEdge* prevEdge_ = nullptr;
};

}  // namespace varnel
