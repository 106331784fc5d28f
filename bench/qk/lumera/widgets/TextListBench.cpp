// A text list of a thousand items with the cursor moving down over it, a row a frame: every
// frame lays out the list, resolves the hovered row by walking the rows and lays the highlights
// over it, then draws the labels into the OpenGL renderer with OpenGL stubbed out. Frames are a
// fixed 1/60 s apart.
//   build/release/bench/benchmarks --benchmark_filter=TextList
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "qk/lumera/Modules.hpp"
#include "qk/lumera/widgets/TextList.hpp"
#include "support/GuiFrames.hpp"

namespace {

using namespace qk::lumera;

// A list 300 wide; the highlights are tinted boxes behind and in front of the rows.
constexpr const char* definitions = R"(
widget Picker {
    layout = Layered;
    [hfill vfill] new Group under { layout = Free; new Group background { style.normal = { background = solid(rgb(0.2, 0.3, 0.5)); } } }
    [hfill vfill] new VBox items;
    [hfill vfill] new Group over { layout = Free; new Group foreground { style.normal = { border = 1 white; } } }
    background = sub(under.background);
    foreground = sub(over.foreground);
    children = sub(items);
}
widget TextList { [hexpand hfill] new Picker picker; picker = sub(picker); pickedIdx = prop(picker.pickedIdx); }
new TextList list { size = 300 0; }
)";

void BM_TextListFrameUnderAMovingCursor(benchmark::State& state) {
    addLumeraModules(qk::startup());
    qk::startup().initAll();
    const int items = static_cast<int>(state.range(0));
    const std::unique_ptr<Config> cfg = parseConfigText(definitions, "bench.cfg");
    qkbench::GuiFrames f(cfg.get());
    f.gui.mountDir(QK_TEST_FONTS);
    f.build();
    auto& list = dynamic_cast<TextList&>(*f.gui.root()->get("list").widget());
    for (int i = 0; i < items; ++i) list.addItem("Item " + std::to_string(i));
    f.frame();
    const float row = list.size().y / static_cast<float>(items);
    qk::vec2i at(150, 0);
    for (auto _ : state) {
        qk::MouseInput r;
        r.type = qk::MouseInput::Move;
        const qk::vec2i to(150, static_cast<int>((at.y + row)) % static_cast<int>(list.size().y));
        r.position = to;
        r.move = to - at;
        r.global = to;
        at = to;
        f.gui.inputChannel().push(r);
        f.frame();
    }
    if (!list.picker().hoverPos.isValid()) state.SkipWithError("the cursor is not over the list");
    state.counters["items"] = items;
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextListFrameUnderAMovingCursor)->Arg(1000);

}  // namespace
