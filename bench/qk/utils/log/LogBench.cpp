// Cost of a log call below the threshold (one comparison, nothing evaluated or allocated) and
// the rate at which a file appender writes lines.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk/utils/log/BufferAppender.hpp"
#include "qk/utils/log/FileAppender.hpp"
#include "qk/utils/log/Log.hpp"

// Allocation counting where the sanitizer runtime offers hooks (the test build); absent in
// the release build, where the counter is left out.
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void*, std::size_t), void (*onFree)(const volatile void*));

namespace {

// Never reset, so each benchmark notes the count before its loop and reports the difference.
std::size_t allocations = 0;
bool hooked = false;

void onMalloc(const volatile void*, std::size_t) { ++allocations; }
void onFree(const volatile void*) {}

// The hook function is a weak symbol, null when no runtime defines it, so its address is tested
// before the call. Once hooked is set no second installation happens, which would count each
// allocation twice; after a failed one the next call tries again.
bool hookAllocations() {
    if (!hooked && __sanitizer_install_malloc_and_free_hooks)
        hooked = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    return hooked;
}

// Built on the first call, shared by both disabled-level benchmarks and never deleted, so no
// destructor runs for it at exit.
qk::ImageDebugLog& warnOnlyLog() {
    static qk::ImageDebugLog* log = [] {
        auto* l = new qk::ImageDebugLog;
        l->addAppender(std::make_unique<qk::BufferAppender>(), "Warn");
        return l;
    }();
    return *log;
}

void BM_LogDisabledMacro(benchmark::State& state) {
    qk::ImageDebugLog& log = warnOnlyLog();
    const std::string path = "textures/ship.png";
    const bool counting = hookAllocations();
    // Read after the path and the hooks are set up, so that their own allocations stay out of the
    // difference.
    const std::size_t before = allocations;
    for (auto _ : state) {
        QK_LOG(log, Debug4, "Loading {} at {}", path, state.iterations());
        benchmark::ClobberMemory();
    }
    // A total for the whole run, not per iteration, so even one stray allocation shows as 1.
    if (counting) state.counters["allocs"] = static_cast<double>(allocations - before);
}
BENCHMARK(BM_LogDisabledMacro);

void BM_LogDisabledLevelCall(benchmark::State& state) {
    qk::ImageDebugLog& log = warnOnlyLog();
    const std::string path = "textures/ship.png";
    const bool counting = hookAllocations();
    const std::size_t before = allocations;
    for (auto _ : state) {
        // Calling the lambda would build an 18-character string, too long for libstdc++ to hold
        // without the heap, so evaluating it would show in allocs as well as in time.
        log.debug4("Loading {}", [&] { return path + "!"; });
        benchmark::ClobberMemory();
    }
    if (counting) state.counters["allocs"] = static_cast<double>(allocations - before);
}
BENCHMARK(BM_LogDisabledLevelCall);

void BM_FileAppenderLines(benchmark::State& state) {
    char tmpl[] = "/tmp/qkbench-XXXXXX";
    // mkstemp writes the final name into tmpl, which must therefore be a writable array, and
    // creates the file.
    const int fd = ::mkstemp(tmpl);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    {
        // The inner scope destroys the log before the file is removed.
        qk::ImageDebugLog log;
        log.logName = "ImageDebug";
        auto file = std::make_unique<qk::FileAppender>();
        file->setOption("filename", tmpl);
        file->setOption("override", "true");
        file->setOption("printlevels", "true");
        file->setOption("printtime", "true");
        file->open();
        log.addAppender(std::move(file), "Info");
        int n = 0;
        for (auto _ : state) QK_LOG(log, Info, "Loaded image {} of {} bytes", ++n, 4096);
        state.SetItemsProcessed(state.iterations());
    }
    std::remove(tmpl);
}
BENCHMARK(BM_FileAppenderLines);

}  // namespace
