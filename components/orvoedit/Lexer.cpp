/*
 * Gives each byte of a document a style, line by line, and remembers how far down that work is
 * done. Each line is styled from its text, the keyword lists and a start state, and yields the
 * start state of the next line, so comments and strings can span lines. Lines before styled_ are
 * up to date; ensureStyled extends that range downwards when lines are needed, and edited repairs
 * it after a change. The stored start state of line styled_ must be right whenever that line
 * exists, as styling resumes from it.
 */
#include "Lexer.hpp"

#include <algorithm>
#include <cstring>

#include "Document.hpp"
#include "orvo_abi.h"

namespace orvo {

// Replaces one list; an index out of range is ignored. Words are split at bytes up to the space,
// compared unsigned so that UTF-8 bytes do not count as separators.
void Keywords::set(int list, std::string_view words) {
    if (list < 0 || list >= count) return;
    auto& out = lists_[static_cast<std::size_t>(list)];
    out.clear();
    std::size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && static_cast<unsigned char>(words[i]) <= ' ') ++i;
        const std::size_t start = i;
        while (i < words.size() && static_cast<unsigned char>(words[i]) > ' ') ++i;
        if (i > start) out.emplace_back(words.substr(start, i - start));
    }
    // find searches by halves and needs this order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Returns the first list that holds the word, so a word in lists 1 and 3 gives 1, or -1 when none
