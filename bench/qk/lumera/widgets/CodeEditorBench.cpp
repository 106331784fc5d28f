// The code editor widget over a 100,000-line D source, through the host side: setting the
// text, one GUI frame that paints an 800 x 600 editor into the OpenGL renderer (OpenGL stubbed
// out; the frame's batches and the component's drawing calls are reported), typing in the
// middle of the text, and reading it back.
//   build/release/bench/benchmarks --benchmark_filter=CodeEditor
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/Modules.hpp"
#include "qk/lumera/Orvo.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/widgets/CodeEditor.hpp"
#include "qk/zof/testing/NoOpGL.hpp"
#include "support/CodeText.hpp"
#include "support/ManualClock.hpp"
#include "support/QuietStdout.hpp"

namespace {

using namespace qk::lumera;

constexpr int lineCount = 100000;

const std::string& source() {
    static const std::string text = bench::codeText(lineCount);
    return text;
}

// The component's drawing calls of one paint, counted by wrapping the host's table entries.
struct DrawCount {
    static inline std::int64_t calls = 0;
    static inline OrvoCallbacks host{};

    static void install() {
        host = hostCallbacks();
        OrvoCallbacks t = host;
        t.fillRectangle = [](void* s, OrvoRect r, OrvoColour c) {
            ++calls;
            host.fillRectangle(s, r, c);
        };
        t.alphaRectangle = [](void* s, OrvoRect r, int32_t k, OrvoColour f, int32_t a, OrvoColour o,
                              int32_t oa, int32_t fl) {
            ++calls;
            host.alphaRectangle(s, r, k, f, a, o, oa, fl);
        };
        t.drawTextTransparent = [](void* s, OrvoRect r, OrvoFont f, int32_t b, const char* text,
                                   int32_t n, OrvoColour c) {
            ++calls;
            host.drawTextTransparent(s, r, f, b, text, n, c);
        };
        *orvo().getOrvoFuncsStruct() = t;
    }
};

// A GUI context on a manual clock with one editor of 800 x 600 holding the source, drawing
// into the OpenGL renderer on stubbed OpenGL. One for all benchmarks, kept to the program's
// end: the cached font's glyphs live in this renderer's textures.
class Bench {
public:
    Bench() {
        installGui(&gui);
        gui.mountDir(QK_TEST_FONTS);
        renderer.gl = handle.toGL();
        renderer.viewportSize = qk::vec2i(1280, 1024);
        cfg = parseConfigText(
            "new Group root { size = 800 600; [hexpand hfill vexpand vfill] new CodeEditor ed; }",
            "bench.cfg");
        {
            qkbench::QuietStdout quiet;
            frame();
        }
        editor = dynamic_cast<CodeEditor*>(gui.root()->get("root.ed").widget());
        GainFocusEvent focus;
        editor->handleEvent(focus);
    }

    // The source afresh, the caret at its start, painted once.
    Bench& reset() {
        *orvo().getOrvoFuncsStruct() = hostCallbacks();
        *orvo().getOrvoFactoriesStruct() = hostFactories();
        editor->setText(source());
        frame();
        return *this;
    }

    void frame() {
        clock.advance(1.0 / 60);
        gui.begin(cfg.get());
        gui.end();
        gui.render(renderer);
        batches = renderer.batchCount;
        renderer.flush();
    }
    void key(qk::KeySym k, std::uint32_t unicode = 0xFFFF) {
        KeyboardEvent e(k, true, unicode, 0);
        e.goingDown = true;
        editor->handleEvent(e);
    }

    // The toolkit's start-up, before the renderer is made.
    struct Started {
        Started() {
            addLumeraModules(qk::startup());
            qk::startup().initAll();
        }
    } started;
    qk::zof::NoOpGL noop;
    qk::zof::GLHandle handle;
    Renderer renderer;
    qk::test::ManualClock clock;
    GuiContext gui{clock};
    std::unique_ptr<Config> cfg;
    CodeEditor* editor = nullptr;
    int batches = 0;
};

// Another benchmark may have written callbacks of its own into the component's table: every
// benchmark here starts with the host's.
Bench& bench() {
    static Bench* shared = [] {
        auto* b = new Bench;
        return b;
    }();
    return shared->reset();
}

void BM_CodeEditorSetText(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) b.editor->setText(source());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source().size()));
    state.counters["lines"] = lineCount;
}
BENCHMARK(BM_CodeEditorSetText)->Unit(benchmark::kMillisecond);

// The caret in the middle of the text, so that the view shows lines 50,000 on.
void BM_CodeEditorFrame(benchmark::State& state) {
    Bench& b = bench();
    b.editor->gotoLine(lineCount / 2);
    b.frame();
    DrawCount::calls = 0;
    DrawCount::install();
    b.frame();
    state.counters["draw calls"] = static_cast<double>(DrawCount::calls);
    *orvo().getOrvoFuncsStruct() = hostCallbacks();
    for (auto _ : state) b.frame();
    state.counters["batches"] = b.batches;
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CodeEditorFrame)->Unit(benchmark::kMicrosecond);

// A character typed in the middle and taken back, two keys an iteration, no frame between.
void BM_CodeEditorTypingMidText(benchmark::State& state) {
    Bench& b = bench();
    b.editor->gotoLine(lineCount / 2);
    for (int i = 0; i < 10; ++i) b.key(qk::KeySym::Right);
    for (auto _ : state) {
        b.key(qk::keySymOf('x'), 'x');
        b.key(qk::KeySym::BackSpace, 0x08);
    }
    state.counters["keys/s"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CodeEditorTypingMidText)->Unit(benchmark::kMicrosecond);

void BM_CodeEditorGetText(benchmark::State& state) {
    Bench& b = bench();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = b.editor->getText();
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    if (size != source().size()) state.SkipWithError("the text came back changed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}
BENCHMARK(BM_CodeEditorGetText)->Unit(benchmark::kMillisecond);

}  // namespace
