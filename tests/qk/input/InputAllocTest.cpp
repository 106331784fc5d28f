// Pushing and draining reuse the deque blocks: once warmed up they allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "qk/core/Startup.hpp"
#include "qk/input/Input.hpp"

namespace {
std::atomic<long> allocations{0};
}

// Counting replacements of the global allocation functions, for this executable. They pair
// malloc with free themselves, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return ::operator new(n, t);
}
void* operator new(std::size_t n, std::align_val_t a) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t a) noexcept { ::operator delete(p, a); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

namespace {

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

    const long before = allocations.load();
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < backlog; ++i) i % 4 ? channel.push(move) : channel.push(key);
        for (int i = 0; i < backlog / 2; ++i) channel.dispatchOne();
        for (int i = 0; i < backlog / 2; ++i) i % 3 ? channel.push(move) : channel.push(key);
        channel.dispatchAll();
    }
    for (int i = 0; i < 10000; ++i) {
        channel.push(key);
        channel.dispatchOne();
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(reader.keys + reader.moves, 10000);
}

}  // namespace
