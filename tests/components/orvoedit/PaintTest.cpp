// Painting through the host's surface callbacks, with the widget's set-up: 30 + 10 pixels of
// margins, lines 14 pixels tall (ascender 11, descent 3), 7 pixels per ASCII character, a
// client area of 400 by 200 pixels. Also the mouse, whose hit tests read the last paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordingHost.hpp"

namespace orvo::test {
namespace {

using Log = std::vector<std::string>;

std::string numberedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? "\nline" : "line") + std::to_string(i);
    return text;
}

// The line numbers drawn, in order.
std::vector<std::string> labels(const Log& log) {
    std::vector<std::string> out;
    for (const TextCall& c : textCalls(log))
        if (c.colour == 0xB0B0B0) out.push_back(c.text);
    return out;
}

std::size_t indexOf(const Log& log, const std::string& line) {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), line) - log.begin());
}

bool contains(const Log& log, const std::string& line) { return indexOf(log, line) < log.size(); }

class OrvoEditPaint : public testing::Test {
protected:
    void SetUp() override { host.setUpLikeTheWidget(); }

    std::string marked() {
        host.type("|");
        return host.text();
    }

    // Two presses at one point, the second still held (the capture with it).
    void pressTwice(int x, std::uint32_t first, std::uint32_t second) {
        host.press(x, 5, first);
        host.release(x, 5, first);
        host.press(x, 5, second);
    }

    RecordingHost host;
};

TEST_F(OrvoEditPaint, TheWholePaintOfASmallText) {
    host.setText("int x = 1;\ny");
    const Log expected = {
        "clip 0 0 400 200",
        "client",
        "descent",
        "height",
        "char ' '",
        "measure 'int x = 1;'",
        "measure 'y'",
        // The number margin, then the plain one: text starts at 30 + 10.
        "clip 0 0 30 200",
        "fill 0 0 30 200 383838",
        "width '1'",
        "text 20 0 27 14 11 '1' B0B0B0",
        "width '2'",
        "text 20 14 27 28 25 '2' B0B0B0",
        "clip 30 0 40 200",
        "fill 30 0 40 200 2D2D2D",
        "clip 40 0 400 200",
        "fill 40 0 400 200 2D2D2D",
        // The caret's line carries the band; no caret without the focus.
        "fill 40 0 400 14 303030",
        "text 40 0 61 14 11 'int' E9DB8B",
        "text 68 0 75 14 11 'x' FFFFFF",
        "text 82 0 89 14 11 '=' B4F1EB",
        "text 96 0 103 14 11 '1' D37CAE",
        "text 103 0 110 14 11 ';' B4F1EB",
        "text 40 14 47 28 25 'y' FFFFFF",
    };
    EXPECT_EQ(host.paint(), expected);
    // The surface keeps the last clip between paints: every paint sets its own first.
    EXPECT_EQ(host.paint().front(), "clip 0 0 400 200");
}

TEST_F(OrvoEditPaint, AOnePixelCaretOnlyWithTheFocus) {
    host.setText("ab");
    host.key(ORVO_KEY_END);
    EXPECT_EQ(RecordingHost::starting(host.paint(), "fill 54"), Log{});
    host.focus(true);
    EXPECT_EQ(host.paint().back(), "fill 54 0 55 14 F0E080");
    host.focus(false);
    EXPECT_FALSE(contains(host.paint(), "fill 54 0 55 14 F0E080"));
}

