// Editing at the end of a long line in the text input area: every key walks the glyphs of the
// text up to the caret to fit the visible run (widths are not cached), so the cost of a key
// grows with the line.
//   build/release/bench/benchmarks --benchmark_filter=InputArea
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/Modules.hpp"
#include "qk/lumera/widgets/InputArea.hpp"

namespace {

using namespace qk::lumera;

// A 400-pixel field holding a line of n characters, the caret at its end.
std::shared_ptr<InputArea> fieldAtTheEndOf(std::size_t n) {
    static const bool started = [] {
        addLumeraModules(qk::startup());
        qk::startup().initAll();
        gui().mountDir(QK_TEST_FONTS);
        return true;
    }();
    (void)started;
    auto area = makeWidget<InputArea>();
    area->overrideSizeForFrame(qk::vec2(400, 15));
    std::string line;
    while (line.size() < n) line += "The quick brown fox jumps over the lazy dog. ";
    line.resize(n);
    area->setTextFromUtf8(line);
    area->setCaret(static_cast<std::int32_t>(n));
    return area;
}

// A character typed at the end and taken back with BackSpace: two keys an iteration.
void BM_InputAreaTypingAtTheEndOfALine(benchmark::State& state) {
    const auto area = fieldAtTheEndOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        area->processKey(qk::keySymOf('x'), 'x', 0);
        area->processKey(qk::KeySym::BackSpace, InputArea::noCharacter, 0);
        benchmark::DoNotOptimize(area->visibleStart);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel("keys");
}
BENCHMARK(BM_InputAreaTypingAtTheEndOfALine)->Arg(5000);

// Left and Right, and a word back and forth with Control, at the end: six keys an iteration.
void BM_InputAreaCaretMovesAtTheEndOfALine(benchmark::State& state) {
    const auto area = fieldAtTheEndOf(static_cast<std::size_t>(state.range(0)));
    constexpr std::uint32_t control = 0x40;
    for (auto _ : state) {
        area->processKey(qk::KeySym::Left, InputArea::noCharacter, 0);
        area->processKey(qk::KeySym::Right, InputArea::noCharacter, 0);
        area->processKey(qk::KeySym::Left, InputArea::noCharacter, control);
        area->processKey(qk::KeySym::Right, InputArea::noCharacter, control);
        area->processKey(qk::KeySym::Home, InputArea::noCharacter, 0);
        area->processKey(qk::KeySym::End, InputArea::noCharacter, 0);
        benchmark::DoNotOptimize(area->visibleStart);
    }
    state.SetItemsProcessed(state.iterations() * 6);
    state.SetLabel("keys");
}
BENCHMARK(BM_InputAreaCaretMovesAtTheEndOfALine)->Arg(5000);

}  // namespace