// does.
int Keywords::find(std::string_view word) const noexcept {
    for (int k = 0; k < count; ++k) {
        const auto& list = lists_[static_cast<std::size_t>(k)];
        const auto it = std::lower_bound(
            list.begin(), list.end(), word,
            [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
        if (it != list.end() && *it == word) return k;
    }
    return -1;
}

namespace {

// Line start states of the D lexer: the construct still open, in the low byte, and its
// argument (comment depth, closing delimiter) above it.
enum State : std::int32_t {
    Default = 0,
    Comment = 1,
    CommentDoc = 2,
    Nested = 3,     // argument: depth
    String = 4,     // "...", with escapes
    Backtick = 5,   // `...`
    Raw = 6,        // r"..."
    Hex = 7,        // x"..."
    Delimited = 8,  // q"(...)": argument: the closing delimiter
};

// Nested at depth 2 packs to 3 | 2 << 8 = 515; styleD takes it apart with & 0xFF and >> 8.
constexpr std::int32_t stateOf(State kind, std::int32_t argument) { return kind | argument << 8; }

// Bytes from 0x80 up count as letters, so a multi-byte UTF-8 character stays inside one
// identifier.
bool isIdentStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isIdent(unsigned char c) { return isIdentStart(c) || isDigit(c); }
bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

unsigned char closingOf(unsigned char open) {
    switch (open) {
        case '(':
            return ')';
        case '[':
            return ']';
        case '{':
            return '}';
        case '<':
            return '>';
        default:
            return open;
    }
}

}  // namespace

std::int32_t Lexer::styleLine(const char* text, std::size_t n, std::int32_t state,
                              std::uint8_t* styles) const {
    if (kind_ == Kind::D)
        return styleD(reinterpret_cast<const unsigned char*>(text), n, state, styles);
    if (n > 0) std::memset(styles, 0, n);
    return 0;
}

// Each pass of the main loop either runs on through the open construct or, in Default, takes one
// token at i. An opener styles just its own bytes and sets kind; the next pass, or the next line,
// handles the body.
std::int32_t Lexer::styleD(const unsigned char* s, std::size_t n, std::int32_t state,
                           std::uint8_t* styles) const {
    auto at = [&](std::size_t i) -> unsigned char { return i < n ? s[i] : 0; };
    // Clamped to n because an escape at the end of a line can push i one past it.
    auto fill = [&](std::size_t from, std::size_t to, int style) {
        to = std::min(to, n);
        if (to > from) std::memset(styles + from, style, to - from);
    };
    // A string's closing quote may carry a width postfix.
    auto postfix = [&](std::size_t j) {
        const unsigned char c = at(j);
        return (c == 'c' || c == 'w' || c == 'd') ? j + 1 : j;
    };

    std::size_t i = 0;
    State kind = static_cast<State>(state & 0xFF);
    std::int32_t argument = state >> 8;
    while (i < n) {
        const std::size_t start = i;
        switch (kind) {
            case Comment:
            case CommentDoc: {
                while (i < n && !(s[i] == '*' && at(i + 1) == '/')) ++i;
                const int style = kind == Comment ? ORVO_D_COMMENT : ORVO_D_COMMENT_DOC;
                if (i < n) {
                    i += 2;
                    kind = Default;
                }
                fill(start, i, style);
                continue;
            }
            case Nested: {
                // For "/+ a /+ b +/ c +/" the depth goes 1, 2, 1, 0, and the comment ends only at
                // the second "+/".
                while (i < n && argument > 0) {
                    if (s[i] == '/' && at(i + 1) == '+') {
                        ++argument;
                        i += 2;
                    } else if (s[i] == '+' && at(i + 1) == '/') {
                        --argument;
                        i += 2;
                    } else {
                        ++i;
                    }
                }
                if (argument == 0) kind = Default;
                fill(start, i, ORVO_D_COMMENT_NESTED);
                continue;
            }
            case String:
            case Backtick:
            case Raw:
            case Hex:
            case Delimited: {
                const unsigned char quote = kind == Backtick ? '`' : '"';
                bool closed = false;
                while (i < n) {
                    // Only "..." strings have escapes; in the other kinds a backslash is an
                    // ordinary byte. As the last byte of a line it leaves the string open.
                    if (kind == String && s[i] == '\\') {
                        i += 2;
                    } else if (kind == Delimited) {
                        // A quote alone does not end this kind: in q"(a"b)" the one after a is
                        // passed over, since no ')' stands before it.
                        if (s[i] == argument && at(i + 1) == '"') {
                            i += 2;
                            closed = true;
                            break;
                        }
                        ++i;
                    } else if (s[i] == quote) {
                        ++i;
                        closed = true;
                        break;
                    } else {
                        ++i;
                    }
                }
                if (closed) {
                    i = postfix(i);
                    kind = Default;
                }
                fill(start, i, ORVO_D_STRING);
                continue;
            }
            case Default:
                break;
        }

        const unsigned char c = s[i];
        const unsigned char next = at(i + 1);
        if (c == '/' && next == '/') {
            // "///" opens a documentation comment, "////" a plain one.
            const bool doc = at(i + 2) == '/' && at(i + 3) != '/';
            fill(i, n, doc ? ORVO_D_COMMENT_DOC : ORVO_D_COMMENT_LINE);
            i = n;
        } else if (c == '/' && next == '*') {
            const bool doc = at(i + 2) == '*' && at(i + 3) != '/';
            kind = doc ? CommentDoc : Comment;
            fill(i, i + 2, doc ? ORVO_D_COMMENT_DOC : ORVO_D_COMMENT);
            i += 2;
        } else if (c == '/' && next == '+') {
            kind = Nested;
            argument = 1;
            fill(i, i + 2, ORVO_D_COMMENT_NESTED);
            // A dot after another dot starts no number, so "1..2" gives 1, two operators and 2.
            i += 2;
        } else if (isDigit(c) || (c == '.' && isDigit(next) && (i == 0 || s[i - 1] != '.'))) {
            const bool hex = c == '0' && (next == 'x' || next == 'X');
            bool dot = c == '.';
            std::size_t j = i + 1;
            while (j < n) {
                const unsigned char d = s[j];
                const unsigned char before = s[j - 1];
                if (isIdent(d) && d < 0x80) {
                    ++j;
                } else if (d == '.' && !dot && isDigit(at(j + 1))) {
                    // Takes one dot at most, and only before a digit, so the range in "1..2" is
                    // left alone.
                    dot = true;
                    // A sign belongs to the number right after its exponent letter: "1e+5" is one
                    // number, but "0x1e+5" stops at the plus, as e is a hex digit there.
                    ++j;
                } else if ((d == '+' || d == '-') && (hex ? (before == 'p' || before == 'P')
                                                          : (before == 'e' || before == 'E'))) {
                    ++j;
                } else {
                    break;
                }
            }
            fill(i, j, ORVO_D_NUMBER);
            i = j;
        } else if (c == '"' || c == '`') {
            kind = c == '"' ? String : Backtick;
            fill(i, i + 1, ORVO_D_STRING);
            ++i;
        } else if ((c == 'r' || c == 'x') && next == '"') {
            // Tested before identifiers, which would otherwise swallow the prefix letter.
            kind = c == 'r' ? Raw : Hex;
            fill(i, i + 2, ORVO_D_STRING);
            i += 2;
        } else if (c == 'q' && next == '"' && i + 2 < n) {
            kind = Delimited;
            // q"( stores ')' as the argument, 41, so a line that leaves it open returns 8 | 41 <<
            // 8 = 10504.
            argument = closingOf(s[i + 2]);
            fill(i, i + 3, ORVO_D_STRING);
            i += 3;
        } else if (c == '\'') {
            // Steps over escapes, so '\'' is one literal of four bytes. An unclosed one ends with
            // the line and carries nothing over.
            std::size_t j = i + 1;
            while (j < n && s[j] != '\'') j += s[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, n);
            fill(i, j, ORVO_D_CHARACTER);
            i = j;
        } else if (isIdentStart(c)) {
            std::size_t j = i + 1;
            while (j < n && isIdent(s[j])) ++j;
            const int list =
                keywords_.find(std::string_view(reinterpret_cast<const char*>(s) + i, j - i));
            // Relies on the keyword styles being numbered in a row from ORVO_D_WORD0, in list
            // order.
            fill(i, j, list < 0 ? ORVO_D_IDENTIFIER : ORVO_D_WORD0 + list);
            i = j;
        } else if (isSpace(c) || c < 0x20 || c == 0x7F) {
            styles[i++] = ORVO_D_DEFAULT;
        } else {
            styles[i++] = ORVO_D_OPERATOR;
        }
    }
    // What a line leaves open goes on at the next one, but for a comment to its end.
    switch (kind) {
        case Default:
            return Default;
        case Nested:
        case Delimited:
            return stateOf(kind, argument);
        default:
            // Drops any argument left from an earlier construct on the line, since edited compares
            // whole states for equality.
            return kind;
    }
}

// Styles first to last inclusive, starting from the stored state of first, which must be right.
// The state after last is returned, not stored, so that edited can compare it with the old one.
std::int32_t Lexer::styleLines(Document& doc, std::size_t first, std::size_t last) const {
    std::string text;
    std::vector<std::uint8_t> styles;
    std::int32_t state = doc.lineState(first);
    for (std::size_t line = first; line <= last; ++line) {
        if (line > first) doc.setLineState(line, state);
        const std::size_t start = doc.lineStart(line);
        const std::size_t length = doc.lineEnd(line) - start;
        text.resize(length);
        styles.resize(length);
        doc.copyText(start, length, text.data());
        state = styleLine(text.data(), length, state, styles.data());
        doc.writeStyles(start, styles.data(), length);
    }
    return state;
}

void Lexer::ensureStyled(Document& doc, std::size_t last) {
    const std::size_t count = doc.lineCount();
    last = std::min(last, count - 1);
    if (styled_ > last) return;
    const std::int32_t next = styleLines(doc, styled_, last);
    // Lets the next call resume at this line.
    if (last + 1 < count) doc.setLineState(last + 1, next);
    styled_ = last + 1;
}

// Takes line numbers as they are after the edit; lineDelta is the change in line count.
void Lexer::edited(Document& doc, std::size_t first, std::size_t last, std::ptrdiff_t lineDelta) {
    const std::size_t count = doc.lineCount();
    // Nothing styled was touched, but deleted lines may have left styled_ beyond the end.
    if (first >= styled_) {
        styled_ = std::min(styled_, count);
        return;
    }
    // The styled lines past the edit moved with it.
    const std::ptrdiff_t styledAfter = static_cast<std::ptrdiff_t>(styled_) + lineDelta;
    last = std::min(last, count - 1);
    const std::int32_t next = styleLines(doc, first, last);
    const std::size_t after = last + 1;
    if (after >= count) {
        styled_ = count;
    } else if (static_cast<std::ptrdiff_t>(after) < styledAfter && doc.lineState(after) == next) {
        styled_ = std::min(static_cast<std::size_t>(styledAfter), count);
    } else {
        // The change goes on below: the lines after are styled again when they are shown.
        doc.setLineState(after, next);
        styled_ = after;
    }
}

}  // namespace orvo
