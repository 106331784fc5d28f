// The GUI context's frame as the game runs it (begin, the scope "main", a property read and
// a write, end, render into the OpenGL renderer with OpenGL stubbed out) on trees from ten to
// ten thousand widgets, and mouse moves over trees up to 200 widgets deep.
//   build/release/bench/benchmarks --benchmark_filter=GuiContext
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "qk/input/Input.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/Modules.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/zof/testing/NoOpGL.hpp"
#include "support/QuietStdout.hpp"
#include "support/lumera/WindowStub.hpp"

namespace {

using namespace qk::lumera;
using qk::vec2;

using qkbench::QuietStdout;

void setUp() {
    addLumeraModules(qk::startup());
    qk::startup().initAll();
    test::registerWindowStub();
}

// "main" holding rows of ten boxes: about `widgets` widgets in all.
std::unique_ptr<Config> windowOf(int widgets) {
    std::string text = "new WindowStub main {";
    for (int row = 0; row * 11 + 1 < widgets; ++row) {
        text += " new HBox {";
        for (int i = 0; i < 10; ++i) text += " new Dummy { size = 8 8; }";
        text += " }";
    }
    text += " }";
    return parseConfigText(text, "bench.cfg");
}

int widgetCount(GuiContext& g) {
    int n = 0;
    g.iterTopLevel([&](IWidget& top) {
        return g.walkDrawingOrder(top, [&n](IWidget&) {
            ++n;
            return 0;
        });
    });
    return n;
}

void BM_GuiContextGameFrame(benchmark::State& state) {
    setUp();
    const std::unique_ptr<Config> cfg = windowOf(static_cast<int>(state.range(0)));
    qk::zof::NoOpGL noop;
    qk::zof::GLHandle handle;
    Renderer renderer;
    renderer.gl = handle.toGL();
    renderer.viewportSize = qk::vec2i(1280, 1024);
    GuiContext g;
    GuiContext* before = installGui(&g);
    bool running = true;
    const auto frame = [&] {
        g.begin(cfg.get());
        g.pushNameScope("main");
        running = !g.getProperty<bool>("frame.closeClicked");
        g.setProperty<bool>("showCursor", true);
        g.popNameScope();
        g.end();
        g.render(renderer);
        renderer.flush();
    };
    {
        QuietStdout quiet;
        frame();  // builds the tree
    }
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(running);
    }
    state.counters["widgets"] = widgetCount(g);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    installGui(before);
}
BENCHMARK(BM_GuiContextGameFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// A chain of groups `depth` deep whose innermost one is 200 pixels square, so that every
// level lies under the cursor, each level with a second child beside the chain.
void BM_GuiContextMouseMovesOverADeepTree(benchmark::State& state) {
    setUp();
    const int depth = static_cast<int>(state.range(0));
    const std::unique_ptr<Config> cfg = parseConfigText("new Group main;", "bench.cfg");
    GuiContext g;
    GuiContext* before = installGui(&g);
    {
        QuietStdout quiet;
        g.begin(cfg.get());
        g.enableRetained();
        std::function<void(int)> nest = [&](int level) {
            Group& group = g.retrieveWidget<Group>("", level);
            if (level == depth) {
                group.userSize(vec2(200, 200));
                return;
            }
            group.openWith([&] {
                nest(level + 1);
                g.retrieveWidget<Dummy>("", level);
            });
        };
        g.retrieveWidget<Group>("main").openWith([&] { nest(1); });
        g.disableRetained();
        g.end();
        // The layout of the first frame is what the moves meet.
        g.begin(cfg.get());
        g.end();
    }
    qk::InputChannel& channel = g.inputChannel();
    qk::MouseInput move;
    int step = 0;
    for (auto _ : state) {
        // Back and forth inside the innermost group: no enters or leaves, a move for each level.
        move.position = ++step % 2 ? qk::vec2i(10, 10) : qk::vec2i(20, 20);
        channel.push(move);
        channel.dispatchAll();
    }
    state.counters["depth"] = depth;
    state.counters["hovered"] = static_cast<double>(g.hovered().size());
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    installGui(before);
}
BENCHMARK(BM_GuiContextMouseMovesOverADeepTree)->Arg(10)->Arg(50)->Arg(200);

}  // namespace
