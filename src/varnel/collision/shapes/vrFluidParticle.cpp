/*
 * Keeps the particle's motion as the gap between position and oldPosition. integrate carries that
 * gap forward, resolveContact rewrites it, and velocity is only an output of the step. addForce
 * sums into force, which integrate reads without clearing.
 */
#include "varnel/collision/shapes/vrFluidParticle.hpp"

#include <limits>

#include "varnel/common/vrConstants.hpp"

namespace varnel {

namespace {
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float restDensity = 100.0f;
constexpr float stiffness = 0.1f;
}  // namespace

// Equal start positions mean no motion is carried into the first step. The NaN in mass and invMass
// lasts only until setMass below.
vrFluidParticle::vrFluidParticle(vrVec2 position_, float radius_, float mass_)
    : position(position_),
      oldPosition(position_),
      mass(nan),
      invMass(nan),
      density(nan),
      pressure(nan),
      radius(radius_) {
    type_ = fluidShape;
    friction = 1.0f;
    restitution = 0.0f;
    setMass(mass_);
}

void vrFluidParticle::computeAABB(vrAABB& box, const vrTransform&) {
    const vrVec2 r{radius, radius};
    box.lowerBound = position - r;
    box.upperBound = position + r;
}

void vrFluidParticle::computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                                       const vrTransform&) {
    computeAABB(box, transform1);
    storeCachedAABB(box);
}

// Density 150 gives pressure 5; density 80, below rest, gives -2.
void vrFluidParticle::computePressure() { pressure = (density - restDensity) * stiffness; }

void vrFluidParticle::integrate(const vrTimeStep& step, vrVec2 gravity) {
    const vrVec2 p = position;
    const vrVec2 o = oldPosition;
    // The gap p - o already holds velocity times dt, so only the acceleration is multiplied by dt
    // squared.
    const vrVec2 moved =
        p + (step.dt * step.dt) * (gravity + invMass * force) + (1.0f - verletDamping) * (p - o);
    oldPosition = p;
    position = moved;
    velocity = step.inv_dt * (moved - p);
}

void vrFluidParticle::setMass(float newMass) {
    mass = newMass;
    // The comparison also sends a NaN mass to 0.
    invMass = newMass > 0.0f ? 1.0f / newMass : 0.0f;
}

void vrFluidParticle::addNeighbor(vrFluidParticle* particle) {
    neighbors[particle->index] = particle;
}

bool vrFluidParticle::isSimulated() const {
    const auto own = neighbors.find(index);
    return own != neighbors.end() && own->second == this;
}

void vrFluidParticle::removeNeighbor(vrFluidParticle* particle) {
    neighbors.erase(particle->index);
}

void vrFluidParticle::addForce(vrVec2 f) { force += f; }

void vrFluidParticle::resolveContact(vrVec2 penetration, vrVec2 normal, float restitution_,
                                     float contactFriction) {
    // Taken before the push, so that the correction itself adds no speed.
    const vrVec2 d = position - oldPosition;
    position -= penetration;
    const vrVec2 t{normal.y, -normal.x};
    const float dn = dot(d, normal);
    const float dtan = dot(d, t);
    // With normal (0, 1), d (3, -2), restitution 0.5 and friction 0.25, the new gap is (2.25, 1).
    oldPosition =
        position - ((-restitution_ * dn) * normal + ((1.0f - contactFriction) * dtan) * t);
}

}  // namespace varnel
