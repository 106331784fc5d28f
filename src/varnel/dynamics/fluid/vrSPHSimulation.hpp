#pragma once
// The world's fluid: smoothed-particle hydrodynamics over its fluid particles. Each step
// computes densities with the Poly6 kernel, pressure forces with the Spiky gradient and
// viscosity forces with the viscosity Laplacian, moves the particles by a damped Verlet step,
// pushes apart particles that came too close and moves their proxies.
//
// Which particles interact is the broad phase's business: a particle's neighbours are the
// particles whose boxes overlap its own, plus itself. Tables are walked in index order and the
// particles in order of addition, so a run repeats exactly.
#include <cstdint>
#include <memory>
#include <vector>

#include "qk/core/Exception.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/dynamics/fluid/smoothingKernals/vrSKPoly6.hpp"
#include "varnel/dynamics/fluid/smoothingKernals/vrSKSpiky.hpp"
#include "varnel/dynamics/fluid/smoothingKernals/vrSKViscosity.hpp"
#include "varnel/dynamics/vrTimeStep.hpp"

namespace varnel {

class vrWorld;

// More particles than a 16-bit index can tell apart.
QK_DECLARE_EXCEPTION(vrFluidLimitException, qk::Exception,
                     "varnel.dynamics.fluid.vrSPHSimulation.vrFluidLimitException");

class vrSPHSimulation {
public:
    // Indices are 16-bit and never reused, so this many additions at most.
    static constexpr std::size_t maxParticles = 65536;

    explicit vrSPHSimulation(vrWorld* world);
    virtual ~vrSPHSimulation();
    vrSPHSimulation(const vrSPHSimulation&) = delete;
    vrSPHSimulation& operator=(const vrSPHSimulation&) = delete;

    // Takes the particle over: gives it the next index and enters it in its own neighbour
    // table. Raises vrFluidLimitException once every 16-bit index has been handed out.
    virtual vrFluidParticle* addParticle(std::unique_ptr<vrFluidParticle> particle);
    // Hands the particle back, out of the broad phase (so that no neighbour table or fluid
    // contact keeps it); null for a particle that is not here.
    virtual std::unique_ptr<vrFluidParticle> removeParticle(vrFluidParticle* particle);
    virtual std::size_t particleCount() const { return particles_.size(); }
    // In order of addition.
    virtual const std::vector<vrFluidParticle*>& particles() const { return particles_; }
    virtual void clearForces();
    virtual void step(vrVec2 gravity, const vrTimeStep& timeStep);

    float smoothingLength;
    vrSKPoly6 poly6;
    vrSKSpiky spiky;
    vrSKViscosity viscosityKernel;
    float viscosity;
    vrWorld* world;

private:
    void computeDensities();
    void computePairForces();
    void separate();

    std::vector<vrFluidParticle*> particles_;
    std::vector<std::unique_ptr<vrFluidParticle>> owned_;  // the order lives in particles_
    std::size_t added_ = 0;                                // indices handed out so far
};

}  // namespace varnel
