#pragma once
// Styling of the text, line by line. A line's styles depend only on its bytes and the state at
// its start (inside a comment or a string that an earlier line opened). The styled lines are a
// prefix of the text that paints extend as far as they show; an edit restyles its own lines and
// keeps the prefix past them while the state handed on stays the same.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

class Document;

// The keyword lists of the lexer; a word found in several takes the lowest list.
class Keywords {
public:
    static constexpr int count = 4;

    // Replaces a list with the blank-separated words of `words`.
    void set(int list, std::string_view words);
    // The list holding word, or -1.
    int find(std::string_view word) const noexcept;

private:
    std::array<std::vector<std::string>, count> lists_;  // each sorted
};

class Lexer {
public:
    enum class Kind { Plain, D };

    void setKind(Kind kind) noexcept { kind_ = kind; }
    Keywords& keywords() noexcept { return keywords_; }

    // Styles n bytes of one line (without its '\n') that start in `state`; returns the state
    // at the start of the next line.
    std::int32_t styleLine(const char* text, std::size_t n, std::int32_t state,
                           std::uint8_t* styles) const;

    // Styling is lazy: the first styled_ lines are styled, and the start state of the next
    // one is known; a paint asks for the lines it shows.
    // Styles the lines up to and including `last`, if they are not yet.
    void ensureStyled(Document& doc, std::size_t last);
    // Nothing is styled any more (a new text, lexer or keyword list).
    void invalidate() noexcept { styled_ = 0; }
    // After an edit that left lines first to last in place of others, lineDelta more than
    // before: restyles those lines if they were styled, and keeps the styled lines after them
    // when the state handed on did not change.
    void edited(Document& doc, std::size_t first, std::size_t last, std::ptrdiff_t lineDelta);

private:
    std::int32_t styleD(const unsigned char* s, std::size_t n, std::int32_t state,
                        std::uint8_t* styles) const;
    // Styles lines first to last from the start state of `first`, writing the start states of
    // the lines after `first` up to `last`; returns the state handed to the line after last.
    std::int32_t styleLines(Document& doc, std::size_t first, std::size_t last) const;

    Kind kind_ = Kind::Plain;
    Keywords keywords_;
    std::size_t styled_ = 0;
};

}  // namespace orvo
