#include "qk/lumera/widgets/InputArea.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "WidgetDriver.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "support/lumera/InputInjector.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

using test::Op;
using test::RecordingRenderer;

constexpr std::uint32_t shift = 1, control = 0x40, alt = 0x100, rightAlt = 0x200;
constexpr std::uint32_t none = InputArea::noCharacter;
// DejaVu Sans Mono at 13 pixels: every glyph advances 8 pixels, a line is 15 high.
constexpr const char* mono = "DejaVuSansMono.ttf";
constexpr int adv = 8;

// The text with '|' at the caret and '^' at the anchor (left out when it is the caret).
std::string shown(const InputArea& a) {
    std::string out;
    const std::u32string& t = a.text();
    for (std::size_t i = 0; i <= t.size(); ++i) {
        const auto at = static_cast<std::int32_t>(i);
        if (at == a.anchor && a.anchor != a.caret) out += '^';
        if (at == a.caret) out += '|';
        if (i < t.size()) out += static_cast<char>(t[i]);
    }
    return out;
}

// A field of its own, 400 pixels wide, in the mono face, and events delivered to it directly
// as the input dispatch would on the way up. The driver's context serves the faces.
class InputAreaTest : public ::testing::Test {
protected:
    InputAreaTest() {
        area->fontFace(mono);
        area->overrideSizeForFrame(vec2(400, 15));
    }

    // Sets text, caret and anchor from the notation of shown(), the run refitted.
    void place(std::string_view marked) {
        std::string plain;
        std::int32_t caret = -1, anchor = -1;
        for (const char c : marked) {
            if (c == '|')
                caret = static_cast<std::int32_t>(plain.size());
            else if (c == '^')
                anchor = static_cast<std::int32_t>(plain.size());
            else
                plain += c;
        }
        area->setTextFromUtf8(plain);
        area->setCaret(caret);
        area->anchor = anchor < 0 ? caret : anchor;
    }

    // One key as the focus chain delivers it on the way up.
    bool key(KeySym k, bool down, std::uint32_t character = none, std::uint32_t mods = 0) {
        KeyboardEvent e(k, down, character, mods);
        return area->handleEvent(e);
    }
    // A press and a release.
    void type(KeySym k, std::uint32_t character = none, std::uint32_t mods = 0) {
        key(k, true, character, mods);
        key(k, false, character, mods);
    }
    void typeText(std::string_view s) {
        for (const char c : s) type(keySymOf(c), static_cast<unsigned char>(c));
    }
    bool click(float x, bool goingDown = false, bool stopped = false) {
        ClickEvent e(vec2(x, 5), 1);
        e.goingDown = goingDown;
        e.stopped = stopped;
        return area->handleEvent(e);
    }
    void focus() {
        GainFocusEvent e;
        area->handleEvent(e);
    }
    void unfocus() {
        LoseFocusEvent e;
        area->handleEvent(e);
    }
    // Time passing as the frame's time update brings it, on the way up.
    void pass(float seconds) {
        TimeUpdateEvent e(seconds);
        area->handleEvent(e);
    }
    std::vector<std::int32_t> run() const { return {area->visibleStart, area->visibleEnd}; }

    test::WidgetDriver d;
    RecordingRenderer& r = d.renderer;
    std::shared_ptr<InputArea> area = makeWidget<InputArea>();
};

TEST_F(InputAreaTest, ANewAreaHasTheDefaultFaceAndIsOneLineHigh) {
    const auto fresh = makeWidget<InputArea>();
    EXPECT_EQ(fresh->fontFace(), "verdana.ttf");
    EXPECT_EQ(fresh->fontSize(), 13);
    EXPECT_EQ(fresh->font(), &fontMngr().getFont("verdana.ttf", 13));
    EXPECT_EQ(fresh->minSize(), vec2(0, static_cast<float>(fresh->font()->lineSkip())));
    EXPECT_EQ(getPropertyByName<std::string>(*fresh, "text"), "");
    EXPECT_FALSE(getPropertyByName<bool>(*fresh, "hasFocus"));
    EXPECT_EQ(fresh->widgetTypeName(), "InputArea");

    // Face and size choose the cached font; a font set directly changes neither.
    setPropertyByName<std::string>(*fresh, "fontFace", mono);
    setPropertyByName<std::int32_t>(*fresh, "fontSize", 20);
    EXPECT_EQ(getPropertyByName<Font*>(*fresh, "font"), &fontMngr().getFont(mono, 20));
    Font* other = &fontMngr().getFont("verdana.ttf", 11);
    setPropertyByName<Font*>(*fresh, "font", other);
    EXPECT_EQ(fresh->font(), other);
    EXPECT_EQ(fresh->fontFace(), mono);
    EXPECT_EQ(fresh->fontSize(), 20);
    EXPECT_THROW(fresh->font(nullptr), LumeraException);
    EXPECT_THROW(setPropertyByName<bool>(*fresh, "hasFocus", true), PropertyException);
    // A face that does not load is an error naming the file; face and font stay as they were.
    try {
        fresh->fontFace("no-such-face.ttf");
        ADD_FAILURE() << "no error";
    } catch (const qk::Exception& e) {
        EXPECT_NE(std::string(e.message()).find("no-such-face.ttf"), std::string::npos)
            << e.message();
    }
    EXPECT_EQ(fresh->fontFace(), mono);
    EXPECT_EQ(fresh->font(), other);
}

