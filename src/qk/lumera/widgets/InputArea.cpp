/*
 * Edits, scrolls and draws one line of text. Key presses and timed repeats both end in processKey,
 * which moves the caret through setCaret or changes the text through insertText and
 * deleteSelection. Those operations then refit the visible run, measuring glyphs with walk, so
 * init must have set the font first. Caret, anchor and the run's two ends are shared by all of
 * these steps. A resize only sets a flag, which render and handleClick act on before they use the
 * run.
 */
#include "qk/lumera/widgets/InputArea.hpp"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "qk/lumera/Config.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera {

namespace {

// Each mask joins two bits and processKey tests for a nonzero overlap, so either bit alone counts
// as the modifier.
constexpr std::uint32_t shiftBits = 0x1 | 0x2;
constexpr std::uint32_t controlBits = 0x40 | 0x80;
constexpr std::uint32_t altBits = 0x100 | 0x200;
constexpr char32_t replacement = U'\uFFFD';

// The characters of a UTF-8 text; each byte that starts no valid sequence is one U+FFFD.
std::u32string decodeLeniently(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    // No step in the loop header: decodeUtf8 moves i past each character it reads.
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        try {
            out += decodeUtf8(utf8, i);
        } catch (const Utf8Exception&) {
            out += replacement;
            // Going on one byte after the failed start, wherever the decoder left i, gives one
            // replacement per bad byte and makes sure the loop advances.
            i = at + 1;
        }
    }
    return out;
}

// Appends c as UTF-8; what is no Unicode scalar value (a surrogate, beyond 10FFFF) as U+FFFD.
void appendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes, for example U+20AC: 20AC >> 12 is 2, giving E2, then 82 and AC from the two
        // lower groups of six bits.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Unicode's letters, digits and blanks, as the C library's UTF-8 locale classifies them;
// null where that locale is not installed.
locale_t unicodeClassification() {
    // Made on the first call and kept for the rest of the run, a null result included, so a
    // missing locale is not looked up again.
    static const locale_t classification = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return classification;
}

// The class word motion crosses runs of: 0 letters and digits, 1 white space, otherwise the
// character itself (which also is what a character that cannot be classified gets).
std::uint32_t wordClass(char32_t c) {
    // ASCII is classified here without the locale, so word motion over it works the same where the
    // locale is missing.
    if (c < 0x80) {
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
            return 0;
        if (c == U' ' || (c >= U'\t' && c <= U'\r')) return 1;
        // Equal neighbours form a run and different ones do not: "--" is crossed in one go, "-+"
        // in two.
        return c;
    }
    const locale_t l = unicodeClassification();
    if (l == locale_t{}) return c;
    const auto w = static_cast<wint_t>(c);
    if (iswalnum_l(w, l)) return 0;
    if (iswspace_l(w, l)) return 1;
    return c;
}

// Pixel widths are whole numbers that may have been given any value: they are compared in
// double, where neither the sum nor the comparison with a float can go wrong.
bool fitsIn(std::int64_t px, float limit) {
    return static_cast<double>(px) <= static_cast<double>(limit);
}
bool exceeds(std::int64_t px, float limit) {
    return static_cast<double>(px) > static_cast<double>(limit);
}

}  // namespace

PropertyList& InputArea::properties() {
    static PropertyList list;
    return list;
}

void InputArea::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    // Writing goes through text(), so it also resets the caret, the selection and the visible run.
    l.add(plainProperty<std::string, InputArea>(
        "text", [](InputArea& w) { return w.textAsUtf8(); },
        [](InputArea& w, std::string s) { w.setTextFromUtf8(s); }));
    l.add(plainProperty<Font*, InputArea>(
        "font", [](InputArea& w) { return w.font(); }, [](InputArea& w, Font* f) { w.font(f); }));
    l.add(plainProperty<std::string, InputArea>(
        "fontFace", [](InputArea& w) { return w.fontFace(); },
        [](InputArea& w, std::string f) { w.fontFace(std::move(f)); }));
    l.add(plainProperty<std::int32_t, InputArea>(
        "fontSize", [](InputArea& w) { return w.fontSize(); },
        [](InputArea& w, std::int32_t s) { w.fontSize(s); }));
    l.add(readOnlyProperty<bool, InputArea>("hasFocus", [](InputArea& w) { return w.hasFocus(); }));
}

