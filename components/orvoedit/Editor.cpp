/*
 * Turns host messages, keys, typed bytes, mouse events and paint requests into changes of one
 * document, its selection and its view. Partial edits count the lines first, change the text, move
 * caret and anchor, then call afterEdit, keepOnBoundaries and moveHorizontally in that order, so
 * the lexer learns of the change and no offset is left inside a character. Caret moves only set
 * followCaret_; the next paint hands it to the view and clears it. Styling is put off in the same
 * way: lines are styled when they are about to be drawn, or when the host asks.
 */
#include "Editor.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace orvo {

namespace {

// Keeps the low 24 bits of what the host passes: 0xFF123456 becomes 0x123456.
constexpr OrvoColour rgbMask = 0xFFFFFF;
constexpr std::int32_t widestMargin = 1 << 16;
constexpr std::uintptr_t widestTab = 256;
// Two presses this close in time and place make a double click.
constexpr std::uint32_t doubleClickMs = 500;
// Inclusive, and tested on each axis by itself.
constexpr std::int32_t doubleClickSlop = 3;

// Bytes from 0x80 up count as word bytes, so a UTF-8 character beyond ASCII belongs to a word by
// its first byte, even if it is a punctuation mark.
bool isWordByte(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
           b >= 0x80;
}

OrvoColour colourOf(std::uintptr_t v) { return static_cast<OrvoColour>(v) & rgbMask; }

}  // namespace

Editor::Editor(void* hostEditor) : host_(hostEditor) {}

// ---------------------------------------------------------------------------------------
// Messages