TEST_F(InputAreaTest, TheKeyTable) {
    struct Case {
        const char* before;
        KeySym key;
        std::uint32_t character;
        std::uint32_t mods;
        const char* after;
    };
    const KeySym ka = keySymOf('a'), kb = keySymOf('b'), kd = keySymOf('d'), ke = keySymOf('e'),
                 kf = keySymOf('f');
    const Case cases[] = {
        {"foo bar|", KeySym::Left, none, 0, "foo ba|r"},
        {"foo bar|", KeySym::Left, none, shift, "foo ba|r^"},
        {"foo bar|", KeySym::Left, none, control, "foo |bar"},
        {"foo bar|", KeySym::Left, none, rightAlt, "foo |bar"},
        {"|foo bar", KeySym::Right, none, 0, "f|oo bar"},
        {"|foo bar", KeySym::Right, none, control, "foo| bar"},
        {"|foo bar", KeySym::Right, none, shift | control, "^foo| bar"},
        {"f^oo| bar", KeySym::Right, none, 0, "foo |bar"},  // a plain move drops the selection
        {"fo|o bar", KeySym::Home, none, 0, "|foo bar"},
        {"fo|o bar", KeySym::End, none, 0, "foo bar|"},
        {"fo|o bar", KeySym::End, none, shift, "fo^o bar|"},
        {"fo|o bar", ka, 1, control, "|foo bar"},  // to the start, selecting nothing
        {"fo|o bar", ke, 5, control, "foo bar|"},
        {"fo|o bar", kb, 2, control, "f|oo bar"},
        {"foo ba|r", kb, none, alt, "foo |bar"},
        {"fo|o bar", kf, 6, control, "foo| bar"},
        {"|foo bar", kf, none, alt, "foo| bar"},
        {"fo|o bar", kd, 4, control, "fo| bar"},
        {"|foo bar", kd, none, alt, "| bar"},
        {"foo bar|", KeySym::Delete, none, 0, "foo bar|"},
        {"fo|o bar", KeySym::Delete, none, 0, "fo| bar"},
        {"f^oo| bar", KeySym::Delete, none, 0, "f| bar"},
        {"f^oo| bar", KeySym::Delete, none, alt, "f| bar"},
        {"|foo bar", KeySym::Delete, none, alt, "| bar"},
        {"|foo bar", KeySym::BackSpace, none, 0, "|foo bar"},
        {"foo bar|", KeySym::BackSpace, none, 0, "foo ba|"},
        {"foo bar|", KeySym::BackSpace, none, alt, "foo |"},
        {"f|oo^ bar", KeySym::BackSpace, none, 0, "f| bar"},
        {"foo|", keySymOf('x'), 'x', 0, "foox|"},
        {"f^oo| bar", keySymOf('x'), 'x', 0, "fx| bar"},  // typing replaces the selection
        {"fo|o", ka, 'a', 0, "foa|o"},
        {"fo|o", ka, 'a', alt, "foa|o"},  // Alt-a is no binding: its character goes in
        {"fo|o", kb, 'B', shift, "foB|o"},
        {"foo|", KeySym::Return, '\r', 0, "foo\r|"},  // control characters go in unchanged
        {"foo|", KeySym::Tab, '\t', 0, "foo\t|"},
        {"foo|", KeySym::Escape, 0x1B, 0, "foo\x1B|"},
        {"fo|o", KeySym::Up, none, 0, "fo|o"},
        {"fo|o", KeySym::F1, none, 0, "fo|o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        place(c.before);
        EXPECT_FALSE(key(c.key, true, c.character, c.mods));  // consumed
        EXPECT_EQ(shown(*area), c.after);
        key(c.key, false, c.character, c.mods);
        EXPECT_EQ(shown(*area), c.after);  // a release edits nothing
    }
}

TEST_F(InputAreaTest, InAnEmptyFieldOnlyACharacterKeyAddsText) {
    const KeySym keys[] = {KeySym::Left,   KeySym::Right,     KeySym::Home,   KeySym::End,
                           KeySym::Delete, KeySym::BackSpace, KeySym::Up,     KeySym::Down,
                           KeySym::Prior,  KeySym::Next,      KeySym::Shift_L};
    for (const std::uint32_t mods : {0u, shift, control, alt}) {
        for (const KeySym k : keys) type(k, none, mods);
        for (const char c : std::string("abdef")) type(keySymOf(c), none, mods | control);
        type(keySymOf('d'), none, alt);
    }
    EXPECT_EQ(shown(*area), "|");
    type(keySymOf('q'), 'q');
    EXPECT_EQ(shown(*area), "q|");
}

TEST_F(InputAreaTest, WordMotionCrossesOneRunOfALikeClass) {
    struct Case {
        const char* text;
        int direction;
        std::vector<std::int32_t> stops;  // from the start (forward) or the end (backward)
    };
    const Case cases[] = {
        {"foo bar", +1, {3, 4, 7, 7}},
        {"foo bar", -1, {4, 3, 0, 0}},
        {"a,,b", +1, {1, 3, 4}},     // a run of one punctuation character
        {"x.,y", +1, {1, 2, 3, 4}},  // two different ones are two runs
        {"  foo", +1, {2, 5}},
        {"\xC3\xA9t\xC3\xA9 ok", +1, {3, 4, 6}},  // letters beyond ASCII
        {"ab\xE3\x80\x80"
         "cd",
         +1,
         {2, 3, 5}},  // an ideographic space
        {"", +1, {0}},
        {"", -1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        area->setTextFromUtf8(c.text);
        area->setCaret(c.direction > 0 ? 0 : static_cast<std::int32_t>(area->text().size()));
        std::vector<std::int32_t> stops;
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            area->moveWord(c.direction);
            stops.push_back(area->caret);
        }
        EXPECT_EQ(stops, c.stops);
    }
}

TEST_F(InputAreaTest, FooBarWithTheCaretAtTheEnd) {
    place("foo bar|");
    type(KeySym::BackSpace, none, alt);
    EXPECT_EQ(getPropertyByName<std::string>(*area, "text"), "foo ");
    EXPECT_EQ(area->caret, 4);
    place("foo bar|");
    type(KeySym::Left, none, control);
    EXPECT_EQ(shown(*area), "foo |bar");
}

TEST_F(InputAreaTest, ShiftKeysSwitchExtendModeAndShiftEndSelectsToTheEnd) {
    place("fo|o bar");
    key(KeySym::Shift_L, true, none, shift);
    EXPECT_TRUE(area->isSelecting());
    type(KeySym::End, none, shift);
    EXPECT_EQ(shown(*area), "fo^o bar|");
    key(KeySym::Shift_L, false, none, shift);
    EXPECT_FALSE(area->isSelecting());
    // The selection stays until a move without Shift.
    EXPECT_TRUE(area->hasSelection());
    type(KeySym::Home, none, control);
    EXPECT_EQ(shown(*area), "|foo bar");
    // Control-a moves to the start and selects nothing.
    place("foo b|ar");
    type(keySymOf('a'), 1, control);
    EXPECT_FALSE(area->hasSelection());
    EXPECT_EQ(area->caret, 0);
}

TEST_F(InputAreaTest, HandlersActOnTheWayUpOnlyAndNotOnAStoppedEvent) {
    place("foo|");
    for (const bool goingDown : {true, false}) {
        for (const bool stopped : {true, false}) {
            if (!goingDown && !stopped) continue;
            SCOPED_TRACE(goingDown ? "going down" : "stopped");
            KeyboardEvent k(keySymOf('x'), true, 'x', 0);
            k.goingDown = goingDown;
            k.stopped = stopped;
            EXPECT_TRUE(area->handleEvent(k));  // passed on
            EXPECT_TRUE(click(2, goingDown, stopped));
        }
    }
    EXPECT_EQ(shown(*area), "foo|");
    EXPECT_FALSE(area->repeat.repeating());
}

TEST_F(InputAreaTest, TypingAtTheEndKeepsTheCaretInsideTheRightEdge) {
    area->overrideSizeForFrame(vec2(10 * adv, 15));
    focus();
    typeText("0123456789");
    // Ten glyphs fill the 80 pixels exactly; the caret's pixel does not fit beside them.
    EXPECT_EQ(run(), (std::vector<std::int32_t>{1, 10}));
    EXPECT_EQ(area->caret, 10);
    area->render(r);
    const std::vector<test::Call> rects = r.callsOf(Op::Rect);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.back().rect, Rect(9 * adv, 0, 9 * adv + 1, 15));  // the caret, inside
}

