#pragma once
// Styling of the text, line by line. A line's styles depend only on its bytes and the state at
// its start (inside a comment or a string that an earlier line opened), so after an edit only
// the edited lines and those whose start state changes as a result need restyling.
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
    Kind kind() const noexcept { return kind_; }
    Keywords& keywords() noexcept { return keywords_; }

    // Styles n bytes of one line (without its '\n') that start in `state`; returns the state
    // at the start of the next line.
    std::int32_t styleLine(const char* text, std::size_t n, std::int32_t state,
                           std::uint8_t* styles) const;

    // Restyles the lines first to last, then the following ones as long as the state handed
    // on differs from the one they were styled with.
    void restyle(Document& doc, std::size_t first, std::size_t last) const;
    void restyleAll(Document& doc) const;

private:
    std::int32_t styleD(const unsigned char* s, std::size_t n, std::int32_t state,
                        std::uint8_t* styles) const;

    Kind kind_ = Kind::Plain;
    Keywords keywords_;
};

}  // namespace orvo
