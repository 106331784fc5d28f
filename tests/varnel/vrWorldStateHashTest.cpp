// The final state of the benchmark scenes, bit for bit: a hash over every body's pose and
// velocities, every fluid particle, and every listener call in order, compared with the value
// recorded for the engine as it stands. Work on the engine's speed must leave these alone; a
// change made on purpose records the new value here, with the reason in its commit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/vrBenchmarkScenes.hpp"
#include "varnel/vrGameScenario.hpp"
#include "varnel/vrStepSupport.hpp"

namespace varnel {
namespace {

// FNV-1a over 32-bit words.
class StateHash {
public:
    void add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            value_ ^= (word >> (8 * i)) & 0xFFu;
            value_ *= 0x100000001B3ull;
        }
    }
    void add(float f) { add(std::bit_cast<std::uint32_t>(f)); }
    void add(vrVec2 v) {
        add(v.x);
        add(v.y);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// Every listener call in order, with what it carried.
class HashingListener : public vrContactListener {
public:
    void add(const vrContactPoint& p) override { point(1, p); }
    void persist(const vrContactPoint& p) override { point(2, p); }
    void remove(const vrContactPoint& p) override { point(3, p); }
    void result(const vrContactResult& r) override {
        hash.add(std::uint32_t{4});
        hash.add(r.position);
        hash.add(r.normal);
        hash.add(r.normalImpulse);
        hash.add(r.tangentImpulse);
        hash.add(r.id.key());
    }

    StateHash hash;
    int points = 0;

private:
    void point(std::uint32_t kind, const vrContactPoint& p) {
        ++points;
        hash.add(kind);
        hash.add(p.position);
        hash.add(p.velocity);
        hash.add(p.normal);
        hash.add(p.separation);
        hash.add(p.id.key());
    }
};

std::uint64_t finalState(const vrWorld& world, const HashingListener& listener) {
    StateHash h;
    h.add(static_cast<std::uint32_t>(listener.hash.value()));
    h.add(static_cast<std::uint32_t>(listener.hash.value() >> 32));
    for (const vrBody* b = world.bodyList(); b; b = b->next) {
        h.add(b->transform.position);
        h.add(b->transform.R.col1);
        h.add(b->sweep.c);
        h.add(b->sweep.a);
        h.add(b->linearVelocity);
        h.add(b->angularVelocity);
        h.add(b->flags);
    }
    for (const vrFluidParticle* p : world.fluidParticles()) {
        h.add(p->position);
        h.add(p->velocity);
    }
    h.add(static_cast<std::uint32_t>(world.contactCount));
    return h.value();
}

std::string hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
    return text;
}

struct PyramidCase {
    int rows;
    int velocityIterations;
    int positionIterations;
    std::uint64_t expected;
};

TEST(WorldStateHash, Pyramid) {
    const PyramidCase cases[] = {
        {20, 10, 8, 0x67E7E7CBCEECA1F7ull},
        {20, 3, 1, 0x80A35E6387B90E3Eull},
        {40, 10, 8, 0x4F087FEB4778F52Full},
    };
    for (const PyramidCase& c : cases) {
        std::unique_ptr<vrWorld> world = test::pyramidScene(c.rows);
        HashingListener listener;
        world->setContactListener(&listener);
        for (int i = 0; i < 200; ++i) {
            world->step(1.0f / 60.0f, c.velocityIterations, c.positionIterations);
        }
        EXPECT_EQ(hex(finalState(*world, listener)), hex(c.expected))
            << c.rows << " rows at (" << c.velocityIterations << ", " << c.positionIterations
            << ")";
    }
}

TEST(WorldStateHash, GameWorld) {
    HashingListener listener;
    test::GameScenario game(&listener);
    // The first ship is sent off across the arena's edge; the second turns now and then and
    // falls onto the planet.
    game.ship1->linearVelocity = vrVec2(150.0f, 20.0f);
    for (int i = 0; i < 1200; ++i) {
        if (i % 150 < 40) game.ship2->applyTorque(300.0f);
        game.step();
    }
    EXPECT_GT(game.wrap.calls, 0);
    EXPECT_GT(listener.points, 0);
    EXPECT_EQ(hex(finalState(game.world, listener)), hex(0x3DEC0FD50D6ADF6Aull));
}

TEST(WorldStateHash, Joints) {
    test::JointScene scene;
    HashingListener listener;
    scene.world.setContactListener(&listener);
    for (int i = 0; i < 400; ++i) scene.step(i);
    EXPECT_EQ(hex(finalState(scene.world, listener)), hex(0xEF3BD3D484F3E270ull));
}

TEST(WorldStateHash, Fluid) {
    std::unique_ptr<vrWorld> world = test::fluidScene();
    HashingListener listener;
    world->setContactListener(&listener);
    for (int i = 0; i < 150; ++i) world->step(1.0f / 60.0f, 10, 8);
    EXPECT_EQ(hex(finalState(*world, listener)), hex(0x71EEF191C6C1FF6Aull));
}

}  // namespace
}  // namespace varnel