// Twenty characters in a field ten glyphs wide: 30 % of the width is three glyphs.
struct Scrolling : InputAreaTest {
    Scrolling() {
        area->overrideSizeForFrame(vec2(10 * adv, 15));
        area->setTextFromUtf8("0123456789abcdefghij");
    }
};

TEST_F(Scrolling, MovingPastTheEndBringsThirtyPercentOfTheFollowingTextIntoView) {
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 10}));
    for (int i = 0; i < 9; ++i) type(KeySym::Right);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 10}));  // inside the run: no scrolling
    type(KeySym::Right);
    EXPECT_EQ(area->caret, 10);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{3, 13}));
}

TEST_F(Scrolling, MovingPastTheStartKeepsThirtyPercentOfTheTextBeforeTheCaretInView) {
    type(KeySym::End);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{11, 20}));  // nine glyphs and the caret
    for (int i = 0; i < 8; ++i) type(KeySym::Left);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{11, 20}));
    type(KeySym::Left);
    EXPECT_EQ(area->caret, 11);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{8, 18}));
    type(KeySym::Home);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 10}));
}

TEST_F(Scrolling, AJumpLeftWhereTheTextBeforeTheCaretJustFitsShowsItFromTheStart) {
    // 107 pixels: a look-behind of 32, the width of four glyphs. With the run starting after
    // the caret's new place and no glyph to move the start, the start must not stay there.
    area->overrideSizeForFrame(vec2(107, 15));
    area->sizeChanged = false;
    area->caret = area->anchor = 5;
    area->visibleStart = 5;
    area->visibleEnd = 18;
    area->setCaret(4);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 13}));
    EXPECT_GE(area->caret, area->visibleStart);
}

