/*
 * Keeps the back-end-independent part of a context: setters that only store a value, and use,
 * which runs a function under the context's lock. useHandle goes through the same virtual use.
 */
#include "qk/zof/GLContext.hpp"

namespace qk::zof {

void GLContext::use(const std::function<void(GL)>& f) {
    // The lock is recursive, so f may call use again on the same thread; afterUse then runs for
    // the inner and the outer call.
    std::lock_guard guard(lock_);
    f(getGL());
    afterUse();
}

GLContext& GLContext::width(std::uint32_t value) {
    width_ = value;
    return *this;
}

GLContext& GLContext::height(std::uint32_t value) {
    height_ = value;
    return *this;
}

GLContext& GLContext::colorBits(std::int32_t value) {
    colorBits_ = value;
    return *this;
}

GLContext& GLContext::depthBits(std::int32_t value) {
    depthBits_ = value;
    return *this;
}

GLContext& GLContext::alphaBits(std::int32_t value) {
    alphaBits_ = value;
    return *this;
}

GLContext& GLContext::stencilBits(std::int32_t value) {
    stencilBits_ = value;
    return *this;
}

GLContext& GLContext::resizeHandler(ResizeHandler handler) {
    resizeHandler_ = std::move(handler);
    return *this;
}

// The function captures this, so the context must outlive the returned value.
UseHandle<GL> GLContext::useHandle() {
    return UseHandle<GL>([this](const UseHandle<GL>::Fn& f) { use(f); });
}

}  // namespace qk::zof
