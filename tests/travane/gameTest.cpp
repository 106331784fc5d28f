// The game's start-up, loop and tear-down without a window: the GUI frames run in a frame
// driver's context on a stand-in for the framed window, the loop on a counter the test moves,
// the jobs on a hub of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "qk/core/JobHub.hpp"
#include "qk/lumera/backend/gl/Widgets.hpp"
#include "support/TempDir.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"
#include "support/lumera/SilentRenderer.hpp"
#include "support/lumera/WindowStub.hpp"
#include "travane/game.hpp"

namespace travane {
namespace {

using namespace qk::lumera;

// A counter the test reads as the loop does: every reading moves it on by step.
class PacedClock final : public qk::Clock {
public:
    std::uint64_t counter() override { return now += step; }
    std::uint64_t frequency() override { return 1000000000ull; }

    std::uint64_t now = 1000ull * 1000000000ull;  // far from 0, as a real counter is
    std::uint64_t step = 0;
};

// A renderer that draws nothing and notes, as it goes, whether the game it belongs to still
// holds its configuration.
class ProbeRenderer final : public test::SilentRenderer {
public:
    struct Probe {
        bool finalised = false;
        bool configHeldThen = false;
    };
    ProbeRenderer(Probe& probe, const Game*& game) : probe_(&probe), game_(&game) {}
    ~ProbeRenderer() override {
        probe_->finalised = true;
        probe_->configHeldThen = *game_ != nullptr && (*game_)->config != nullptr;
    }
    IconCache& iconCache() override { return icons_.iconCache(); }

private:
    Probe* probe_;
    const Game** game_;
    test::RecordingRenderer icons_;
};

// The game with its jobs noted in the order they run: a for the opponent, p for a physics
// step, f for the frame.
class RecordingGame : public Game {
public:
    using Game::Game;
    void stepPhysics() override {
        jobs += 'p';
        Game::stepPhysics();
    }
    void runAI() override {
        jobs += 'a';
        if (atFirstAI) std::exchange(atFirstAI, {})();
        Game::runAI();
    }
    void runFrame() override {
        jobs += 'f';
        Game::runFrame();
    }
    std::string jobs;
    std::function<void()> atFirstAI;  // run once, in the first pass, before the frame
};

constexpr std::string_view stubWindow = "new WindowStub main { glview; }";

// One game with a GUI context of its own: a context that has seen a configuration must not
// meet another one at the same address.
struct Rig {
    Rig(Settings settings, ProbeRenderer::Probe& probe) {
        GameSetup setup;
        setup.initial = settings;
        setup.hub = &hub;
        setup.makeRenderer = [this, &probe] {
            return std::make_unique<ProbeRenderer>(probe, gamePtr);
        };
        game = std::make_unique<RecordingGame>(setup);
        gamePtr = game.get();
    }

    // The stand-in frame whose "closeClicked" the game reads.
    test::FrameStub& closeButton() {
        auto* stub = dynamic_cast<test::WindowStub*>(d.gui.root()->get("main").widget());
        EXPECT_NE(stub, nullptr);
        return *stub->frame;
    }

    test::FrameDriver d;
    test::InputInjector in{d.gui};
    qk::JobHub hub;
    const Game* gamePtr = nullptr;
    std::unique_ptr<RecordingGame> game;
};

class GameTest : public ::testing::Test {
protected:
    GameTest() { test::registerWindowStub(); }

    // A game on the stand-in window of cfg, written as the working directory's gui.cfg (none
    // for an empty text), with settings, a hub of its own and the probe renderer.
    RecordingGame& makeGame(std::string_view cfg = stubWindow,
                            Settings settings = initialSettings) {
        rig.reset();
        std::remove("gui.cfg");
        if (!cfg.empty()) qktest::TempDir::write("gui.cfg", cfg);
        rig = std::make_unique<Rig>(settings, probe);
        rig->d.gui.setVfsRoot(dir.path());
        return *rig->game;
    }