TEST_F(Scrolling, AResizeRefitsTheRunAtTheNextRender) {
    area->setCaret(3);
    area->overrideSizeForFrame(vec2(20 * adv, 15));
    EXPECT_TRUE(area->sizeChanged);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 10}));  // not before the render
    area->render(r);
    EXPECT_FALSE(area->sizeChanged);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 20}));
    EXPECT_EQ(area->caret, 3);

    // Shrinking below the caret scrolls to it; the selection stays.
    place("0123456789abcd^efghij|");
    area->setCaret(20);
    area->anchor = 14;
    area->visibleStart = 0;
    area->visibleEnd = 20;
    area->caret = 8;
    area->overrideSizeForFrame(vec2(5 * adv, 15));
    area->render(r);
    EXPECT_EQ(area->caret, 8);
    EXPECT_EQ(area->anchor, 14);
    EXPECT_LE(area->visibleStart, 8);
    EXPECT_GE(area->visibleEnd, 8);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{4, 9}));
}

TEST_F(InputAreaTest, AClickPlacesTheCaretBetweenTheGlyphMiddlesAroundIt) {
    place("foo bar|");
    struct Case {
        float x;
        std::int32_t caret;
    };
    // Glyph middles at 4, 12, 20, ...: a click left of a middle lands before that glyph.
    const Case cases[] = {{-5, 0}, {0, 0},     {4, 0},  {4.5f, 1}, {11, 1},
                          {12, 1}, {12.5f, 2}, {53, 7}, {500, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FALSE(click(c.x));
        EXPECT_EQ(area->caret, c.caret);
        EXPECT_EQ(area->anchor, c.caret);
    }
    // In a scrolled run the glyphs count from its start.
    area->overrideSizeForFrame(vec2(3 * adv, 15));
    area->render(r);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{5, 7}));
    click(5);
    EXPECT_EQ(area->caret, 6);
}

TEST_F(InputAreaTest, TheFirstClickAfterTheFocusCameKeepsTheWholeTextSelected) {
    place("fo|o bar");
    focus();
    EXPECT_TRUE(area->hasFocus());
    EXPECT_TRUE(getPropertyByName<bool>(*area, "hasFocus"));
    EXPECT_EQ(shown(*area), "^foo bar|");
    EXPECT_FALSE(click(13));
    EXPECT_EQ(shown(*area), "^foo bar|");
    click(13);
    EXPECT_EQ(shown(*area), "fo|o bar");
    unfocus();
    EXPECT_FALSE(area->hasFocus());
}

