#include "travane/game.hpp"

#include <iostream>
#include <string_view>

#include "qk/core/Format.hpp"
#include "qk/lumera/ConfigLinker.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/backend/gl/Widgets.hpp"
#include "qk/platform/win32/Win32.hpp"

namespace travane {

using namespace qk::lumera;

Game::Game(GameSetup setup)
    : setup_(std::move(setup)), hub_(setup_.hub != nullptr ? setup_.hub : &qk::jobHub()) {}

Game::~Game() { tearDown(); }

void Game::start() {
    settings = setup_.initial;
    timeStep = settings.stepRate > 0.0f ? 1.0f / settings.stepRate : 0.0f;

    config = loadGuiConfig(setup_.configPath);
    // The linker has said "Could not load" on standard error; the error says what it was for.
    if (!config)
        throw GameException(
            qk::format("The GUI configuration '{}' could not be loaded: the game "
                       "needs its window \"main\" with the viewport \"glview\"",
                       setup_.configPath));

    renderer = setup_.makeRenderer ? setup_.makeRenderer() : std::make_unique<Renderer>();
    match = std::make_unique<Render>(settings);
    ai = std::make_unique<AI>(*match->ship2);

    // The set-up frame. The viewport is retrieved in retained mode: it stays in the tree in
    // every later frame, which never names it.
    GuiContext& g = gui();
    g.begin(*config);
    g.enableRetained();
    try {
        g.pushNameScope("main");
        GLViewport& view = retrieveGLViewport("glview");
        Render* m = match.get();
        view.renderingHandler([m](qk::vec2i size, qk::zof::GL gl) { m->draw(size, gl); });
        view.addHandler<MouseButtonEvent>([m](MouseButtonEvent& e) { return m->onMouseButton(e); });
        view.addHandler<MouseMoveEvent>([m](MouseMoveEvent& e) { return m->onMouseMove(e); });
        view.addHandler<KeyboardEvent>([m](KeyboardEvent& e) { return m->onKey(e); });
        view.addHandler<TimeUpdateEvent>([m](TimeUpdateEvent& e) { return m->onTimeUpdate(e); });
        view.addHandler<MouseEnterEvent>([m](MouseEnterEvent& e) { return m->onMouseEnter(e); });
        view.addHandler<MouseLeaveEvent>([m](MouseLeaveEvent& e) { return m->onMouseLeave(e); });
        // Keys go to the viewport first.
        view.grabFocus();
        g.popNameScope();
    } catch (...) {
        // Later frames of this context must not retain what they retrieve.
        g.disableRetained();
        throw;
    }
    g.disableRetained();
    g.end();

    mark = 0;
    hub_->addRepeatableJob(qk::delegate(this, &Game::stepPhysics), physicsFrequency);
    running = true;
    hub_->addPreUpdateJob(qk::delegate(this, &Game::runAI));
    hub_->addPostUpdateJob(qk::delegate(this, &Game::runFrame));
}

std::int64_t Game::loop(qk::Clock& counter, std::optional<std::int64_t> passLimit) {
    std::int64_t passes = 0;
    // Both ends are tested before every pass: the pass in which Escape or the close button
    // arrives completes, and no further one starts.
    while (running && !match->quit && (!passLimit || passes < *passLimit)) {
        const float elapsed = counter.secondsBetween(mark, counter.counter());
        mark = counter.counter();
        hub_->update(elapsed);
        ++passes;
    }
    return passes;
}

void Game::tearDown() {
    renderer.reset();
    config.reset();
}

void Game::stepPhysics() {
    match->world->step(timeStep, settings.velocityPasses, settings.positionPasses);
}

void Game::runAI() { ai->move(*match->ship1); }

void Game::runFrame() {
    Ship& player = *match->ship1;
    Ship& opponent = *match->ship2;
    player.limitVelocity();
    opponent.limitVelocity();
    player.updateState();
    opponent.updateState();

    // The frame's begin delivers the input since the last frame: the match's keys act here.
    GuiContext& g = gui();
    g.begin(*config);
    g.pushNameScope("main");
    if (g.getProperty<bool>("frame.closeClicked")) running = false;
    // Once per frame while Up is held, so the thrust per second follows the frame rate.
    if (match->thrust) player.thrust();
    g.setProperty<bool>("showCursor", true);
    g.popNameScope();
    g.end();
    g.render(*renderer);
}

int play(Game& game, qk::Clock& counter, std::optional<std::int64_t> passLimit) {
    return play(game, counter, passLimit, std::cout);
}

int play(Game& game, qk::Clock& counter, std::optional<std::int64_t> passLimit, std::ostream& out) {
    try {
        game.start();
        game.loop(counter, passLimit);
    } catch (const std::exception& e) {
        game.tearDown();
        return reportError(e, out);
    }
    game.tearDown();
    return 0;
}

int reportError(const std::exception& e, std::ostream& out) {
    out << qk::topLevelErrorLine(e) << std::endl;
    return 1;
}

void requireDisplay() {
    using namespace qk::win32;
    if (HDC screen = GetDC(nullptr)) {
        ReleaseDC(nullptr, screen);
        return;
    }
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    std::string_view words(text, n < sizeof text ? n : 0);
    // The system's text ends its own line; the error line is one line.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.remove_suffix(1);
    if (words.empty())
        throw GameException(qk::format("No display can be reached (error {})", code));
    throw GameException(std::string(words));
}

}  // namespace travane
