// The message queue's own cost: posting and taking thread messages (no display needed).
#include <benchmark/benchmark.h>

#include "qk/platform/win32/Win32.hpp"

namespace {

using namespace qk::win32;

// With a null window the messages go to the calling thread's own queue, so one thread both posts
// and takes them.
void BM_PostThenPeekThreadMessages(benchmark::State& state) {
    const auto batch = static_cast<int>(state.range(0));
    MSG m;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            PostMessageA(nullptr, WM_APP, static_cast<WPARAM>(i), 0);
        }
        int taken = 0;
        // No window or message range filters the peek, and PM_REMOVE unlinks what it finds, so
        // each iteration leaves the queue empty for the next.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            ++taken;
        }
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostThenPeekThreadMessages)->Arg(1)->Arg(64)->Arg(1024);

void BM_PeekOnAnEmptyQueue(benchmark::State& state) {
    MSG m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    }
}
BENCHMARK(BM_PeekOnAnEmptyQueue);

}  // namespace