std::intptr_t Editor::message(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // Only the messages that carry a string use this; for the others lParam is a number or an
    // output buffer. The string must end in a zero byte, as its length is found by scanning.
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (msg) {
        case ORVO_MSG_INSERT_TEXT:
            if (text != nullptr) insertAt(wParam, text);
            return 0;
        case ORVO_MSG_GOTO_LINE: {
            // Lines count from 0, and a number past the end goes to the last line. lineCount() is
            // at least 1, so the subtraction cannot wrap.
            const std::size_t line = std::min<std::uintptr_t>(wParam, doc_.lineCount() - 1);
            moveHorizontally(doc_.lineStart(line), false);
            return 0;
        }
        case ORVO_MSG_TAB_WIDTH:
            // The lower bound matters: tabText divides by the tab width, so it must not be 0.
            style_.tabWidth =
                static_cast<std::int32_t>(std::clamp<std::uintptr_t>(wParam, 1, widestTab));
            view_.forgetLayouts();
            return 0;
        case ORVO_MSG_CODE_PAGE:
            // The mode changes first, because keepOnBoundaries asks the document where characters
            // start under the new rules. The half-gathered character and the dragged word belong
            // to the old ones and are dropped.
            doc_.setUtf8(wParam == ORVO_CODE_PAGE_UTF8);
            gatherer_.reset();
            wordDrag_.reset();
            keepOnBoundaries();
            view_.forgetLayouts();
            return 0;
        case ORVO_MSG_CLEAR_STYLES:
            // Overwrites every style with the default one, so a host that wants its own colours
            // per style must send them after this message.
            style_.styles.fill(style_.styles[ORVO_STYLE_DEFAULT]);
            return 0;
        case ORVO_MSG_STYLE_FORE:
            // An index outside the table is ignored, here and in the other style and margin
            // messages.
            if (wParam < ORVO_STYLE_COUNT)
                style_.styles[wParam].fore = colourOf(static_cast<std::uintptr_t>(lParam));
            return 0;
        case ORVO_MSG_STYLE_BACK:
            if (wParam < ORVO_STYLE_COUNT)
                style_.styles[wParam].back = colourOf(static_cast<std::uintptr_t>(lParam));
            return 0;
        case ORVO_MSG_SEL_BACK:
            // The colour is stored even when wParam is 0 and the flag goes off.
            style_.selectionSet = wParam != 0;
            style_.selection = colourOf(static_cast<std::uintptr_t>(lParam));
            return 0;
        case ORVO_MSG_CARET_COLOUR:
            style_.caret = colourOf(wParam);
            return 0;
        case ORVO_MSG_CARET_LINE_VISIBLE:
            style_.caretLineVisible = wParam != 0;
            return 0;
        case ORVO_MSG_CARET_LINE_BACK:
            style_.caretLineBack = colourOf(wParam);
            return 0;
        case ORVO_MSG_USE_TABS:
            useTabs_ = wParam != 0;
            return 0;
        case ORVO_MSG_SET_TEXT:
            setText(text != nullptr ? std::string_view(text) : std::string_view());
            return 0;
        case ORVO_MSG_GET_TEXT:
            return getText(wParam, reinterpret_cast<char*>(lParam));
        case ORVO_MSG_TEXT_LENGTH:
            return static_cast<std::intptr_t>(doc_.length());
        case ORVO_MSG_MARGIN_TYPE:
            if (wParam < ORVO_MARGIN_COUNT)
                style_.margins[wParam].type = static_cast<std::int32_t>(lParam);
            return 0;
        case ORVO_MSG_MARGIN_WIDTH:
            if (wParam < ORVO_MARGIN_COUNT)
                style_.margins[wParam].width =
                    static_cast<std::int32_t>(std::clamp<std::intptr_t>(lParam, 0, widestMargin));
            return 0;
        case ORVO_MSG_SEL_ALPHA:
            style_.selectionAlpha =
                static_cast<std::int32_t>(std::min<std::uintptr_t>(wParam, 255));
            return 0;
        case ORVO_MSG_LEXER:
            // Any value other than the D lexer selects plain text. Styles and states made by the
            // former kind no longer hold, hence the invalidate.
            lexer_.setKind(wParam == ORVO_LEXER_D ? Lexer::Kind::D : Lexer::Kind::Plain);
            lexer_.invalidate();
            return 0;
        case ORVO_MSG_COLOURISE: {
            // Styling is done when lines are shown; this asks for it up to the end now.
            if (wParam > doc_.length()) return 0;
            // A negative lParam means the end of the text. wParam is only checked against the
            // length; it does not choose where styling starts.
            const std::size_t end = lParam < 0
                                        ? doc_.length()
                                        : std::min(static_cast<std::size_t>(lParam), doc_.length());
            lexer_.ensureStyled(doc_, doc_.lineOf(end));
            return 0;
        }
        case ORVO_MSG_KEYWORDS:
            // An unknown list number is ignored, while a null string empties the list.
            if (wParam < static_cast<std::uintptr_t>(Keywords::count)) {
                lexer_.keywords().set(static_cast<int>(wParam), text != nullptr ? text : "");
                lexer_.invalidate();
            }
            return 0;
        case ORVO_MSG_SCROLL_LINES: {
            const OrvoRect client = host_.clientRectangle();
            view_.scrollBy(doc_, lParam, client.bottom - client.top);
            // The reader's scroll wins over a caret move not yet shown.
            followCaret_ = false;
            return 0;
        }
        default:
            // Among them the font, size, style bits, buffered drawing and caret policy, which
            // the host's own font and this view make moot.
            return 0;
    }
}

// Replaces the whole text and drops whatever refers to the old one: selection, scroll, wanted
// column, half-typed character and dragged word. The last click is forgotten too, so the next
// press cannot complete a double click begun on the old text.
void Editor::setText(std::string_view text) {
    sel_ = Selection{};
    doc_.setText(text);
    lexer_.invalidate();
    gatherer_.reset();
    view_.resetScroll();
    followCaret_ = false;
    wantedXPos_ = 0;
    wantedX_.reset();
    lastClickTime_.reset();
    wordDrag_.reset();
}

