// Counts calls of the global operator new in this test executable, to show that a steady
// run of the scheduler allocates nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "qk/core/JobHub.hpp"

namespace {
std::size_t newCalls = 0;
}

// GCC cannot tell that these replace the global pair, and takes free() here for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++newCalls;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
    newCalls = 0;
    for (auto& s : ships) hub.addRepeatableJob(qk::delegate(&s, &Ship::step), 100);
    EXPECT_GT(newCalls, 0u);  // the counter sees the wrappers being made
    for (int i = 0; i < 50; ++i) hub.addRepeatableJob(&frame, 30.0f + static_cast<float>(i));
    for (auto& p : plain) hub.addRepeatableJob(p, 60);
    hub.addOnceJob(plain[0], 1e30f);  // pending for ever
    hub.addPreUpdateJob(qk::delegate(&ships[0], &Ship::step));
    hub.addPostUpdateJob(&frame);
    for (int i = 0; i < 3; ++i) hub.update(0.016f);

    newCalls = 0;
    const int stepsBefore = ships[1].steps;
    for (int i = 0; i < 100; ++i) hub.update(i % 7 == 0 ? 0.3f : 0.016f);
    EXPECT_EQ(newCalls, 0u);
    EXPECT_GT(ships[1].steps, stepsBefore + 100);  // the jobs did run
    EXPECT_EQ(hub.schedule().size(), 201u);
}

}  // namespace
