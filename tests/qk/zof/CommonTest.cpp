/*
 * Tests the checked OpenGL layer against a recording fake. A call made through a GL value runs the
 * entry point and then reads the error state, unless the handle says it is between Begin and End;
 * an error raises an exception that names the call and its arguments. The fake logs calls in order
 * and can be told to fail, to return a value or to run a hook. The last tests cover the function
 * tables, whose names and pointers must keep the same order.
 */
#include "qk/zof/Common.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qk/core/Exception.hpp"
#include "qk/zof/testing/RecordingGL.hpp"

namespace qk::zof {
namespace {

// GoogleTest builds a new fixture for each test, so failures and logs held in one fake do not
// carry over to the next.
class CheckedCall : public ::testing::Test {
protected:
    void SetUp() override { fake.install(); }

    // Returns a fixed text when nothing is thrown, so a missing error fails the comparison instead
    // of passing unnoticed.
    std::string messageOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.message();
        }
        return "(no error)";
    }

    RecordingGL fake;
    // Declared before gl, whose initializer uses it: members are built in order of declaration,
    // and gl keeps a pointer to this handle.
    GLHandle handle;
    GL gl = handle.toGL();
};

TEST_F(CheckedCall, ErrorMessagesNameTheCallAndItsArguments) {
    struct Case {
        const char* failing;
        GLenum error;
        std::function<void(GL)> call;
        const char* message;
    };
    // Enumerants print as decimal numbers, so GL_PROJECTION, 0x1701, appears as 5889, and
    // floating-point arguments get two decimals.
    const Case cases[] = {
        {"LoadIdentity", GL_INVALID_OPERATION, [](GL g) { g.LoadIdentity(); },
         "OpenGL error \"invalid operation\" in LoadIdentity()"},
        {"MatrixMode", GL_INVALID_ENUM, [](GL g) { g.MatrixMode(GL_PROJECTION); },
         "OpenGL error \"invalid enumerant\" in MatrixMode(5889)"},
        {"Vertex2f", GL_INVALID_VALUE, [](GL g) { g.Vertex2f(1.0f, -2.5f); },
         "OpenGL error \"invalid value\" in Vertex2f(1.00, -2.50)"},
        {"gluOrtho2D", GL_STACK_OVERFLOW, [](GL g) { g.gluOrtho2D(0, 640, 480, 0); },
         "OpenGL error \"stack overflow\" in gluOrtho2D(0.00, 640.00, 480.00, 0.00)"},
        {"Viewport", GL_INVALID_VALUE, [](GL g) { g.Viewport(-1, 2, 3, 4); },
         "OpenGL error \"invalid value\" in Viewport(-1, 2, 3, 4)"},
        {"ColorMask", GL_INVALID_OPERATION, [](GL g) { g.ColorMask(1, 0, 1, 0); },
         "OpenGL error \"invalid operation\" in ColorMask(1, 0, 1, 0)"},
        // No GLU text for the error: its code in lower-case hexadecimal.
        {"Enable", 0xBEEF, [](GL g) { g.Enable(GL_BLEND); },
         "OpenGL error \"code 0xbeef\" in Enable(3042)"},
    };
    for (const auto& c : cases) {
        // Drops the failure set up for the previous case, so that just the one under test can
        // raise.
        fake.clearFailures();
        fake.failOn(c.failing, c.error);
        EXPECT_EQ(messageOf([&] { c.call(gl); }), c.message) << c.failing;
        EXPECT_EQ(fake.pendingError(), 0u) << "the check reads the error state";
    }
}

TEST_F(CheckedCall, KnownErrorWithoutGluTextFallsBackToItsCode) {
    // The code 0x500 is a known one, but its text is now null, so the message has to fall back to
    // the number.
    fake.setErrorText(GL_INVALID_ENUM, nullptr);
    fake.failOn("MatrixMode", GL_INVALID_ENUM);
    EXPECT_EQ(messageOf([&] { gl.MatrixMode(0); }), "OpenGL error \"code 0x500\" in MatrixMode(0)");
}

TEST_F(CheckedCall, ReadsTheErrorStateOnceAfterEachCall) {
    gl.LoadIdentity();
    gl.Vertex2f(1, 2);
    // One GetError follows each call before the next starts, so an error cannot be blamed on a
    // later call.
    EXPECT_EQ(fake.log(true), (std::vector<std::string>{"LoadIdentity()", "GetError()",
                                                        "Vertex2f(1.00, 2.00)", "GetError()"}));
    // Without a handle the call is checked too.
    fake.clear();
    GL{}.PopMatrix();
    EXPECT_EQ(fake.log(true), (std::vector<std::string>{"PopMatrix()", "GetError()"}));
}

TEST_F(CheckedCall, SkipsTheErrorStateWhileInsideBeginEnd) {
    // OpenGL does not allow glGetError between glBegin and glEnd, so the check is left out there.
    // The error stays pending and Vertex2f does not raise.
    handle.insideBeginEnd = true;
    fake.failOn("Vertex2f", GL_INVALID_OPERATION);
    gl.Vertex2f(1, 2);
    EXPECT_EQ(fake.log(true), (std::vector<std::string>{"Vertex2f(1.00, 2.00)"}));
    EXPECT_EQ(fake.pendingError(), GLenum{GL_INVALID_OPERATION});
}

