// The GL viewport without a display: retrieval through the GUI context, and frames drawn by
// the headless frame driver's recording renderer. Its drawing through OpenGL is in the display
// tests.
#include "qk/lumera/backend/gl/Widgets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "support/lumera/FrameDriver.hpp"

namespace qk::lumera {
namespace {

using test::FrameDriver;

TEST(GLViewport, TheFirstRetrievalCreatesItLaterOnesFindIt) {
    FrameDriver d;
    d.useConfig("new Group main { glview; }");
    GLViewport* first = nullptr;
    d.frame();  // builds the tree
    ::testing::internal::CaptureStdout();
    d.frame([&](GuiContext& g) {
        g.pushNameScope("main");
        first = &retrieveGLViewport("glview");
        g.popNameScope();
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Creating widget: GLViewport\n");

    ::testing::internal::CaptureStdout();
    d.frame([&](GuiContext& g) {
        g.pushNameScope("main");
        EXPECT_EQ(&retrieveGLViewport("glview"), first);
        g.popNameScope();
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(first->widgetTypeName(), "GLViewport");
}

TEST(GLViewport, UnnamedRetrievalsAreKeyedByTheCallersSiteAndIndex) {
    FrameDriver d;
    d.useConfig("new Group main;");
    // [0] and [1] from one call site with two indices, [2] from another site with index 0.
    std::vector<GLViewport*> views;
    const auto body = [&views](GuiContext& g) {
        views.clear();
        g.retrieveWidget<Group>("main");
        g.openCurrent("");
        for (int i = 0; i < 2; ++i) views.push_back(&retrieveGLViewport({}, i));
        views.push_back(&retrieveGLViewport({}, 0));
        g.close();
    };
    d.frame();  // builds the tree
    ::testing::internal::CaptureStdout();
    d.frame(body);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Creating widget: GLViewport\nCreating widget: GLViewport\n"
              "Creating widget: GLViewport\n");
    const std::vector<GLViewport*> first = views;
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[0], first[2]);
    d.frame(body);
    EXPECT_EQ(views, first) << "the same widgets in the next frame";
}

TEST(GLViewport, TheRecordingRendererGetsNoBatch) {
    FrameDriver d;
    d.useConfig("new Group main { new GLViewport view { size = 50 40; } }");
    bool called = false;
    d.frame([&](GuiContext& g) {
        g.pushNameScope("main");
        retrieveGLViewport("view").renderingHandler([&](vec2i, qk::zof::GL) { called = true; });
        g.popNameScope();
    });
    d.renderer.calls.clear();
    EXPECT_NO_THROW(d.frame());
    EXPECT_FALSE(called);
    for (const test::Call& c : d.renderer.calls) EXPECT_NE(c.op, test::Op::Direct);
}

}  // namespace
}  // namespace qk::lumera
