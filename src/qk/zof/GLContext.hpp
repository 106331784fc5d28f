#pragma once
// The abstract OpenGL context: the surface size and pixel-format wishes a back end turns
// into a real context, the created state, a resize handler, and `use`, the one way to issue
// OpenGL calls against it. Setters return the context, so that set-ups chain:
//
//   window.width(800).height(600).create();
#include <cstdint>
#include <functional>
#include <mutex>

#include "qk/utils/Use.hpp"
#include "qk/zof/Common.hpp"

namespace qk::zof {

class GLContext {
public:
    using ResizeHandler = std::function<void(std::int32_t width, std::int32_t height)>;

    GLContext() = default;
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;
    virtual ~GLContext() = default;

    virtual GLContext& create() = 0;
    virtual GLContext& destroy() = 0;
    virtual GLContext& swapBuffers() = 0;
    virtual GL getGL() = 0;
    // Run at the end of each use that returned normally.
    virtual void afterUse() = 0;

    // Under the context's lock: f(getGL()), then afterUse. When f raises, the lock is
    // released, afterUse does not run and the error passes on.
    virtual void use(const std::function<void(GL)>& f);

    virtual GLContext& width(std::uint32_t value);
    virtual std::uint32_t width() const { return width_; }
    virtual GLContext& height(std::uint32_t value);
    virtual std::uint32_t height() const { return height_; }
    // 0 colour bits: the desktop's bits per pixel, taken at creation.
    virtual GLContext& colorBits(std::int32_t value);
    virtual std::int32_t colorBits() const { return colorBits_; }
    virtual GLContext& depthBits(std::int32_t value);
    virtual std::int32_t depthBits() const { return depthBits_; }
    virtual GLContext& alphaBits(std::int32_t value);
    virtual std::int32_t alphaBits() const { return alphaBits_; }
    virtual GLContext& stencilBits(std::int32_t value);
    virtual std::int32_t stencilBits() const { return stencilBits_; }
    virtual bool created() const { return created_; }
    // Called when the window's client size changes.
    virtual GLContext& resizeHandler(ResizeHandler handler);

    // A value that runs functions under this context's use.
    UseHandle<GL> useHandle();

protected:
    std::uint32_t width_ = 640;
    std::uint32_t height_ = 480;
    std::int32_t colorBits_ = 0;
    std::int32_t depthBits_ = 16;
    std::int32_t alphaBits_ = 0;
    std::int32_t stencilBits_ = 0;
    bool created_ = false;
    ResizeHandler resizeHandler_;

private:
    std::recursive_mutex lock_;
};

}  // namespace qk::zof
