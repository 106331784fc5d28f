#pragma once
// A native window as the GUI sees it. Setters, showCursor and update return the window, so
// that calls chain.
#include <string>

#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::zof {

class Window {
public:
    virtual ~Window() = default;

    virtual std::string title() const = 0;
    virtual Window& title(const std::string& value) = 0;
    // Caption and system menu; takes effect at the next creation.
    virtual Window& decorations(bool value) = 0;
    virtual bool decorations() const = 0;
    virtual Window& showCursor(bool show) = 0;
    // Takes effect at the next creation.
    virtual Window& fullscreen(bool value) = 0;
    virtual bool fullscreen() const = 0;
    virtual Window& position(vec2i value) = 0;
    virtual vec2i position() const = 0;
    // Shown and not minimised.
    virtual bool visible() const = 0;
    // Handles the window's pending messages; never waits.
    virtual Window& update() = 0;
};

}  // namespace qk::zof