TEST_F(OrvoEditPaint, MarginNumbersForTheLinesAndTheBandOnTheCaretsLine) {
    host.setText("a\nb\nc");
    host.key(ORVO_KEY_DOWN);
    const Log log = host.paint();
    EXPECT_EQ(labels(log), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(RecordingHost::starting(log, "fill 40 "),
              (Log{"fill 40 0 400 200 2D2D2D", "fill 40 14 400 28 303030"}));
    host.send(ORVO_MSG_CARET_LINE_VISIBLE, 0);
    EXPECT_EQ(RecordingHost::starting(host.paint(), "fill 40 "), Log{"fill 40 0 400 200 2D2D2D"});
}

TEST_F(OrvoEditPaint, SelectionWithAlphaBetweenBackgroundAndText) {
    host.setText("abcdef");
    for (int i = 0; i < 3; ++i) host.key(ORVO_KEY_RIGHT, true);
    Log log = host.paint();
    const std::size_t band = indexOf(log, "fill 40 0 400 14 303030");
    const std::size_t selection = indexOf(log, "alpha 40 0 61 14 FFFFFF 70");
    const std::size_t text = indexOf(log, "text 40 0 82 14 11 'abcdef' FFFFFF");
    EXPECT_LT(band, selection);
    EXPECT_LT(selection, text);
    EXPECT_LT(text, log.size());

    // A selected line end shows one space wide.
    host.setText("ab\ncd");
    host.key(ORVO_KEY_END, true, true);
    EXPECT_EQ(RecordingHost::starting(host.paint(), "alpha"),
              (Log{"alpha 40 0 61 14 FFFFFF 70", "alpha 40 14 54 28 FFFFFF 70"}));

    // Without its own colour the selection is grey.
    host.send(ORVO_MSG_SEL_BACK, 0, 0x123456);
    host.send(ORVO_MSG_SEL_ALPHA, 999);
    EXPECT_EQ(RecordingHost::starting(host.paint(), "alpha").front(),
              "alpha 40 0 61 14 C0C0C0 255");
}

TEST_F(OrvoEditPaint, StyleBackgroundsOffTheCaretsLine) {
    host.send(ORVO_MSG_STYLE_BACK, ORVO_D_IDENTIFIER, 0x123456);
    host.setText("a\nb");
    EXPECT_EQ(
        RecordingHost::starting(host.paint(), "fill 40 "),
        (Log{"fill 40 0 400 200 2D2D2D", "fill 40 0 400 14 303030", "fill 40 14 47 28 123456"}));
}

TEST_F(OrvoEditPaint, TabsGoToStopsFourSpacesApartAndNeverReachTheSurface) {
    const struct {
        const char* text;
        int x;
    } cases[] = {{"\tx", 68}, {"ab\tx", 68}, {"abcd\tx", 96}, {"\t\tx", 96}};
    for (const auto& c : cases) {
        host.setText(c.text);
        const auto calls = textCalls(host.paint());
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().text, "x") << c.text;
        EXPECT_EQ(calls.back().rect.left, c.x) << c.text;
    }
    host.send(ORVO_MSG_TAB_WIDTH, 8);
    host.setText("\tx");
    EXPECT_EQ(textCalls(host.paint()).back().rect.left, 40 + 56);

    // Tabs and control bytes are laid out, or shown as '?', by the component.
    host.setText("a\x01\tb\x7F\xFF\r");
    const Log log = host.paint();
    std::string drawn;
    for (const std::string& line : log) {
        if (line.rfind("text ", 0) != 0 && line.rfind("measure ", 0) != 0) continue;
        for (const char ch : line.substr(line.find('\'')))
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ||
                         static_cast<unsigned char>(ch) >= 0x80)
                << line;
        if (line.rfind("text ", 0) == 0) drawn += line.substr(line.find('\''));
    }
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '?'), 4);
}

TEST_F(OrvoEditPaint, OnlyTheVisibleLinesAreMeasuredAndDrawn) {
    host.setText(numberedLines(100));
    Log log = host.paint();
    // 200 pixels show 14 whole rows and part of a 15th.
    EXPECT_EQ(RecordingHost::starting(log, "measure").size(), 15u);
    EXPECT_EQ(RecordingHost::starting(log, "measure").back(), "measure 'line15'");
    EXPECT_EQ(labels(log).size(), 15u);

    log = host.paint(OrvoRect{0, 28, 400, 56});
    EXPECT_EQ(log.front(), "clip 0 28 400 56");
    EXPECT_EQ(RecordingHost::starting(log, "measure"), (Log{"measure 'line3'", "measure 'line4'"}));
    EXPECT_EQ(labels(log), (std::vector<std::string>{"3", "4"}));
}

