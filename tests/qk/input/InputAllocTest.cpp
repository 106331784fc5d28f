// Pushing and draining reuse the deque blocks: once warmed up they allocate nothing.
#include <gtest/gtest.h>

#include "qk/core/Startup.hpp"
#include "qk/input/Input.hpp"
#include "support/AllocationCounter.hpp"

namespace {

// The handlers just raise a counter, so the reader adds no allocation of its own to what the test
// measures.
class CountingReader : public qk::InputReader {
public:
    CountingReader() {
        setHandler<qk::KeyboardInput>([this](const qk::KeyboardInput&) { ++keys; });
        setHandler<qk::MouseInput>([this](const qk::MouseInput&) { ++moves; });
    }
    long keys = 0, moves = 0;
};

TEST(InputAllocation, PushAndDrainAllocateNothingAfterWarmUp) {
    qk::addInputModules(qk::startup());
    qk::startup().initAll();
    qk::InputChannel channel;
    CountingReader reader;
    channel.addReader(reader);
    qk::KeyboardInput key;
    qk::MouseInput move;

    // Warm up with the largest backlog the measured loop reaches, wrapping the ring too.
    const int backlog = 1000;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < backlog; ++i) i % 4 ? channel.push(move) : channel.push(key);
        channel.dispatchAll();
    }

    qk::test::AllocationCounter allocations;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < backlog; ++i) i % 4 ? channel.push(move) : channel.push(key);
        // Taking out 500 and then adding 500 leaves 1000 queued again, so the total backlog stays
        // within what the warm-up reached while the ring's ends move on.
        for (int i = 0; i < backlog / 2; ++i) channel.dispatchOne();
        for (int i = 0; i < backlog / 2; ++i) i % 3 ? channel.push(move) : channel.push(key);
        channel.dispatchAll();
    }
    // A nearly empty ring still walks on through its blocks, here for 10000 records, ten times the
    // warm-up backlog.
    for (int i = 0; i < 10000; ++i) {
        channel.push(key);
        channel.dispatchOne();
    }
    EXPECT_EQ(allocations.count(), 0);
    // Shows that the handlers really ran: 3000 warm-up records, 50 rounds of 1500 and these 10000
    // make 88000.
    EXPECT_GT(reader.keys + reader.moves, 10000);
}

}  // namespace
