#pragma once
// The program around the match: its start-up, the frame loop and the tear-down. A Game holds
// what the program's main keeps for the whole run (the settings, the parsed GUI configuration,
// the GUI renderer, the match and the computer opponent) and schedules three jobs of its own on
// a job hub: the physics step 100 times per second of measured time, the opponent before every
// update and the frame's work (ship upkeep, the GUI frame, the picture) after it.
//
// The match is drawn in, and takes its keys from, the GL viewport "glview" inside the framed
// window "main" of the configuration; the set-up frame retrieves the viewport once, in retained
// mode, so that it stays in every later frame without being named again.
//
// Ownership: the game owns the configuration, the renderer, the match and the opponent. The
// GUI context and the job hub are the caller's and outlive the game: once the game is torn
// down nothing may run a frame of that context on the released configuration or update that
// hub, whose jobs and the viewport's handlers still point at the game and its match.
//
//   travane::Game game;  // the program's hub, "./gui.cfg", the OpenGL renderer
//   return travane::play(game, qk::systemClock());
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "qk/core/Clock.hpp"
#include "qk/core/Exception.hpp"
#include "qk/core/JobHub.hpp"
#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "travane/ai.hpp"
#include "travane/render.hpp"

namespace qk::lumera {
class GLViewport;
}

namespace travane {

QK_DECLARE_EXCEPTION(GameException, qk::Exception, "travane.game.GameException");

// What a game is made from. The defaults are the program's; tests put in their own hub,
// settings and renderer.
struct GameSetup {
    using RendererMaker = std::function<std::unique_ptr<qk::lumera::GuiRenderer>()>;

    Settings initial = initialSettings;  // copied into the game's settings at start-up
    std::string configPath = "./gui.cfg";
    qk::JobHub* hub = nullptr;   // null: the program's, qk::jobHub()
    RendererMaker makeRenderer;  // empty: the OpenGL renderer
};

class Game {
public:
    static constexpr float physicsFrequency = 100.0f;  // physics steps per second of real time

    explicit Game(GameSetup setup = {});
    // The tear-down, when it has not run yet.
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start-up, in this order: the settings and the time step; the configuration; the
    // renderer; the match; the opponent; the set-up GUI frame, which gives the viewport
    // "glview" of "main" the match's drawing and handlers and the keyboard focus; the mark at
    // 0; the physics job; running; the opponent's and the frame's jobs. A configuration that
    // cannot be loaded raises GameException naming it; one without "main" or "glview" raises
    // the GUI's error.
    virtual void start();
    // Passes of the loop while running and the match has not quit, at most passLimit of them
    // when one is given; answers the passes made. Each pass measures the time since the mark
    // on counter, sets the mark to a second reading and updates the hub with that time, which
    // the hub cuts to 0.3 s. The mark starts at 0, so the first pass measures the counter's
    // whole value.
    virtual std::int64_t loop(qk::Clock& counter,
                              std::optional<std::int64_t> passLimit = std::nullopt);
    // Finalises the renderer, then releases the configuration. Running it again does nothing.
    virtual void tearDown();

    // The jobs. One physics step of timeStep with the settings' iterations.
    virtual void stepPhysics();
    // The opponent steers its ship towards the player's.
    virtual void runAI();
    // Ship upkeep, the GUI frame of "main" (the close button read, thrust while Up is held,
    // the cursor shown) and the picture.
    virtual void runFrame();

    qk::JobHub& hub() const noexcept { return *hub_; }

    Settings settings;
    float timeStep = 0.0f;  // 1 / stepRate, or 0 when stepRate is not above 0
    std::unique_ptr<qk::lumera::Config> config;
    std::unique_ptr<qk::lumera::GuiRenderer> renderer;
    std::unique_ptr<Render> match;
    std::unique_ptr<AI> ai;
    bool running = false;    // set once the jobs are scheduled; cleared by a close click
    std::uint64_t mark = 0;  // the counter's reading at the end of the last pass

private:
    GameSetup setup_;
    qk::JobHub* hub_;
};

// The whole run of a made game on counter: start-up, the loop (at most passLimit passes when
// given) and the tear-down, which also runs when an error leaves start-up or the loop. The
// error is then written to out as the top-level error line. Answers the exit status: 0 after a
// normal end, 1 after an error.
int play(Game& game, qk::Clock& counter, std::optional<std::int64_t> passLimit = std::nullopt);
int play(Game& game, qk::Clock& counter, std::optional<std::int64_t> passLimit, std::ostream& out);

// Writes the top-level error line of e to out; answers the exit status of an error, 1.
int reportError(const std::exception& e, std::ostream& out);

// Raises GameException with the window layer's words for it when no display can be reached
// (no DISPLAY, or one that does not open). The program checks this before it reads or prints
// anything, so that a missing display is the one line it writes.
void requireDisplay();

}  // namespace travane
