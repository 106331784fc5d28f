// The editing component on a 100,000-line D source, through its C interface: setting the text
// (with lexing), one frame's paint, typing in the middle, reading the text back.
//   build/release/bench/benchmarks --benchmark_filter=OrvoEdit
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "orvoedit/orvo_abi.h"
#include "support/CodeText.hpp"

namespace {

// Drives one editor through its C interface, with host callbacks that only count calls or return
// fixed metrics, so the timed work is almost wholly the editor's own. A BenchHost fills the
// callback table, creates the editor with itself as host pointer, and configures it by messages.
// The paint, typing and read-back benchmarks share one loaded host, so caret, selection and text
// carry over between them: those that depend on the caret place it first, and typing erases what
// it adds. Setting the text uses a host of its own.
constexpr int lineCount = 100000;

// What a frame's paint hands the host: draw calls (fills, alpha fills, texts) and measures.
struct Counts {
    std::int64_t draws = 0;
    std::int64_t measures = 0;
};

// The callbacks cast the host pointer back to BenchHost, so an instance must keep its address
// while its editor is in use; it is therefore used in place and never copied.
struct BenchHost {
    BenchHost() {
        // Filled before the editor and surface are created, so any callback made during creation
        // already finds its function.
        OrvoCallbacks& t = *getOrvoFuncsStruct();
        t.clientRectangle = [](void*) { return OrvoRect{0, 0, 800, 600}; };
        t.setMouseCapture = [](void*, bool) {};
        t.hasMouseCapture = [](void*) { return false; };
        t.setClip = [](void*, OrvoRect) {};
        t.fillRectangle = [](void* h, OrvoRect, OrvoColour) {
            ++static_cast<BenchHost*>(h)->counts.draws;
        };
        t.alphaRectangle = [](void* h, OrvoRect, int32_t, OrvoColour, int32_t, OrvoColour, int32_t,
                              int32_t) { ++static_cast<BenchHost*>(h)->counts.draws; };
        t.drawTextTransparent = [](void* h, OrvoRect, OrvoFont, int32_t, const char*, int32_t,
                                   OrvoColour) { ++static_cast<BenchHost*>(h)->counts.draws; };
        t.measureWidths = [](void* h, OrvoFont, const char*, int32_t n, int32_t* positions) {
            ++static_cast<BenchHost*>(h)->counts.measures;
            // Each entry is the running right edge of a character, not its own width: n = 3 gives
            // 7, 14, 21. The last one must agree with textWidth, here 7 * 3 = 21.
            for (int32_t i = 0; i < n; ++i) positions[i] = 7 * (i + 1);
        };
        t.textWidth = [](void*, OrvoFont, const char*, int32_t n) { return 7 * n; };
        t.charWidth = [](void*, OrvoFont, char) { return 7; };
        t.ascent = [](void*, OrvoFont) { return 8; };
        t.descent = [](void*, OrvoFont) { return 3; };
        // Equals ascent plus descent, 8 + 3.
        t.height = [](void*, OrvoFont) { return 11; };
        editor = createOrvoEditor(this);
        surface = createOrvoSurface(this);
        send(ORVO_MSG_MARGIN_TYPE, 0, ORVO_MARGIN_NUMBERS);
        send(ORVO_MSG_MARGIN_WIDTH, 0, 30);
        send(ORVO_MSG_MARGIN_WIDTH, 1, 10);
        send(ORVO_MSG_TAB_WIDTH, 4);
        send(ORVO_MSG_LEXER, ORVO_LEXER_D);
        send(ORVO_MSG_KEYWORDS, 1, reinterpret_cast<std::intptr_t>("int void char"));
        send(ORVO_MSG_KEYWORDS, 3, reinterpret_cast<std::intptr_t>("return if while"));
        send(ORVO_MSG_CARET_LINE_VISIBLE, 1);
        send(ORVO_MSG_SEL_ALPHA, 70);
        Editor_SetFocusState(editor, true);
    }

    std::intptr_t send(std::uint32_t msg, std::uintptr_t w = 0, std::intptr_t l = 0) {
        return Editor_WndProc(editor, msg, w, l);
    }

