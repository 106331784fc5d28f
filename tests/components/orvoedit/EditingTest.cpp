// Editing through the component's interface: keys, typed UTF-8, the text messages and their
// bounds. Texts mark the caret with '|': the "before" text is set and the caret walked there;
// the "after" text is what typing '|' then gives, so a selection shows as the part it replaced.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RecordingHost.hpp"

namespace orvo::test {
namespace {

// The defaults let a bare code in braces stand for an unmodified key, so {ORVO_KEY_ESCAPE} is
// Escape without Shift or Control.
struct Key {
    std::int32_t code;
    bool shift = false;
    bool ctrl = false;
};

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "aé" has
// three bytes and gives 2. It does not validate, so the input has to be well-formed for the count
// to mean anything.
std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Sets the text of `marked` without its '|' and puts the caret where the '|' was.
void place(RecordingHost& host, std::string marked) {
    // The text must hold a '|': without one, find gives npos and the erase throws
    // std::out_of_range. With a second '|', that one stays in the text as an ordinary character.
    const std::size_t caret = marked.find('|');
    marked.erase(caret, 1);
    host.setText(marked);
    // The offset was taken before the erase, yet it still fits, because removing the mark moves
    // just the bytes behind it.
    const std::string before = marked.substr(0, caret);
    // Byte offset where the caret's line begins: one past the last line feed before the caret, or
    // 0 on the first line. For "ab\n|c" it is 3, so no step to the right is needed.
    const std::size_t lineStart =
        before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
    std::size_t line = 0;
    for (const char c : before) line += c == '\n';
    // Lines count from 0, and the message leaves the caret at the line's start, which the steps to
    // the right then rely on. If GOTO_LINE or the Right key breaks, many tests here fail along
    // with their own.
    host.send(ORVO_MSG_GOTO_LINE, line);
    // One press moves over a whole character, so the count is in characters: "aé|b" takes two
    // presses, where a byte count would give three and overshoot.
    for (std::size_t i = charCount(before.substr(lineStart)); i > 0; --i) host.key(ORVO_KEY_RIGHT);
}

// Shows the caret by typing '|' there. This edits the text: a selection is lost and the mark stays
// in, so take it as the last step of a check, or remove the mark with Back as some tests below do.
std::string marked(RecordingHost& host) {
    host.type("|");
    return host.text();
}

// One row of a key table: the marked text to start from, the keys pressed in order, and the marked
// text expected after them.
struct KeyCase {
    const char* before;
    std::vector<Key> keys;
    const char* after;
};

constexpr Key left{ORVO_KEY_LEFT}, right{ORVO_KEY_RIGHT}, up{ORVO_KEY_UP}, down{ORVO_KEY_DOWN};
constexpr Key home{ORVO_KEY_HOME}, end{ORVO_KEY_END}, del{ORVO_KEY_DELETE}, back{ORVO_KEY_BACK};
constexpr Key tab{ORVO_KEY_TAB}, enter{ORVO_KEY_RETURN};
// The other modifier is kept, so the two helpers nest: shiftOf(ctrlOf(left)) has both set.
constexpr Key shiftOf(Key k) { return Key{k.code, true, k.ctrl}; }
constexpr Key ctrlOf(Key k) { return Key{k.code, k.shift, true}; }

// A new host for each row keeps caret, selection and settings of one row out of the next. The
// optional setUp runs before the text is placed and has to be a plain function or a lambda without
// captures, as it is passed as a function pointer.
void runCases(const std::vector<KeyCase>& cases, void (*setUp)(RecordingHost&) = nullptr) {
    for (const KeyCase& c : cases) {
        RecordingHost host;
        if (setUp != nullptr) setUp(host);
        place(host, c.before);
        // The key must be reported as consumed even where it has nothing to do, such as Left at
        // the start of the text or Delete at its end.
        for (const Key& k : c.keys) EXPECT_TRUE(host.key(k.code, k.shift, k.ctrl)) << c.before;
        EXPECT_EQ(marked(host), c.after) << "from " << c.before;
    }
}

// Control moves treat punctuation as a word of its own, so from "foo.bar|" one step left stops
// behind the dot. To the right, the blanks after a word are skipped with it: "f|oo  bar" goes to
// "foo  |bar". A line end is a stop as well: Control-Left from the start of a line goes to the end
// of the line before, and from behind an indent to the line's start.
TEST(OrvoEditKeys, MoveByCharacterAndWord) {
    runCases({
        {"ab|c", {left}, "a|bc"},
        {"|abc", {left}, "|abc"},
        {"ab\n|c", {left}, "ab|\nc"},
        {"aé|b", {left}, "a|éb"},
        {"a😀|b", {left}, "a|😀b"},
        {"a|bc", {right}, "ab|c"},
        {"abc|", {right}, "abc|"},
        {"a|éb", {right}, "aé|b"},
        {"ab|\nc", {right}, "ab\n|c"},
        {"foo bar|", {ctrlOf(left)}, "foo |bar"},
        {"foo |bar", {ctrlOf(left)}, "|foo bar"},
        {"foo.bar|", {ctrlOf(left)}, "foo.|bar"},
        {"foo\n|bar", {ctrlOf(left)}, "foo|\nbar"},
        {"a\n  |b", {ctrlOf(left)}, "a\n|  b"},
        {"|foo bar", {ctrlOf(right)}, "foo |bar"},
        {"f|oo  bar", {ctrlOf(right)}, "foo  |bar"},
        {"foo|.bar", {ctrlOf(right)}, "foo.|bar"},
        {"foo|\nbar", {ctrlOf(right)}, "foo\n|bar"},
        {"|héllo x", {ctrlOf(right)}, "héllo |x"},
        {"abc|", {ctrlOf(right)}, "abc|"},
    });
}

// The x of the last horizontal move is kept while going through shorter lines. From "abc|def", one
// Down lands at the end of "ab" and the second returns to column 3. With Left in between, the
// caret goes to column 1, which becomes the new x, so the last Down ends at "a|bcdef". Up on the
// first line and Down on the last leave the caret where it is, and Control-Down acts as Down.
TEST(OrvoEditKeys, MoveByLineKeepsTheLastHorizontalX) {
    runCases({
        {"abcdef\nab\nabc|def", {up}, "abcdef\nab|\nabcdef"},
        {"abc|def\nab\nabcdef", {down, down}, "abcdef\nab\nabc|def"},
        {"abc|def\nab\nabcdef", {down, left, down}, "abcdef\nab\na|bcdef"},
        {"ab|c\nd", {up}, "ab|c\nd"},
        {"a\nab|c", {down}, "a\nab|c"},
        {"ab|c\nabc", {ctrlOf(down)}, "abc\nab|c"},
    });
}

TEST(OrvoEditKeys, LineAndDocumentEnds) {
    runCases({
        {"ab\ncd|ef", {home}, "ab\n|cdef"},
        {"ab\nc|def\ng", {end}, "ab\ncdef|\ng"},
        {"ab\nc|d", {ctrlOf(home)}, "|ab\ncd"},
        {"a|b\ncd", {ctrlOf(end)}, "ab\ncd|"},
    });
}

// In "a|bcd" the keys Shift-Right, Shift-Right, Shift-Left move the caret to 3 and back to 2 while
// the anchor stays at 1, so just "b" is selected and replaced. A move without Shift starts from
// the caret, not from an edge of the selection: Shift-Left in "ab|cd" puts the caret at 1, and
// Left then goes on to 0.
TEST(OrvoEditKeys, ShiftExtendsTheSelectionOtherMovesDropIt) {
    runCases({
        {"ab|cd", {shiftOf(left)}, "a|cd"},
        {"ab|cd", {shiftOf(right)}, "ab|d"},
        {"a|bcd", {shiftOf(right), shiftOf(right), shiftOf(left)}, "a|cd"},
        {"foo bar|", {shiftOf(ctrlOf(left))}, "foo |"},
        {"a|bc\ndef", {shiftOf(down)}, "a|ef"},
        {"abc\nd|ef", {shiftOf(up)}, "a|ef"},
        {"ab\ncd|ef", {shiftOf(home)}, "ab\n|ef"},
        {"ab|\ncd", {shiftOf(ctrlOf(end))}, "ab|"},
        {"ab|cd", {shiftOf(left), left}, "|abcd"},
        {"ab|cd", {shiftOf(right), right}, "abcd|"},
        {"ab|cd", {shiftOf(right), home}, "|abcd"},
    });
}

// With a selection, Delete and Back remove just that and no further character. At a line end
// Delete removes the line feed and joins the lines, as Back does at a line start. Shift-Delete
// acts as plain Delete. Escape and Insert are consumed but leave text and caret alone.
TEST(OrvoEditKeys, DeleteBackSpaceReturnTab) {
    runCases({
        {"a|bc", {del}, "a|c"},
        {"abc|", {del}, "abc|"},
        {"a|éb", {del}, "a|b"},
        {"ab|\ncd", {del}, "ab|cd"},
        {"a|bcd", {shiftOf(right), shiftOf(right), del}, "a|d"},
        {"a|bc", {shiftOf(del)}, "a|c"},
        {"ab|c", {back}, "a|c"},
        {"|abc", {back}, "|abc"},
        {"aé|b", {back}, "a|b"},
        {"a😀|b", {back}, "a|b"},
        {"ab\n|cd", {back}, "ab|cd"},
        {"abc|d", {shiftOf(left), shiftOf(left), back}, "a|d"},
        {"a|b", {enter}, "a\n|b"},
        {"a|bcd", {shiftOf(right), shiftOf(right), enter}, "a\n|d"},
        {"a|b", {tab}, "a\t|b"},
        {"a|bcd", {shiftOf(right), tab}, "a\t|cd"},
        {"a|b", {{ORVO_KEY_ESCAPE}, {ORVO_KEY_INSERT}, {ORVO_KEY_ESCAPE, true, true}}, "a|b"},
    });
}

// The number of spaces depends on the caret's column, not on its byte offset. With stops every 4
// columns, "ab" is at column 2 and gets two spaces, while "abcd" is on a stop already and gets
// four. In "\tab" the tab reaches column 4, so the caret is at 6 and again two spaces are typed.
TEST(OrvoEditKeys, TabTypesSpacesToTheNextStopWithoutTabs) {
    runCases(
        {
            {"ab|", {tab}, "ab  |"},
            {"abcd|", {tab}, "abcd    |"},
            {"\tab|", {tab}, "\tab  |"},
            {"x\n|", {tab}, "x\n    |"},
        },
        [](RecordingHost& host) {
            // The settings belong to an editor, so they are sent anew to the host of each row.
            host.send(ORVO_MSG_TAB_WIDTH, 4);
            host.send(ORVO_MSG_USE_TABS, 0);
        });
}

TEST(OrvoEditKeys, TheFourteenCodesAreTakenWithAnyModifiersAndNothingElse) {
    const std::int32_t codes[] = {ORVO_KEY_DOWN,   ORVO_KEY_UP,     ORVO_KEY_LEFT,   ORVO_KEY_RIGHT,
                                  ORVO_KEY_HOME,   ORVO_KEY_END,    ORVO_KEY_PRIOR,  ORVO_KEY_NEXT,
                                  ORVO_KEY_DELETE, ORVO_KEY_INSERT, ORVO_KEY_ESCAPE, ORVO_KEY_BACK,
                                  ORVO_KEY_TAB,    ORVO_KEY_RETURN};
    for (const std::int32_t code : codes)
        for (const int mods : {0, 1, 2, 3}) {
            // Bit 0 of mods is Shift and bit 1 is Control, so 0 to 3 covers the four combinations.
            // The fresh host keeps a key that edits, such as Return, from changing what the next
            // one meets.
            RecordingHost host;
            host.setText("ab\ncd");
            EXPECT_TRUE(host.key(code, mods & 1, mods & 2)) << code << " with " << mods;
        }
    // Other codes have to come back as not consumed, with and without modifiers. Setting the text
    // leaves the caret at its start, so "|ab" shows that neither call moved it or typed anything.
    for (const std::int32_t code : {0, 10, 27, 65, 299, 310, 0xFF54}) {
        RecordingHost host;
        host.setText("ab");
        EXPECT_FALSE(host.key(code)) << code;
        EXPECT_FALSE(host.key(code, true, true)) << code;
        EXPECT_EQ(marked(host), "|ab") << code;
    }
}

// The last argument may be null when the caller does not need the answer; the key still takes
// effect, as the moved caret shows.
TEST(OrvoEditKeys, AConsumedFlagIsOptional) {
    RecordingHost host;
    host.setText("ab");
    Editor_KeyDown(host.editor, ORVO_KEY_RIGHT, false, false, false, nullptr);
    EXPECT_EQ(marked(host), "a|b");
}

TEST(OrvoEditKeys, PageMovesGoByTheLinesOnScreen) {
    RecordingHost host;
    host.setUpLikeTheWidget();
    std::string text;
    // Forty lines, each with a line feed, make 41 lines in all: the last one, number 40, is empty.
    for (int i = 0; i < 40; ++i) text += "line" + std::to_string(i) + "\n";
    host.setText(text);
    host.paint();
    // 200 pixels hold 14 whole lines of 14 pixels.
    const auto lineOfCaret = [&] {
        // A probe that undoes itself: the mark is typed to find the caret's line and Back takes it
        // out again, so the page moves can go on from the same place.
        host.type("|");
        const std::string t = host.text();
        host.key(ORVO_KEY_BACK);
        std::size_t line = 0;
        for (std::size_t i = 0; i < t.find('|'); ++i) line += t[i] == '\n';
        return line;
    };
    host.key(ORVO_KEY_NEXT);
    EXPECT_EQ(lineOfCaret(), 14u);
    host.key(ORVO_KEY_NEXT);
    host.key(ORVO_KEY_NEXT);
    EXPECT_EQ(lineOfCaret(), 40u);
    host.key(ORVO_KEY_PRIOR);
    EXPECT_EQ(lineOfCaret(), 26u);
    host.key(ORVO_KEY_PRIOR, true);
    host.type("X");
    EXPECT_EQ(host.text().substr(host.text().find('X') - 7, 8), "line11\nX");
}

// ---------------------------------------------------------------------------------------
// Typed text

TEST(OrvoEditTyping, GathersUtf8BytesIntoCharacters) {
    // The valid rows include both edges of the accepted range: ED 9F BF is U+D7FF, the last value
    // before the surrogates, and F4 8F BF BF is U+10FFFF. The rejected rows begin just past them:
    // ED A0 80 would be U+D800 and F4 90 80 80 would be U+110000. When a sequence is given up, its
    // remaining continuation bytes lead nothing and are dropped too, so the whole row types
    // nothing.
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"\xC3\xA9", "é"},
        {"\xE2\x82\xAC", "€"},
        {"\xF0\x9F\x98\x80", "😀"},
        {"a\xC3\xA9z", "aéz"},
        {"\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {" ~", " ~"},
        // Stray continuation bytes and bytes that lead nothing.
        {"\xA9", ""},
        {"a\xBF\x80z", "az"},
        {"\xC0\xAF\xC1\xBF", ""},
        {"\xF5\x80\x80\x80\xFF", ""},
        // Overlong forms, surrogates and values past U+10FFFF.
        {"\xE0\x80\xAF", ""},
        {"\xED\xA0\x80", ""},
        {"\xF0\x80\x80\x80", ""},
        {"\xF4\x90\x80\x80", ""},
        // Interrupted sequences: the new byte starts afresh.
        {"\xC3"
         "a",
         "a"},
        {"\xE2\x82\xC3\xA9", "é"},
        {"\xF0\x9F\x98"
         "x",
         "x"},
        {"\xC3\xC3\xA9", "é"},
        {"\xC3\x03\xA9", ""},
        // Control bytes: Control-C arrives as its character and types nothing.
        {"\x03", ""},
        {"\x1F\x7F\t\r\n", ""},
    };
    for (const auto& c : cases) {
        // A new host for each row, since a lead byte still waiting for its continuation would
        // otherwise join the bytes of the next.
        RecordingHost host;
        host.type(c.bytes);
        // PrintToString writes the bytes as escapes where they are not printable, which keeps a
        // failure message readable for broken sequences.
        EXPECT_EQ(host.text(), c.text) << "typing " << testing::PrintToString(std::string(c.bytes));
    }
}

// The two bytes of "é" replace "bc" once, as one character: the caret ends behind it and "d" is
// untouched.
TEST(OrvoEditTyping, ACharacterReplacesTheSelection) {
    RecordingHost host;
    place(host, "a|bcd");
    host.key(ORVO_KEY_RIGHT, true);
    host.key(ORVO_KEY_RIGHT, true);
    host.type("é");
    EXPECT_EQ(marked(host), "aé|d");
}

// The lead byte C3 waits for a continuation, but the key press discards it. A9 then arrives as a
// stray byte and types nothing. Were the lead byte kept, "é" would appear at the place the caret
// has since moved to.
TEST(OrvoEditTyping, ACommandBetweenTheBytesDropsTheCharacter) {
    RecordingHost host;
    host.setText("ab");
    host.type("\xC3");
    host.key(ORVO_KEY_RIGHT);
    host.type("\xA9");
    EXPECT_EQ(host.text(), "ab");
}

// The length counts bytes, here 1 + 3 + 1 = 5, and one call may carry several characters.
TEST(OrvoEditTyping, SeveralBytesInOneCall) {
    RecordingHost host;
    const std::string bytes = "x€y";
    Editor_AddCharUTF(host.editor, bytes.data(), static_cast<std::uint32_t>(bytes.size()), false);
    EXPECT_EQ(marked(host), "x€y|");
    // A null pointer is ignored even with a length above zero. The '|' in the next expectation is
    // the one marked() typed before.
    Editor_AddCharUTF(host.editor, nullptr, 3, false);
    EXPECT_EQ(host.text(), "x€y|");
}

// With code page 0 a byte above 7F is a character by itself, so E9 is typed without waiting for
// more, while the control byte 03 is still dropped. Caret moves and Delete go by single bytes too:
// two steps left pass "z" and E9, and Delete removes E9 alone.
TEST(OrvoEditTyping, OneBytePerCharacterOutsideUtf8) {
    RecordingHost host;
    host.send(ORVO_MSG_CODE_PAGE, 0);
    host.type("\xE9\x03z");
    EXPECT_EQ(host.text(), "\xE9z");
    host.key(ORVO_KEY_LEFT);
    host.key(ORVO_KEY_LEFT);
    host.key(ORVO_KEY_DELETE);
    EXPECT_EQ(host.text(), "z");
}

// ---------------------------------------------------------------------------------------
// Text messages and their bounds

TEST(OrvoEditMessages, InsertTextClampsToTheTextAndACharacterBoundary) {
    // Positions are byte offsets. One past the end goes to the end, and one inside a character
    // goes back to its start: position 4 in "a😀" becomes 1. Text inserted before the caret pushes
    // it along ("Xab|c"), but text inserted right at the caret leaves it in front ("ab|Xc").
    const struct {
        const char* before;
        std::uintptr_t position;
        const char* after;
    } cases[] = {
        {"ab|c", 0, "Xab|c"}, {"ab|c", 2, "ab|Xc"}, {"ab|c", 3, "ab|cX"},   {"ab|c", 999, "ab|cX"},
        {"|é", 1, "|Xé"},     {"a|😀", 4, "a|X😀"},   {"a\n|b", 1, "aX\n|b"},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        place(host, c.before);
        host.sendText(ORVO_MSG_INSERT_TEXT, c.position, "X");
        EXPECT_EQ(marked(host), c.after) << c.before << " at " << c.position;
    }
}

// The selection "abc" grows to "aXYbc" around the insertion, because its end lies behind position
// 1 and moves by two. The typed mark replaces it as a whole, which leaves "d".
TEST(OrvoEditMessages, InsertTextInsideASelectionKeepsIt) {
    RecordingHost host;
    place(host, "|abcd");
    host.key(ORVO_KEY_RIGHT, true);
    host.key(ORVO_KEY_RIGHT, true);
    host.key(ORVO_KEY_RIGHT, true);
    host.sendText(ORVO_MSG_INSERT_TEXT, 1, "XY");
    EXPECT_EQ(marked(host), "|d");
}

// The text ends in a lone lead byte with the caret behind it, at 2. The inserted byte completes
// "é" over offsets 1 and 2, so a caret left at 2 would stand inside the character; it goes back to
// 1.
TEST(OrvoEditMessages, InsertTextThatJoinsBytesKeepsTheCaretOutsideTheCharacter) {
    RecordingHost host;
    host.setText("a\xC3");
    host.key(ORVO_KEY_END);
    host.sendText(ORVO_MSG_INSERT_TEXT, 2, "\xA9");
    EXPECT_EQ(host.text(), "aé");
    EXPECT_EQ(marked(host), "a|é");
}

// A line past the end goes to the start of the last line, not to the end of the text. The caret
// begins at the very end, so each row, the clamped one included, has to move it.
TEST(OrvoEditMessages, GotoLineClampsToTheLines) {
    for (const auto& [line, after] : std::vector<std::pair<std::uintptr_t, std::string>>{
             {0, "|ab\ncd\nef"}, {1, "ab\n|cd\nef"}, {2, "ab\ncd\n|ef"}, {99, "ab\ncd\n|ef"}}) {
        RecordingHost host;
        place(host, "ab\ncd\nef|");
        host.send(ORVO_MSG_GOTO_LINE, line);
        EXPECT_EQ(marked(host), after) << line;
    }
}

TEST(OrvoEditMessages, GetTextWritesAtMostTheBufferSize) {
    // The size includes the terminating zero, and the result is the number of bytes written before
    // it. With size 3, two bytes and the zero are written, which cuts "é" in half: the limit goes
    // by bytes, not by characters. With size 0 not even the zero is written.
    const struct {
        std::uintptr_t size;
        std::intptr_t result;
        const char* buffer;  // then filler
    } cases[] = {
        {0, 0, "#######"},        {1, 0, "\0######"},     {3, 2, "h\xC3\0####"},
        {6, 5, "h\xC3\xA9ll\0#"}, {7, 6, "h\xC3\xA9llo"},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        host.setText("héllo");
        EXPECT_EQ(host.send(ORVO_MSG_TEXT_LENGTH), 6);
        // The '#' filler shows how far the call wrote: a byte changed past the terminating zero
        // would fail the comparison.
        char buffer[8] = "#######";
        EXPECT_EQ(host.sendText(ORVO_MSG_GET_TEXT, c.size, buffer), c.result) << c.size;
        // Both strings are built with a length of 7, since the expected bytes contain zeros and a
        // plain C string comparison would stop at the first.
        EXPECT_EQ(std::string(buffer, 7), std::string(c.buffer, 7)) << c.size;
        // A null buffer gives 0 even though the size would hold the text.
        EXPECT_EQ(host.sendText(ORVO_MSG_GET_TEXT, 10, static_cast<const char*>(nullptr)), 0);
    }
}

// A null text empties the editor when set, while for inserting and for keyword lists it changes
// nothing.
TEST(OrvoEditMessages, EmptyAndNullTexts) {
    RecordingHost host;
    EXPECT_EQ(host.send(ORVO_MSG_TEXT_LENGTH), 0);
    EXPECT_EQ(host.text(), "");
    host.setText("abc");
    host.sendText(ORVO_MSG_SET_TEXT, 0, static_cast<const char*>(nullptr));
    EXPECT_EQ(host.text(), "");
    host.sendText(ORVO_MSG_INSERT_TEXT, 0, static_cast<const char*>(nullptr));
    host.sendText(ORVO_MSG_KEYWORDS, 0, static_cast<const char*>(nullptr));
    EXPECT_EQ(marked(host), "|");
}

// The old caret, at 3, would be a valid place in the new text as well, so the test tells a reset
// caret from one that was merely kept.
TEST(OrvoEditMessages, SetTextPutsTheCaretAtTheStart) {
    RecordingHost host;
    place(host, "abc|");
    host.setText("xyz\nw");
    EXPECT_EQ(marked(host), "|xyz\nw");
}

TEST(OrvoEditMessages, MessagesWithoutAnEffectAnswerZeroAndChangeNothing) {
    RecordingHost host;
    place(host, "a|b");
    const std::uint32_t inert[] = {ORVO_MSG_BUFFERED_DRAW,
                                   ORVO_MSG_STYLE_FONT,
                                   ORVO_MSG_STYLE_SIZE,
                                   ORVO_MSG_STYLE_BITS,
                                   ORVO_MSG_CARET_POLICY,
                                   0,
                                   1,
                                   2001,
                                   2999,
                                   4002,
                                   9999,
                                   0xFFFFFFFF};
    // Small arguments and then extreme ones, all bits set and -1, so that a handler using them as
    // an index or a pointer would show. The text and caret are checked once, after the whole run.
    for (const std::uint32_t msg : inert) {
        EXPECT_EQ(host.send(msg, 1, 1), 0) << msg;
        EXPECT_EQ(host.send(msg, ~std::uintptr_t{0}, -1), 0) << msg;
    }
    // Out-of-range indices are ignored.
    host.send(ORVO_MSG_STYLE_FORE, ORVO_STYLE_COUNT, 0x123456);
    // A COUNT value is the first index past the end and the one with all bits set is the largest,
    // so both sides of a bounds check are tried.
    host.send(ORVO_MSG_STYLE_BACK, ~std::uintptr_t{0}, 0x123456);
    host.send(ORVO_MSG_MARGIN_WIDTH, ORVO_MARGIN_COUNT, 10);
    host.send(ORVO_MSG_MARGIN_TYPE, ORVO_MARGIN_COUNT, 1);
    host.sendText(ORVO_MSG_KEYWORDS, 4, "int");
    EXPECT_EQ(marked(host), "a|b");
}

// ---------------------------------------------------------------------------------------
// A long run of edits against a plain string: the line index and the caret stay right.

TEST(OrvoEditModel, RandomEditsMatchAStringModel) {
    RecordingHost host;
    // The seed is fixed and mt19937 gives the same numbers everywhere, so a reported step can be
    // reached again by running the test.
    std::mt19937 rng(7);
    const std::vector<std::string> pieces = {"a", "bc", "é", "😀", "\n", "x\ny", "\n\n", ""};
    std::string model;
    std::size_t caret = 0;
    // The end of the text counts as a boundary, which also stops the forward search before it
    // reads past the last byte.
    auto isBoundary = [&](std::size_t p) {
        return p >= model.size() || (static_cast<unsigned char>(model[p]) & 0xC0) != 0x80;
    };
    auto nextOf = [&](std::size_t p) {
        if (p >= model.size()) return model.size();
        ++p;
        while (!isBoundary(p)) ++p;
        return p;
    };
    // The backward search ends at offset 0 at the latest: pieces go in at boundaries and
    // characters leave whole, so the model does not begin with a continuation byte.
    auto prevOf = [&](std::size_t p) {
        if (p == 0) return std::size_t{0};
        --p;
        while (!isBoundary(p)) --p;
        return p;
    };
    // Walks over the given number of line feeds. It stops early at the last line when there are
    // fewer, so the result is a valid offset even for a line too high.
    auto lineStart = [&](std::size_t line) {
        std::size_t p = 0;
        for (std::size_t l = 0; l < line; ++l) {
            const std::size_t nl = model.find('\n', p);
            if (nl == std::string::npos) break;
            p = nl + 1;
        }
        return p;
    };
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 9);
        // Drawn at each step, used or not, so the number of random values before a step depends
        // less on the operations chosen.
        const std::string& piece = pieces[rng() % pieces.size()];
        switch (op) {
            case 0: {  // insert at a random boundary
                std::size_t pos = rng() % (model.size() + 1);
                while (!isBoundary(pos)) --pos;
                host.sendText(ORVO_MSG_INSERT_TEXT, pos, piece.c_str());
                model.insert(pos, piece);
                // Strictly greater: text inserted exactly at the caret leaves the caret in front
                // of it, as the insertion table above expects. With >= the model would drift from
                // the editor.
                if (caret > pos) caret += piece.size();
                break;
            }
            case 1: {  // typed: line feeds are control bytes and type nothing
                host.type(piece);
                std::string typed = piece;
                // For the piece "x\ny" the model takes "xy", and for "\n" nothing at all.
                std::erase(typed, '\n');
                model.insert(caret, typed);
                caret += typed.size();
                break;
            }
            case 2:
                host.key(ORVO_KEY_RETURN);
                // The line feed goes in at the old offset and the caret then stands behind it.
                model.insert(caret++, "\n");
                break;
            case 3:
                host.key(ORVO_KEY_DELETE);
                // At the end of the text nextOf gives the caret back, so the length is 0 and
                // nothing is erased. Back at offset 0 works out the same way through prevOf.
                model.erase(caret, nextOf(caret) - caret);
                break;
            case 4: {
                host.key(ORVO_KEY_BACK);
                const std::size_t p = prevOf(caret);
                model.erase(p, caret - p);
                caret = p;
                break;
            }
            case 5:
                host.key(ORVO_KEY_LEFT);
                caret = prevOf(caret);
                break;
            case 6:
                host.key(ORVO_KEY_RIGHT);
                caret = nextOf(caret);
                break;
            case 7: {
                std::size_t lines = 1;
                for (const char c : model) lines += c == '\n';
                // Valid lines run from 0 to lines - 1; the two values above them test the clamp,
                // which the model copies with min.
                const std::size_t line = rng() % (lines + 2);
                host.send(ORVO_MSG_GOTO_LINE, line);
                caret = lineStart(std::min(line, lines - 1));
                break;
            }
            case 8:
                host.key(ORVO_KEY_END);
                caret = model.find('\n', caret) == std::string::npos ? model.size()
                                                                     : model.find('\n', caret);
                break;
        }
        // Checking through a typed mark is exact but alters the text, so it happens at every
        // fiftieth step and Back undoes it. No key in this run has Shift, so there is no selection
        // for the mark to replace.
        if (step % 50 == 0) {
            host.type("|");
            ASSERT_EQ(host.text(), model.substr(0, caret) + "|" + model.substr(caret))
                << "step " << step;
            host.key(ORVO_KEY_BACK);
        }
    }
    EXPECT_EQ(host.text(), model);
}

}  // namespace
}  // namespace orvo::test