    qk::JobHub& hub() { return rig->hub; }
    test::InputInjector& in() { return rig->in; }
    test::FrameDriver& d() { return rig->d; }

    qktest::TempDir dir;
    PacedClock clock;
    ProbeRenderer::Probe probe;
    std::unique_ptr<Rig> rig;
};

TEST_F(GameTest, StartUpWiresTheMatchIntoTheViewportAndSchedulesThePhysicsStep) {
    RecordingGame& g = makeGame();
    g.start();
    EXPECT_TRUE(g.running);
    EXPECT_EQ(g.mark, 0u);
    EXPECT_FLOAT_EQ(g.timeStep, 1.0f / 60.0f);
    ASSERT_NE(g.match, nullptr);
    EXPECT_EQ(&g.match->settings, &g.settings) << "the match keeps the game's settings";
    EXPECT_EQ(g.ai->ship, g.match->ship2.get());
    ASSERT_EQ(hub().schedule().size(), 1u);
    EXPECT_FLOAT_EQ(hub().schedule()[0].period, 0.01f);

    // The viewport heads the focus chain, and its handlers are the match's.
    auto* view = dynamic_cast<GLViewport*>(d().gui.root()->get("main.glview").widget());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(d().gui.focusChain().empty());
    EXPECT_EQ(d().gui.focusChain().front().get(), view);
    EXPECT_TRUE(view->handler);
    // One more handler of each kind than a viewport has of its own.
    const std::shared_ptr<GLViewport> plain = makeWidget<GLViewport>();
    for (const EventClass* cls :
         {&MouseButtonEvent::eventClassInfo, &MouseMoveEvent::eventClassInfo,
          &KeyboardEvent::eventClassInfo, &TimeUpdateEvent::eventClassInfo,
          &MouseEnterEvent::eventClassInfo, &MouseLeaveEvent::eventClassInfo})
        EXPECT_EQ(view->handlerCount(*cls), plain->handlerCount(*cls) + 1) << cls->name;
}

TEST_F(GameTest, TheFirstPassRunsTheOpponentThirtyOneStepsOfPhysicsThenTheFrame) {
    RecordingGame& g = makeGame();
    g.start();
    const varnel::vrVec2 before = g.match->ship1->body->position();
    // The mark is 0: the first pass measures the counter's whole value, cut to 0.3 s, whose
    // steps are due at 0, 0.01, ..., 0.30.
    ASSERT_EQ(g.loop(clock, 1), 1);
    EXPECT_EQ(g.jobs, "a" + std::string(31, 'p') + "f");
    EXPECT_EQ(g.mark, clock.now) << "the mark is the pass's second reading";
    EXPECT_NE(g.match->ship1->body->position(), before) << "the planet pulls the ship";

    // Later passes measure from the mark.
    g.jobs.clear();
    clock.step = 25000000;  // 25 ms a reading
    ASSERT_EQ(g.loop(clock, 1), 1);
    EXPECT_EQ(g.jobs.front(), 'a');
    EXPECT_EQ(g.jobs.back(), 'f');
    EXPECT_GE(g.jobs.size(), 3u);
    EXPECT_LE(g.jobs.size(), 5u);
}

TEST_F(GameTest, AStepRateOfZeroOrBelowLeavesTheWorldWhereItIs) {
    for (const float rate : {0.0f, -60.0f}) {
        Settings s = initialSettings;
        s.stepRate = rate;
        RecordingGame& g = makeGame(stubWindow, s);
        g.start();
        EXPECT_EQ(g.timeStep, 0.0f);
        const varnel::vrVec2 p1 = g.match->ship1->body->position();
        const varnel::vrVec2 p2 = g.match->ship2->body->position();
        clock.step = 20000000;
        g.loop(clock, 5);
        EXPECT_GE(g.jobs.size(), 31u + 2u);
        EXPECT_EQ(g.match->ship1->body->position(), p1) << rate;
        EXPECT_EQ(g.match->ship2->body->position(), p2) << rate;
    }
}

TEST_F(GameTest, KeysReachTheMatchThroughTheFramesInput) {
    RecordingGame& g = makeGame();
    g.start();
    clock.step = 10000000;
    in().key(qk::KeySym::Up, true).key(qk::KeySym::space, true).key(qk::KeySym::space, false);
    ASSERT_EQ(g.loop(clock, 1), 1);
    EXPECT_TRUE(g.match->thrust);
    EXPECT_TRUE(g.settings.showProxyBounds);
    in().key(qk::KeySym::Up, false);
    ASSERT_EQ(g.loop(clock, 1), 1);
    EXPECT_FALSE(g.match->thrust);
}

TEST_F(GameTest, EscapeOrACloseClickEndsTheLoopAfterThePassThatSawIt) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close click");
        RecordingGame& g = makeGame();
        g.start();
        clock.step = 10000000;
        ASSERT_EQ(g.loop(clock, 3), 3) << "nothing ends the loop yet";
        if (escape)
            in().key(qk::KeySym::Escape, true);
        else
            rig->closeButton().closeClicked = true;
        g.jobs.clear();
        EXPECT_EQ(g.loop(clock, 10), 1);
        EXPECT_EQ(g.jobs.back(), 'f') << "the pass completes";
        EXPECT_EQ(g.match->quit, escape);
        EXPECT_EQ(g.running, escape);
        // Neither end is undone: no pass starts again.
        if (!escape) rig->closeButton().closeClicked = false;
        EXPECT_EQ(g.loop(clock, 10), 0);
    }
}