TEST_F(InputAreaTest, LosingTheFocusCollapsesTheSelectionAtTheCaret) {
    place("f^oo| bar");
    key(KeySym::Shift_L, true, none, shift);
    unfocus();
    EXPECT_EQ(shown(*area), "foo| bar");
    EXPECT_FALSE(area->isSelecting());
}

TEST_F(InputAreaTest, SettingTheTextStartsEditingAfresh) {
    area->overrideSizeForFrame(vec2(3 * adv, 15));
    place("f^oo bar|");
    area->beginSelecting();
    EXPECT_NE(run(), (std::vector<std::int32_t>{0, 0}));
    setPropertyByName<std::string>(*area, "text", "0123456789");
    EXPECT_EQ(shown(*area), "|0123456789");
    EXPECT_FALSE(area->isSelecting());
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 3}));
}

TEST_F(InputAreaTest, TextIsExchangedAsUtf8AndEveryBadByteBecomesOneReplacement) {
    struct Case {
        std::string in;
        std::u32string characters;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", U"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         U"a\uFFFDb", "a" + fffd + "b"},
        {"\xC0\x80", U"\uFFFD\uFFFD", fffd + fffd},                   // overlong
        {"x\xE2\x82", U"x\uFFFD\uFFFD", "x" + fffd + fffd},           // cut short
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", fffd + fffd + fffd},  // a surrogate
        {std::string("n\0l", 3), std::u32string(U"n\0l", 3), std::string("n\0l", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        setPropertyByName<std::string>(*area, "text", c.in);
        EXPECT_EQ(area->text(), c.characters);
        EXPECT_EQ(getPropertyByName<std::string>(*area, "text"), c.out);
    }
    // A character that is no Unicode scalar value, typed or inserted, is written as U+FFFD.
    area->text(U"");
    area->insertText(std::u32string(1, char32_t{0x110000}));
    EXPECT_EQ(area->textAsUtf8(), fffd);
}

// The drawing of a field at a fractional place: the calls without the glyph quads.
std::vector<std::string> drawn(RecordingRenderer& r) {
    std::vector<std::string> out;
    for (const test::Call& c : r.calls) {
        if (c.op == Op::Color || c.op == Op::Rect || c.op == Op::Style ||
            c.op == Op::ResetDrawState || c.op == Op::DisableTexturing || c.op == Op::BlendMode)
            out.push_back(r.describe(c));
    }
    return out;
}

TEST_F(InputAreaTest, DrawingWithoutATextInputStyleUsesTheDefaultColours) {
    area->overrideSizeForFrame(vec2(5 * adv, 15));
    area->globalOffset(vec2(10.7f, 20.2f));
    place("foo bar|");
    focus();  // everything selected, the caret at the end
    EXPECT_EQ(run(), (std::vector<std::int32_t>{3, 7}));
    area->render(r);
    EXPECT_EQ(drawn(r), (std::vector<std::string>{
                            "style none",
                            "resetDrawState",
                            "color [1.00, 1.00, 1.00, 0.50]",
                            "rect [0.00, 0.00] [32.00, 15.00]",
                            "color [1.00, 1.00, 1.00, 1.00]",
                            "setBlendMode 1",
                            "setBlendMode 0",
                            "disableTexturing",
                            "color [1.00, 0.00, 0.00, 1.00]",
                            "rect [32.00, 0.00] [33.00, 15.00]",
                        }));
    // The visible run, printed at the whole-pixel place: as the font prints it there.
    const auto printedAt = [&](std::u32string_view text, vec2 at) {
        RecordingRenderer expected;
        test::CurrentFontRenderer printing(&expected);
        area->font()->printClipped(text, at);
        ASSERT_EQ(r.vertices.size(), expected.vertices.size());
        for (std::size_t i = 0; i < r.vertices.size(); ++i)
            EXPECT_EQ(r.vertices[i].position, expected.vertices[i].position);
    };
    printedAt(U" bar", vec2(10, 20));

    // Selected from the end back to the start: the selection runs on past the visible end,
    // and is cut at the width.
    type(KeySym::End);
    type(KeySym::Home, none, shift);
    EXPECT_EQ(run(), (std::vector<std::int32_t>{0, 5}));
    r.clearLog();
    area->render(r);
    const std::vector<test::Call> rects = r.callsOf(Op::Rect);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, Rect(0, 0, 5 * adv, 15));
    EXPECT_EQ(rects[1].rect, Rect(0, 0, 1, 15));
    printedAt(U"foo b", vec2(10, 20));

    // Unfocused: no caret, and no selection once the focus went.
    unfocus();
    r.clearLog();
    area->render(r);
    EXPECT_EQ(r.callsOf(Op::Rect).size(), 0u);
    EXPECT_EQ(r.callsOf(Op::DisableTexturing).size(), 0u);
}

