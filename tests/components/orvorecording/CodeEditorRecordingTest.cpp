// The code editor's host side against the recording component: what the widget sends, in
// order, for construction, text, keys, mouse, focus, time and painting; the binding's errors;
// the surface callbacks drawing on the recording renderer; the surface pool and live lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingControl.hpp"
#include "dynload/util/loader.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/Orvo.hpp"
#include "qk/lumera/widgets/CodeEditor.hpp"
#include "support/ManualClock.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/RecordingRenderer.hpp"
#include "support/lumera/SilentRenderer.hpp"

namespace qk::lumera {
namespace {

using test::capturedStdout;
using test::Op;
using Lines = std::vector<std::string>;

// Modifier bits of a keyboard event, one for each side of the keyboard. The right shift, 2, and
// the right alt, 0x200, are written as numbers in the key test.
constexpr std::uint32_t shift = 1, control = 0x40, rightControl = 0x80, alt = 0x100;

// The recording component's log since the last call, a line per call.
Lines takeLog() {
    // The component writes into this string through its address in lParam, so both sides must be
    // built with the same std::string. The null editor marks a request to the component as a
    // whole.
    std::string text;
    orvo().WndProc(nullptr, orvo::test::takeLog, 0, reinterpret_cast<std::intptr_t>(&text));
    Lines out;
    std::size_t start = 0;
    // A line counts once its newline is there: "a\nb\n" gives two lines and no empty third one.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// An order to the recording component; the capture needs the editor it is for.
void order(std::uint32_t message, std::uintptr_t wParam = 0, CodeEditor* e = nullptr) {
    // Without an editor the order concerns the component itself, such as whether it consumes keys
    // or fails its next paint.
    orvo().WndProc(e != nullptr ? e->editor->nativeEditor : nullptr, message, wParam, 0);
}

// Every test starts on the recording component, its log empty, with a frame driver's context
// as the program's (the global handlers) and the test faces mounted.
class Recording : public ::testing::Test {
protected:
    // Loading comes first because the orders below go through the loaded component. Taking the log
    // comes last, to throw away what the loading and earlier tests left in it.
    void SetUp() override {
        orvoLoader().load(ORVO_RECORDING_LIBRARY);
        d.gui.mountDir(QK_TEST_FONTS);
        // One test switches key consumption on and does not switch it back, so the setting is put
        // back here.
        order(orvo::test::consumeKeys, 0);
        takeLog();
    }

    // A widget of its own on the manual clock, 200 by 100 at (10, 20); its set-up not logged.
    std::shared_ptr<CodeEditor> editor() {
        // The constructors print to standard output, which is caught to keep the test run quiet.
        // With this size and offset, window positions from (10, 20) to (210, 120) lie over the
        // widget, which the release tests below count on.
        std::shared_ptr<CodeEditor> e;
        capturedStdout([&] { e = makeWidget<CodeEditor>(d.clock); });
        e->overrideSizeForFrame(vec2(200, 100));
        e->globalOffset(vec2(10, 20));
        takeLog();
        return e;
    }

    // The event is marked as going down because the widget leaves keys on their way up alone. The
    // default character, 0xFFFF, stands for none: such a key sends no character to the component.
    bool key(CodeEditor& e, KeySym k, bool down, std::uint32_t unicode = 0xFFFF,
             std::uint32_t mods = 0) {
        KeyboardEvent ev(k, down, unicode, mods);
        ev.goingDown = true;
        return e.handleEvent(ev);
    }
    // The position is in widget coordinates here, unlike the window position that globalRelease
    // takes. The result is the widget's answer, false once it has dealt with the event.
    bool button(CodeEditor& e, vec2 pos, bool pressed, std::int32_t b = 1) {
        MouseButtonEvent ev(pos, pressed, b);
        ev.goingDown = true;
        return e.handleEvent(ev);
    }
    // A release as the global handlers see it: at its window position.
    void globalRelease(vec2 windowPos, std::int32_t b = 1) {
        MouseButtonEvent ev(windowPos, false, b);
        d.gui.dispatchGlobalEvent(ev);
    }
    // Only the event carries this time; the manual clock does not move. Key repeats run on these
    // events, while the mouse stamps are read from the clock.
    void pass(CodeEditor& e, float seconds) {
        TimeUpdateEvent ev(seconds);
        e.handleEvent(ev);
    }
    // Counts the handlers a press leaves behind to catch its release anywhere in the window.
    std::size_t buttonHandlers() const {
        return d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo);
    }

    // Owns the clock and the gui that the widgets use. The tests hold their widgets in local
    // variables, so those go before it does.
    test::FrameDriver d;
};

// SetUp has bound the component already, so it is let go and bound again to see the binding by
// itself. Looking up a name calls nothing; the two logged calls are the ones that fetch the tables
// to fill.
TEST_F(Recording, BindingFillsTheTablesAfterEveryNameIsFound) {
    orvoLoader().unload();
    orvoLoader().load(ORVO_RECORDING_LIBRARY);
    EXPECT_EQ(takeLog(), (Lines{"getOrvoFuncsStruct", "getOrvoFactoriesStruct"}));
    EXPECT_NE(orvo().Paint, nullptr);
    EXPECT_NE(orvo().InvalidateStyleData, nullptr);
    EXPECT_NE(orvo().ButtonDown, nullptr);
}

TEST_F(Recording, ConstructionSendsItsFiftyThreeMessagesInOrder) {
    std::shared_ptr<CodeEditor> e;
    // The pool outlives a test, so a surface given back earlier may be reused, and then no
    // constructor line is printed. This has to be asked before the widget takes one. The
    // component's own surface is created in either case, so the log below does not vary.
    const bool newSurface = LumeraSurface::poolHead() == nullptr;
    const std::string out = capturedStdout([&] { e = makeWidget<CodeEditor>(d.clock); });
    EXPECT_EQ(out, std::string("LumeraEditor.ctor called\n") +
                       (newSurface ? "LumeraSurface.ctor called\n" : ""));
    // Colours appear in decimal: 2960685 is 2D2D2D, 11579568 is B0B0B0 and 15786112 is F0E080. The
    // component's surface is created after the first two messages.
    const Lines expected = {
        "createOrvoEditor",
        "Editor_WndProc 2035 0 0",
        "Editor_WndProc 2037 65001 0",
        "createOrvoSurface",
        "Editor_WndProc 2056 0 \"verdana\"",
        "Editor_WndProc 2055 0 11",
        "Editor_WndProc 2240 0 1",
        "Editor_WndProc 2242 0 30",
        "Editor_WndProc 2242 1 10",
        "Editor_WndProc 2242 2 0",
        "Editor_WndProc 2242 3 0",
        "Editor_WndProc 2069 15786112 0",
        "Editor_WndProc 2036 4 0",
        "Editor_WndProc 2124 1 0",
        "Editor_WndProc 4001 79 0",
        "Editor_WndProc 2090 5 0",
        "Editor_WndProc 2051 32 16777215",
        "Editor_WndProc 2052 32 2960685",
        "Editor_WndProc 2050 0 0",
        "Editor_WndProc 2051 33 11579568",
        "Editor_WndProc 2052 33 3684408",
        "Editor_WndProc 2051 0 16777215",
        "Editor_WndProc 2052 0 2960685",
        "Editor_WndProc 2051 1 6710886",
        "Editor_WndProc 2052 1 2960685",
        "Editor_WndProc 2051 2 6316128",
        "Editor_WndProc 2052 2 2960685",
        "Editor_WndProc 2051 3 4157503",
        "Editor_WndProc 2052 3 2960685",
        "Editor_WndProc 2051 4 4737096",
        "Editor_WndProc 2052 4 2960685",
        "Editor_WndProc 2051 5 13860014",
        "Editor_WndProc 2052 5 2960685",
        "Editor_WndProc 2051 6 9550536",
        "Editor_WndProc 2052 6 2960685",
        "Editor_WndProc 2051 7 15326091",
        "Editor_WndProc 2052 7 2960685",
        "Editor_WndProc 2051 9 8710291",
        "Editor_WndProc 2052 9 2960685",
        "Editor_WndProc 2051 10 9359175",
        "Editor_WndProc 2052 10 2960685",
        "Editor_WndProc 2051 12 65535",
        "Editor_WndProc 2052 12 2960685",
        "Editor_WndProc 2051 13 11858411",
        "Editor_WndProc 2052 13 2960685",
        "Editor_WndProc 2051 14 16777215",
        "Editor_WndProc 2052 14 2960685",
        "Editor_WndProc 4005 0 \"export extern align pragma deprecated override package private "
        "protected public final static abstract const auto ref \"",
        "Editor_WndProc 4005 1 \"alias class delegate enum function interface struct template "
        "typedef bool byte cent char cfloat cdouble creal dchar double float idouble ifloat int "
        "ireal long real short ubyte ucent uint ulong ushort wchar void macro \"",
        "Editor_WndProc 4005 3 \"false true null asm assert body break case cast catch continue "
        "debug default delete do else finally for foreach goto if import in inout invariant is "
        "mixin module new out return scope super switch synchronized this throw try typeid "
        "typeof union unittest version volatile while with foreach_reverse ref\"",
        "Editor_WndProc 2068 1 16777215",
        "Editor_WndProc 2478 70 0",
        "Editor_WndProc 2096 1 0",
        "Editor_WndProc 2098 3158064 0",
        "Editor_WndProc 4003 0 -1",
    };
    const Lines log = takeLog();
    EXPECT_EQ(log, expected);
    std::size_t messages = 0;
    // The two create calls are log lines but not messages: 55 lines, 53 of them counted here.
    for (const std::string& l : log) messages += l.starts_with("Editor_WndProc") ? 1 : 0;
    EXPECT_EQ(messages, 53u);
    EXPECT_EQ(e->widgetTypeName(), "CodeEditor");
}

// Reading the text takes two messages, one for the length and one with a buffer a byte longer than
// that, so an empty text still asks for 1. The buffer's address differs from run to run, which is
// why that line is compared by its beginning alone.
TEST_F(Recording, TextOperationsSendCopiesAndReadTheTextBack) {
    auto e = editor();
    EXPECT_EQ(e->getText(), "");
    Lines log = takeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Editor_WndProc 2183 0 0");
    EXPECT_TRUE(log[1].starts_with("Editor_WndProc 2182 1 ")) << log[1];

    e->setText("int x;\nréel");
    // Position 3 lies right after "int", so the insertion turns it into "integer".
    e->insertText(3, "eger");
    EXPECT_EQ(takeLog(),
              (Lines{"Editor_WndProc 2181 0 \"int x;\\nréel\"", "Editor_WndProc 2003 3 \"eger\""}));
    EXPECT_EQ(e->getText(), "integer x;\nréel");
    log = takeLog();
    ASSERT_EQ(log.size(), 2u);
    // "integer x;" has 10 bytes, the newline 1 and "réel" 5, since é takes two. That makes 16, and
    // 17 with the closing zero.
    EXPECT_TRUE(log[1].starts_with("Editor_WndProc 2182 17 ")) << log[1];
}

// The policy is sent again for each jump, not once per widget. The line number goes through as
// given, 7 and 0 alike, with no shift between counting from one and from zero.
TEST_F(Recording, GotoLineSetsTheCaretPolicyBeforeEveryJump) {
    auto e = editor();
    const Lines jump = {"Editor_WndProc 2403 16 1", "Editor_WndProc 2403 8 1",
                        "Editor_WndProc 2403 4 0", "Editor_WndProc 2403 1 0"};
    e->gotoLine(7);
    Lines expected = jump;
    expected.push_back("Editor_WndProc 2024 7 0");
    EXPECT_EQ(takeLog(), expected);
    e->gotoLine(0);
    expected = jump;
    expected.push_back("Editor_WndProc 2024 0 0");
    EXPECT_EQ(takeLog(), expected);
}

TEST_F(Recording, TheFourteenKeysReachTheComponentAsCommands) {
    auto e = editor();
    struct Case {
        KeySym key;
        int code;
    };
    const Case cases[] = {
        {KeySym::Down, 300},   {KeySym::Up, 301},     {KeySym::Left, 302},  {KeySym::Right, 303},
        {KeySym::Home, 304},   {KeySym::End, 305},    {KeySym::Prior, 306}, {KeySym::Next, 307},
        {KeySym::Delete, 308}, {KeySym::Insert, 309}, {KeySym::Escape, 7},  {KeySym::BackSpace, 8},
        {KeySym::Tab, 9},      {KeySym::Return, 13},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(key(*e, c.key, true));
        // The release keeps one key from still being held when the next is pressed. It sends
        // nothing itself, so a single line is expected for the pair.
        key(*e, c.key, false);
        EXPECT_EQ(takeLog(), Lines{"Editor_KeyDown " + std::to_string(c.code) + " 000"})
            << static_cast<int>(c.key);
    }
    // Each modifier of either side.
    key(*e, KeySym::Down, true, 0xFFFF, shift);
    // The three digits are shift, control and alt. The right shift and right control give 110, the
    // same as the left ones would.
    key(*e, KeySym::Left, true, 0xFFFF, 2 | rightControl);
    key(*e, KeySym::End, true, 0xFFFF, control | 0x200);
    key(*e, KeySym::Home, true, 0xFFFF, alt);
    EXPECT_EQ(takeLog(), (Lines{"Editor_KeyDown 300 100", "Editor_KeyDown 302 110",
                                "Editor_KeyDown 305 011", "Editor_KeyDown 304 001"}));
}

TEST_F(Recording, KeysTheComponentLeavesArriveAsTheirCharacterInUtf8) {
    auto e = editor();
    // Return and Tab carry characters: unconsumed, those follow the command.
    key(*e, KeySym::Return, true, '\r');
    // A letter is not one of the fourteen command keys, so it goes straight to the character call
    // with no KeyDown line before it.
    key(*e, keySymOf('a'), true, 'a');
    // One character above 0x7F becomes several calls of one byte each: 0xE9 gives C3 A9, and
    // 0x1F600 below gives F0 9F 98 80.
    key(*e, keySymOf('e'), true, 0xE9);
    // With control held the character is a control code, 0x03, and it is passed on like any other.
    key(*e, keySymOf('c'), true, 0x03, control);
    // F1 is no command and carries no character, so it leaves no trace in the log.
    key(*e, KeySym::F1, true);
    key(*e, keySymOf('x'), true, 0x1F600);
    EXPECT_EQ(takeLog(), (Lines{
                             "Editor_KeyDown 13 000",
                             "Editor_AddCharUTF 0D 1 0",
                             "Editor_AddCharUTF 61 1 0",
                             "Editor_AddCharUTF C3 1 0",
                             "Editor_AddCharUTF A9 1 0",
                             "Editor_AddCharUTF 03 1 0",
                             "Editor_AddCharUTF F0 1 0",
                             "Editor_AddCharUTF 9F 1 0",
                             "Editor_AddCharUTF 98 1 0",
                             "Editor_AddCharUTF 80 1 0",
                         }));
    // A consumed key sends no character.
    order(orvo::test::consumeKeys, 1);
    // The same key and character as at the start of the test. Now that the component reports the
    // key as taken, the character is held back, so a Return cannot count twice.
    key(*e, KeySym::Return, true, '\r');
    EXPECT_EQ(takeLog(), Lines{"Editor_KeyDown 13 000"});
}

// The answer true lets the event go on to others, where a handled key gives false. Down is a key
// the component would otherwise get, so the empty log comes from the direction alone.
TEST_F(Recording, KeysTravellingUpAreLeftAlone) {
    auto e = editor();
    KeyboardEvent up(KeySym::Down, true, 0xFFFF, 0);
    up.goingDown = false;
    EXPECT_TRUE(e->handleEvent(up));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(Recording, AHeldKeyRepeatsAfterHalfASecondTwentyTimesASecond) {
    auto e = editor();
    const Lines tick = {"Editor_Tick"};
    const Lines repeat = {"Editor_Tick", "Editor_KeyDown 300 000"};
    key(*e, KeySym::Down, true);
    EXPECT_EQ(takeLog(), Lines{"Editor_KeyDown 300 000"});
    pass(*e, 0.3f);
    pass(*e, 0.2f);
    EXPECT_EQ(takeLog(), (Lines{"Editor_Tick", "Editor_Tick"}));
    pass(*e, 0.06f);
    EXPECT_EQ(takeLog(), repeat);
    // One long frame brings every repeat that fell due.
    pass(*e, 0.1f);
    EXPECT_EQ(takeLog(),
              (Lines{"Editor_Tick", "Editor_KeyDown 300 000", "Editor_KeyDown 300 000"}));
    // Another key let go with the same modifiers keeps it; its own release stops it.
    key(*e, keySymOf('a'), false, 'a');
    pass(*e, 0.06f);
    EXPECT_EQ(takeLog(), repeat);
    // A whole second after the release brings its tick and no repeat. Had the key stayed held,
    // about twenty would have come.
    key(*e, KeySym::Down, false);
    pass(*e, 1.0f);
    EXPECT_EQ(takeLog(), tick);

    // Losing the focus stops it too: no release comes after that.
    key(*e, KeySym::Down, true);
    // The release of a key goes to whoever has the focus then, so the widget has to forget its
    // held key here. Otherwise the two seconds below would bring some thirty repeats on top of the
    // one tick.
    LoseFocusEvent lose;
    EXPECT_TRUE(e->handleEvent(lose));
    pass(*e, 2.0f);
    EXPECT_EQ(takeLog(),
              (Lines{"Editor_KeyDown 300 000", "Editor_SetFocusState 0", "Editor_Tick"}));
    GainFocusEvent gain;
    EXPECT_TRUE(e->handleEvent(gain));
    EXPECT_EQ(takeLog(), Lines{"Editor_SetFocusState 1"});
}

TEST_F(Recording, ButtonsCarryMillisecondStampsAndWidgetPositions) {
    auto e = editor();
    // Stamps are whole milliseconds, cut and not rounded: 0.0125 seconds give 12, and 1.5125 give
    // 1512. Positions are cut towards zero as well, so -2.5 becomes -2 and 40.9 becomes 40.
    d.clock.advance(0.0125);
    EXPECT_FALSE(button(*e, vec2(3.7f, 4.2f), true));
    d.clock.advance(1.5);
    MouseMoveEvent move(vec2(-2.5f, 40.9f), vec2(0, 0), vec2(0, 0));
    move.goingDown = true;
    EXPECT_FALSE(e->handleEvent(move));
    // The release comes in window coordinates and has the widget's offset taken off before the
    // cut: (60.2 - 10, 21.5 - 20) is (50.2, 1.5), sent as 50 1.
    globalRelease(vec2(60.2f, 21.5f));
    EXPECT_EQ(takeLog(), (Lines{"Editor_ButtonDown 3 4 12 000", "Editor_ButtonMove -2 40",
                                "Editor_ButtonUp 50 1 1512 0"}));
    // Two hours on the stamps still count from the widget's construction.
    d.clock.advance(7200.0);
    button(*e, vec2(0, 0), true);
    EXPECT_EQ(takeLog(), Lines{"Editor_ButtonDown 0 0 7201512 000"});
}

// Buttons 8 and 16 are the wheel and scroll by three lines, up and down. Buttons 4 and 2 send
// nothing, and none of these presses leaves a release handler behind.
TEST_F(Recording, OnlyLeftPressesPlaceTheCaretAndTheWheelScrolls) {
    auto e = editor();
    button(*e, vec2(5, 5), true, 4);
    button(*e, vec2(5, 5), true, 2);
    button(*e, vec2(5, 5), true, 8);
    button(*e, vec2(5, 5), true, 16);
    // Releases go through the global handler only.
    EXPECT_FALSE(button(*e, vec2(5, 5), false, 1));
    EXPECT_EQ(takeLog(), (Lines{"Editor_WndProc 6000 0 -3", "Editor_WndProc 6000 0 3"}));
    EXPECT_EQ(buttonHandlers(), 0u);
}

TEST_F(Recording, AReleaseOutsideReachesTheComponentOnlyWhileItHoldsTheCapture) {
    auto e = editor();
    button(*e, vec2(5, 5), true);
    // A second press with no release in between must not add a second handler, or one release
    // would be reported twice.
    button(*e, vec2(6, 6), true);
    EXPECT_EQ(buttonHandlers(), 1u);
    takeLog();
    // Outside, no capture: nothing, and the handler stays.
    globalRelease(vec2(300, 300));
    // Window position (15, 25) is (5, 5) in the widget, so this one is inside, but it is not the
    // left button.
    globalRelease(vec2(15, 25), 4);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(buttonHandlers(), 1u);
    // Outside with the capture: the release in widget coordinates, and the handler is done.
    order(orvo::test::capture, 1, e.get());
    // Subtracting (10, 20) gives (290.9, -14.5), sent as 290 -14. A drag that ends outside thus
    // reports coordinates beyond the widget's size or below zero.
    globalRelease(vec2(300.9f, 5.5f));
    EXPECT_EQ(takeLog(), Lines{"Editor_ButtonUp 290 -14 0 0"});
    EXPECT_EQ(buttonHandlers(), 0u);
    // Inside without it.
    order(orvo::test::capture, 0, e.get());
    // The earlier release used up the handler, so a new press is needed to have one again.
    button(*e, vec2(5, 5), true);
    takeLog();
    // (209, 119) is (199, 99) in the widget, the last whole pixel inside its 200 by 100.
    globalRelease(vec2(209, 119));
    EXPECT_EQ(takeLog(), Lines{"Editor_ButtonUp 199 99 0 0"});
    EXPECT_EQ(buttonHandlers(), 0u);
}

// A handler that outlived its widget would call into a destroyed object on the next release. The
// count is read after the dispatch, so the test holds whether the handler goes with the widget or
// is dropped when the event comes by.
TEST_F(Recording, TheReleaseHandlerGoesWithTheWidget) {
    auto e = editor();
    button(*e, vec2(5, 5), true);
    takeLog();
    e.reset();
    globalRelease(vec2(15, 25));
    EXPECT_EQ(buttonHandlers(), 0u);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(Recording, PaintingStoresTheClientSizeFirstAndClearsTheRendererAfter) {
    auto e = editor();
    e->overrideSizeForFrame(vec2(120.7f, 80.2f));
    test::RecordingRenderer r;
    e->render(r);
    // The client rectangle is logged by the paint call itself, so its 120 by 80 shows that the new
    // size was stored before painting began. The fractions, .7 and .2, are cut off.
    EXPECT_EQ(takeLog(), Lines{"Editor_Paint 0 0 120 80 client 0 0 120 80 surface"});
    // With no renderer set, the drawing callbacks do nothing. One left behind would be a pointer
    // to a renderer that may be gone by the next callback.
    EXPECT_EQ(orvoRenderer(), nullptr);

    // The error has to leave render, and the renderer has to be cleared on that way out too, not
    // just after a paint that ends well.
    order(orvo::test::failNextPaint);
    EXPECT_THROW(e->render(r), std::runtime_error);
    EXPECT_EQ(orvoRenderer(), nullptr);
    // The lock went with the failure: the next paint goes ahead.
    e->render(r);
    // Two lines, one from the paint that failed and one from the paint after it.
    EXPECT_EQ(takeLog().size(), 2u);
}

// The list is global and may hold editors of earlier tests, so the test looks at neighbours and at
// the end of the list, not at its length or its start.
TEST_F(Recording, EditorsStayInTheLiveListInTheOrderMade) {
    auto a = editor();
    auto b = editor();
    EXPECT_EQ(LumeraEditor::last(), b->editor);
    EXPECT_EQ(b->editor->prev, a->editor);
    EXPECT_EQ(a->editor->next, b->editor);
    EXPECT_NE(a->editor->nativeEditor, b->editor->nativeEditor);
    // Dropping the widget must leave b's editor with a valid neighbour before it, one whose next
    // leads back to b.
    a.reset();
    EXPECT_EQ(b->editor->prev->next, b->editor);

    // Unlinking (which nothing in the program does) mends the list around the editor.
    auto c = editor();
    LumeraEditor& middle = *b->editor;
    // b's editor now has one neighbour on each side. Both of those must point past it afterwards,
    // and its own links must be null so that it can be linked again.
    middle.unlinkInstance();
    EXPECT_EQ(middle.prev, nullptr);
    EXPECT_EQ(middle.next, nullptr);
    EXPECT_EQ(c->editor->prev->next, c->editor);
    EXPECT_NE(c->editor->prev, &middle);
    // A second unlink finds null links and must change nothing. In particular it must not take the
    // editor for the end of the list and move the last pointer.
    middle.unlinkInstance();
    EXPECT_EQ(LumeraEditor::last(), c->editor);
    // Linking appends at the end and does not restore the old place, so c comes before the middle
    // one now.
    middle.linkInstance();
    EXPECT_EQ(LumeraEditor::last(), &middle);
    EXPECT_EQ(middle.prev, c->editor);
}

// Errors of the binding --------------------------------------------------------------------------

// The record pointed at other files for a test, and back after it.
class Unbound : public Recording {
protected:
    // The base loads the recording component, which is then let go again. A widget built in the
    // test therefore has to do the loading itself, from the names the test puts in the record.
    void SetUp() override {
        Recording::SetUp();
        orvoLoader().unload();
    }
    void TearDown() override {
        orvoLoader().unload();
        // The loader record is shared by the whole program, so its default name is put back for
        // whatever loads next.
        orvoLoader().linuxNames = "liborvoedit.so";
    }
    // Builds a widget and turns the two binding errors into text, with a prefix that tells them
    // apart. A construction that succeeds gives "none", and other exceptions pass through and fail
    // the test.
    std::string constructionError() {
        try {
            capturedStdout([&] { makeWidget<CodeEditor>(d.clock); });
        } catch (const dynload::SharedLibLoadException& e) {
            return "load: " + e.message();
        } catch (const dynload::SharedLibProcLoadException& e) {
            return "proc: " + e.message();
        }
        return "none";
    }
};

TEST_F(Unbound, AMissingLibraryFailsTheConstructionEveryTime) {
    orvoLoader().linuxNames = "/nonexistent/liborvoedit.so";
    // The second round shows that a failure leaves no state behind that would let the next
    // construction go on with an unbound component.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string message = constructionError();
        // What follows the colon is the system's own message, so just the part before it is
        // compared.
        EXPECT_TRUE(
            message.starts_with("load: Failed to load one or more shared libraries.\n\t"
                                "/nonexistent/liborvoedit.so: "))
            << message;
        EXPECT_FALSE(orvoLoader().loaded());
    }
}

TEST_F(Unbound, AMissingNameFailsTheConstructionAndLeavesNothingBound) {
    orvoLoader().linuxNames = ORVO_WITHOUT_PAINT_LIBRARY;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(constructionError(), std::string("proc: Failed to load proc Editor_Paint from "
                                                   "shared library ") +
                                           ORVO_WITHOUT_PAINT_LIBRARY);
        EXPECT_FALSE(orvoLoader().loaded());
        // The library opens and one name is missing. Other entry points must be null again too, so
        // that nobody can call into a library that is half bound.
        EXPECT_EQ(orvo().createOrvoEditor, nullptr);
        EXPECT_EQ(orvo().InvalidateStyleData, nullptr);
    }
}

// Surfaces ----------------------------------------------------------------------------------------

// A surface of the pool, called through the table the component holds, drawing on the
// recording renderer at the offset of a widget at (100, 200).
class Surfaces : public Recording {
protected:
    void SetUp() override {
        Recording::SetUp();
        // The surface comes from the factory, as the component would get it. It prints a line when
        // it is newly made, and none when it comes from the pool, so the output is caught and not
        // compared.
        capturedStdout([&] { surface = orvo().getOrvoFactoriesStruct()->createSurface(); });
        r.offset(vec2(100, 200));
        // Setting the offset is itself recorded, so the log is emptied after it.
        r.clearLog();
    }
    // Goes back to the pool, so a later test may get this very object.
    void TearDown() override { orvo().getOrvoFactoriesStruct()->releaseSurface(surface); }