TEST_F(OrvoEditPaint, TheViewFollowsDownPastTheBottomEdge) {
    host.setText(numberedLines(30));
    host.paint();
    for (int i = 0; i < 13; ++i) host.key(ORVO_KEY_DOWN);
    EXPECT_EQ(labels(host.paint()).front(), "1");
    host.key(ORVO_KEY_DOWN);
    const Log log = host.paint();
    EXPECT_EQ(labels(log).front(), "2");
    EXPECT_TRUE(contains(log, "fill 40 182 400 196 303030"));
    for (int i = 0; i < 13; ++i) host.key(ORVO_KEY_UP);
    EXPECT_EQ(labels(host.paint()).front(), "2");
    host.key(ORVO_KEY_UP);
    EXPECT_EQ(labels(host.paint()).front(), "1");
}

TEST_F(OrvoEditPaint, TheViewFollowsEndPastTheRightEdge) {
    host.focus(true);
    host.setText(std::string(100, 'a'));
    host.paint();
    host.key(ORVO_KEY_END);
    // The caret at 700 pixels comes into view with a quarter of the text width to spare.
    Log log = host.paint();
    EXPECT_EQ(log.back(), "fill 309 0 310 14 F0E080");
    EXPECT_EQ(textCalls(log).back().rect.left, 40 - 431);
    host.key(ORVO_KEY_HOME);
    log = host.paint();
    EXPECT_EQ(log.back(), "fill 40 0 41 14 F0E080");
    EXPECT_EQ(textCalls(log).back().rect.left, 40);
}

TEST_F(OrvoEditPaint, AScrollStaysUntilTheCaretMoves) {
    host.setText(numberedLines(50));
    host.paint();
    host.send(ORVO_MSG_SCROLL_LINES, 0, 3);
    EXPECT_EQ(labels(host.paint()).front(), "4");
    EXPECT_EQ(labels(host.paint()).front(), "4");
    host.key(ORVO_KEY_DOWN);
    EXPECT_EQ(labels(host.paint()).front(), "2");

    // A scroll after a caret move not yet painted wins.
    for (int i = 0; i < 20; ++i) host.key(ORVO_KEY_DOWN);
    host.send(ORVO_MSG_SCROLL_LINES, 0, 5);
    EXPECT_EQ(labels(host.paint()).front(), "7");
    host.key(ORVO_KEY_DOWN);
    EXPECT_EQ(labels(host.paint()).front(), "10");

    // Scrolls stay within the text.
    host.send(ORVO_MSG_SCROLL_LINES, 0, -100);
    EXPECT_EQ(labels(host.paint()).front(), "1");
    host.send(ORVO_MSG_SCROLL_LINES, 0, 1000);
    EXPECT_EQ(labels(host.paint()).front(), "37");
}

TEST_F(OrvoEditPaint, AClickPlacesTheCaretAtTheNearestBoundary) {
    const struct {
        const char* text;
        int x, y;
        const char* after;
    } cases[] = {
        {"abcdef", 40, 5, "|abcdef"},
        {"abcdef", 43, 5, "|abcdef"},
        {"abcdef", 44, 5, "a|bcdef"},
        {"abcdef", 50, 5, "a|bcdef"},
        {"abcdef", 51, 5, "ab|cdef"},
        {"abcdef", 300, 5, "abcdef|"},
        {"abcdef", 10, 5, "|abcdef"},
        {"ab\ncd", 45, 20, "ab\nc|d"},
        {"ab\ncd", 45, 199, "ab\nc|d"},
        {"ab\ncd", 45, -5, "a|b\ncd"},
        {"éab", 52, 5, "é|ab"},
        {"a\xE2\x98\x83"
         "b",
         48, 5, "a\xE2\x98\x83|b"},
        {"\tx", 60, 5, "\t|x"},
    };
    for (const auto& c : cases) {
        RecordingHost h;
        h.setUpLikeTheWidget();
        h.setText(c.text);
        h.paint();
        h.press(c.x, c.y);
        EXPECT_TRUE(contains(h.log, "capture 1"));
        h.release(c.x, c.y);
        h.type("|");
        EXPECT_EQ(h.text(), c.after) << c.text << " at " << c.x << "," << c.y;
    }
}

