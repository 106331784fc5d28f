#include "varnel/dynamics/fluid/vrSPHSimulation.hpp"

#include <algorithm>
#include <cmath>

#include "qk/core/Format.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {

vrSPHSimulation::vrSPHSimulation(vrWorld* world_)
    : smoothingLength(sphSmoothingLength),
      poly6(sphSmoothingLength),
      spiky(sphSmoothingLength),
      viscosityKernel(sphSmoothingLength),
      viscosity(sphViscosity),
      world(world_) {}

vrSPHSimulation::~vrSPHSimulation() = default;

vrFluidParticle* vrSPHSimulation::addParticle(std::unique_ptr<vrFluidParticle> particle) {
    // Wrapping round would give two particles one index, and one would take the other's place
    // in every neighbour table.
    if (added_ >= maxParticles) {
        // The refused particle is freed: no proxy may keep pointing at it.
        if (world && particle) particle->destroyProxy(*world->broadPhase);
        throw vrFluidLimitException(qk::format(
            "Too many fluid particles: all {} particle indices are in use", maxParticles));
    }
    vrFluidParticle* p = particle.get();
    p->index = static_cast<std::uint16_t>(added_++);
    // Whatever it met before it had its index is filed wrongly; its pairs are reported again
    // when the world gives it its proxy.
    p->neighbors.clear();
    p->neighbors[p->index] = p;
    particles_.push_back(p);
    owned_.push_back(std::move(particle));
    return p;
}

std::unique_ptr<vrFluidParticle> vrSPHSimulation::removeParticle(vrFluidParticle* particle) {
    auto owned = std::find_if(owned_.begin(), owned_.end(),
                              [particle](const auto& p) { return p.get() == particle; });
    if (owned == owned_.end()) return nullptr;
    // Its pairs end here, taking it out of its neighbours' tables and ending its contacts.
    if (world) particle->destroyProxy(*world->broadPhase);
    std::unique_ptr<vrFluidParticle> result = std::move(*owned);
    owned_.erase(owned);
    particles_.erase(std::remove(particles_.begin(), particles_.end(), particle), particles_.end());
    particle->neighbors.clear();
    return result;
}

void vrSPHSimulation::clearForces() {
    for (vrFluidParticle* p : particles_) p->force = vrVec2{};
}

void vrSPHSimulation::computeDensities() {
    for (vrFluidParticle* a : particles_) {
        a->density = 0.0f;
        for (const auto& [index, b] : a->neighbors) {
            a->density += a->mass * poly6.value(a->position - b->position);
        }
        a->computePressure();
    }
}

void vrSPHSimulation::computePairForces() {
    for (vrFluidParticle* a : particles_) {
        // Each pair once: only neighbours added before this particle, never itself.
        for (const auto& [index, b] : a->neighbors) {
            if (index >= a->index) break;  // the table is ordered by index
            if (!(b->density > floatEpsilon)) continue;
            const vrVec2 r = a->position - b->position;

            const float sp = (a->pressure + b->pressure) * b->mass / (b->density * 2.0f);
            const vrVec2 fp = sp * spiky.gradient(r);
            a->force -= fp;
            b->force += fp;

            const float sv = b->mass * viscosityKernel.laplacian(r) * viscosity / b->density;
            const vrVec2 fv = sv * (b->velocity - a->velocity);
            a->force += fv;
            b->force -= fv;
        }
    }
}

void vrSPHSimulation::separate() {
    const float d0 = smoothingLength * 0.5f;
    const float d02 = d0 * d0;
    for (vrFluidParticle* a : particles_) {
        for (const auto& [index, b] : a->neighbors) {
            // The particle's own entry would move it down and back up by the same amount.
            if (b == a) continue;
            const vrVec2 d = b->position - a->position;
            const float e = dot(d, d);
            if (!(e < d02)) continue;
            if (e > floatEpsilon) {
                const float len = std::sqrt(e);
                // Both move by half the shortfall, position and Verlet state alike, so the
                // correction adds no velocity.
                const vrVec2 c = ((len - d0) * 0.5f / len) * d;
                b->position -= c;
                b->oldPosition -= c;
                a->position += c;
                a->oldPosition += c;
            } else {
                const float half = d0 * 0.5f;
                b->position.y -= half;
                b->oldPosition.y -= half;
                a->position.y += half;
                a->oldPosition.y += half;
            }
        }
    }
}

void vrSPHSimulation::step(vrVec2 gravity, const vrTimeStep& timeStep) {
    computeDensities();
    computePairForces();
    for (vrFluidParticle* p : particles_) p->integrate(timeStep, gravity);
    separate();
    if (!world) return;
    const vrTransform still{};
    for (vrFluidParticle* p : particles_) p->synchronize(*world->broadPhase, still, still);
}

}  // namespace varnel