    const OrvoCallbacks& table() { return *orvo().getOrvoFuncsStruct(); }
    std::vector<Op> ops() const {
        std::vector<Op> out;
        for (const test::Call& c : r.calls) out.push_back(c.op);
        return out;
    }
    // The glyph corners text printed directly at (x, y) gives.
    std::vector<vec2> printedAt(std::string_view text, float x, float y) {
        // This renderer has no offset, so the caller adds the widget's position to x and y. The
        // scope object makes it the font's target until the function returns, after which text
        // goes to r again.
        test::RecordingRenderer direct;
        test::CurrentFontRenderer current(&direct);
        LumeraSurface::fontForSize().print(vec2(x, y), text);
        return positions(direct);
    }
    static std::vector<vec2> positions(const test::RecordingRenderer& rr) {
        std::vector<vec2> out;
        for (const test::EmittedVertex& v : rr.vertices) out.push_back(v.position);
        return out;
    }

    void* surface = nullptr;
    // Declared before font, which holds its address and so has to be destroyed first.
    test::RecordingRenderer r;
    test::CurrentFontRenderer font{&r};
};

TEST_F(Surfaces, FillsAreSolidAndClippedToTheLastClipMovedByTheOffset) {
    // The callbacks draw on whatever renderer is current, so the scope must last as long as the
    // calls do.
    const OrvoRendererScope current(r);
    table().fillRectangle(surface, OrvoRect{1, 2, 30, 40}, 0x336699);
    // No clip has been set on this surface, so a clip is pushed and popped but no ClipRect comes
    // between. The pop has to match the push, or the clip would leak into whatever is drawn next.
    EXPECT_EQ(ops(), (std::vector<Op>{Op::Style, Op::ResetDrawState, Op::PushClipRect, Op::Color,
                                      Op::Rect, Op::PopClipRect}));
    // 0x99 is 153, and 153 / 255 is 0.6.
    EXPECT_EQ(r.callsOf(Op::Color).at(0).color, vec4(0x33 / 255.0f, 0x66 / 255.0f, 0.6f, 1));
    EXPECT_EQ(r.callsOf(Op::Rect).at(0).rect, Rect(1, 2, 30, 40));
    EXPECT_EQ(r.clipDepth(), 0u);

    // Entry 40 fills with its first colour; 44 with the fill at its alpha, nothing else.
    table().setClip(surface, OrvoRect{5, 6, 50, 60});
    r.clearLog();
    table().fillRectangle2(surface, OrvoRect{1, 2, 30, 40}, 0xFF0000, 0x00FF00);
    table().alphaRectangle(surface, OrvoRect{3, 4, 5, 6}, 4, 0xFFFFFF, 70, 0x123456, 255, 1);
    const std::vector<test::Call> clips = r.callsOf(Op::ClipRect);
    ASSERT_EQ(clips.size(), 2u);
    // The clip is given in window coordinates, so the offset is added: (5 + 100, 6 + 200, 50 +
    // 100, 60 + 200). The filled rectangle stays in widget coordinates.
    EXPECT_EQ(clips[0].rect, Rect(105, 206, 150, 260));
    const std::vector<test::Call> colours = r.callsOf(Op::Color);
    EXPECT_EQ(colours.at(0).color, vec4(1, 0, 0, 1));
    EXPECT_EQ(colours.at(1).color, vec4(1, 1, 1, 70 / 255.0f));
    EXPECT_EQ(r.callsOf(Op::Rect).at(1).rect, Rect(3, 4, 5, 6));
    EXPECT_EQ(r.clipDepth(), 0u);
}

TEST_F(Surfaces, TextSitsOnItsBaselineAndOnlyTheOpaqueKindIgnoresTheClip) {
    const OrvoRendererScope current(r);
    // Printing starts from the top of the text, 11 above the baseline: y is 200 + 30 - 11 = 219
    // and x is 100 + 5. The rectangle's own top, 10, plays no part.
    const std::vector<vec2> expected = printedAt("Hi", 105, 200 + 30 - 11);
    ASSERT_FALSE(expected.empty());
    // A small clip that leaves out most of the text. The glyph corners are still expected in full
    // below, as the clip is set on the renderer and trims no vertices.
    table().setClip(surface, OrvoRect{0, 0, 10, 10});
    r.clearLog();

    table().drawTextOpaque(surface, OrvoRect{5, 10, 60, 34}, nullptr, 30, "Hi", 2, 0xFFFFFF, 0);
    EXPECT_TRUE(r.callsOf(Op::PushClipRect).empty());
    EXPECT_TRUE(r.callsOf(Op::ClipRect).empty());
    EXPECT_EQ(r.callsOf(Op::Rect).at(0).rect, Rect(5, 10, 60, 34));
    EXPECT_EQ(r.callsOf(Op::Color).at(0).color, vec4(0, 0, 0, 1));
    EXPECT_EQ(positions(r), expected);

    // With a background the clip is set twice, once for the fill and once for the text. Without
    // one there is no rectangle and a single clip.
    for (const bool withBackground : {false, true}) {
        r.clearLog();
        if (withBackground)
            table().drawTextClipped(surface, OrvoRect{5, 10, 60, 34}, nullptr, 30, "Hi", 2,
                                    0xFFFFFF, 0x102030);
        else
            table().drawTextTransparent(surface, OrvoRect{5, 10, 60, 34}, nullptr, 30, "Hi", 2,
                                        0xFFFFFF);
        const std::vector<test::Call> clips = r.callsOf(Op::ClipRect);
        ASSERT_EQ(clips.size(), withBackground ? 2u : 1u);
        for (const test::Call& c : clips) EXPECT_EQ(c.rect, Rect(100, 200, 110, 210));
        EXPECT_EQ(r.callsOf(Op::Rect).size(), withBackground ? 1u : 0u);
        EXPECT_EQ(positions(r), expected);
        EXPECT_EQ(r.clipDepth(), 0u);
    }
}

// No renderer scope is opened here, so none is current. The component may measure text outside a
// paint, which is why the widths have to come from the font alone.
TEST_F(Surfaces, MeasuringWorksWithoutARendererAndDrawingDoesNothing) {
    table().fillRectangle(surface, OrvoRect{1, 2, 3, 4}, 0);
    table().drawTextTransparent(surface, OrvoRect{1, 2, 3, 4}, nullptr, 3, "x", 1, 0);
    table().drawTextOpaque(surface, OrvoRect{1, 2, 3, 4}, nullptr, 3, "x", 1, 0, 0);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_TRUE(r.vertices.empty());

    // Positions of "aéb": the right edge of each character at its first byte only.
    std::int32_t at[4] = {-1, -1, -1, -1};
    // The literal is split after A9 because a hex escape takes in as many digits as follow, and
    // the b would be read as one more.
    table().measureWidths(surface, nullptr,
                          "a\xC3\xA9"
                          "b",
                          4, at);
    EXPECT_GT(at[0], 0);
    EXPECT_GT(at[1], at[0]);
    EXPECT_EQ(at[2], -1);
    EXPECT_GT(at[3], at[1]);
    EXPECT_EQ(table().textWidth(surface, nullptr,
                                "a\xC3\xA9"
                                "b",
                                4),
              at[3]);
    EXPECT_EQ(table().charWidth(surface, nullptr, 'n'), table().averageCharWidth(surface, nullptr));
    EXPECT_EQ(table().charWidth(surface, nullptr, 'n'),
              LumeraSurface::fontForSize().textWidth("n"));

    const Font& f = LumeraSurface::fontForSize();
    // The sign matters for the lines below: the descent is the negated descender, and the ascent
    // is smaller than the ascender because a negative number is added to it.
    ASSERT_LT(f.descender(), 0);
    EXPECT_EQ(table().ascent(surface, nullptr), f.ascender() + f.descender());
    EXPECT_EQ(table().descent(surface, nullptr), -f.descender());
    EXPECT_EQ(table().height(surface, nullptr), f.ascender());
    EXPECT_EQ(table().internalLeading(surface, nullptr), 0);
    EXPECT_EQ(table().pixelsPerInch(surface), 72);
    EXPECT_EQ(table().pixelsForPoints(surface, 11), 11);
    EXPECT_TRUE(table().initialised(surface));
}

// Every drawing call throws, so that the callbacks have something to catch.
class FailingRenderer final : public test::SilentRenderer {
public:
    // The fill pushes its clip and sets its colour before it comes to the rectangle, so the throw
    // arrives with a clip still to be undone.
    void rect(const Rect&) override { throw std::runtime_error("no rectangles today"); }
};

// The component calls through plain function pointers and cannot be expected to pass a C++
// exception on, so the callback catches it and reports it under its table entry, 41 for the fill.
TEST_F(Surfaces, AFailingCallbackWritesOneLineAndGivesUp) {
    FailingRenderer failing;
    const OrvoRendererScope current(failing);
    const std::string err = test::capturedStderr([&] {
        table().fillRectangle(surface, OrvoRect{1, 2, 3, 4}, 0);
    });
    EXPECT_EQ(err, "orvoedit callback 41 failed: no rectangles today\n");
    // The clip pushed for the fill was popped on the way out.
    EXPECT_EQ(failing.getClipRect(), noClipRect);
}

TEST_F(Surfaces, AReleasedSurfaceComesBackFromThePoolAsNew) {
    const OrvoFactories& f = *orvo().getOrvoFactoriesStruct();
    // Empty the pool, so that the next surface is made anew.
    std::vector<void*> drained;
    while (LumeraSurface::poolHead() != nullptr) drained.push_back(f.createSurface());
    void* made = nullptr;
    EXPECT_EQ(capturedStdout([&] { made = f.createSurface(); }), "LumeraSurface.ctor called\n");
    // The factory's void pointer stands for an OrvoSurface, so the cast goes through that type
    // first. Going straight to LumeraSurface could give a wrong address if the base does not lie
    // at its start.
    auto& s = *static_cast<LumeraSurface*>(static_cast<OrvoSurface*>(made));
    EXPECT_EQ(lastLiveSurface(), &s);
    EXPECT_EQ(s.nativeSurface, nullptr);
    // Leaves a mark on the surface, so that the reset can be seen when it comes out of the pool
    // again.
    table().setClip(made, OrvoRect{1, 2, 3, 4});
    EXPECT_EQ(s.clipRect, Rect(1, 2, 3, 4));

    // Releasing moves the object from the live list to the head of the pool without destroying it,
    // so reading s afterwards is still valid.
    table().release(made);
    EXPECT_EQ(LumeraSurface::poolHead(), &s);
    EXPECT_NE(lastLiveSurface(), &s);
    EXPECT_EQ(s.prev, nullptr);
    EXPECT_EQ(s.next, nullptr);
    void* again = nullptr;
    EXPECT_EQ(capturedStdout([&] { again = f.createSurface(); }), "");
    // Same address and no constructor line: the object was reused. Its clip must be gone, or the
    // next user would draw inside the 1 2 3 4 set above.
    EXPECT_EQ(again, made);
    EXPECT_EQ(s.clipRect, noClipRect);
    EXPECT_EQ(s.poolNext, nullptr);
    EXPECT_EQ(lastLiveSurface(), &s);
    // Surfaces made for the component get no component surface of their own.
    for (const std::string& line : takeLog()) EXPECT_NE(line, "createOrvoSurface");

    // The factory's release is entry 32's.
    f.releaseSurface(again);
    EXPECT_EQ(LumeraSurface::poolHead(), &s);
    // Returned so that later tests find the surfaces in the pool again and none stays on the live
    // list for good.
    for (void* p : drained) f.releaseSurface(p);

    // A cell of the host's memory, zeroed.
    void** cell = f.allocCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, nullptr);
    // The cell goes back through the factory that gave it, since the caller cannot know how it was
    // allocated.
    f.freeCell(cell);
}

}  // namespace
}  // namespace qk::lumera
