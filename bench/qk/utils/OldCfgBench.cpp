// Reading a configuration file of about 1 MB: nested chunks, strings, numbers and comments.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "qk/utils/OldCfg.hpp"

namespace {

// The length is tested only before an entry is added, so the text runs past the requested size by
// part of the last one. An entry is about 230 characters, which the 256 spare ones hold without a
// reallocation.
std::string makeDocument(std::size_t bytes) {
    std::string doc;
    doc.reserve(bytes + 256);
    for (int i = 0; doc.size() < bytes; ++i) {
        doc += "// entry " + std::to_string(i) + "\n";
        doc += "PresetAppender = {\n  name = 'Preset" + std::to_string(i) + "'\n";
        doc += "  base = 'ConsoleAppender', option = 'printtime:true'\n";
        doc += "  values = 1 -2.5 3e4 true false {a = 1, b = 'it\\'s'} (flatten {5 6} 7)\n";
        doc += "  /+ block /+ nested +/ comment +/ count = " + std::to_string(i) + "\n}\n";
    }
    return doc;
}

void BM_CfgLoadFile1MB(benchmark::State& state) {
    char tmpl[] = "/tmp/qkcfg-XXXXXX";
    // mkstemp writes the name it chose into tmpl, which therefore has to be a writable array. The
    // descriptor is closed at once because the file is reopened by name.
    const int fd = ::mkstemp(tmpl);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    const std::string doc = makeDocument(1 << 20);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // loadFile reads the file.
    std::ofstream(tmpl, std::ios::binary) << doc;
    for (auto _ : state) {
        qk::CfgLoader loader;
        loader.loadFile(tmpl);
        benchmark::DoNotOptimize(loader.getRoot().count("PresetAppender"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(doc.size()));
    std::remove(tmpl);
}
BENCHMARK(BM_CfgLoadFile1MB)->Unit(benchmark::kMillisecond);

void BM_CfgLoadString1MB(benchmark::State& state) {
    const std::string doc = makeDocument(1 << 20);
    for (auto _ : state) {
        // A new loader each time keeps one load's entries out of the next.
        qk::CfgLoader loader;
        loader.loadString(doc);
        benchmark::DoNotOptimize(loader.getRoot().count("PresetAppender"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_CfgLoadString1MB)->Unit(benchmark::kMillisecond);

}  // namespace