TEST_F(OrvoEditPaint, ADragExtendsTheSelectionOnlyWhileTheComponentHoldsTheCapture) {
    host.setText("abcdef");
    host.paint();
    host.move(70, 5);
    EXPECT_FALSE(host.captured);
    host.press(50, 5);
    EXPECT_TRUE(host.captured);
    host.move(70, 5);
    host.log.clear();
    host.release(75, 5);
    EXPECT_EQ(host.log, (Log{"hasCapture", "hasCapture", "capture 0"}));
    host.move(40, 5);
    EXPECT_EQ(marked(), "a|f");

    // The host's word on the capture counts, not the component's memory of its press.
    host.setText("abcdef");
    host.paint();
    host.captured = true;
    host.move(61, 5);
    EXPECT_EQ(marked(), "|def");
}

TEST_F(OrvoEditPaint, ADoubleClickSelectsAWord) {
    host.setText("foo bar");
    host.paint();
    pressTwice(75, 1000, 1300);
    host.release(76, 5, 1350);
    EXPECT_EQ(marked(), "foo |");

    // A drag from a double click keeps the whole word and goes on by characters.
    for (const auto& [x, after] : std::vector<std::pair<int, std::string>>{
             {105, "foo |az"}, {47, "f| baz"}, {80, "foo | baz"}}) {
        host.setText("foo bar baz");
        host.paint();
        pressTwice(75, 1000, 1100);
        host.move(x, 5);
        host.release(x, 5, 1150);
        EXPECT_EQ(marked(), after) << x;
    }

    host.setText("foo bar");
    host.paint();
    // Too slow for a double click.
    pressTwice(75, 1000, 1600);
    host.release(75, 5, 1600);
    EXPECT_EQ(marked(), "foo b|ar");
}

TEST_F(OrvoEditPaint, ADragFromADoubleClickForgetsItsWordWhenTheTextChanges) {
    for (const bool replace : {true, false}) {
        host.setText("foobar");
        host.paint();
        pressTwice(50, 1000, 1100);
        // Still captured, the text goes: the word's end lies past it.
        if (replace)
            host.setText("");
        else
            host.key(ORVO_KEY_BACK);
        host.move(50, 5);
        host.paint();
        host.release(50, 5);
        EXPECT_EQ(marked(), "|") << replace;
    }
}

TEST_F(OrvoEditPaint, VerticalMovesUseTheLastPaintsWidths) {
    // 'é' is 9 pixels wide in the test font; before a paint the component cannot know it.
    host.setText("ééé\naaaaaa");
    host.key(ORVO_KEY_END);
    host.paint();
    host.key(ORVO_KEY_DOWN);
    EXPECT_EQ(marked(), "ééé\naaaa|aa");
}

TEST_F(OrvoEditPaint, MarginsAndEmptyAreas) {
    host.send(ORVO_MSG_MARGIN_WIDTH, 1, -5);
    host.setText("x");
    EXPECT_EQ(textCalls(host.paint()).back().rect.left, 30);

    host.client = OrvoRect{0, 0, 0, 0};
    const Log log = host.paint();
    EXPECT_EQ(RecordingHost::starting(log, "fill"), Log{});
    EXPECT_EQ(RecordingHost::starting(log, "text"), Log{});
}

}  // namespace
}  // namespace orvo::test