TEST_F(GameTest, AnErrorInStartUpFinalisesTheRendererThenReleasesTheConfiguration) {
    struct Case {
        const char* what;
        std::string_view cfg;
        std::string_view message;
    };
    const Case cases[] = {
        {"no glview", "new WindowStub main;", "'glview' was not found in the 'main'"},
        {"no main", "new WindowStub window { glview; }", "'main' was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe = {};
        RecordingGame& g = makeGame(c.cfg);
        std::ostringstream out;
        EXPECT_EQ(play(g, clock, 5, out), 1);
        EXPECT_TRUE(probe.finalised);
        EXPECT_TRUE(probe.configHeldThen) << "the renderer goes first";
        EXPECT_EQ(g.config, nullptr);
        // One line, the top-level error line.
        const std::string text = out.str();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find(".cpp("), std::string::npos) << text;
        EXPECT_TRUE(g.jobs.empty());
        EXPECT_TRUE(hub().schedule().empty()) << "no job is scheduled";
    }
}

TEST_F(GameTest, AMissingConfigurationIsOneErrorLineNamingIt) {
    RecordingGame& g = makeGame({});
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(play(g, clock, 5, out), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Could not load './gui.cfg'"), std::string::npos) << err;
    const std::string text = out.str();
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_EQ(text.rfind("travane.game.GameException@src/travane/game.cpp(", 0), 0u) << text;
    EXPECT_NE(text.find("'./gui.cfg' could not be loaded"), std::string::npos) << text;
    EXPECT_FALSE(probe.finalised) << "no renderer was made";
}

TEST_F(GameTest, ANormalEndTearsDownAndAnswersZero) {
    RecordingGame& g = makeGame();
    // After the set-up frame, which sees its input before the viewport has the handlers.
    g.atFirstAI = [this] { in().key(qk::KeySym::Escape, true); };
    std::ostringstream out;
    clock.step = 10000000;
    EXPECT_EQ(play(g, clock, 100, out), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(g.jobs, "a" + std::string(31, 'p') + "f") << "Escape ends the first pass";
    EXPECT_TRUE(probe.finalised);
    EXPECT_TRUE(probe.configHeldThen);
    EXPECT_EQ(g.config, nullptr);
    EXPECT_NE(g.match, nullptr) << "the match stays with the game";
}

}  // namespace
}  // namespace travane