    OrvoNativeEditor* editor;
    OrvoNativeSurface* surface;
    Counts counts;
};

const std::string& source() {
    static const std::string text = bench::codeText(lineCount);
    return text;
}

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count; the statics make the load happen once, before any timed loop. The host is declared first
// because the loading lambda uses it.
BenchHost& loadedHost() {
    static BenchHost host;
    static const bool loaded = [] {
        host.send(ORVO_MSG_SET_TEXT, 0, reinterpret_cast<std::intptr_t>(source().c_str()));
        return true;
    }();
    (void)loaded;
    return host;
}

void BM_OrvoEditSetText(benchmark::State& state) {
    BenchHost host;
    const std::string& text = source();
    for (auto _ : state)
        host.send(ORVO_MSG_SET_TEXT, 0, reinterpret_cast<std::intptr_t>(text.c_str()));
    // The first pass fills an empty editor, later ones replace the full text; the byte count
    // leaves out the terminating zero.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lineCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrvoEditSetText)->Unit(benchmark::kMillisecond);

// One frame in the middle of the text, the caret line shown and a selection over three lines.
void BM_OrvoEditPaintFrame(benchmark::State& state) {
    BenchHost& host = loadedHost();
    host.send(ORVO_MSG_GOTO_LINE, lineCount / 2);
    for (int i = 0; i < 3; ++i)
        Editor_KeyDown(host.editor, ORVO_KEY_DOWN, true, false, false, nullptr);
    Editor_Paint(host.editor, host.surface, OrvoRect{0, 0, 800, 600});
    // Drops the counts of setup and of the untimed first paint. Otherwise a run of one iteration
    // would report about twice the draws per frame.
    host.counts = Counts{};
    for (auto _ : state) Editor_Paint(host.editor, host.surface, OrvoRect{0, 0, 800, 600});
    const auto frames = static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = static_cast<double>(host.counts.draws) / frames;
    state.counters["measures/frame"] = static_cast<double>(host.counts.measures) / frames;
}
BENCHMARK(BM_OrvoEditPaintFrame);

// The caret inside the first word of line 50,000.
void toMidText(BenchHost& host) {
    // Starting from a fixed line keeps repeated runs at the same column instead of six characters
    // further each time.
    host.send(ORVO_MSG_GOTO_LINE, lineCount / 2);
    for (int i = 0; i < 6; ++i)
        Editor_KeyDown(host.editor, ORVO_KEY_RIGHT, false, false, false, nullptr);
}

// A character typed and erased again in the middle of line 50,000: the edit, its restyling.
void BM_OrvoEditTypeMidText(benchmark::State& state) {
    BenchHost& host = loadedHost();
    toMidText(host);
    // The argument is a character code, 120 for 'x' and 34 for the quote; one byte of ASCII is
    // also valid UTF-8.
    const char c = static_cast<char>(state.range(0));
    for (auto _ : state) {
        Editor_AddCharUTF(host.editor, &c, 1, false);
        Editor_KeyDown(host.editor, ORVO_KEY_BACK, false, false, false, nullptr);
    }
    // Each iteration is two keys, the character and the backspace: 500 iterations in one second
    // give 1,000 keys/s.
    state.counters["keys/s"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
// 'x' restyles one line; '"' opens a string that changes every later line's start state.
BENCHMARK(BM_OrvoEditTypeMidText)->Arg('x')->Arg('"');

// A keystroke as the user sees it: the character, then the frame that shows it (with the
// restyling that the frame needs).
void BM_OrvoEditTypeAndPaint(benchmark::State& state) {
    BenchHost& host = loadedHost();
    toMidText(host);
    const char c = static_cast<char>(state.range(0));
    for (auto _ : state) {
        Editor_AddCharUTF(host.editor, &c, 1, false);
        // Painting after both edits gives each counted key its own frame.
        Editor_Paint(host.editor, host.surface, OrvoRect{0, 0, 800, 600});
        Editor_KeyDown(host.editor, ORVO_KEY_BACK, false, false, false, nullptr);
        Editor_Paint(host.editor, host.surface, OrvoRect{0, 0, 800, 600});
    }
    state.counters["keys/s"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrvoEditTypeAndPaint)->Arg('x')->Arg('"');

void BM_OrvoEditGetText(benchmark::State& state) {
    BenchHost& host = loadedHost();
    std::string out;
    for (auto _ : state) {
        const auto n = static_cast<std::size_t>(host.send(ORVO_MSG_TEXT_LENGTH));
        // One byte more than the text length, for the terminator. The string outlives the loop, so
        // later passes reuse its storage.
        out.resize(n + 1);
        host.send(ORVO_MSG_GET_TEXT, n + 1, reinterpret_cast<std::intptr_t>(out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source().size()));
}
BENCHMARK(BM_OrvoEditGetText)->Unit(benchmark::kMillisecond);

}  // namespace