TEST_F(InputAreaTest, AnEmptyFocusedFieldDrawsOnlyTheCaretAtTheLeft) {
    focus();
    area->render(r);
    EXPECT_EQ(drawn(r), (std::vector<std::string>{
                            "style none", "resetDrawState", "disableTexturing",
                            "color [1.00, 0.00, 0.00, 1.00]", "rect [0.00, 0.00] [1.00, 15.00]"}));
    EXPECT_TRUE(r.vertices.empty());
}

TEST_F(InputAreaTest, ASelectionStartingInsideTheRunIsDrawnFromItsStart) {
    place("fo^o b|ar");
    area->caretWidth = 2;
    focus();
    place("fo^o b|ar");  // the focus selected everything: this selection again
    area->render(r);
    const std::vector<test::Call> rects = r.callsOf(Op::Rect);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, Rect(2 * adv, 0, 5 * adv, 15));
    EXPECT_EQ(rects[1].rect, Rect(5 * adv, 0, 5 * adv + 2, 15));
}

TEST_F(InputAreaTest, WithoutATextInputStyleTheCaretBlinksEveryTenthOfASecond) {
    pass(1.0f);
    EXPECT_TRUE(area->caretOn);  // no focus, no blinking
    focus();
    EXPECT_EQ(area->blinkRate(), 10.0f);
    pass(0.09f);
    EXPECT_TRUE(area->caretVisible());
    pass(0.02f);
    EXPECT_FALSE(area->caretVisible());
    pass(0.09f);
    EXPECT_FALSE(area->caretVisible());
    pass(0.02f);
    EXPECT_TRUE(area->caretVisible());
    pass(0.05f);
    type(KeySym::Left);  // a key shows the caret at once and starts the phase again
    EXPECT_TRUE(area->caretVisible());
    EXPECT_EQ(area->blinkTime, 0.0f);
    // Only on the way up.
    TimeUpdateEvent down(0.5f);
    down.goingDown = true;
    area->handleEvent(down);
    EXPECT_TRUE(area->caretVisible());
}

TEST_F(InputAreaTest, WithATextInputStyleTheCaretBlinksAtItsRateInItsColour) {
    auto style = std::make_shared<Style>();
    TextInputStyle input;
    input.caretColor = vec4(0, 1, 0, 1);
    input.selectionBgColor = vec4(0, 0, 1, 0.25f);
    style->textInput.set(input);
    style->color.set(vec4(0.5f, 0.5f, 0.5f, 1));
    area->registerStyle("normal", style);
    area->enableStyle("normal");
    place("foo|");
    focus();
    EXPECT_FLOAT_EQ(area->blinkRate(), 1.3f);
    pass(0.75f);
    EXPECT_TRUE(area->caretVisible());
    pass(0.03f);
    EXPECT_FALSE(area->caretVisible());
    pass(0.77f);
    EXPECT_TRUE(area->caretVisible());
    area->render(r);
    std::vector<std::string> colours;
    for (const test::Call& c : r.callsOf(Op::Color)) colours.push_back(r.describe(c));
    EXPECT_EQ(colours, (std::vector<std::string>{"color [0.00, 0.00, 1.00, 0.25]",
                                                 "color [0.50, 0.50, 0.50, 1.00]",
                                                 "color [0.00, 1.00, 0.00, 1.00]"}));
}

