#pragma once
// Whole GUI frames for benchmarks: a context on a clock moved 1/60 s a frame, installed as the
// program's gui() while it lives, drawing into the OpenGL renderer with OpenGL stubbed out.
#include "qk/lumera/Context.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/zof/testing/NoOpGL.hpp"
#include "support/ManualClock.hpp"
#include "support/QuietStdout.hpp"

namespace qkbench {

class GuiFrames {
public:
    explicit GuiFrames(const qk::lumera::Config* config) : config_(config) {
        renderer.gl = handle.toGL();
        renderer.viewportSize = qk::vec2i(1280, 1024);
        before_ = qk::lumera::installGui(&gui);
    }
    ~GuiFrames() { qk::lumera::installGui(before_); }
    GuiFrames(const GuiFrames&) = delete;
    GuiFrames& operator=(const GuiFrames&) = delete;

    void frame() {
        clock.advance(1.0 / 60);
        gui.begin(config_);
        gui.end();
        gui.render(renderer);
        renderer.flush();
    }
    // The first frame, which builds the tree, without its creation lines.
    void build() {
        QuietStdout quiet;
        frame();
    }

    qk::zof::NoOpGL noop;
    qk::zof::GLHandle handle;
    qk::lumera::Renderer renderer;  // the font renderer too, while it lives
    qk::test::ManualClock clock;
    qk::lumera::GuiContext gui{clock};

private:
    const qk::lumera::Config* config_;
    qk::lumera::GuiContext* before_ = nullptr;
};

}  // namespace qkbench
