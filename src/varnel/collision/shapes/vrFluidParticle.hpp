#pragma once
// A point of fluid with a radius: a shape that takes part in the broad phase but belongs to no
// body. The fluid simulation computes its density, pressure and forces and moves it with a
// damped position-Verlet step.
//
// Adding one to a world: construct it at its start point,
//     auto p = std::make_unique<vrFluidParticle>(position, radius, mass);
// optionally set its friction and restitution (the shape defaults 1 and 0 otherwise), and hand
// it to the world's addFluidParticle, which takes it over, numbers it and gives it its proxy.
// Whoever frees a particle destroys its proxy first.
#include <cstdint>
#include <map>

#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/vrTimeStep.hpp"

namespace varnel {

class vrFluidParticle : public vrShape {
public:
    // At rest at position; friction 1, restitution 0, the default filter, on no body.
    vrFluidParticle(vrVec2 position, float radius, float mass);

    bool testPoint(const vrTransform&, vrVec2) const override { return false; }
    vrSegmentCollide testSegment(const vrTransform&, float&, vrVec2&, const vrSegment&,
                                 float) const override {
        return miss;
    }
    // The square of half side radius about position, whatever the transform; not cached.
    void computeAABB(vrAABB& box, const vrTransform& transform) override;
    void updateSweepRadius(vrVec2) override {}
    // The same box as computeAABB, and this one is cached.
    void computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                          const vrTransform& transform2) override;
    void computeMass(vrMassData&) override {}
    void triangulate() override {}
    vrVec2 worldCenter() const override { return position; }
    vrVec2 support(const vrTransform&, vrVec2) const override { return vrVec2{}; }

    // From the density, with rest density 100 and stiffness 0.1.
    virtual void computePressure();
    // One damped position-Verlet step under gravity and the accumulated force.
    virtual void integrate(const vrTimeStep& step, vrVec2 gravity);
    // A mass of 0 or less gives invMass 0: forces are then ignored.
    virtual void setMass(float newMass);
    virtual void addNeighbor(vrFluidParticle* particle);
    // Whether a fluid simulation has numbered the particle: its own table then holds it under
    // its index. The contact manager records neighbours only between two such particles (or two
    // outside any simulation), since a particle has its index only once it is added.
    bool isSimulated() const;
    virtual void removeNeighbor(vrFluidParticle* particle);
    virtual void addForce(vrVec2 f);
    // Pushes the particle out of a rigid shape by penetration and turns its Verlet velocity:
    // the normal part reversed and scaled by restitution, the tangential part by 1 - friction.
    virtual void resolveContact(vrVec2 penetration, vrVec2 normal, float restitution,
                                float contactFriction);

    vrVec2 velocity;
    vrVec2 position;
    vrVec2 oldPosition;
    float mass;
    float invMass;
    float density;  // the fluid's density here: NaN until the first step computes it
    vrVec2 force;
    float pressure;  // NaN until the first step
    // By index, so that every walk visits the neighbours in the same order.
    std::map<std::uint16_t, vrFluidParticle*> neighbors;
    float radius;
    std::uint16_t index = 0;
};

}  // namespace varnel