void InputArea::init() {
    Widget::init();
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
    addHandler<LoseFocusEvent>([this](LoseFocusEvent& e) { return handleLoseFocus(e); });
    addHandler<GainFocusEvent>([this](GainFocusEvent& e) { return handleGainFocus(e); });
    // minSize, walk and render use font_ without a null check, so it has to be set before any of
    // them runs.
    font(&fontMngr().getFont(fontFace_, fontSize_));
}

int InputArea::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = Widget::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

InputArea& InputArea::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

// Fonts ------------------------------------------------------------------------------------

InputArea& InputArea::fontFace(std::string face) {
    Font& f = fontMngr().getFont(face, fontSize_);  // a face that does not load changes nothing
    fontFace_ = std::move(face);
    return font(&f);
}

InputArea& InputArea::fontSize(std::int32_t size) {
    // Looked up before the size is stored, so a lookup that throws leaves the old size and font in
    // place.
    Font& f = fontMngr().getFont(fontFace_, size);
    fontSize_ = size;
    return font(&f);
}

InputArea& InputArea::font(Font* f) {
    if (f == nullptr) throwLumeraException("InputArea: the font of a text field cannot be none");
    // Kept as a plain pointer and never freed here: the font must stay alive as long as the area
    // uses it.
    font_ = f;
    return *this;
}

vec2 InputArea::minSize() { return vec2(0.0f, static_cast<float>(font_->lineSkip())); }

// Measuring --------------------------------------------------------------------------------

std::int32_t InputArea::length() const {
    // Indices are 32-bit, so a longer text is treated as if it ended at the largest of them.
    constexpr auto top = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(text_.size(), top));
}

std::int32_t InputArea::clampIndex(std::int64_t i) const {
    // Takes 64 bits so that a caller can pass a sum that would overflow an index.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, length()));
}

