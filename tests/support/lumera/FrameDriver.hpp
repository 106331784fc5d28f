#pragma once
// GUI frames without a window, for the tests of everything built on the GUI context.
//
// A FrameDriver owns a GuiContext on a clock that moves only when the test moves it, installs
// that context as the program's (gui()) for as long as it lives, keeps the configuration the
// frames run on and draws into a RecordingRenderer:
//
//     FrameDriver d;
//     d.useConfig("new Group main { new Dummy frame; }");
//     d.frame([](GuiContext& g) { g.pushNameScope("main"); ...; g.popNameScope(); });
//     d.renderer.calls ...  // what the frame drew
//
// frame() is begin, the body, end and render in one; begin(), end() and render() are there for
// tests that look between them. Input goes in through an InputInjector on d.gui.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "support/ManualClock.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera::test {

class FrameDriver {
public:
    // The context the driver's frames run in; installed as the program's meanwhile.
    FrameDriver();
    // Puts back the context installed before.
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // The configuration of a text (as the file "test.cfg"), kept for the frames; a text that
    // holds no configuration raises. The next begin builds its tree. Earlier configurations
    // stay alive with the driver, so that no new one can take an old one's address (the
    // context tells configurations apart by identity).
    const Config& useConfig(std::string_view text);
    // A configuration made elsewhere (loadGuiConfig); null makes begin raise.
    void useConfig(std::unique_ptr<Config> cfg);
    const Config* config() const noexcept { return config_; }

    GuiContext& begin() { return gui.begin(config_); }
    GuiContext& end() { return gui.end(); }
    void render() { gui.render(renderer); }
    // Moves the clock on by seconds, then begin, the body, end and render.
    void frame(const std::function<void(GuiContext&)>& body = {}, double seconds = 1.0 / 60);

    // Declared in the order they must be made: the context reads the clock and the kept
    // configurations until it goes.
    qk::test::ManualClock clock;

private:
    std::vector<std::unique_ptr<Config>> configs_;
    const Config* config_ = nullptr;

public:
    GuiContext gui{clock};
    RecordingRenderer renderer;

private:
    GuiContext* before_;
};

}  // namespace qk::lumera::test
