// Peak memory of the two configuration readers per byte of input, on the shapes that cost the
// most: long value lists and long runs of entries. Reported as peak_per_input_byte (resident
// bytes at the peak of one read, divided by the file's size); the time columns mean nothing.
//   build/release/bench/benchmarks --benchmark_filter=PeakMemory
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "qk/lumera/WidgetConfig.hpp"
#include "qk/utils/OldCfg.hpp"
#include "support/PeakMemory.hpp"

namespace {

constexpr std::size_t kFrameworkBytes = 8u << 20;
constexpr std::size_t kGuiBytes = 2u << 20;

// "debug.cfg" shapes: one entry with a line of one-digit numbers, and a run of entries.
std::string frameworkNumberLine(std::size_t bytes) {
    std::string t = "n =";
    while (t.size() < bytes) t += " 7";
    return t + "\n";
}
std::string frameworkEntries(std::size_t bytes) {
    std::string t;
    for (int i = 0; t.size() < bytes; ++i) t += "a" + std::to_string(i % 1000) + " = 1\n";
    return t;
}

// "gui.cfg" shapes: one property with a long value list, and a body of assignments.
std::string guiValueList(std::size_t bytes) {
    std::string t = "x { v =";
    while (t.size() < bytes) t += " 7";
    return t + "; }\n";
}
std::string guiAssignments(std::size_t bytes) {
    std::string t = "x {\n";
    for (int i = 0; t.size() < bytes; ++i) t += "  a" + std::to_string(i) + " = " + "1;\n";
    return t + "}\n";
}

// A temporary file holding the text, removed with the object.
class TextFile {
public:
    explicit TextFile(const std::string& text) {
        char tmpl[] = "/tmp/qkmem-XXXXXX";
        const int fd = ::mkstemp(tmpl);
        if (fd >= 0) {
            ::close(fd);
            path_ = tmpl;
            std::ofstream(path_, std::ios::binary) << text;
        }
    }
    ~TextFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void report(benchmark::State& state, std::int64_t peak, std::size_t input) {
    if (peak < 0) {
        state.SkipWithError("no peak memory measure on this system");
        return;
    }
    state.counters["input_MB"] = static_cast<double>(input) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_per_input_byte"] = static_cast<double>(peak) / static_cast<double>(input);
}

void frameworkReader(benchmark::State& state, std::string (*shape)(std::size_t)) {
    const std::string text = shape(kFrameworkBytes);
    const TextFile file(text);
    std::int64_t peak = -1;
    for (auto _ : state)
        peak = qkbench::peakBytesOf([&] {
            qk::CfgLoader loader;
            loader.loadFile(file.path());
            benchmark::DoNotOptimize(loader.getRoot().size());
        });
    report(state, peak, text.size());
}

void guiReader(benchmark::State& state, std::string (*shape)(std::size_t)) {
    const std::string text = shape(kGuiBytes);
    const TextFile file(text);
    std::int64_t peak = -1;
    for (auto _ : state)
        peak = qkbench::peakBytesOf([&] {
            std::ifstream in(file.path(), std::ios::binary);
            auto cfg = qk::lumera::parseConfigDocument(&in, file.path());
            benchmark::DoNotOptimize(cfg);
        });
    report(state, peak, text.size());
}

void BM_PeakMemoryFrameworkCfgNumberLine(benchmark::State& state) {
    frameworkReader(state, frameworkNumberLine);
}
void BM_PeakMemoryFrameworkCfgEntries(benchmark::State& state) {
    frameworkReader(state, frameworkEntries);
}
void BM_PeakMemoryGuiCfgValueList(benchmark::State& state) { guiReader(state, guiValueList); }
void BM_PeakMemoryGuiCfgAssignments(benchmark::State& state) { guiReader(state, guiAssignments); }
BENCHMARK(BM_PeakMemoryFrameworkCfgNumberLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryFrameworkCfgEntries)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryGuiCfgValueList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryGuiCfgAssignments)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