TEST_F(CheckedCall, ReturnsTheEntryPointsResult) {
    fake.setResult("IsEnabled", GL_TRUE);
    fake.setResult("GenLists", 7);
    EXPECT_EQ(gl.IsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_EQ(gl.GenLists(1), 7u);
    fake.setString(GL_VENDOR, "recorder");
    EXPECT_STREQ(reinterpret_cast<const char*>(gl.GetString(GL_VENDOR)), "recorder");
    // A result is not returned when the call failed.
    fake.failOn("IsEnabled", GL_INVALID_ENUM);
    // The result set above is still GL_TRUE, but the exception keeps it from the caller.
    EXPECT_EQ(messageOf([&] { (void)gl.IsEnabled(1); }),
              "OpenGL error \"invalid enumerant\" in IsEnabled(1)");
}

TEST_F(CheckedCall, HooksSeeTheArgumentsAndFillOutputs) {
    fake.onCall("GetIntegerv", [](const RecordingGL::Call& c) {
        EXPECT_EQ(c.values.at(0).integer, GL_VIEWPORT);
        // Argument 1 is the caller's array, and the hook fills it in place as a driver would.
        GLint* out = c.out<GLint>(1);
        out[0] = 1;
        out[1] = 2;
        out[2] = 640;
        out[3] = 480;
    });
    GLint viewport[4] = {};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    gl.Color4f(0.5f, 0.25f, 1.0f, 0.0f);
    ASSERT_EQ(fake.calls().back().name, "GetError");
    // GetError is the last recorded call, so Color4f is second from the end.
    const auto& color = fake.calls()[fake.calls().size() - 2];
    EXPECT_EQ(color.name, "Color4f");
    EXPECT_EQ(color.values.size(), 4u);
    // 0.25 is exact in binary, so the comparison needs no tolerance.
    EXPECT_EQ(color.values[1].real, 0.25);
}

TEST_F(CheckedCall, PointerArgumentsPrintAsAddresses) {
    fake.failOn("LoadMatrixf", GL_INVALID_OPERATION);
    const std::string message = messageOf([&] { gl.LoadMatrixf(nullptr); });
    // How a null pointer prints depends on the platform, so just the text before it and the
    // closing bracket are compared. Here rfind with position 0 tests for a prefix.
    EXPECT_EQ(message.rfind("OpenGL error \"invalid operation\" in LoadMatrixf(", 0), 0u)
        << message;
    EXPECT_EQ(message.back(), ')');
}

TEST(GLValue, IsTwoWordsWithTheSecondNull) {
    static_assert(sizeof(GL) == 2 * sizeof(void*));
    GLHandle handle;
    const GL gl = handle.toGL();
    EXPECT_EQ(gl.handle, &handle);
    EXPECT_EQ(gl.unused, nullptr);
    EXPECT_FALSE(handle.insideBeginEnd);
    EXPECT_TRUE(handle.extensions.empty());
    EXPECT_TRUE(handle.extensionUses.empty());
}

TEST(Tables, HoldEveryEntryPointInOrder) {
    EXPECT_STREQ(glFunctionNames[0], "glClearIndex");
    EXPECT_STREQ(glFunctionNames[glFunctionCount - 1], "glInterleavedArrays");
    // Equal sizes mean one pointer for each name and no padding, as filling the struct by position
    // requires.
    EXPECT_EQ(sizeof(GLFunctionPtrs), glFunctionCount * sizeof(void*));
    EXPECT_STREQ(gluFunctionNames[0], "gluBuild1DMipmaps");
    EXPECT_STREQ(gluFunctionNames[2], "gluErrorString");
    EXPECT_STREQ(gluFunctionNames[gluFunctionCount - 1], "gluUnProject");
    EXPECT_EQ(sizeof(GLUFunctionPtrs), gluFunctionCount * sizeof(void*));
}

TEST(Tables, FillInOrderAndOnlyOnce) {
    std::vector<std::string> asked;
    // Notes each name asked for and still hands back the fake's function.
    const GetProc get = [&](const char* name) {
        asked.push_back(name);
        return RecordingGL::proc(name);
    };
    // Emptied first, because loading leaves a filled table alone and would then ask for no names
    // at all.
    clearGlFunctions();
    loadGlFunctions(get);
    ASSERT_EQ(asked.size(), std::size_t(glFunctionCount));
    for (int i = 0; i < glFunctionCount; ++i) EXPECT_EQ(asked[i], glFunctionNames[i]);
    loadGlFunctions(get);
    EXPECT_EQ(asked.size(), std::size_t(glFunctionCount)) << "a filled table is not asked again";
    clearGlFunctions();
    // These are the last and the first entry, so clearing is seen to reach both ends of the table.
    EXPECT_EQ(glTable.InterleavedArrays, nullptr);
    EXPECT_EQ(glTable.ClearIndex, nullptr);
}

}  // namespace
}  // namespace qk::zof
