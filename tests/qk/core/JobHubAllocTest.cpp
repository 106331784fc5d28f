// A steady run of the scheduler allocates nothing.
#include <gtest/gtest.h>

#include "qk/core/JobHub.hpp"
#include "support/AllocationCounter.hpp"

namespace {

struct Ship {
    int steps = 0;
    void step() { ++steps; }
};

int frames = 0;
void frame() { ++frames; }

struct Plain : qk::IJob {
    int runs = 0;
    void run() override { ++runs; }
};

TEST(JobHubAllocation, SteadyUpdateAllocatesNothing) {
    qk::JobHub hub;
    Ship ships[100];
    Plain plain[50];
    qk::test::AllocationCounter allocations;
    for (auto& s : ships) hub.addRepeatableJob(qk::delegate(&s, &Ship::step), 100);
    EXPECT_GT(allocations.count(), 0);  // the counter sees the wrappers being made
    for (int i = 0; i < 50; ++i) hub.addRepeatableJob(&frame, 30.0f + static_cast<float>(i));
    for (auto& p : plain) hub.addRepeatableJob(p, 60);
    // The same job object may be scheduled twice, here as repeating and as delayed.
    hub.addOnceJob(plain[0], 1e30f);  // pending for ever
    hub.addPreUpdateJob(qk::delegate(&ships[0], &Ship::step));
    hub.addPostUpdateJob(&frame);
    // Warm-up: whatever the first updates allocate is left out by the reset below.
    for (int i = 0; i < 3; ++i) hub.update(0.016f);

    allocations.reset();
    // Ship 0 also steps as a pre-update job, so ship 1 gives the count of scheduled runs alone.
    const int stepsBefore = ships[1].steps;
    for (int i = 0; i < 100; ++i) hub.update(i % 7 == 0 ? 0.3f : 0.016f);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_GT(ships[1].steps, stepsBefore + 100);  // the jobs did run
    // 100 ships, 50 functions, 50 plain jobs and the pending one; pre-update and post-update jobs
    // are not in the schedule.
    EXPECT_EQ(hub.schedule().size(), 201u);
}

}  // namespace
