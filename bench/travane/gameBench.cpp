// The whole game loop in its window, a pass at a time on the real counter: frames per second,
// and physics steps per second of wall-clock time, which the job hub holds at 100 while a
// frame takes less than its longest step (0.3 s). Skipped without an X display.
//   build/release/bench/benchmarks --benchmark_filter=GameLoop
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "qk/core/Clock.hpp"
#include "qk/core/JobHub.hpp"
#include "qk/core/Startup.hpp"
#include "qk/lumera/Context.hpp"
#include "travane/game.hpp"
#include "travane/utilities.hpp"

namespace {

using namespace travane;

class CountingGame : public Game {
public:
    using Game::Game;
    void stepPhysics() override {
        ++steps;
        Game::stepPhysics();
    }
    void runFrame() override {
        ++frames;
        Game::runFrame();
    }
    long steps = 0;
    long frames = 0;
};

void BM_GameLoopPasses(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display");
        return;
    }
    addGameModules(qk::startup());
    qk::startup().initAll();
    // A context of this run's own, so that no later run meets its tree; the game's files
    // from the data folder, its face from the stand-ins.
    qk::lumera::GuiContext context;
    qk::lumera::GuiContext* before = qk::lumera::installGui(&context);
    context.setVfsRoot(QK_GAME_DATA);
    context.mountDir(QK_TEST_FONTS);
    qk::JobHub hub;
    {
        GameSetup setup;
        setup.configPath = "gui.cfg";
        setup.hub = &hub;
        CountingGame game(setup);
        game.start();
        // The first pass catches up on the longest step; the measure starts after it.
        game.loop(qk::systemClock(), 1);
        game.steps = 0;
        game.frames = 0;
        for (auto _ : state) {
            if (game.loop(qk::systemClock(), 1) != 1) {
                state.SkipWithError("the game ended");
                break;
            }
        }
        state.counters["frames/s"] =
            benchmark::Counter(static_cast<double>(game.frames), benchmark::Counter::kIsRate);
        state.counters["steps/s"] =
            benchmark::Counter(static_cast<double>(game.steps), benchmark::Counter::kIsRate);
    }
    qk::lumera::installGui(before);
}
BENCHMARK(BM_GameLoopPasses)->UseRealTime();

}  // namespace
