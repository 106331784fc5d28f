#pragma once
// The text of one editor: UTF-8 bytes in a gap buffer, a style byte per text byte beside them,
// and the line index (where each line starts, and the lexer's state at that start). Lines end
// at '\n'; the last line has none. Positions are byte offsets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GapBuffer.hpp"

namespace orvo {

// Line starts with a pending shift: after an edit, the starts past the edited line move by the
// edit's length only when a later edit or look-up needs them to, so typing on one line does not
// rewrite the whole index.
class LineStarts {
public:
    LineStarts();

    std::size_t count() const noexcept { return starts_.size(); }
    std::size_t start(std::size_t line) const noexcept {
        const std::size_t s = starts_[line];
        return line > stepLine_ ? s + stepDelta_ : s;
    }
    // The line holding pos: the last one starting at or before it.
    std::size_t lineOf(std::size_t pos) const noexcept;

    // Moves the starts of the lines after `line` by delta bytes (modulo arithmetic: a removal
    // passes the two's complement).
    void shiftAfter(std::size_t line, std::size_t delta);
    // A new line `line` starting at pos; the lines from `line` on move up one index.
    void insert(std::size_t line, std::size_t pos);
    void reserve(std::size_t lines) { starts_.reserve(lines); }
    // Removes n lines from `line` on.
    void erase(std::size_t line, std::size_t n);
    void reset();

private:
    void moveStep(std::size_t line);

    GapBuffer<std::size_t> starts_;
    std::size_t stepLine_ = 0;   // starts past this line still lack stepDelta_
    std::size_t stepDelta_ = 0;  // modulo 2^N
};

class Document {
public:
    Document();

    std::size_t length() const noexcept { return text_.size(); }
    std::size_t lineCount() const noexcept { return lines_.count(); }
    std::size_t lineStart(std::size_t line) const noexcept { return lines_.start(line); }
    // The end of the line's text, before its '\n'.
    std::size_t lineEnd(std::size_t line) const noexcept;
    std::size_t lineOf(std::size_t pos) const noexcept { return lines_.lineOf(pos); }

    unsigned char byteAt(std::size_t pos) const noexcept {
        return static_cast<unsigned char>(text_[pos]);
    }
    std::uint8_t styleAt(std::size_t pos) const noexcept { return styles_[pos]; }
    void copyText(std::size_t pos, std::size_t n, char* out) const noexcept {
        text_.copyOut(pos, n, out);
    }
    void copyStyles(std::size_t pos, std::size_t n, std::uint8_t* out) const noexcept {
        styles_.copyOut(pos, n, out);
    }
    std::string text(std::size_t pos, std::size_t n) const;
    std::string lineText(std::size_t line) const;

    // Characters. In UTF-8 mode they follow the rules of Utf8.hpp; otherwise each byte is one.
    void setUtf8(bool on) noexcept { utf8_ = on; }
    bool utf8() const noexcept { return utf8_; }
    std::size_t charLength(std::size_t pos) const noexcept;
    // The start of the character that holds pos (pos itself when it is a boundary).
    std::size_t charStart(std::size_t pos) const noexcept;
    std::size_t nextChar(std::size_t pos) const noexcept;
    std::size_t prevChar(std::size_t pos) const noexcept;

    // Edits; pos is clamped to the text. New text takes style 0 until it is restyled; the new
    // lines of an insert take the state 0. An insert that runs out of memory changes nothing.
    void insert(std::size_t pos, std::string_view s);
    void erase(std::size_t pos, std::size_t n);
    void setText(std::string_view s);

    void writeStyles(std::size_t pos, const std::uint8_t* styles, std::size_t n) noexcept {
        styles_.write(pos, styles, n);
    }
    // The lexer's state at the start of a line (line 0 always starts in state 0).
    std::int32_t lineState(std::size_t line) const noexcept { return states_[line]; }
    void setLineState(std::size_t line, std::int32_t state) noexcept { states_.at(line) = state; }

private:
    GapBuffer<char> text_;
    GapBuffer<std::uint8_t> styles_;
    LineStarts lines_;
    GapBuffer<std::int32_t> states_;
    bool utf8_ = true;
};

}  // namespace orvo
