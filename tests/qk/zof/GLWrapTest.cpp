/*
 * Checks the scope helpers that pair a GL call with its undoing: begin and end, matrix push and
 * pop, state switches and extension use counts. Calls go through a GL to a recorder, which logs
 * them and can be told to fail a named one. Most tests run a helper once normally and once with a
 * throwing function, because the undoing has to happen on both paths.
 */
#include "qk/zof/GLWrap.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/zof/testing/RecordingGL.hpp"

namespace qk::zof {
namespace {

using Log = std::vector<std::string>;

class Scoped : public ::testing::Test {
protected:
    void SetUp() override { fake.install(); }

    RecordingGL fake;
    GLHandle handle;
    // Built from handle, so it has to stay declared after it: members are initialised in
    // declaration order.
    GL gl = handle.toGL();
};

TEST_F(Scoped, BeginEndReadsNoErrorStateUntilEnd) {
    withBeginEnd(gl, GL_LINES, [&] {
        EXPECT_TRUE(handle.insideBeginEnd);
        gl.Vertex2f(0, 0);
        gl.Vertex2f(1, 1);
    });
    EXPECT_FALSE(handle.insideBeginEnd);
    // log(true) also lists the GetError calls. A single one after End shows that neither Vertex2f
    // was followed by a check, as OpenGL forbids glGetError between Begin and End.
    EXPECT_EQ(fake.log(true), (Log{"Begin(1)", "Vertex2f(0.00, 0.00)", "Vertex2f(1.00, 1.00)",
                                   "End()", "GetError()"}));
}

TEST_F(Scoped, AnErrorBetweenBeginAndEndSurfacesAtEnd) {
    // The error from Color3f stays pending until the check after End, so the message names End()
    // and not the call that caused it.
    fake.failOn("Color3f", GL_INVALID_OPERATION);
    try {
        withBeginEnd(gl, GL_QUADS, [&] {
            gl.Color3f(1, 0, 0);
            gl.Vertex2f(0, 0);
        });
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "OpenGL error \"invalid operation\" in End()");
    }
    EXPECT_FALSE(handle.insideBeginEnd);
}

TEST_F(Scoped, ARaisingFunctionStillEndsAndLaterErrorsAreReportedAgain) {
    EXPECT_THROW(withBeginEnd(gl, GL_POINTS, [&] { throw std::runtime_error("drawing failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(handle.insideBeginEnd);
    EXPECT_EQ(fake.log(), (Log{"Begin(0)", "End()"}));

    // The function's error wins over one End reports.
    fake.failOn("Vertex2f", GL_INVALID_VALUE);
    EXPECT_THROW(withBeginEnd(gl, GL_POINTS,
                              [&] {
                                  gl.Vertex2f(0, 0);
                                  throw std::runtime_error("drawing failed");
                              }),
                 std::runtime_error);
    // Zero shows that the error left by Vertex2f was read off although another exception was
    // thrown. Left pending, it would be blamed on the next checked call.
    EXPECT_EQ(fake.pendingError(), 0u);

    fake.clearFailures();
    fake.failOn("MatrixMode", GL_INVALID_ENUM);
    EXPECT_THROW(gl.MatrixMode(0), Exception) << "checks are on again after the scope";
}

TEST_F(Scoped, BeginEndNeedsAHandle) {
    bool ran = false;
    // A GL without a handle has nowhere to keep the insideBeginEnd flag, so the helper throws
    // before it calls Begin or the function.
    EXPECT_THROW(withBeginEnd(GL{}, GL_LINES, [&] { ran = true; }), Exception);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(fake.log().empty());
}

TEST_F(Scoped, PushedMatrixPopsAlsoWhenTheFunctionRaises) {
    withPushedMatrix(gl, [&] { gl.Translatef(1, 2, 0); });
    EXPECT_THROW(withPushedMatrix(gl, [] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(fake.log(), (Log{"PushMatrix()", "Translatef(1.00, 2.00, 0.00)", "PopMatrix()",
                               "PushMatrix()", "PopMatrix()"}));
}

TEST_F(Scoped, StatesApplyTheOppositeAfterwards) {
    StateSet states(gl);
    states.add(GL_BLEND, true).add(GL_DEPTH_TEST, false);
    withStates(states, [&] { gl.Flush(); });
    // 3042 is GL_BLEND and 2929 is GL_DEPTH_TEST. The undoing runs in the order of adding and sets
    // the opposite of each request, not a remembered value: a state that was already on before the
    // scope ends up off.
    EXPECT_EQ(fake.log(),
              (Log{"Enable(3042)", "Disable(2929)", "Flush()", "Disable(3042)", "Enable(2929)"}));
    fake.clear();
    EXPECT_THROW(withStates(states, [] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(fake.log(), (Log{"Enable(3042)", "Disable(2929)", "Disable(3042)", "Enable(2929)"}));
}

TEST_F(Scoped, AStateSetHoldsSixteen) {
    StateSet states(gl);
    for (GLenum i = 0; i < 16; ++i) states.add(i, true);
    EXPECT_EQ(states.used, 16);
    EXPECT_THROW(states.add(16, true), Exception);
    // The refused seventeenth add leaves the count alone, so the set still describes the sixteen
    // states it holds.
    EXPECT_EQ(states.used, 16);
}

// Two made-up extensions with ids of their own, answering as the test says.
constexpr std::uint16_t yesId = 900, noId = 901;
// The registered checks capture nothing, so they count in variables outside the fixture. These
// outlive a test, which is why SetUp zeroes them.
int yesAsked = 0, noAsked = 0;

class Extensions : public Scoped {
protected:
    void SetUp() override {
        Scoped::SetUp();
        yesAsked = noAsked = 0;
        registerExtensionCheck(yesId, [](GL g) {
            ++yesAsked;
            auto& h = *g.handle;
            // Both vectors are indexed by extension id, so id 900 needs 901 slots. The tests read
            // extensionUses[yesId] directly and rely on this growth.
            if (h.extensions.size() <= yesId) {
                h.extensions.resize(yesId + 1);
                h.extensionUses.resize(yesId + 1);
            }
            return true;
        });
        registerExtensionCheck(noId, [](GL) {
            ++noAsked;
            return false;
        });
    }
};

TEST_F(Extensions, UnsupportedScopeRunsNothingAndAsksNoFurther) {
    bool ran = false;
    ExtensionScope scope({noId, yesId}, gl);
    EXPECT_FALSE(scope.supported());
    EXPECT_FALSE(scope.run([&] { ran = true; }));
    EXPECT_FALSE(ran);
    // One question after both supported() and run() shows that the answer is kept. noId stands
    // first in the list, so its refusal settles the matter before yesId is asked.
    EXPECT_EQ(noAsked, 1);
    EXPECT_EQ(yesAsked, 0);
}

TEST_F(Extensions, SupportedScopeCountsUsesWhileRunning) {
    ExtensionScope scope({yesId}, gl);
    ASSERT_TRUE(scope.supported());
    bool ran = scope.run([&] {
        EXPECT_EQ(handle.extensionUses[yesId], 1);
        // A second scope on the same handle raises the shared count to 2. It must lower it by one
        // only, as the outer scope is still running.
        ExtensionScope({yesId}, gl).run([&] { EXPECT_EQ(handle.extensionUses[yesId], 2); });
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(handle.extensionUses[yesId], 0);
}

TEST_F(Extensions, CountsAreLoweredAlsoWhenTheFunctionRaises) {
    ExtensionScope scope({yesId}, gl);
    EXPECT_THROW(scope.run([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(handle.extensionUses[yesId], 0);
}

TEST_F(Extensions, AScopeNamesAtMostThirtyRegisteredExtensions) {
    // Repeated ids count towards the limit: thirty copies of one id fill a scope and the next copy
    // makes the constructor throw.
    std::vector<std::uint16_t> ids(30, yesId);
    EXPECT_TRUE(ExtensionScope(ids, gl).supported());
    ids.push_back(yesId);
    EXPECT_THROW(ExtensionScope(ids, gl), Exception);
    EXPECT_THROW(ExtensionScope({902}, gl), Exception) << "an id nobody registered";
}

}  // namespace
}  // namespace qk::zof
