// The library's outside: exactly the 159 names exported, tables the component owns, inert
// functions, and calls with missing handles or an empty callback table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>

#include "RecordingHost.hpp"

// Defined in the C source of these tests. The C linkage makes the names match; the values are what
// the C compiler worked out from the same header.
extern "C" std::size_t orvoCallbacksSizeInC(void);
extern "C" std::size_t orvoFactoriesSizeInC(void);
extern "C" std::size_t orvoSetClipOffsetInC(void);

namespace orvo::test {
namespace {

// ORVO_EDITOR_FUNCTIONS applies one of two macros to a name, depending on its group. Passing the
// same macro twice puts both groups into one list of strings, and the comma inside the macro
// separates them.
#define ORVO_TEST_NAME_(n) "Editor_" #n,
const char* const editorNames[] = {ORVO_EDITOR_FUNCTIONS(ORVO_TEST_NAME_, ORVO_TEST_NAME_)};
#undef ORVO_TEST_NAME_

TEST(OrvoEditExports, ExactlyTheEntryPointsAndTheEditorFunctionsAreExported) {
    static_assert(std::size(editorNames) == ORVO_EDITOR_FUNCTION_COUNT);
    std::set<std::string> expected(std::begin(editorNames), std::end(editorNames));
    // A set keeps one copy of equal names, so a repeat in the list would leave fewer than 155. The
    // array's size, checked above, could not show that.
    ASSERT_EQ(expected.size(), 155u) << "a name listed twice";
    for (const char* n :
         {"createOrvoEditor", "createOrvoSurface", "getOrvoFuncsStruct", "getOrvoFactoriesStruct"})
        expected.insert(n);

    // nm lists the dynamic symbols the library itself defines, leaving out those it takes from
    // other libraries. The quotes keep a path with spaces in one piece.
    const std::string command = std::string("nm -D --defined-only '") + ORVOEDIT_LIBRARY + "'";
    FILE* nm = ::popen(command.c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        std::string s(line);
        s.erase(s.find_last_not_of("\r\n") + 1);
        // The name is what follows the last space, behind the address and the type letter.
        exported.insert(s.substr(s.find_last_of(' ') + 1));
    }
    // The exit status is checked before the names, so a failed nm is reported as such and not as a
    // long list of missing exports.
    ASSERT_EQ(::pclose(nm), 0) << command;
    // Comparing whole sets finds a missing name as well as one exported by accident.
    EXPECT_EQ(exported, expected);
    EXPECT_EQ(exported.size(), 159u);
}

TEST(OrvoEditExports, TablesAreTheComponentsOwnAndKeepTheirLayout) {
    // The tables hold nothing but pointer-sized slots, so a slot's offset is its index times the
    // pointer size. A member added, removed or moved before one of the slots pinned below stops
    // the build.
    static_assert(sizeof(OrvoCallbacks) == ORVO_CALLBACK_COUNT * sizeof(void*));
    static_assert(sizeof(OrvoFactories) == ORVO_FACTORY_COUNT * sizeof(void*));
    static_assert(sizeof(OrvoNotification) == 80);
    static_assert(offsetof(OrvoCallbacks, clientRectangle) == 2 * sizeof(void*));
    static_assert(offsetof(OrvoCallbacks, setMouseCapture) == 27 * sizeof(void*));
    static_assert(offsetof(OrvoCallbacks, release) == 32 * sizeof(void*));
    static_assert(offsetof(OrvoCallbacks, alphaRectangle) == 44 * sizeof(void*));
    static_assert(offsetof(OrvoCallbacks, measureWidths) == 51 * sizeof(void*));
    static_assert(offsetof(OrvoCallbacks, height) == 58 * sizeof(void*));
    static_assert(offsetof(OrvoCallbacks, setClip) == 60 * sizeof(void*));
    static_assert(offsetof(OrvoCallbacks, surface63) == 63 * sizeof(void*));
    // A C compiler lays the tables out alike.
    EXPECT_EQ(orvoCallbacksSizeInC(), sizeof(OrvoCallbacks));
    EXPECT_EQ(orvoFactoriesSizeInC(), sizeof(OrvoFactories));
    EXPECT_EQ(orvoSetClipOffsetInC(), offsetof(OrvoCallbacks, setClip));
    // Repeated calls return the same address, which lets a host fill the table in place and find
    // its entries there later.
    EXPECT_EQ(getOrvoFuncsStruct(), getOrvoFuncsStruct());
    EXPECT_EQ(getOrvoFactoriesStruct(), getOrvoFactoriesStruct());
    EXPECT_NE(static_cast<void*>(getOrvoFuncsStruct()),
              static_cast<void*>(getOrvoFactoriesStruct()));
}

TEST(OrvoEditExports, TheUncalledFunctionsAnswerZero) {
    RecordingHost host;
    host.setText("abc");
// Calls the functions of the first group with a real handle and with null, expecting 0 from both.
// The second group is expanded to nothing. The macro brings its own semicolons, so its use below
// has none.
#define ORVO_TEST_CALL_(n)                       \
    EXPECT_EQ(Editor_##n(host.editor), 0) << #n; \
    EXPECT_EQ(Editor_##n(nullptr), 0) << #n;
#define ORVO_TEST_SKIP_(n)
    ORVO_EDITOR_FUNCTIONS(ORVO_TEST_CALL_, ORVO_TEST_SKIP_)
#undef ORVO_TEST_CALL_
#undef ORVO_TEST_SKIP_
    Editor_Tick(host.editor);
    Editor_Tick(nullptr);
    EXPECT_EQ(host.text(), "abc");
    EXPECT_TRUE(host.log.empty());
}

TEST(OrvoEditExports, MissingHandlesDoNothing) {
    RecordingHost host;
    EXPECT_EQ(Editor_WndProc(nullptr, ORVO_MSG_TEXT_LENGTH, 0, 0), 0);
    // Starts as true so that the false afterwards proves the flag was written even though there
    // was no editor.
    bool consumed = true;
    Editor_KeyDown(nullptr, ORVO_KEY_LEFT, false, false, false, &consumed);
    EXPECT_FALSE(consumed);
    Editor_AddCharUTF(nullptr, "a", 1, false);
    Editor_ButtonDown(nullptr, OrvoPoint{1, 1}, 0, false, false, false);
    Editor_ButtonMove(nullptr, OrvoPoint{1, 1});
    Editor_ButtonUp(nullptr, OrvoPoint{1, 1}, 0, false);
    Editor_SetFocusState(nullptr, true);
    Editor_Paint(nullptr, host.surface, OrvoRect{0, 0, 10, 10});
    // One missing handle is enough to stop painting, so each is left out in turn while the other
    // is real.
    Editor_Paint(host.editor, nullptr, OrvoRect{0, 0, 10, 10});
    EXPECT_TRUE(host.log.empty());
}

TEST(OrvoEditExports, AnEmptyCallbackTableIsSafe) {
    RecordingHost host;
    host.setUpLikeTheWidget();
    host.setText("int x;\n\tb\n");
    // The table is shared by the editors of the process, so it has to be put back or later tests
    // would run without callbacks. No ASSERT stands between the two assignments, as a failing one
    // would return before the table is restored.
    const OrvoCallbacks saved = *getOrvoFuncsStruct();
    *getOrvoFuncsStruct() = OrvoCallbacks{};
    host.focus(true);
    host.press(50, 5);
    host.move(60, 5);
    host.release(60, 5);
    host.key(ORVO_KEY_DOWN);
    host.key(ORVO_KEY_NEXT);
    host.send(ORVO_MSG_SCROLL_LINES, 0, 5);
    Editor_Paint(host.editor, host.surface, OrvoRect{0, 0, 400, 200});
    host.type("z");
    *getOrvoFuncsStruct() = saved;
    EXPECT_TRUE(host.log.empty());
    // The editor still takes its input without callbacks: the typed "z" is in the text although
    // nothing was drawn or logged.
    EXPECT_NE(host.text().find('z'), std::string::npos);
}

// Both editors are alive at once and share the callback table, but the text and caret of one must
// not be touched by keys sent to the other.
TEST(OrvoEditExports, EditorsAreIndependent) {
    RecordingHost a;
    RecordingHost b;
    a.setText("one");
    b.setText("two");
    a.key(ORVO_KEY_END);
    a.type("!");
    EXPECT_EQ(a.text(), "one!");
    EXPECT_EQ(b.text(), "two");
}

}  // namespace
}  // namespace orvo::test
