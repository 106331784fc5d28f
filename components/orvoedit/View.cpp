/*
 * Maps between text positions and pixels, scrolls, and draws the visible lines through the host's
 * surface. A paint runs in two steps that must come in this order: beginPaint reads metrics,
 * client area and scroll position and leaves them in members, and finishPaint measures the lines,
 * draws margins and text, and leaves the layouts in painted_. Between paints, positionAt and xOf
 * go through layoutFor, which reuses those layouts or builds one from the character widths that
 * measuring has collected. All layouts come from layOut, with a surface during a paint and without
 * one otherwise.
 */
#include "View.hpp"

#include <algorithm>
#include <limits>

#include "Document.hpp"
#include "Host.hpp"
#include "Utf8.hpp"

namespace orvo {

namespace {

// Line numbers keep this far from the right edge of their margin.
constexpr std::int32_t numberPadding = 3;
// The smallest value there is, so that taking the maximum with an entry the surface left alone
// changes nothing.
constexpr std::int32_t unwritten = std::numeric_limits<std::int32_t>::min();

// The step in bytes from one character to the next. With utf8 set, i must be below s.size(): at
// the end the length is 0 and a loop stepping by it would stand still.
std::size_t charLength(const std::string& s, std::size_t i, bool utf8) {
    if (!utf8) return 1;
    return static_cast<std::size_t>(
        utf8::charLength(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i));
}

// The bytes as the surface gets them: tabs are laid out by the editor and never printed, and
// control bytes and bytes of no character would print as the font's box glyph.
std::string displayOf(const std::string& text, bool utf8) {
    // Each replacement is one byte for one byte, so the result is as long as the text and an
    // offset into one is valid in the other; layOut and paintLine rely on this.
    std::string out = text;
    for (std::size_t i = 0; i < out.size();) {
        const auto b = static_cast<unsigned char>(out[i]);
        const std::size_t n = charLength(out, i, utf8);
        // The tab is tested first because it is itself below 0x20 and would otherwise turn into a
        // '?'.
        if (b == '\t') {
        } else if (b < 0x20 || b == 0x7F || (b >= 0x80 && n == 1)) {
            out[i] = '?';
        }
        i += n;
    }
    return out;
}

// Division in C++ rounds towards zero, this rounds down. With b = 16, a = -1 gives q = 0 and a
// remainder, so the result is -1: a point just above the client area falls in row -1, not in row
// 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Rectangles that do not meet give crossed edges, not a zero rectangle, so test the result with
// isEmpty before drawing with it.
OrvoRect intersect(OrvoRect a, OrvoRect b) {
    return OrvoRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

bool isEmpty(OrvoRect r) { return r.left >= r.right || r.top >= r.bottom; }

// The bytes of one character as a map key, first byte highest: C3 A9 becomes 0xC3A9. Four bytes
// fill the key, which is enough for the longest UTF-8 character.
std::uint32_t packed(const char* bytes, std::size_t n) {
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < n && i < 4; ++i)
        key = key << 8 | static_cast<unsigned char>(bytes[i]);
    return key;
}

// Saturates, because a plain narrowing of a far-off coordinate could wrap round to the other side
// of the screen.
std::int32_t clampToInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t ViewStyle::marginsWidth() const noexcept {
    std::int32_t sum = 0;
    for (const Margin& m : margins) sum += m.width;
    return sum;
}

std::size_t LineLayout::offsetAt(std::int32_t px, bool utf8) const noexcept {
    // Compares twice px with the sum of a character's two edges, which finds the nearer edge
    // without halving. For edges 7 and 14, px 10 gives 20 < 21 and stays before the character,
    // while px 11 gives 22 and moves on. A negative px ends at offset 0, one past the last
    // character at the text's end.
    for (std::size_t a = 0; a < text.size();) {
        const std::size_t b = a + charLength(text, a, utf8);
        if (2 * static_cast<std::int64_t>(px) < static_cast<std::int64_t>(x(a)) + x(b)) return a;
        a = b;
    }
    return text.size();
}

// -1 marks a width not seen yet; the zeros of the member's initialiser would pass for known widths
// in knownWidth.
View::View() { asciiWidths_.fill(-1); }

std::size_t View::linesOnScreen(std::int32_t clientHeight) const noexcept {
    // A partly visible row does not count: 100 pixels with lines of 16 give 6. The result is at
    // least 1 even in a tiny window, so follow can subtract it safely from a line's successor.
    const std::int32_t rows = clientHeight / std::max(1, metrics_.lineHeight());
    return static_cast<std::size_t>(std::max(1, rows));
}

void View::scrollBy(const Document& doc, std::int64_t lines, std::int32_t clientHeight) {
    const std::size_t rows = linesOnScreen(clientHeight);
    const std::size_t count = doc.lineCount();
    const auto maxTop = static_cast<std::int64_t>(count > rows ? count - rows : 0);
    const std::int64_t top = static_cast<std::int64_t>(topLine_) + lines;
    topLine_ = static_cast<std::size_t>(std::clamp<std::int64_t>(top, 0, maxTop));
}

void View::resetScroll() noexcept {
    topLine_ = 0;
    xOffset_ = 0;
}

// The scroll position is kept. Until lines are measured again, knownWidth answers with the space
// width for every character.
void View::forgetLayouts() noexcept {
    painted_.clear();
    asciiWidths_.fill(-1);
    otherWidths_.clear();
}

LineLayout View::layoutFor(const Document& doc, const ViewStyle& style, std::size_t line) const {
    LineLayout layout;
    layout.line = line;
    layout.text = doc.lineText(line);
    // The text is compared as well as the number, since an edit can change a line or shift another
    // one into its place after the paint.
    for (const LineLayout& p : painted_)
        if (p.line == line && p.text == layout.text) return p;
    layOut(layout, doc, style, nullptr);
    return layout;
}

std::size_t View::positionAt(const Document& doc, const ViewStyle& style, OrvoPoint p) const {
    const std::int64_t row =
        floorDiv(static_cast<std::int64_t>(p.y) - client_.top, std::max(1, metrics_.lineHeight()));
    const auto last = static_cast<std::int64_t>(doc.lineCount() - 1);
    const auto line = static_cast<std::size_t>(
        std::clamp(static_cast<std::int64_t>(topLine_) + row, std::int64_t{0}, last));
    const LineLayout layout = layoutFor(doc, style, line);
    const std::int64_t textLeft = static_cast<std::int64_t>(client_.left) + style.marginsWidth();
    // Undoes what painting adds: with margins of 40 and a scroll of 30, a point at 50 lies at 40
    // in the line. A point in the margin of an unscrolled view gives a negative x and so the
    // line's start.
    const std::int32_t x = clampToInt(p.x - textLeft + xOffset_);
    return doc.lineStart(line) + layout.offsetAt(x, doc.utf8());
}

std::int32_t View::xOf(const Document& doc, const ViewStyle& style, std::size_t pos) const {
    const std::size_t line = doc.lineOf(pos);
    return layoutFor(doc, style, line).x(pos - doc.lineStart(line));
}

std::int32_t View::knownWidth(const char* bytes, std::size_t n) const {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (n == 1 && b < 0x80) {
        const std::int32_t w = asciiWidths_[b];
        return w >= 0 ? w : metrics_.spaceWidth;
    }
    const auto it = otherWidths_.find(packed(bytes, n));
    return it != otherWidths_.end() ? it->second : metrics_.spaceWidth;
}

void View::learnWidths(const LineLayout& layout, bool utf8) {
    for (std::size_t a = 0; a < layout.display.size();) {
        const std::size_t n = charLength(layout.display, a, utf8);
        // A tab's width depends on where it starts, so it has no width worth remembering.
        if (layout.display[a] == '\t') {
            ++a;
            continue;
        }
        // The edge at the character's last byte less the edge before its first. Kerning can make
        // this differ from place to place; the latest measurement wins.
        const std::int32_t w = layout.after[a + n - 1] - layout.x(a);
        const auto b = static_cast<unsigned char>(layout.display[a]);
        if (n == 1 && b < 0x80)
            asciiWidths_[b] = w;
        else
            otherWidths_[packed(layout.display.data() + a, n)] = w;
        a += n;
    }
}

// Tabs go to the next multiple of the tab width in spaces; each run between tabs is measured
// whole (kerning included) by the surface, or summed from known widths without one.
void View::layOut(LineLayout& layout, const Document& doc, const ViewStyle& style,
                  const Surface* surface) const {
    const bool utf8 = doc.utf8();
    const std::size_t n = layout.text.size();
    layout.display = displayOf(layout.text, utf8);
    layout.after.assign(n, 0);
    // At least 1, since it divides below.
    const std::int32_t tab = std::max(1, style.tabWidth * metrics_.spaceWidth);
    std::vector<std::int32_t> positions;
    std::int32_t x = 0;
    for (std::size_t j = 0; j < n;) {
        if (layout.text[j] == '\t') {
            // A tab that starts exactly on a stop still moves a whole tab: with stops every 56, x
            // = 60 and x = 56 both go to 112.
            x = (x / tab + 1) * tab;
            layout.after[j++] = x;
            continue;
        }
        std::size_t k = j;
        while (k < n && layout.text[k] != '\t') ++k;
        if (surface != nullptr) {
            // Refilled for each run, because measure leaves some entries untouched and they would
            // still hold the previous run's edges.
            positions.assign(k - j, unwritten);
            surface->measure(std::string_view(layout.display).substr(j, k - j), positions.data());
            // Bytes inside a character, and characters without a glyph, keep the edge before.
            std::int32_t running = 0;
            for (std::size_t m = 0; m < k - j; ++m) {
                // For a two-byte character and a letter, positions of 8, unwritten, 15 become
                // edges 8, 8, 15, so the edges within a run never go back.
                running = std::max(running, positions[m]);
                layout.after[j + m] = x + running;
            }
        } else {
            std::int32_t edge = x;
            for (std::size_t a = j; a < k;) {
                const std::size_t len = charLength(layout.display, a, utf8);
                edge += knownWidth(layout.display.data() + a, len);
                // Every byte of the character gets its right edge, the same shape as the measured
                // branch leaves.
                for (std::size_t m = a; m < a + len; ++m) layout.after[m] = edge;
                a += len;
            }
        }
        x = layout.after[k - 1];
        j = k;
    }
}

// Unlike layoutFor it always measures afresh and also records the widths, which is what later
// layouts without a surface live on.
LineLayout View::measureLine(const Surface& surface, const Document& doc, const ViewStyle& style,
                             std::size_t line) {
    LineLayout layout;
    layout.line = line;
    layout.text = doc.lineText(line);
    layOut(layout, doc, style, &surface);
    learnWidths(layout, doc.utf8());
    return layout;
}

// Minimal vertical scroll; horizontally a quarter of the width beyond the caret, so that typing
// at the edge does not scroll at every character.
void View::follow(const LineLayout& caretLayout, const Selection& sel, const Document& doc,
                  std::int32_t textWidth, std::int32_t clientHeight) {
    const std::size_t line = caretLayout.line;
    const std::size_t rows = linesOnScreen(clientHeight);
    if (line < topLine_)
        topLine_ = line;
    else if (line >= topLine_ + rows)
        topLine_ = line - rows + 1;
    if (textWidth <= 0) return;
    const std::int32_t cx = caretLayout.x(sel.caret - doc.lineStart(line));
    // With a width of 400 and no scroll, a caret at 500 sets the offset to 500 - 400 + 1 + 100 =
    // 201 and shows at 299. The 1 keeps the caret's own pixel inside when the slack is 0.
    const std::int32_t slack = textWidth / 4;
    if (cx < xOffset_)
        xOffset_ = std::max(0, cx - slack);
    else if (cx >= xOffset_ + textWidth)
        xOffset_ = cx - textWidth + 1 + slack;
}

View::Lines View::beginPaint(const Surface& surface, const HostEditor& host, const Document& doc,
                             const ViewStyle& style, const Selection& sel, bool followCaret,
                             OrvoRect area) {
    // The host's surface keeps the clip of its last use: set it before anything else.
    surface.setClip(area);
    const OrvoRect client = host.clientRectangle();

    Metrics m;
    const std::int32_t descent = surface.descent();
    // The surface's ascent is the ascender less the descent, so adding the descent back gives the
    // height when the surface reports none.
    std::int32_t height = surface.height();
    if (height <= 0) height = surface.ascent() + descent;
    m.height = std::max(1, height);
    m.descent = std::max(0, descent);
    const std::int32_t space = surface.charWidth(' ');
    m.spaceWidth = space > 0 ? space : metrics_.spaceWidth;
    // Has to come before metrics_ is replaced, as it compares the new space width with the old
    // one.
    if (m.spaceWidth != metrics_.spaceWidth) forgetLayouts();
    metrics_ = m;
    client_ = client;
    const std::int32_t lh = m.lineHeight();
    const std::int32_t textLeft = clampToInt(std::int64_t{client.left} + style.marginsWidth());
    textLeft_ = textLeft;
    const std::int32_t clientHeight = client.bottom - client.top;

    // Following comes before the rows are worked out, because it may change topLine_.
    caretLayout_.reset();
    if (followCaret) {
        caretLayout_ = measureLine(surface, doc, style, doc.lineOf(sel.caret));
        follow(*caretLayout_, sel, doc, client.right - textLeft, clientHeight);
    }

    // Only the rows of the visible lines that meet the area are measured and drawn.
    const std::int64_t rows = (std::max(0, clientHeight) + lh - 1) / lh;
    // The area's top rounds down to a row and its bottom rounds up. With lines of 16 and an area
    // from 20 to 40, firstRow is 1 and lastRow is 55 / 16 = 3, so rows 1 and 2 are drawn.
    const std::int64_t firstRow =
        std::max<std::int64_t>(0, floorDiv(std::int64_t{area.top} - client.top, lh));
    const std::int64_t lastRow =
        std::min(rows, floorDiv(std::int64_t{area.bottom} - client.top + lh - 1, lh));
    const auto first = topLine_ + static_cast<std::size_t>(firstRow);
    // An area outside the client can put lastRow before firstRow; the maximum turns that into an
    // empty range.
    const auto end = topLine_ + static_cast<std::size_t>(std::max(firstRow, lastRow));
    area_ = area;
    return Lines{std::min(first, doc.lineCount()), std::min(end, doc.lineCount())};
}

void View::finishPaint(const Surface& surface, const Document& doc, const ViewStyle& style,
                       const Selection& sel, bool focused, Lines lines) {
    const OrvoRect area = area_;
    const OrvoRect client = client_;
    const Metrics& m = metrics_;
    const std::int32_t lh = m.lineHeight();
    const std::int32_t textLeft = textLeft_;
    painted_.clear();
    for (std::size_t line = lines.first; line < lines.end; ++line) {
        // The caret's line was already measured for the follow. Its layout holds no styles, so
        // styling between the two steps does not outdate it, but the text must not change there.
        if (caretLayout_ && caretLayout_->line == line)
            painted_.push_back(*caretLayout_);
        else
            painted_.push_back(measureLine(surface, doc, style, line));
    }
    caretLayout_.reset();
    auto rowTop = [&](const LineLayout& l) {
        return clampToInt(std::int64_t{client.top} +
                          static_cast<std::int64_t>(l.line - topLine_) * lh);
    };

    std::int64_t x = client.left;
    for (const ViewStyle::Margin& margin : style.margins) {
        if (margin.width <= 0) continue;
        const std::int32_t left = clampToInt(x);
        const std::int32_t right = clampToInt(x + margin.width);
        x += margin.width;
        const OrvoRect r = intersect(OrvoRect{left, client.top, right, client.bottom}, area);
        if (isEmpty(r)) continue;
        const bool numbers = margin.type == ORVO_MARGIN_NUMBERS;
        const ViewStyle::Style& colours =
            style.styles[numbers ? ORVO_STYLE_LINE_NUMBER : ORVO_STYLE_DEFAULT];
        // The clip of its own keeps a number wider than the margin from spilling into its
        // neighbours.
        surface.setClip(r);
        surface.fill(r, colours.back);
        if (!numbers) continue;
        for (const LineLayout& l : painted_) {
            const std::string label = std::to_string(l.line + 1);
            // Numbers are right-aligned: a right edge of 40 puts the end at 37, and a label 21
            // wide starts at 16.
            const std::int32_t end = right - numberPadding;
            const std::int32_t top = rowTop(l);
            surface.drawText(OrvoRect{end - surface.textWidth(label), top, end, top + lh},
                             top + m.height, label, colours.fore);
        }
    }

    const OrvoRect text =
        intersect(OrvoRect{textLeft, client.top, client.right, client.bottom}, area);
    if (isEmpty(text)) return;
    surface.setClip(text);
    // Covers the space below and beside the lines too, and lets paintLine skip styles whose
    // background equals the default one.
    surface.fill(text, style.styles[ORVO_STYLE_DEFAULT].back);
    for (const LineLayout& l : painted_)
        paintLine(surface, doc, style, sel, focused, l, rowTop(l), textLeft, client);
}

// Background (the caret line's band, or styles with a background of their own), selection,
// text by style runs, caret: each over the one before.
void View::paintLine(const Surface& surface, const Document& doc, const ViewStyle& style,
                     const Selection& sel, bool focused, const LineLayout& l, std::int32_t top,
                     std::int32_t textLeft, OrvoRect client) const {
    const bool utf8 = doc.utf8();
    const std::size_t start = doc.lineStart(l.line);
    const std::size_t n = l.text.size();
    const std::int32_t bottom = top + metrics_.lineHeight();
    const std::int32_t left = textLeft - xOffset_;
    const bool caretHere = doc.lineOf(sel.caret) == l.line;
    std::vector<std::uint8_t> styles(n);
    doc.copyStyles(start, n, styles.data());
    const ViewStyle::Style& base = style.styles[ORVO_STYLE_DEFAULT];

    // Runs of one style, whole characters; with tabs, a tab ends a run of its own.
    auto runEnd = [&](std::size_t a, bool splitTabs) {
        // Takes at least one character, so the loops that use it move on; a must be below n. In
        // "ab", tab, "cd" of one style, splitting gives three runs.
        std::size_t b = a;
        do {
            b += charLength(l.text, b, utf8);
        } while (b < n && styles[b] == styles[a] &&
                 !(splitTabs && (l.text[b] == '\t' || l.text[a] == '\t')));
        return b;
    };

    // The band replaces the styles' own backgrounds on this line.
    if (style.caretLineVisible && caretHere) {
        surface.fill(OrvoRect{textLeft, top, client.right, bottom}, style.caretLineBack);
    } else {
        for (std::size_t a = 0; a < n;) {
            const std::size_t b = runEnd(a, false);
            const OrvoColour back = style.styles[styles[a]].back;
            if (back != base.back)
                surface.fill(OrvoRect{left + l.x(a), top, left + l.x(b), bottom}, back);
            a = b;
        }
    }

    const std::size_t lineEnd = start + n;
    const bool newline = l.line + 1 < doc.lineCount();
    const std::size_t s = std::max(sel.start(), start);
    // The line's end counts as one more position if another line follows. For a line at 10 with 5
    // bytes and a selection from 12 to 20, s is 12 and e is 16, past lineEnd 15; the x lookup is
    // capped at lineEnd because after has no entry beyond it.
    const std::size_t e = std::min(sel.end(), lineEnd + (newline ? 1 : 0));
    if (s < e) {
        std::int32_t right = left + l.x(std::min(e, lineEnd) - start);
        // A selected line end shows as a space's width past the text.
        if (e > lineEnd) right += metrics_.spaceWidth;
        surface.fillAlpha(OrvoRect{left + l.x(s - start), top, right, bottom},
                          style.selectionColour(), style.selectionAlpha);
    }

    for (std::size_t a = 0; a < n;) {
        const std::size_t b = runEnd(a, true);
        const std::int32_t rx = left + l.x(a);
        const std::int32_t rr = left + l.x(b);
        const std::string_view run = std::string_view(l.display).substr(a, b - a);
        // Blank runs have nothing to print, and since a tab is a run of its own, this also keeps
        // tabs from the surface.
        const bool blank = run.find_first_not_of(" \t") == std::string_view::npos;
        if (!blank && rr > textLeft && rx < client.right)
            surface.drawText(OrvoRect{rx, top, rr, bottom}, top + metrics_.height, run,
                             style.styles[styles[a]].fore);
        a = b;
    }

    if (focused && caretHere) {
        const std::int32_t cx = left + l.x(sel.caret - start);
        // After scrolling away from the caret its x can lie under the margins or past the right
        // edge, where it is not drawn.
        if (cx >= textLeft && cx < client.right)
            surface.fill(OrvoRect{cx, top, cx + 1, bottom}, style.caret);
    }
}

}  // namespace orvo
