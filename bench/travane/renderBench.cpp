// The match's drawing in an OpenGL window, a frame at a time (draw and swap), in frames per
// second: with the default layers, and with every layer the settings offer. Skipped without an
// X display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "qk/core/Startup.hpp"
#include "qk/zof/Modules.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "travane/render.hpp"
#include "travane/utilities.hpp"

namespace {

using namespace travane;

void BM_MatchDrawingFrames(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display");
        return;
    }
    qk::addPlatformModules(qk::startup());
    addGameModules(qk::startup());
    qk::startup().initAll();

    Settings settings = initialSettings;
    if (state.range(0) != 0) {
        settings.showForceGenerators = true;
        settings.showCoreShapes = true;
        settings.showProxyBounds = true;
        settings.showPairs = true;
    }
    auto match = std::make_unique<Render>(settings);
    qk::zof::GLWindow window;
    window.width(800).height(600).create();
    window.update();
    const qk::vec2i size(800, 600);
    long frames = 0;
    for (auto _ : state) {
        window.use([&](GL gl) {
            gl.Viewport(0, 0, size.x, size.y);
            match->draw(size, gl);
        });
        window.swapBuffers();
        ++frames;
    }
    window.getGL().Finish();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchDrawingFrames)->ArgName("allLayers")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