// size counts the closing zero byte, the result does not: for "abcdef" and a size of 5, four bytes
// and the zero are written and 4 is returned. With size 0 or no buffer nothing is written.
std::intptr_t Editor::getText(std::uintptr_t size, char* buffer) const {
    if (size == 0 || buffer == nullptr) return 0;
    const std::size_t n = std::min<std::size_t>(doc_.length(), size - 1);
    doc_.copyText(0, n, buffer);
    buffer[n] = '\0';
    return static_cast<std::intptr_t>(n);
}

// ---------------------------------------------------------------------------------------
// Edits

// Restyles what the edit touched; a drag from a double click no longer knows its word.
void Editor::afterEdit(std::size_t from, std::size_t to, std::size_t linesBefore) {
    // from and to are offsets in the text after the edit, while linesBefore must be read before
    // it. The difference is signed: replacing "a\nb" by "x" gives -1.
    wordDrag_.reset();
    lexer_.edited(
        doc_, doc_.lineOf(from), doc_.lineOf(std::min(to, doc_.length())),
        static_cast<std::ptrdiff_t>(doc_.lineCount()) - static_cast<std::ptrdiff_t>(linesBefore));
}

// An edit can join bytes on both sides of an offset into one character, and a change of mode can
// redraw the borders, so both ends are pulled back to a character start.
void Editor::keepOnBoundaries() noexcept {
    sel_.caret = doc_.charStart(std::min(sel_.caret, doc_.length()));
    sel_.anchor = doc_.charStart(std::min(sel_.anchor, doc_.length()));
}

// Text from the host goes in after a caret or anchor at the same place.
void Editor::insertAt(std::size_t pos, std::string_view text) {
    // Clamped and snapped back first, so that the host cannot split a character.
    pos = doc_.charStart(std::min(pos, doc_.length()));
    const std::size_t linesBefore = doc_.lineCount();
    doc_.insert(pos, text);
    for (std::size_t* p : {&sel_.caret, &sel_.anchor})
        if (*p > pos) *p += text.size();
    afterEdit(pos, pos + text.size(), linesBefore);
    keepOnBoundaries();
    // Passing !empty() as extend keeps a selection that the host's insert did not touch. The
    // caret's place becomes the new wanted column.
    moveHorizontally(sel_.caret, !sel_.empty());
}

// The range must lie inside the text, since the offsets below are moved by n as given. For pos 4
// and n 3, an offset of 9 becomes 6, those from 5 to 7 become 4, and 4 stays.
void Editor::eraseRange(std::size_t pos, std::size_t n) {
    const std::size_t linesBefore = doc_.lineCount();
    doc_.erase(pos, n);
    for (std::size_t* p : {&sel_.caret, &sel_.anchor}) {
        if (*p >= pos + n)
            *p -= n;
        else if (*p > pos)
            *p = pos;
    }
    afterEdit(pos, pos, linesBefore);
    keepOnBoundaries();
    moveHorizontally(sel_.caret, !sel_.empty());
}

// Serves typing, Tab, Return and deletion: an empty text just removes the selection, and an empty
// selection just inserts. The lines are counted once before both steps, so the lexer gets one net
// change.
void Editor::replaceSelection(std::string_view text) {
    const std::size_t start = sel_.start();
    const std::size_t linesBefore = doc_.lineCount();
    doc_.erase(start, sel_.end() - start);
    // Set before the insert, because the old offsets may now lie past the shortened text.
    sel_.caret = sel_.anchor = start;
    doc_.insert(start, text);
    sel_.caret = sel_.anchor = start + text.size();
    afterEdit(start, start + text.size(), linesBefore);
    keepOnBoundaries();
    moveHorizontally(sel_.caret, false);
}

