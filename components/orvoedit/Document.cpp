/*
 * Edits a text held as bytes and keeps a style byte per text byte, the start of each line and a
 * state per line in step with it. An edit looks up its lines in the old index before it changes
 * anything. The index puts off moving the starts behind an edit: one pending shift covers the
 * lines past stepLine_, and it is settled only for the starts that this border passes over.
 */
#include "Document.hpp"

#include <algorithm>

#include "Utf8.hpp"

namespace orvo {

LineStarts::LineStarts() { reset(); }

void LineStarts::reset() {
    starts_.clear();
    const std::size_t zero = 0;
    starts_.insert(0, &zero, 1);
    stepLine_ = 0;
    stepDelta_ = 0;
}

std::size_t LineStarts::lineOf(std::size_t pos) const noexcept {
    std::size_t lo = 0;
    std::size_t hi = count() - 1;
    while (lo < hi) {
        // Rounded up: with lo = 0 and hi = 1, rounding down would give mid = 0, and lo = mid would
        // loop for ever.
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (start(mid) <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void LineStarts::moveStep(std::size_t line) {
    const std::size_t last = count() - 1;
    line = std::min(line, last);
    if (stepDelta_ != 0) {
        if (line > stepLine_) {
            for (std::size_t i = stepLine_ + 1; i <= line; ++i) starts_.at(i) += stepDelta_;
        } else {
            for (std::size_t i = line + 1; i <= std::min(stepLine_, last); ++i)
                starts_.at(i) -= stepDelta_;
        }
    }
    stepLine_ = line;
    // Nothing lies past the last line: the pending shift is spent.
    if (stepLine_ == last) stepDelta_ = 0;
}

void LineStarts::shiftAfter(std::size_t line, std::size_t delta) {
    if (line + 1 >= count()) return;
    moveStep(line);
    stepDelta_ += delta;
}

void LineStarts::insert(std::size_t line, std::size_t pos) {
    // line must be at least 1, or line - 1 would wrap.
    moveStep(line - 1);
    // The new start lies past stepLine_, so it is stored without the pending shift.
    const std::size_t stored = pos - stepDelta_;
    starts_.insert(line, &stored, 1);
}

void LineStarts::erase(std::size_t line, std::size_t n) {
    if (n == 0) return;
    moveStep(line - 1);
    starts_.erase(line, n);
    if (stepLine_ + 1 >= count()) stepDelta_ = 0;
}

Document::Document() {
    const std::int32_t zero = 0;
    states_.insert(0, &zero, 1);
}

std::size_t Document::lineEnd(std::size_t line) const noexcept {
    return line + 1 < lineCount() ? lineStart(line + 1) - 1 : length();
}

std::string Document::text(std::size_t pos, std::size_t n) const {
    std::string out(n, '\0');
    text_.copyOut(pos, n, out.data());
    return out;
}

std::string Document::lineText(std::size_t line) const {
    const std::size_t start = lineStart(line);
    return text(start, lineEnd(line) - start);
}

std::size_t Document::charLength(std::size_t pos) const noexcept {
    const std::size_t n = length();
    if (pos >= n) return 0;
    if (!utf8_) return 1;
    unsigned char bytes[4];
    const std::size_t available = std::min<std::size_t>(4, n - pos);
    text_.copyOut(pos, available, reinterpret_cast<char*>(bytes));
    return static_cast<std::size_t>(utf8::charLength(bytes, available));
}

std::size_t Document::charStart(std::size_t pos) const noexcept {
    if (pos >= length()) return length();
    if (!utf8_ || !utf8::isContinuation(byteAt(pos))) return pos;
    for (std::size_t k = 1; k <= 3 && k <= pos; ++k) {
        const unsigned char b = byteAt(pos - k);
        if (utf8::isContinuation(b)) continue;
        // A lead byte counts only if its character reaches pos: asked at the last byte of E2 82
        // AC, k = 2 finds E2 with length 3. Otherwise the continuation byte stands as its own
        // character.
        if (static_cast<std::size_t>(utf8::leadLength(b)) > k && charLength(pos - k) > k)
            return pos - k;
        return pos;
    }
    return pos;
}

std::size_t Document::nextChar(std::size_t pos) const noexcept {
    return pos >= length() ? length() : pos + charLength(pos);
}

std::size_t Document::prevChar(std::size_t pos) const noexcept {
    if (pos == 0) return 0;
    return charStart(std::min(pos, length()) - 1);
}

void Document::insert(std::size_t pos, std::string_view s) {
    if (s.empty()) return;
    pos = std::min(pos, length());
    const std::size_t line = lineOf(pos);
    // Room first, in every buffer, so that the text, its styles and its lines stay in step.
    const auto lines = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
    text_.reserve(s.size());
    styles_.reserve(s.size());
    lines_.reserve(lines);
    states_.reserve(lines);
    text_.insert(pos, s.data(), s.size());
    styles_.insertFill(pos, s.size(), 0);
    // The old starts move by the whole length first, then the new ones go in at their final
    // places: "a\nb" put at 0 in "xy\nz" turns the starts 0, 3 into 0, 6 and then 0, 2, 6.
    lines_.shiftAfter(line, s.size());
    std::size_t added = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') continue;
        lines_.insert(line + 1 + added, pos + i + 1);
        ++added;
    }
    states_.insertFill(line + 1, added, 0);
}

void Document::erase(std::size_t pos, std::size_t n) {
    pos = std::min(pos, length());
    n = std::min(n, length() - pos);
    if (n == 0) return;
    const std::size_t first = lineOf(pos);
    const std::size_t last = lineOf(pos + n);
    // The starts in (pos, pos + n] go with their newlines: in "ab\ncd\nef", erase(1, 3) drops the
    // start 3 and moves 6 to 3.
    lines_.erase(first + 1, last - first);
    states_.erase(first + 1, last - first);
    lines_.shiftAfter(first, 0 - n);
    text_.erase(pos, n);
    styles_.erase(pos, n);
}

void Document::setText(std::string_view s) {
    text_.clear();
    styles_.clear();
    states_.clear();
    lines_.reset();
    const std::int32_t zero = 0;
    states_.insert(0, &zero, 1);
    insert(0, s);
}

}  // namespace orvo
