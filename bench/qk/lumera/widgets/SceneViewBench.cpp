// Dragging a selection in the scene view: one mouse move of a left-button drag over a scene of
// 10,000 objects (100 groups of 99), with 100 or all of them selected. A move walks the whole
// scene tree through the proxy and moves the selected objects through their parents' frames.
//   build/release/bench/benchmarks --benchmark_filter=SceneView
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/Modules.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "qk/lumera/widgets/SceneView.hpp"
#include "qk/zof/testing/NoOpGL.hpp"
#include "support/QuietStdout.hpp"
#include "support/lumera/FakeScene.hpp"

namespace {

using namespace qk::lumera;
using qk::vec2;
using qk::vec3;

void BM_SceneViewDragSelectionMove(benchmark::State& state) {
    addLumeraModules(qk::startup());
    qk::startup().initAll();
    const std::unique_ptr<Config> cfg = parseConfigText(
        "widget SceneView { [hexpand hfill vexpand vfill] new GLViewport glview;"
        "  glview = sub(glview); }"
        "new SceneView view { size = 800 600; }",
        "bench.cfg");
    GuiContext g;
    GuiContext* before = installGui(&g);
    {
        qkbench::QuietStdout quiet;
        g.begin(cfg.get());
        g.end();
    }
    auto& view = dynamic_cast<SceneView&>(*g.root()->find("view"));

    test::FakeScene scene;
    scene.recordChildren = false;
    // Each group turned an eighth about z, so that every move goes through a rotation.
    const qk::quat eighth{0, 0, 0.38268343f, 0.9238795f};
    for (int group = 0; group < 100; ++group) {
        test::FakeScene::Node& parent =
            scene.add("group", vec3(static_cast<float>(group), 0, 0), eighth);
        for (int i = 0; i < 99; ++i)
            scene.add("object", vec3(0, static_cast<float>(i), 0), {}, &parent);
    }
    // Spread over the scene: every n-th object.
    const auto every = static_cast<std::size_t>(10000 / state.range(0));
    for (std::size_t i = 0; i < scene.nodes.size(); i += every)
        view.selection.insert(&scene.nodes[i]);
    view.sceneProxy = &scene.proxy;
    {
        // The first draw gives the view its pixel scale.
        qk::zof::NoOpGL noop;
        qk::zof::GLHandle handle;
        view.loadProjection(qk::vec2i(800, 600), handle.toGL());
    }
    // A left drag in progress; each move goes a pixel right or back.
    view.buttons = 1;
    view.dragging = true;
    view.mousePos = vec2(400, 300);
    MouseMoveEvent move;
    move.goingDown = true;
    float step = 1;
    {
        // The view writes a trace line per drag move.
        qkbench::QuietStream quiet(2);
        for (auto _ : state) {
            move.pos = view.mousePos + vec2(step, 0);
            step = -step;
            benchmark::DoNotOptimize(view.handleEvent(move));
        }
    }
    state.counters["objects"] = static_cast<double>(scene.nodes.size());
    state.counters["selected"] = static_cast<double>(view.selection.size());
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    view.sceneProxy = nullptr;
    installGui(before);
}
BENCHMARK(BM_SceneViewDragSelectionMove)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