TEST_F(InputAreaTest, AHeldKeyRepeatsHalfASecondAfterThePressTwentyTimesASecond) {
    focus();
    const auto hold = [&](float seconds) {
        for (float t = 0; t + 0.005f < seconds; t += 0.01f) pass(0.01f);
        return area->textAsUtf8();
    };
    key(keySymOf('x'), true, 'x');
    EXPECT_EQ(hold(0.49f), "x");
    EXPECT_EQ(hold(0.07f), "xx");   // 0.56 s
    EXPECT_EQ(hold(0.05f), "xxx");  // 0.61 s
    // Another key released with the same modifiers: the repeat goes on.
    key(keySymOf('y'), false, 'y');
    EXPECT_EQ(hold(0.05f), "xxxx");
    // A long frame makes every repeat that fell due.
    pass(0.2f);
    EXPECT_EQ(area->textAsUtf8(), "xxxxxxxx");
    // A release with other modifiers stops it.
    key(KeySym::Shift_L, false, none, shift);
    EXPECT_EQ(hold(1.0f), "xxxxxxxx");

    // Its own release stops it, and so does the loss of the focus.
    key(KeySym::BackSpace, true);
    EXPECT_EQ(hold(0.56f), "xxxxxx");
    key(KeySym::BackSpace, false);
    EXPECT_EQ(hold(1.0f), "xxxxxx");
    key(keySymOf('z'), true, 'z');
    unfocus();
    EXPECT_EQ(hold(1.0f), "xxxxxxz");
}

// Any values in the edit state, then drawing, a click and a key: nothing reads outside the
// text (the sanitizers watch), and the text holds only what was typed.
TEST_F(InputAreaTest, EditStateOfAnyValueNeverReadsOutsideTheText) {
    std::mt19937 random(29);
    const std::int32_t extremes[] = {INT_MIN, -1000, -1, 0, 1, 3, 7, 8, 100, INT_MAX};
    const auto any = [&]() -> std::int32_t {
        if (random() % 2 == 0) return extremes[random() % std::size(extremes)];
        return static_cast<std::int32_t>(random() % 24) - 4;
    };
    const KeySym keys[] = {KeySym::Left,   KeySym::Right,     KeySym::Home,  KeySym::End,
                           KeySym::Delete, KeySym::BackSpace, keySymOf('d'), keySymOf('x')};
    const std::uint32_t mods[] = {0, shift, control, alt};
    for (int round = 0; round < 400; ++round) {
        area->text(std::u32string(random() % 12, U'w'));
        area->overrideSizeForFrame(vec2(static_cast<float>(random() % 100), 15));
        area->caret = any();
        area->anchor = any();
        area->visibleStart = any();
        area->visibleEnd = any();
        area->caretWidth = random() % 3 == 0 ? any() : 1;
        area->selecting = random() % 2 == 0;
        if (random() % 2 == 0) focus();
        area->render(r);
        click(static_cast<float>(random() % 120) - 10);
        const std::size_t k = random() % std::size(keys);
        type(keys[k], keys[k] == keySymOf('x') ? 'x' : none, mods[random() % std::size(mods)]);
        area->render(r);
        EXPECT_EQ(area->text().find_first_not_of(U"wx"), std::u32string::npos);
        r.clearLog();
    }
}

// Fields in a configured tree, with frames and scripted input records: main (0, 0)-(80, 30)
// holds field (0, 0)-(80, 15) and, below it, styled, whose style has a text-input part.
class InputAreaFrames : public ::testing::Test {
protected:
    InputAreaFrames() {
        d.useConfig(R"(
new Group main {
    new InputArea field { fontFace = "DejaVuSansMono.ttf"; size = 80 15; }
    new InputArea styled {
        fontFace = "DejaVuSansMono.ttf";
        size = 80 15;
        style.normal = { textInput = { caretColor = green; } }
    }
})");
        d.quietFrame();
    }

    InputArea& area(const char* name = "field") {
        return dynamic_cast<InputArea&>(*d.gui.root()->find(std::string("main.") + name));
    }
    void frame(double seconds = 0.01) { d.quietFrame({}, seconds); }
    // A left click at (x, y), delivered in one frame.
    void clickAt(int x, int y) {
        in.move(x, y).press().release();
        frame();
    }
    void typeKeys(std::string_view s) {
        for (const char c : s) {
            in.key(keySymOf(c), true, static_cast<unsigned char>(c))
                .key(keySymOf(c), false, static_cast<unsigned char>(c));
        }
        frame();
    }
    void typeKey(KeySym k, std::uint32_t mods = 0) {
        in.key(k, true, none, mods).key(k, false, none, mods);
        frame();
    }
    // Whether the last frame drew the caret of the field, and in which colour.
    std::string caretDrawn(const char* name = "field") {
        const Widget* w = &area(name);
        std::string colour = "none";
        std::string out = "none";
        for (const test::Call& c : d.renderer.calls) {
            if (c.widget != w) continue;
            if (c.op == Op::Color) colour = d.renderer.describe(c);
            if (c.op == Op::DisableTexturing) out = "";
            if (c.op == Op::Rect && out.empty()) out = colour;
        }
        d.renderer.clearLog();
        return out;
    }

    test::WidgetDriver d;
    test::InputInjector in{d.gui};
};