template <class F>
void InputArea::walk(std::int32_t from, std::int32_t to, F&& f) {
    // Both ends are clamped here, so callers may pass the public fields as they are; an empty or
    // reversed range makes no calls.
    from = clampIndex(from);
    to = clampIndex(to);
    if (from >= to) return;
    const std::u32string_view slice = std::u32string_view(text_).substr(
        static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    font_->iterGlyphs(slice, [&f](std::size_t i, char32_t, vec2i pen, Glyph& g) {
        f(static_cast<std::int32_t>(i), pen.x, g.advanceX);
    });
}

int InputArea::width(std::int32_t from, std::int32_t to) {
    int w = 0;
    // Each glyph overwrites w and the last one's right edge remains: advances of 7, 7 and 8 leave
    // 7, 14, then 22. An empty range gives 0.
    walk(from, to, [&](std::int32_t, int pen, int adv) { w = pen + adv; });
    return w;
}

void InputArea::fitEndToStart() {
    visibleStart = clampIndex(visibleStart);
    // Starts from an empty run, which is what remains if not even the first glyph fits.
    visibleEnd = visibleStart;
    const float w = size().x;
    walk(visibleStart, length(), [&](std::int32_t i, int pen, int adv) {
        // With 8-pixel glyphs and a width of 20, the edges 8 and 16 fit and 24 does not, so the
        // run gets two characters. reserve() reads visibleEnd while the walk moves it, so the
        // caret's width is added only while the caret stands at the end reached so far.
        if (fitsIn(std::int64_t{pen} + adv + reserve(), w)) visibleEnd = visibleStart + i + 1;
    });
}

void InputArea::fitStartToEnd() {
    visibleEnd = clampIndex(visibleEnd);
    visibleStart = 0;
    const float w = size().x;
    const int total = width(0, visibleEnd);
    // With the reserve: a text that fits the width exactly still leaves no room for a caret
    // at its end.
    if (!exceeds(std::int64_t{total} + reserve(), w)) return;
    // total - pen is the width from glyph i to the run's end; while that is too wide, glyph i is
    // dropped. Five 8-pixel glyphs with a 1-pixel caret at the end and a width of 20 give 41, 33
    // and 25, all too wide, then 17, so the run starts at character 3.
    walk(0, visibleEnd, [&](std::int32_t i, int pen, int) {
        if (exceeds(std::int64_t{total} + reserve() - pen, w)) visibleStart = i + 1;
    });
}

void InputArea::scrollRightToCaret() {
    caret = clampIndex(caret);
    const float lookAhead = std::trunc(size().x * 0.3f);
    // The caret is the least the run must reach; the walk below only adds characters after it.
    visibleEnd = caret;
    // At a width of 100 the look-ahead is 30 pixels, so three 8-pixel glyphs after the caret come
    // into view. fitStartToEnd then moves the start to suit the new end.
    walk(caret, length(), [&](std::int32_t i, int pen, int adv) {
        if (fitsIn(std::int64_t{pen} + adv + reserve(), lookAhead)) visibleEnd = caret + i + 1;
    });
    fitStartToEnd();
}

void InputArea::scrollLeftToCaret() {
    caret = clampIndex(caret);
    const float lookBehind = std::trunc(size().x * 0.3f);
    const int total = width(0, caret);
    // From the start whatever the run was: where all of the text before the caret fits,
    // no glyph moves the start, and the old start may lie beyond the caret.
    visibleStart = 0;
    if (!fitsIn(std::int64_t{total} + caretWidth, lookBehind)) {
        // Drops glyphs from the front until what is left before the caret fits. With the caret
        // after ten 8-pixel glyphs and 30 pixels allowed, glyph 6 still leaves 32 and is dropped,
        // so the run starts at 7 with 24 pixels before the caret.
        walk(0, caret, [&](std::int32_t i, int pen, int) {
            if (exceeds(std::int64_t{total} + reserve() - pen, lookBehind)) visibleStart = i + 1;
        });
    }
    fitEndToStart();
}

// Caret and selection -----------------------------------------------------------------------

std::pair<std::int32_t, std::int32_t> InputArea::selectionRange() const {
    return {clampIndex(std::min(caret, anchor)), clampIndex(std::max(caret, anchor))};
}

bool InputArea::hasSelection() const {
    const auto [lo, hi] = selectionRange();
    return lo < hi;
}

void InputArea::setCaret(std::int32_t p) {
    caret = clampIndex(p);
    // Outside extend mode the anchor follows the caret, so an ordinary move clears the selection.
    if (!selecting) anchor = caret;
    // The requested place decides, not the clamped one.
    if (p >= visibleEnd)
        scrollRightToCaret();
    else if (p <= visibleStart)
        scrollLeftToCaret();
}

// May ask for a place just outside the text: at caret 0 this passes -1, which setCaret clamps to 0
// but still takes as a reason to scroll left.
void InputArea::caretLeft() { setCaret(clampIndex(caret) - 1); }
void InputArea::caretRight() { setCaret(clampIndex(caret) + 1); }

void InputArea::applyPendingResize() {
    if (!sizeChanged) return;
    sizeChanged = false;
    // setCaret moves the anchor when not in extend mode, so it is put back afterwards; otherwise a
    // resize would clear the selection.
    const std::int32_t kept = anchor;
    setCaret(caret);
    anchor = kept;
    fitEndToStart();
    // The caret was placed in the old run: a run that shrank past it scrolls to it now.
    if (caret > visibleEnd || caret < visibleStart) {
        setCaret(caret);
        anchor = kept;
    }
}

void InputArea::moveWord(int d) {
    // The character the next step would cross: the one at the caret going right, the one before it
    // going left.
    const auto charAt = [&]() -> char32_t {
        const std::int32_t c = clampIndex(caret);
        if (d > 0) return c < length() ? text_[static_cast<std::size_t>(c)] : noCharacter;
        return c > 0 ? text_[static_cast<std::size_t>(c - 1)] : noCharacter;
    };
    const auto move = [&] { d > 0 ? caretRight() : caretLeft(); };
    char32_t c = charAt();
    if (c == noCharacter) {
        // At the end of the text the single step still goes through setCaret, so a selection is
        // cleared there as by any other move.
        move();
        return;
    }
    // The first character crossed sets the class. In "foo  bar" from 0, one move right stops at 3,
    // after the letters, and the next at 5, after both blanks.
    const std::uint32_t k = wordClass(c);
    do {
        move();
        c = charAt();
    } while (c != noCharacter && wordClass(c) == k);
}

// Text --------------------------------------------------------------------------------------

InputArea& InputArea::text(std::u32string t) {
    text_ = std::move(t);
    // Comes after the new text is stored, because it measures that text to fit the run.
    resetEditState();
    return *this;
}

std::string InputArea::textAsUtf8() const {
    std::string out;
    out.reserve(text_.size());
    for (const char32_t c : text_) appendUtf8(out, c);
    return out;
}

InputArea& InputArea::setTextFromUtf8(std::string_view utf8) { return text(decodeLeniently(utf8)); }

void InputArea::resetEditState() {
    caret = anchor = visibleStart = visibleEnd = 0;
    selecting = false;
    fitEndToStart();
}

void InputArea::insertText(std::u32string_view s) {
    endSelecting();
    // Inserting over a selection replaces it: the deletion leaves the caret at the selection's
    // lower end, where the new text goes.
    if (hasSelection()) deleteSelection();
    const std::int32_t at = clampIndex(caret);
    text_.insert(static_cast<std::size_t>(at), s);
    caret = clampIndex(std::int64_t{at} + static_cast<std::int64_t>(s.size()));
    anchor = caret;
    // A caret pushed past the run becomes its new end, and the start moves only as far as the
    // width demands. Otherwise the start stays and the end is refitted, since the new glyphs push
    // the later ones right.
    if (caret > visibleEnd) {
        visibleEnd = caret;
        fitStartToEnd();
    } else {
        fitEndToStart();
    }
}

void InputArea::deleteSelection() {
    const auto [lo, hi] = selectionRange();
    // Leaves extend mode so that setCaret below brings the anchor to the caret; the range was read
    // before and is not affected.
    endSelecting();
    // Both tests compare the run with the selection as they stand before the text is erased and
    // the caret moved.
    const bool endReachesIt = visibleEnd >= lo;
    const bool startBeyondIt = visibleStart > lo;
    text_.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
    // With a selection from 2 to 5, a caret at 5 becomes 5 - 3 = 2 and a caret at 2 stays. An
    // empty selection erases nothing and leaves the caret where it is.
    if (caret > lo) caret = caret < hi ? lo : caret - (hi - lo);
    setCaret(caret);
    if (endReachesIt) fitEndToStart();
    if (startBeyondIt) fitStartToEnd();
}

// Input -------------------------------------------------------------------------------------

bool InputArea::handleClick(ClickEvent& e) {
    if (e.goingDown || e.stopped) return true;
    if (ignoreNextClick) {
        ignoreNextClick = false;
        return false;
    }
    // The click is matched against the run, so the run has to suit the current width first.
    applyPendingResize();
    const std::int32_t from = clampIndex(visibleStart);
    std::int32_t n = from;
    walk(from, visibleEnd, [&](std::int32_t i, int pen, int adv) {
        // The last glyph whose middle lies left of the click wins. A glyph at 16 with advance 8
        // has its middle at 20: a click at 21 puts the caret after it, one at 19 before it.
        if (static_cast<float>(pen + adv / 2) < e.pos.x) n = from + i + 1;
    });
    setCaret(n);
    return false;
}

bool InputArea::handleKeyboard(KeyboardEvent& e) {
    if (e.goingDown || e.stopped) return true;
    const RepeatKey key{e.keySym, e.unicode, e.modifiers};
    if (e.keyDown)
        repeat.press(key);
    else
        repeat.release(key);
    // Extend mode stays on while Shift is down, so a click in that time keeps the anchor and
    // extends the selection.
    if (e.keySym == KeySym::Shift_L || e.keySym == KeySym::Shift_R)
        e.keyDown ? beginSelecting() : endSelecting();
    if (e.keyDown) processKey(e.keySym, e.unicode, e.modifiers);
    return false;
}

void InputArea::processKey(KeySym keySym, std::uint32_t character, std::uint32_t modifiers) {
    // The caret is shown at once and stays on for a full interval after each key, so it can be
    // followed while typing.
    restartBlink();
    const bool control = (modifiers & controlBits) != 0;
    const bool alt = (modifiers & altBits) != 0;
    const bool shift = (modifiers & shiftBits) != 0;
    const auto toStart = [&] {
        // Set before the move, because setCaret reads it to decide whether the anchor stays: with
        // Shift the selection grows, without it the selection is cleared.
        selecting = shift;
        setCaret(0);
    };
    const auto toEnd = [&] {
        selecting = shift;
        setCaret(length());
    };
    const auto deleteForward = [&] {
        // Without a selection one is made from the caret to the place the key reaches, so
        // deleteSelection does the erasing in either case.
        if (!hasSelection()) {
            if (alt) {
                const std::int32_t from = caret;
                moveWord(+1);
                // Set after the move, since moveWord takes the anchor along outside extend mode.
                // In "foo bar" from 0 the caret ends at 3 and the anchor returns to 0, so "foo" is
                // erased.
                anchor = from;
            } else {
                // At the end of the text this equals the caret, so the selection is empty and
                // nothing is erased.
                anchor = std::min(clampIndex(caret) + 1, length());
            }
        }
        deleteSelection();
    };
    switch (keySym) {
        case KeySym::Left:
            selecting = shift;
            control || alt ? moveWord(-1) : caretLeft();
            return;
        case KeySym::Right:
            selecting = shift;
            control || alt ? moveWord(+1) : caretRight();
            return;
        case KeySym::Home:
            return toStart();
        case KeySym::End:
            return toEnd();
        case KeySym::Delete:
            return deleteForward();
        case KeySym::BackSpace:
            if (!hasSelection()) {
                if (alt) {
                    const std::int32_t from = caret;
                    moveWord(-1);
                    anchor = from;
                } else {
                    // At the start of the text the anchor stays at 0 and nothing is erased.
                    anchor = std::max(clampIndex(caret) - 1, 0);
                }
            }
            return deleteSelection();
        default:
            break;
    }
    // Tested before the character below, so a bound letter acts as a command and is not typed. A
    // combination that matches none of these still inserts its character if it has one.
    if (keySym == keySymOf('a') && control) return toStart();
    if (keySym == keySymOf('e') && control) return toEnd();
    if (keySym == keySymOf('b') && control) return caretLeft();
    if (keySym == keySymOf('b') && alt) return moveWord(-1);
    if (keySym == keySymOf('f') && control) return caretRight();
    if (keySym == keySymOf('f') && alt) return moveWord(+1);
    if (keySym == keySymOf('d') && (control || alt)) return deleteForward();
    if (character != noCharacter) {
        const auto c = static_cast<char32_t>(character);
        insertText(std::u32string_view(&c, 1));
    }
}

bool InputArea::handleGainFocus(GainFocusEvent&) {
    // Selects the whole text: extend mode must be on while the caret goes to the end, or the
    // anchor would go with it. For "hello" the range is 0 to 5, and the next typed character
    // replaces it all.
    anchor = 0;
    beginSelecting();
    setCaret(length());
    endSelecting();
    // A click handled normally would place the caret and so clear this selection.
    ignoreNextClick = true;
    hasFocus_ = true;
    return true;
}

bool InputArea::handleLoseFocus(LoseFocusEvent&) {
    endSelecting();
    // Ends the repeat here, as the key may be released while another widget has the focus.
    repeat.stop();
    hasFocus_ = false;
    anchor = caret;
    return true;
}

// Time --------------------------------------------------------------------------------------

float InputArea::blinkRate() {
    const Style& s = style();
    return s.textInput.isSet() ? s.textInput.get().blinkRate : 10.0f;
}

void InputArea::restartBlink() {
    caretOn = true;
    blinkTime = 0;
}

void InputArea::advanceTime(float dt) {
    if (hasFocus_) {
        blinkTime += dt;
        // The rate counts toggles per second: 1.3 gives about 0.77 s between them, 10 gives 0.1 s.
        // Time beyond the interval is discarded, so one long frame toggles the caret once.
        if (blinkTime >= 1.0f / blinkRate()) {
            blinkTime = 0;
            caretOn = !caretOn;
        }
    }
    // Repeats go straight to processKey with the modifiers held at the press. Passing through
    // handleKeyboard would call press again and restart the initial delay.
    repeat.advance(dt, [&](const RepeatKey& k) { processKey(k.keySym, k.unicode, k.modifiers); });
}

bool InputArea::handleTimeUpdate(TimeUpdateEvent& e) {
    // Counted in one direction of the event only, so the same seconds are not added twice.
    if (!e.goingDown) advanceTime(e.seconds);
    return Widget::handleTimeUpdate(e);
}

// Drawing -----------------------------------------------------------------------------------

void InputArea::render(GuiRenderer& r) {
    applyPendingResize();
    const Style& s = style();
    r.style(nullptr);
    r.resetDrawState();
    const float w = size().x;
    const float h = size().y;
    // Whatever the fields hold, only the text is read: the run within it, the caret within
    // the run.
    const std::int32_t from = clampIndex(visibleStart);
    const std::int32_t to = std::max(from, clampIndex(visibleEnd));
    const std::int32_t at = std::clamp(caret, from, to);

    const auto [lo, hi] = selectionRange();
    // Drawn only where the selection overlaps the run, and before the text, so the glyphs lie on
    // top of it.
    if (lo < hi && to > lo && from < hi) {
        r.color(s.textInput.isSet() ? s.textInput.get().selectionBgColor
                                    : vec4(1.0f, 1.0f, 1.0f, 0.5f));
        const float x0 = lo <= from ? 0.0f : static_cast<float>(width(from, lo));
        float x1 = static_cast<float>(width(from, hi));
        // The selection may go on past the run. With a run of 3 to 10 and a selection of 5 to 20,
        // the width up to 20 is cut to the widget's right edge.
        if (hi >= to) x1 = std::min(x1, w);
        r.rect(Rect(x0, 0.0f, x1, h));
    }
    if (from != to) {
        r.color(s.color.isSet() ? s.color.get() : vec4(1.0f, 1.0f, 1.0f, 1.0f));
        const vec2 g = globalOffset();
        // The text is placed from the global offset cut to whole pixels, while the rectangles here
        // use the widget's own coordinates.
        vec2 pen(std::trunc(g.x), std::trunc(g.y));
        font_->printClipped(std::u32string_view(text_).substr(static_cast<std::size_t>(from),
                                                              static_cast<std::size_t>(to - from)),
                            pen);
    }
    if (caretVisible()) {
        // Measured from the run's start, so a caret at that start is drawn at x = 0.
        const auto x = static_cast<float>(width(from, at));
        r.disableTexturing();
        r.color(s.textInput.isSet() ? s.textInput.get().caretColor : vec4(1.0f, 0.0f, 0.0f, 1.0f));
        r.rect(Rect(x, 0.0f, x + static_cast<float>(caretWidth), h));
    }
}

}  // namespace qk::lumera
