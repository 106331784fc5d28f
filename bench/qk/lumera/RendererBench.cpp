// The OpenGL renderer's costs per frame: recording styled rects into batches, and flushing
// them, with OpenGL replaced by entry points that do nothing.
//   build/release/bench/benchmarks --benchmark_filter=Renderer
#include <benchmark/benchmark.h>

#include "qk/lumera/Modules.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/zof/testing/NoOpGL.hpp"

namespace {

using namespace qk::lumera;

constexpr int rects = 10000;

void setUp() {
    addLumeraModules(qk::startup());
    qk::startup().initAll();
}

Style fillStyle() {
    Style s;
    BackgroundStyle bg;
    bg.color = qk::vec4(0.2f, 0.4f, 0.6f, 1);
    s.background.set(bg);
    return s;
}

// One batch of 10,000 rects of one style, as a list of equal widgets draws.
void record(Renderer& r, const Style& s) {
    r.style(&s);
    for (int i = 0; i < rects; ++i) {
        const auto x = static_cast<float>(i % 100) * 6, y = static_cast<float>(i / 100) * 4;
        r.rect(Rect(x, y, x + 5, y + 3));
    }
}

void BM_RendererRecordSameStyleRects(benchmark::State& state) {
    setUp();
    Renderer r;
    const Style s = fillStyle();
    for (auto _ : state) {
        record(r, s);
        benchmark::DoNotOptimize(r.batches.front().vertices.data());
        r.batchCount = 0;  // as the flush leaves it, without drawing
    }
    state.SetItemsProcessed(state.iterations() * rects);
    state.SetLabel("rects");
}
BENCHMARK(BM_RendererRecordSameStyleRects);

void BM_RendererFlushSameStyleRects(benchmark::State& state) {
    setUp();
    qk::zof::NoOpGL noop;
    qk::zof::GLHandle handle;
    Renderer r;
    r.gl = handle.toGL();
    r.viewportSize = qk::vec2i(640, 480);
    const Style s = fillStyle();
    record(r, s);
    const int recorded = r.batchCount;
    for (auto _ : state) {
        r.flush();
        // The records keep their vertices after a flush: the same frame again.
        r.batchCount = recorded;
    }
    state.SetItemsProcessed(state.iterations() * rects);
    state.SetLabel("rects");
}
BENCHMARK(BM_RendererFlushSameStyleRects);

}  // namespace
