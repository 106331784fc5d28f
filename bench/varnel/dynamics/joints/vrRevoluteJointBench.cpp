// A chain of 100 boxes pinned end to end and hung from the ground, let go horizontally: the
// whole world step with its joints, and the joint passes alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

constexpr int links = 100;
constexpr float dt = 1.0f / 60.0f;

struct Chain {
    Chain() : world(vrAABB(vrVec2(-250, -250), vrVec2(250, 250)), vrVec2(0, -10), false) {
        const vrVec2 top(0.0f, 100.0f);
        vrBody* previous = world.groundBody();
        vrPolyDef link(1.0f);
        link.setAsBox(0.5f, 0.125f);
        for (int i = 0; i < links; ++i) {
            vrBody* b =
                world.createBody(vrBodyDef(top + vrVec2(0.5f + static_cast<float>(i), 0.0f)));
            b->createShape(link);
            b->setMassFromShapes();
            vrRevoluteJointDef def;
            def.type = revoluteJoint;
            def.body1 = previous;
            def.body2 = b;
            const vrVec2 pin = top + vrVec2(static_cast<float>(i), 0.0f);
            def.localAnchor1 = previous->getLocalPoint(pin);
            def.localAnchor2 = b->getLocalPoint(pin);
            joints.push_back(world.createJoint(def));
            previous = b;
        }
    }

    vrWorld world;
    std::vector<vrJoint*> joints;
};

// The game steps with 3 velocity and 1 position iterations; a stiffer chain wants more.
void BM_RevoluteChainStep(benchmark::State& state) {
    const auto velocityIterations = static_cast<std::int32_t>(state.range(0));
    const auto positionIterations = static_cast<std::int32_t>(state.range(1));
    auto chain = std::make_unique<Chain>();
    int steps = 0;
    for (auto _ : state) {
        // A fresh chain every simulated 10 s, so that it keeps swinging rather than hanging.
        if (++steps == 600) {
            state.PauseTiming();
            chain.reset();
            chain = std::make_unique<Chain>();
            steps = 0;
            state.ResumeTiming();
        }
        chain->world.step(dt, velocityIterations, positionIterations);
    }
    state.SetItemsProcessed(state.iterations() * links);
}
BENCHMARK(BM_RevoluteChainStep)->Args({3, 1})->Args({10, 3});

// One step's worth of joint work without the world around it: preparation, ten velocity
// passes and one position pass over every joint.
void BM_RevoluteChainJointPasses(benchmark::State& state) {
    Chain chain;
    chain.world.step(dt, 10, 3);
    vrTimeStep step;
    step.dt = dt;
    step.inv_dt = 1.0f / dt;
    step.dtRatio = 1.0f;
    step.velocityIterations = 10;
    step.positionIterations = 1;
    step.warmStarting = true;
    for (auto _ : state) {
        for (vrJoint* j : chain.joints) j->initVelocityConstraints(step);
        for (int i = 0; i < step.velocityIterations; ++i) {
            for (vrJoint* j : chain.joints) j->solveVelocityConstraints(step);
        }
        for (vrJoint* j : chain.joints) benchmark::DoNotOptimize(j->solvePositionConstraints(0.2f));
    }
    state.SetItemsProcessed(state.iterations() * links);
}
BENCHMARK(BM_RevoluteChainJointPasses);

}  // namespace
}  // namespace varnel