std::string Editor::tabText() const {
    if (useTabs_) return "\t";
    // Spaces up to the next tab stop, counting columns as the view lays out tabs.
    const std::size_t end = sel_.start();
    // Counted to the selection's start, as the tab text will replace the selection. Each character
    // other than a tab takes one column, whatever its bytes. With a width of 4, column 5 gives 3
    // spaces and column 4 gives 4, so the result is never empty.
    std::int32_t column = 0;
    for (std::size_t p = doc_.lineStart(doc_.lineOf(end)); p < end; p = doc_.nextChar(p))
        column =
            doc_.byteAt(p) == '\t' ? (column / style_.tabWidth + 1) * style_.tabWidth : column + 1;
    return std::string(static_cast<std::size_t>(style_.tabWidth - column % style_.tabWidth), ' ');
}

// ---------------------------------------------------------------------------------------
// Caret moves

void Editor::moveCaret(std::size_t pos, bool extend) {
    // Leaves the wanted column alone, which moveLines relies on; moves that should set a new one
    // go through moveHorizontally.
    sel_.caret = pos;
    if (!extend) sel_.anchor = pos;
    followCaret_ = true;
}

void Editor::moveHorizontally(std::size_t pos, bool extend) {
    moveCaret(pos, extend);
    wantedXPos_ = pos;
    wantedX_.reset();
}

// Measures the wanted x only when it is first needed and keeps it until the next horizontal move.
// Going down from a long line through a short one thus returns to the old x on the next long line.
std::int32_t Editor::wantedX() {
    if (!wantedX_) wantedX_ = view_.xOf(doc_, style_, std::min(wantedXPos_, doc_.length()));
    return *wantedX_;
}

void Editor::moveLines(std::int64_t lines, bool extend) {
    const auto last = static_cast<std::int64_t>(doc_.lineCount() - 1);
    const auto line = static_cast<std::int64_t>(doc_.lineOf(sel_.caret));
    const auto target = static_cast<std::size_t>(std::clamp<std::int64_t>(line + lines, 0, last));
    // Already on the first or last line: the caret stays, but without extend the selection still
    // collapses to it.
    if (static_cast<std::int64_t>(target) == line) {
        moveCaret(sel_.caret, extend);
        return;
    }
    const std::int32_t x = wantedX();
    const LineLayout layout = view_.layoutFor(doc_, style_, target);
    moveCaret(doc_.lineStart(target) + layout.offsetAt(x, doc_.utf8()), extend);
}

Editor::CharClass Editor::classAt(std::size_t pos) const noexcept {
    // The end of the text counts as a line end, so a scan for a run of one class stops there.
    if (pos >= doc_.length()) return CharClass::Newline;
    const unsigned char b = doc_.byteAt(pos);
    if (b == '\n') return CharClass::Newline;
    if (b == ' ' || b == '\t') return CharClass::Space;
    return isWordByte(b) ? CharClass::Word : CharClass::Punctuation;
}

// To the start of the next word: past the rest of this one and the blanks after it; a line end
// is a stop of its own.
std::size_t Editor::wordRight(std::size_t pos) const noexcept {
    const std::size_t n = doc_.length();
    if (pos >= n) return n;
    const CharClass c = classAt(pos);
    if (c == CharClass::Newline) return pos + 1;
    // In "foo  bar" a start at 1 runs over the word to 3 and then over the blanks to 5. A start on
    // a blank skips only the blanks.
    if (c != CharClass::Space)
        while (pos < n && classAt(pos) == c) pos = doc_.nextChar(pos);
    while (pos < n && classAt(pos) == CharClass::Space) pos = doc_.nextChar(pos);
    return pos;
}

// Mirror of wordRight: blanks first, then the word, so in "foo  bar" 5 goes to 0. Right after a
// newline it steps over that newline only.
std::size_t Editor::wordLeft(std::size_t pos) const noexcept {
    if (pos == 0) return 0;
    if (classAt(doc_.prevChar(pos)) == CharClass::Newline) return doc_.prevChar(pos);
    while (pos > 0 && classAt(doc_.prevChar(pos)) == CharClass::Space) pos = doc_.prevChar(pos);
    if (pos == 0) return 0;
    const CharClass c = classAt(doc_.prevChar(pos));
    // The blanks were the indent of a line: stop at its start and do not cross into the line
    // above.
    if (c == CharClass::Newline) return pos;
    while (pos > 0 && classAt(doc_.prevChar(pos)) == c) pos = doc_.prevChar(pos);
    return pos;
}

