#pragma once
// A real window with the OpenGL renderer drawing into its back buffer, for display tests that
// read back what was drawn, pixel by pixel (Xvfb with Mesa). Needs an X display. Header-only.
#include <array>
#include <memory>

#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/zof/backend/native/Win32.hpp"

namespace qk::lumera::test {

using Rgb = std::array<int, 3>;

class RendererWindow {
public:
    RendererWindow() : window(std::make_unique<qk::zof::GLWindow>()) {
        window->create();
        renderer = std::make_unique<Renderer>();
        renderer->gl = window->getGL();
        renderer->viewportSize =
            vec2i(static_cast<int>(window->width()), static_cast<int>(window->height()));
    }

    qk::zof::GL gl() const { return window->getGL(); }

    // The whole back buffer in one grey.
    void clear(float grey) {
        gl().Disable(GL_SCISSOR_TEST);
        gl().ClearColor(grey, grey, grey, 1);
        gl().Clear(GL_COLOR_BUFFER_BIT);
    }

    // The back buffer's colour at a GUI position (y downwards).
    Rgb pixel(int x, int y) {
        std::array<GLubyte, 4> rgba{};
        gl().Finish();
        gl().ReadBuffer(GL_BACK);
        gl().ReadPixels(x, renderer->viewportSize.y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba.data());
        return Rgb{rgba[0], rgba[1], rgba[2]};
    }

    std::unique_ptr<qk::zof::GLWindow> window;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace qk::lumera::test
