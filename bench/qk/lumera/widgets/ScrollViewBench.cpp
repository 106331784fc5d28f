// A scroll view over a column of plain widgets, from a thousand to ten thousand, scrolled a
// little every frame: the frame's layout (bars, offset, the whole column) and its render into
// the OpenGL renderer with OpenGL stubbed out. Frames are a fixed 1/60 s apart.
//   build/release/bench/benchmarks --benchmark_filter=ScrollView
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "qk/lumera/Modules.hpp"
#include "qk/lumera/widgets/ScrollView.hpp"
#include "support/GuiFrames.hpp"

namespace {

using namespace qk::lumera;
using qk::vec2;

// A scroll bar along one axis, with plain buttons for the arrows.
std::string scrollbar(const std::string& name, const std::string& box, const std::string& slider,
                      const std::string& expand) {
    return "widget " + name + " { layout = " + box + "; new GenericButton button1; [" + expand +
           "] new " + slider +
           " slider { new Dummy { size = 10 10; } } new GenericButton button2;"
           " button1 = sub(button1); button2 = sub(button2); slider = sub(slider);"
           " handleSize = prop(slider.handleSize); position = prop(slider.position);"
           " skipSize = prop(slider.skipSize); }\n";
}

// The view's parts.
std::string definitions() {
    return "widget GenericButton { new Dummy { size = 10 10; } }\n" +
           scrollbar("HScrollbar", "HBox", "HWidgetSlider", "hexpand hfill") +
           scrollbar("VScrollbar", "VBox", "VWidgetSlider", "vexpand vfill") + R"(
widget ScrollView {
    layout = VBox;
    [hexpand hfill vexpand vfill] new HBox {
        [hexpand hfill vexpand vfill] new ClipView clipView;
        [vexpand vfill] new VScrollbar vscroll;
    }
    [hexpand hfill] new HBox { [hexpand hfill] new HScrollbar hscroll; new Dummy corner { size = 10 10; } }
    hscroll = sub(hscroll); vscroll = sub(vscroll); clipView = sub(clipView); corner = sub(corner);
    children = sub(clipView);
    useChildSize = prop(clipView.useChildSize);
}
)";
}

// A view 400 x 300 over `widgets` rows 500 x 12, wider and far taller than the view.
std::unique_ptr<Config> columnOf(int widgets) {
    std::string text = definitions();
    text += "new ScrollView view { new VBox column {";
    for (int i = 0; i < widgets; ++i) text += " new Dummy { size = 500 12; }";
    text += " } }";
    return parseConfigText(text, "bench.cfg");
}

void BM_ScrollViewFrame(benchmark::State& state) {
    addLumeraModules(qk::startup());
    qk::startup().initAll();
    const int widgets = static_cast<int>(state.range(0));
    const std::unique_ptr<Config> cfg = columnOf(widgets);
    qkbench::GuiFrames f(cfg.get());
    f.build();
    auto& view = dynamic_cast<ScrollView&>(*f.gui.root()->get("view").widget());
    view.clipView().userSize(vec2(400, 300));
    f.frame();
    f.frame();  // the bars follow the sizes of the frame before
    int step = 0;
    for (auto _ : state) {
        view.vscroll().position(static_cast<float>(++step % 100) / 100);
        f.frame();
    }
    if (!view.vscroll().widgetEnabled() || !view.hscroll().widgetEnabled())
        state.SkipWithError("the bars are not shown");
    state.counters["widgets"] = widgets;
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollViewFrame)->Arg(1000)->Arg(10000);

}  // namespace