TEST_F(InputAreaFrames, TheFocusingClickSelectsAllAndTheNextOnePlacesTheCaret) {
    d.gui.setProperty<std::string>("main.field.text", "foo bar");
    EXPECT_FALSE(d.gui.getProperty<bool>("main.field.hasFocus"));
    clickAt(13, 7);
    EXPECT_TRUE(d.gui.getProperty<bool>("main.field.hasFocus"));
    EXPECT_EQ(shown(area()), "^foo bar|");
    clickAt(13, 7);  // between the middles of o (12) and o (20)
    EXPECT_EQ(shown(area()), "fo|o bar");
    clickAt(3, 7);
    EXPECT_EQ(shown(area()), "|foo bar");
    // The focus moves to the other field; a click on empty space takes it from both.
    clickAt(13, 22);
    EXPECT_FALSE(area().hasFocus());
    EXPECT_TRUE(area("styled").hasFocus());
    clickAt(200, 200);
    EXPECT_FALSE(area("styled").hasFocus());
}

TEST_F(InputAreaFrames, TypingEditsAndTheWordKeysOfFooBar) {
    clickAt(5, 7);
    typeKeys("foo bar");
    EXPECT_EQ(shown(area()), "foo bar|");
    typeKey(KeySym::Left, control);
    EXPECT_EQ(shown(area()), "foo |bar");
    typeKey(KeySym::End);
    in.key(KeySym::BackSpace, true, none, alt).key(KeySym::BackSpace, false, none, alt);
    frame();
    EXPECT_EQ(d.gui.getProperty<std::string>("main.field.text"), "foo ");
    EXPECT_EQ(area().caret, 4);
    // Typing over a selection replaces it.
    in.key(KeySym::Shift_L, true, none, shift);
    in.key(KeySym::Home, true, none, shift).key(KeySym::Home, false, none, shift);
    in.key(KeySym::Shift_L, false, none, shift);
    frame();
    EXPECT_EQ(shown(area()), "|foo ^");
    typeKeys("z");
    EXPECT_EQ(shown(area()), "z|");
    // Setting the text starts editing afresh.
    d.gui.setProperty<std::string>("main.field.text", "new text");
    EXPECT_EQ(shown(area()), "|new text");
}

TEST_F(InputAreaFrames, AHeldKeyRepeatsUntilItsReleaseOtherModifiersOrTheLossOfTheFocus) {
    clickAt(5, 7);
    const auto hold = [&](double seconds) {
        for (double t = 0; t + 0.005 < seconds; t += 0.01) frame(0.01);
        return d.gui.getProperty<std::string>("main.field.text");
    };
    in.key(keySymOf('x'), true, 'x');
    EXPECT_EQ(hold(0.49), "x");  // the press frame and 48 more
    EXPECT_EQ(hold(0.07), "xx");
    in.key(keySymOf('y'), false, 'y');  // another key, the same modifiers
    EXPECT_EQ(hold(0.05), "xxx");
    in.key(KeySym::Shift_L, false, none, shift);  // other modifiers
    EXPECT_EQ(hold(1.0), "xxx");

    in.key(keySymOf('x'), true, 'x');
    EXPECT_EQ(hold(0.56), "xxxxx");
    in.move(200, 200).press().release();  // the focus goes
    EXPECT_EQ(hold(1.0), "xxxxx");
}

TEST_F(InputAreaFrames, WithoutATextInputStyleTheCaretBlinksRedEveryTenthOfASecond) {
    clickAt(5, 7);  // 0.01 s of blinking in its time update
    std::vector<std::string> seen{caretDrawn()};
    for (int i = 0; i < 6; ++i) {
        frame(0.04);
        seen.push_back(caretDrawn());
    }
    const std::string red = "color [1.00, 0.00, 0.00, 1.00]";
    EXPECT_EQ(seen, (std::vector<std::string>{red, red, red, "none", "none", "none", red}));
}

TEST_F(InputAreaFrames, WithATextInputStyleTheCaretBlinksAtItsRateInItsColour) {
    clickAt(5, 22);
    std::vector<std::string> seen{caretDrawn("styled")};
    for (int i = 0; i < 8; ++i) {
        frame(0.25);
        seen.push_back(caretDrawn("styled"));
    }
    const std::string green = "color [0.00, 1.00, 0.00, 1.00]";
    EXPECT_EQ(seen, (std::vector<std::string>{green, green, green, green, "none", "none", "none",
                                              "none", green}));
}

}  // namespace
}  // namespace qk::lumera