// ---------------------------------------------------------------------------------------
// Keys and typed text

bool Editor::keyDown(std::int32_t key, bool shift, bool ctrl) {
    const std::size_t caret = sel_.caret;
    switch (key) {
        case ORVO_KEY_LEFT:
            moveHorizontally(ctrl ? wordLeft(caret) : doc_.prevChar(caret), shift);
            break;
        case ORVO_KEY_RIGHT:
            moveHorizontally(ctrl ? wordRight(caret) : doc_.nextChar(caret), shift);
            break;
        case ORVO_KEY_UP:
            moveLines(-1, shift);
            break;
        case ORVO_KEY_DOWN:
            moveLines(1, shift);
            break;
        case ORVO_KEY_HOME:
            moveHorizontally(ctrl ? 0 : doc_.lineStart(doc_.lineOf(caret)), shift);
            break;
        case ORVO_KEY_END:
            moveHorizontally(ctrl ? doc_.length() : doc_.lineEnd(doc_.lineOf(caret)), shift);
            break;
        case ORVO_KEY_PRIOR:
        case ORVO_KEY_NEXT: {
            const OrvoRect client = host_.clientRectangle();
            const auto rows =
                static_cast<std::int64_t>(view_.linesOnScreen(client.bottom - client.top));
            const std::int64_t lines = key == ORVO_KEY_PRIOR ? -rows : rows;
            // View and caret move by the same number of lines, so that the caret tends to keep its
            // place on screen.
            view_.scrollBy(doc_, lines, client.bottom - client.top);
            moveLines(lines, shift);
            break;
        }
        case ORVO_KEY_DELETE:
            if (!sel_.empty())
                replaceSelection({});
            else if (caret < doc_.length())
                eraseRange(caret, doc_.nextChar(caret) - caret);
            break;
        case ORVO_KEY_BACK:
            if (!sel_.empty()) {
                replaceSelection({});
            } else if (caret > 0) {
                // Goes back a whole character: in UTF-8 mode one press after E2 82 AC removes
                // three bytes.
                const std::size_t before = doc_.prevChar(caret);
                eraseRange(before, caret - before);
            }
            break;
        case ORVO_KEY_TAB:
            replaceSelection(tabText());
            break;
        case ORVO_KEY_RETURN:
            replaceSelection("\n");
            break;
        // These do nothing but still count as handled, so the result is true.
        case ORVO_KEY_ESCAPE:
        case ORVO_KEY_INSERT:
            break;
        default:
            // Returns before the gatherer is reset, so a key that is no command leaves a
            // half-typed character intact.
            return false;
    }
    // A command between the bytes of a typed character breaks the character.
    gatherer_.reset();
    return true;
}

void Editor::addChars(const char* bytes, std::uint32_t length) {
    if (bytes == nullptr) return;
    for (std::uint32_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!doc_.utf8()) {
            // Control bytes are dropped here; Tab, Return and Back do their work in keyDown.
            if (b >= 0x20 && b != 0x7F) replaceSelection(std::string_view(bytes + i, 1));
            continue;
        }
        // A result above 0 means a character is complete. The gatherer outlives the call, so a
        // character may arrive split over several calls. The first one replaces the selection, and
        // the later ones find it empty and are appended.
        const int n = gatherer_.feed(b);
        if (n > 0)
            replaceSelection(std::string_view(reinterpret_cast<const char*>(gatherer_.character),
                                              static_cast<std::size_t>(n)));
    }
}

// ---------------------------------------------------------------------------------------
// Mouse

