/*
 * Checks what a context base class adds around its back ends, using a stub that writes to a log
 * where a real one would open a window. The tests drive the setters, create, use and useHandle,
 * then compare the log, so the order of its entries shows which hook ran and when.
 */
#include "qk/zof/GLContext.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qk::zof {
namespace {

// The smallest back end: a context that only logs what it is asked.
class LoggingContext : public GLContext {
public:
    GLContext& create() override {
        log.push_back("create " + std::to_string(width()) + "x" + std::to_string(height()));
        created_ = true;
        return *this;
    }
    GLContext& destroy() override {
        created_ = false;
        return *this;
    }
    GLContext& swapBuffers() override { return *this; }
    GL getGL() override { return handle.toGL(); }
    void afterUse() override { log.push_back("afterUse"); }

    // getGL hands out a GL that points at this member, so the tests compare addresses to tell
    // whose GL they received.
    GLHandle handle;
    std::vector<std::string> log;
};

TEST(GLContext, FreshContextHoldsTheDefaults) {
    LoggingContext c;
    EXPECT_EQ(c.width(), 640u);
    EXPECT_EQ(c.height(), 480u);
    EXPECT_EQ(c.colorBits(), 0);
    EXPECT_EQ(c.depthBits(), 16);
    EXPECT_EQ(c.alphaBits(), 0);
    EXPECT_EQ(c.stencilBits(), 0);
    EXPECT_FALSE(c.created());
}

TEST(GLContext, SettersChainOnOneObject) {
    LoggingContext c;
    GLContext& result =
        c.width(800).height(600).colorBits(24).depthBits(24).alphaBits(8).stencilBits(8).create();
    EXPECT_EQ(&result, &c);
    // create formats the sizes it reads back from the getters, so this entry shows both were
    // stored before it ran.
    EXPECT_EQ(c.log, (std::vector<std::string>{"create 800x600"}));
    EXPECT_EQ(c.colorBits(), 24);
    EXPECT_EQ(c.depthBits(), 24);
    EXPECT_EQ(c.alphaBits(), 8);
    EXPECT_EQ(c.stencilBits(), 8);
    EXPECT_TRUE(c.created());
}

TEST(GLContext, UseHandsTheContextsGLAndRunsAfterUseOnlyOnSuccess) {
    LoggingContext c;
    GL seen;
    c.use([&](GL gl) {
        seen = gl;
        c.log.push_back("f");
    });
    EXPECT_EQ(seen.handle, c.getGL().handle);
    EXPECT_EQ(c.log, (std::vector<std::string>{"f", "afterUse"}));

    c.log.clear();
    EXPECT_THROW(c.use([](GL) { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_TRUE(c.log.empty());
    // The lock was released: another thread gets in.
    std::thread other([&] { c.use([&](GL) { c.log.push_back("other thread"); }); });
    // A lock still held by this thread would hang here. Joining also keeps two threads from
    // writing to the log at once.
    other.join();
    // The lock is the running thread's own: a nested use does not wait.
    c.use([&](GL) { c.use([&](GL) { c.log.push_back("nested"); }); });
    // The inner use runs its own afterUse before the outer one does, hence two entries after
    // "nested".
    EXPECT_EQ(c.log, (std::vector<std::string>{"other thread", "afterUse", "nested", "afterUse",
                                               "afterUse"}));
}

TEST(GLContext, UseHandleRunsUnderTheContextsUse) {
    LoggingContext c;
    const UseHandle<GL> use = c.useHandle();
    GLHandle* seen = nullptr;
    use.run([&](GL gl) { seen = gl.handle; });
    EXPECT_EQ(seen, &c.handle);
    EXPECT_EQ(c.log, (std::vector<std::string>{"afterUse"}));
}

}  // namespace
}  // namespace qk::zof