void Editor::buttonDown(OrvoPoint p, std::uint32_t time, bool shift) {
    // The caret is about to move, and the bytes of one character must not end up in two places.
    gatherer_.reset();
    const std::size_t pos = view_.positionAt(doc_, style_, p);
    const bool twice = !shift && lastClickTime_ && time - *lastClickTime_ <= doubleClickMs &&
                       std::abs(p.x - lastClick_.x) <= doubleClickSlop &&
                       std::abs(p.y - lastClick_.y) <= doubleClickSlop;
    if (twice) {
        // The word (or run of blanks or punctuation) under the point.
        std::size_t probe = pos;
        // A press at the end of a line takes the run before it. On an empty line there is none, so
        // start and end stay equal and nothing is selected.
        if (classAt(pos) == CharClass::Newline && pos > 0 &&
            classAt(doc_.prevChar(pos)) != CharClass::Newline)
            probe = doc_.prevChar(pos);
        const CharClass c = classAt(probe);
        std::size_t start = probe;
        std::size_t end = probe;
        if (c != CharClass::Newline) {
            while (start > 0 && classAt(doc_.prevChar(start)) == c) start = doc_.prevChar(start);
            while (end < doc_.length() && classAt(end) == c) end = doc_.nextChar(end);
        }
        // Anchor at the start, caret at the end: in "foo bar" a double click at 5 selects 4 to 7.
        moveHorizontally(start, false);
        moveHorizontally(end, true);
        wordDrag_.emplace(start, end);
        // Forgotten, so a third quick press counts as a first one.
        lastClickTime_.reset();
    } else {
        wordDrag_.reset();
        moveHorizontally(pos, shift);
        lastClickTime_ = time;
        lastClick_ = p;
    }
    // The capture also marks the drag as running: buttonMove and buttonUp do nothing without it.
    host_.setMouseCapture(true);
}

void Editor::buttonMove(OrvoPoint p) {
    if (!host_.hasMouseCapture()) return;
    const std::size_t pos = view_.positionAt(doc_, style_, p);
    if (wordDrag_) {
        // The anchor switches sides so that the word stays selected. For a word from 4 to 7,
        // dragging to 2 selects 2 to 7, dragging to 9 selects 4 to 9, and anywhere inside gives
        // back 4 to 7.
        const auto [start, end] = *wordDrag_;
        if (pos < start) {
            sel_.anchor = end;
        } else if (pos > end) {
            sel_.anchor = start;
        } else {
            sel_.anchor = start;
            if (sel_.caret != end) moveHorizontally(end, true);
            return;
        }
    }
    // A move within the same character changes nothing, so it does not ask the view to follow the
    // caret again.
    if (pos != sel_.caret) moveHorizontally(pos, true);
}

void Editor::buttonUp(OrvoPoint p) {
    if (!host_.hasMouseCapture()) return;
    // Takes in the release point while the capture is still held, as buttonMove would ignore it
    // afterwards.
    buttonMove(p);
    host_.setMouseCapture(false);
    wordDrag_.reset();
}

// ---------------------------------------------------------------------------------------
// Paint

void Editor::paint(void* hostSurface, OrvoRect area) {
    if (hostSurface == nullptr) return;
    const Surface surface(hostSurface);
    const View::Lines lines =
        view_.beginPaint(surface, host_, doc_, style_, sel_, followCaret_, area);
    // lines.end is exclusive. The styles must be ready before finishPaint draws, but beginPaint
    // has to come first, as it settles which lines are shown.
    if (lines.end > lines.first) lexer_.ensureStyled(doc_, lines.end - 1);
    view_.finishPaint(surface, doc_, style_, sel_, focused_, lines);
    // Cleared only now that beginPaint has used it, so a later scroll by the reader is not pulled
    // back to the caret.
    followCaret_ = false;
    // Now measured, if its line is on screen.
    wantedX();
}

}  // namespace orvo
