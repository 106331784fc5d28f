/*
 * Parses configuration text with two table-driven shift-reduce automata, one for the language and
 * one for the blanks and comments between its tokens. MainGrammar::run reads a token, looks up the
 * action for the top state and shifts or reduces; at a conflict it saves a Branch, follows one
 * reading and returns to the other if that fails. Nodes go into a flat arena, which `accept`
 * either hands out as a FlatSyntax or turns into a SyntaxTree. Arena nodes hold offsets from
 * base_, so the source text must stay alive while their texts are read.
 */
#include "qk/lumera/Config.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"
#include "qk/lumera/ConfigTables.hpp"

namespace qk::lumera {

namespace {

// Token numbers start at 3, the end of the text; 0 as the current token means that none has been
// read. A matcher's kind k is token k + 4, so '{', kind 2, is token 6.
constexpr Token kEos = 3;
// In a rule's right side, symbols from this number on are non-terminals, and the rest above it is
// the index of their name.
constexpr std::uint32_t kNonTerminalBase = 4096;

// Productions the driver knows by number: the empty layout attributes, the assignment, the
// plain value, the one-element complex value, the call in a value and the bare name.
constexpr std::uint32_t kEmptyLayoutAttribs = 26;
constexpr std::uint32_t kPropertyAssignment = 27;
constexpr std::uint32_t kSimpleValue = 28;
constexpr std::uint32_t kComplexOfOne = 32;
constexpr std::uint32_t kCallValue = 45;
constexpr std::uint32_t kNameValue = 48;

// Brackets of the main grammar.
constexpr Token kOpenBrace = 6;
constexpr Token kCloseBrace = 7;
constexpr Token kOpenParen = 15;
constexpr Token kCloseParen = 16;

// Whitespace tokens that open and close a nested comment.
constexpr Token kNestedOpen = 7;
constexpr Token kNestedClose = 8;

// The first 70 bytes, or all of a shorter text.
std::string contextText(std::string_view text) { return std::string(text.substr(0, 70)); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Grammar descriptions over the generated tables

struct Action {
    // The kind decides what `value` is: the next state for Shift, the production for Reduce, the
    // error code for Error and the number of the special case for Conflict. Accept does not use
    // it.
    enum Kind : std::uint8_t { Shift, Reduce, Error, Accept, Conflict };
    Kind kind;
    std::uint32_t value;
};

// What GLRParser needs to know of a grammar. The lookups are function pointers because the two
// grammars pack their tables differently, in 16-bit and 8-bit cells. The pointers are not owned.
struct GrammarInfo {
    std::uint32_t stateCount;
    std::uint32_t tokenCount;
    std::uint32_t ruleCount;
    const tables::RuleInfo* rules;
    const tables::StateItems* items;
    const char* const* terminalNames;
    const char* const* nonTerminalNames;
    Action (*action)(std::uint32_t state, Token token);
    std::uint32_t (*goTo)(std::uint32_t state, std::uint32_t nonTerminal);
    bool (*match)(std::string_view text, std::uint32_t& kind, std::string_view& lexeme);

    std::string symbolName(Token s) const {
        if (s == 2) return "ALTERN";
        if (s >= kNonTerminalBase) return nonTerminalNames[s - kNonTerminalBase];
        // The names start at token 3, so the end of the text is entry 0.
        if (s >= 3 && s < tokenCount) return terminalNames[s - 3];
        return "?";
    }
};

namespace {

// The rows of all states overlap in one array. A state's base plus the token's offset gives the
// cell, and `check` says which state owns it.
Action mainAction(std::uint32_t state, Token token) {
    const auto& t = tables::mainTables;
    // The sum is meant to wrap at 16 bits: 65537 becomes index 1.
    const auto index = static_cast<std::uint16_t>(t.actionBase[state] + (token - 3));
    // A cell outside the array or owned by another state means that this state has no action for
    // the token, which is error 0.
    if (index >= t.actionCount || t.check[index] != state) return {Action::Error, 0};
    const std::uint16_t cell = t.action[index];
    // Small cells are the special ones: 3 accepts, any other is a conflict number that `run`
    // resolves.
    if (cell < 0x80) return cell == 3 ? Action{Action::Accept, 0} : Action{Action::Conflict, cell};
    // Bits 7 and 8 choose the action and the low seven bits are its value: 0x85 shifts to state 5,
    // 0x105 reduces by production 5.
    switch (cell & 0x180) {
        case 0x80:
            return {Action::Shift, cell & 0x7Fu};
        case 0x100:
            return {Action::Reduce, cell & 0x7Fu};
        default:
            return {Action::Error, cell & 0x7Fu};
    }
}

// Unlike an action, a goto is looked up without an ownership check. The pair must be one that a
// reduction can produce; a wrong one would silently give another state's target.
std::uint32_t mainGoto(std::uint32_t state, std::uint32_t nonTerminal) {
    const auto& t = tables::mainTables;
    return t.gotoTarget[static_cast<std::uint16_t>(t.gotoBase[state] + nonTerminal)];
}

// The same scheme as mainAction in 8-bit cells: the index wraps at 256, bits 4 and 5 choose the
// action and the low four bits are its value. 0x12 shifts to state 2 and 0x23 reduces by
// production 3. Here the accepting cell is 0, not 3.
Action whitespaceAction(std::uint32_t state, Token token) {
    const auto& t = tables::whitespaceTables;
    const auto index = static_cast<std::uint8_t>(t.actionBase[state] + (token - 3));
    if (index >= t.actionCount || t.check[index] != state) return {Action::Error, 0};
    const std::uint8_t cell = t.action[index];
    switch (cell & 0x30) {
        case 0x10:
            return {Action::Shift, cell & 0x0Fu};
        case 0x20:
            return {Action::Reduce, cell & 0x0Fu};
        case 0x30:
            return {Action::Error, cell & 0x0Fu};
        default:
            return cell == 0 ? Action{Action::Accept, 0} : Action{Action::Conflict, cell};
    }
}

std::uint32_t whitespaceGoto(std::uint32_t state, std::uint32_t nonTerminal) {
    const auto& t = tables::whitespaceTables;
    return t.gotoTarget[static_cast<std::uint8_t>(t.gotoBase[state] + nonTerminal)];
}

// ---------------------------------------------------------------------------------------
// Token matchers

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

// The code point at i without moving past it; 0 at the end. Looking at the character after
// a token is where the automaton would read it, so a bad sequence there is reported too.
char32_t peek(std::string_view t, std::size_t i) {
    if (i >= t.size()) return 0;
    return decodeUtf8(t, i);
}

// A matcher's results: cleared at the start, set by a call with the token's kind and length.
class Match {
public:
    // Kind 0 is also a real token, so callers must go by the matcher's result and not by the kind.
    Match(std::string_view text, std::uint32_t& kind, std::string_view& lexeme)
        : text_(text), kind_(kind), lexeme_(lexeme) {
        kind_ = 0;
        lexeme_ = {};
    }
    // The lexeme is a view of the front of the text, not a copy. Writing in a const method works
    // because the members are references.
    bool operator()(std::uint32_t kind, std::size_t length) const {
        kind_ = kind;
        lexeme_ = text_.substr(0, length);
        return true;
    }

private:
    std::string_view text_;
    std::uint32_t& kind_;
    std::string_view& lexeme_;
};

// Recognises the one token at the very front, so whitespace must already be gone. The kind is 4
// less than the token number. False means that no token starts here; for an empty text the caller
// supplies the end token itself.
bool matchMain(std::string_view t, std::uint32_t& kind, std::string_view& lexeme) {
    const Match done(t, kind, lexeme);
    if (t.empty()) return false;
    const char c = t[0];
    switch (c) {
        case '{':
            return done(2, 1);
        case '}':
            return done(3, 1);
        case '@':
            return done(4, 1);
        case ';':
            return done(7, 1);
        case '=':
            return done(9, 1);
        case '(':
            return done(11, 1);
        case ')':
            return done(12, 1);
        case ',':
            return done(13, 1);
        default:
            break;
    }
    if (c == '-' || c == '.' || isDigit(c)) {
        std::size_t i = c == '-' ? 1 : 0;
        // Underscores may follow the first digit, as in 1_000.
        auto digits = [&](std::size_t j) {
            while (j < t.size() && (isDigit(t[j]) || t[j] == '_')) ++j;
            return j;
        };
        // Stays 0 without an integer part, which is how the code below tells "-" and "." from a
        // number.
        std::size_t intEnd = 0;
        if (i < t.size() && isDigit(t[i])) {
            intEnd = i = digits(i);
        }
        // A point belongs to the number only when a digit follows. "12.5" is one token of kind 18,
        // "12.x" gives kind 17 for "12" and leaves the point, and "-.5" is again kind 18.
        if (i < t.size() && t[i] == '.' && i + 1 < t.size() && isDigit(t[i + 1])) {
            const std::size_t end = digits(i + 1);
            peek(t, end);
            return done(18, end);
        }
        if (intEnd) {
            peek(t, intEnd);
            return done(17, intEnd);
        }
        // A point that starts no number is a token of its own, while a lone minus is none.
        if (c == '.') return done(6, 1);
        return false;
    }
    if (isIdentStart(c)) {
        std::size_t i = 1;
        while (i < t.size() && isIdentChar(t[i])) ++i;
        peek(t, i);
        const std::string_view w = t.substr(0, i);
        // The whole word has been read before it is compared, so "newer" stays a plain name of
        // kind 16 and is not split after "new".
        std::uint32_t k = 16;
        if (w == "import")
            k = 0;
        else if (w == "widget")
            k = 1;
        else if (w == "new")
            k = 5;
        else if (w == "graphic")
            k = 10;
        else if (w == "true")
            k = 14;
        else if (w == "false")
            k = 15;
        return done(k, i);
    }
    if (c == '[') {
        // Reads up to the first ']', decoding on the way so that a bad sequence inside is
        // reported. An empty "[]" and a bracket that is never closed are no tokens.
        std::size_t i = 1;
        while (i < t.size() && t[i] != ']') decodeUtf8(t, i);
        if (i >= t.size() || i == 1) return false;
        return done(8, i + 1);
    }
    if (c == '"') {
        // A quote may stand inside only after a backslash; where it does it may also end the
        // string, and the longest of these ends wins.
        std::size_t i = 1, last = 0;
        // In "a\"b" the quote after the backslash sets `last` to 4, and the final quote then
        // raises it to 6. Without that final quote the token would end at 4.
        bool afterBackslash = false;
        while (i < t.size()) {
            const char d = t[i];
            if (d == '"') {
                if (!afterBackslash) {
                    last = i + 1;
                    break;
                }
                last = i + 1;
                afterBackslash = false;
                ++i;
                continue;
            }
            // Just the character directly before a quote counts. Line breaks get no special
            // treatment, so a string can span lines.
            afterBackslash = d == '\\';
            decodeUtf8(t, i);
        }
        if (!last) return false;
        return done(19, last);
    }
    std::size_t i = 0;
    decodeUtf8(t, i);  // a bad sequence is reported as such, not as an invalid token
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts whitespace and comments into pieces; the whitespace grammar decides how they fit together,
// which is what lets "/+ +/" comments nest. The pieces "/", "+", "*" and plain text matter only
// inside such a comment.
bool matchWhitespace(std::string_view t, std::uint32_t& kind, std::string_view& lexeme) {
    const Match done(t, kind, lexeme);
    if (t.empty()) return false;
    const char c = t[0];
    const char next = t.size() > 1 ? t[1] : '\0';
    if (isBlank(c)) {
        std::size_t i = 1;
        while (i < t.size() && isBlank(t[i])) ++i;
        return done(0, i);
    }
    if (c == '/') {
        if (next == '/') {
            // The comment stops before the line break, which is then read as a blank, or at the
            // end of the text.
            std::size_t i = 2;
            while (i < t.size() && t[i] != '\n') decodeUtf8(t, i);
            return done(1, i);
        }
        if (next == '*') {
            // Every "*" inside must be followed by "/"; the comment ends at the last "*/"
            // reached before a "*" that is not.
            std::size_t i = 2, end = 0;
            while (i < t.size()) {
                if (t[i] == '*') {
                    if (i + 1 < t.size() && t[i + 1] == '/') {
                        end = i + 2;
                        ++i;
                        continue;
                    }
                    break;
                }
                decodeUtf8(t, i);
            }
            if (end) return done(2, end);
            return done(8, 1);
        }
        if (next == '+') return done(3, 2);
        return done(8, 1);
    }
    if (c == '+') return next == '/' ? done(4, 2) : done(6, 1);
    if (c == '*') return done(7, 1);
    // No piece starts with '#': skipFront stops there and leaves it to the main lexer.
    if (c == '#') return false;
    std::size_t i = 0;
    // Runs up to the next character that could start another piece. The tests above have ruled
    // those out for the first character, so the piece is never empty and the driver moves on.
    while (i < t.size() && !isBlank(t[i]) && t[i] != '#' && t[i] != '/' && t[i] != '+' &&
           t[i] != '*')
        decodeUtf8(t, i);
    return done(5, i);
}

// Filled by position: the order must follow the fields of GrammarInfo. The same holds for
// kWhitespaceInfo.
const GrammarInfo kMainInfo = {
    tables::mainTables.stateCount,
    tables::mainTables.tokenCount,
    tables::mainTables.ruleCount,
    tables::mainTables.rules,
    tables::mainTables.stateItems,
    tables::mainTables.terminalNames,
    tables::mainTables.nonTerminalNames,
    mainAction,
    mainGoto,
    matchMain,
};

const GrammarInfo kWhitespaceInfo = {
    tables::whitespaceTables.stateCount,
    tables::whitespaceTables.tokenCount,
    tables::whitespaceTables.ruleCount,
    tables::whitespaceTables.rules,
    tables::whitespaceTables.stateItems,
    tables::whitespaceTables.terminalNames,
    tables::whitespaceTables.nonTerminalNames,
    whitespaceAction,
    whitespaceGoto,
    matchWhitespace,
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Errors, decoding, the tree

ParserException::ParserException(std::string fileName, std::uint32_t line, std::uint32_t column,
                                 std::string detail, std::string context,
                                 std::source_location where)
    : qk::Exception(qk::format("{}({}:{}): {}{}", fileName, line, column, detail,
                               context.empty() ? std::string() : "\n" + context),
                    where),
      line_(line),
      column_(column),
      fileName_(std::move(fileName)),
      detail_(std::move(detail)),
      context_(std::move(context)) {}

// Strict decoding of one code point. `i` must be inside the text; it is moved past the sequence on
// success and left alone when Utf8Exception is thrown.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    const char* at = text.data() + i;
    // The leading one bits give the length of the sequence: 0xE2 is 11100010, so 3. A count of 1
    // is a continuation byte without a start.
    const int length = std::countl_one(b0);
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII characters.
    if (length == 1 || length > 4 || b0 == 0xC0 || b0 == 0xC1) throw Utf8Exception(at);
    if (i + static_cast<std::size_t>(length) > text.size()) throw Utf8Exception(at);
    const unsigned char b1 = byte(i + 1);
    // Overlong forms of three and four bytes show in the second byte, as in E0 80 80 for zero.
    if ((b0 == 0xE0 && b1 >= 0x80 && b1 <= 0x9F) || (b0 == 0xF0 && b1 >= 0x80 && b1 <= 0x8F))
        throw Utf8Exception(at);
    // Keeps the payload bits of the first byte, four of them at length 3. E2 82 AC goes 0x2, 0x82,
    // 0x20AC.
    char32_t value = b0 & ((1u << (7 - length)) - 1);
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if (b < 0x80 || b > 0xBF) throw Utf8Exception(at);
        value = (value << 6) | (b & 0x3Fu);
    }
    // Surrogates are not characters, and the first byte alone does not keep a four-byte form below
    // 0x110000.
    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) throw Utf8Exception(at);
    i += static_cast<std::size_t>(length);
    return value;
}

SyntaxTree::~SyntaxTree() {
    // Take the subtrees apart with an explicit list instead of recursing through them.
    std::vector<std::unique_ptr<SyntaxTree>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<SyntaxTree> node = std::move(pending.back());
        pending.pop_back();
        if (!node) continue;
        // With its children moved out, the node's own destructor finds nothing left, so the depth
        // of the tree does not matter.
        for (auto& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

// ---------------------------------------------------------------------------------------
// The parser base

GLRParser::GLRParser(const GrammarInfo& grammar, GLRParser* whitespaceParser,
                     std::uint32_t tabWidth)
    : grammar_(grammar), whitespace_(whitespaceParser), tabWidth_(tabWidth ? tabWidth : 1) {
    lrStack_.reserve(100);
    nodeStack_.reserve(20);
}

GLRParser::~GLRParser() = default;

std::uint32_t GLRParser::tokenCount() const { return grammar_.tokenCount; }

bool GLRParser::matchToken(std::string_view text, std::uint32_t& kind,
                           std::string_view& lexeme) const {
    return grammar_.match(text, kind, lexeme);
}

// Clears everything an earlier parse left, so one parser can be used again. False means that the
// text was refused or not accepted; syntax errors are thrown, or collected in errors_ when
// `recover` is set.
bool GLRParser::parse(std::string_view fileName, std::string_view text,
                      std::unique_ptr<SyntaxTree>& tree, bool verbose, bool recover) {
    fileName_ = std::string(fileName);
    verbose_ = verbose;
    recover_ = recover;
    tree.reset();
    result_.reset();
    lrStack_.clear();
    nodeStack_.clear();
    arena_.clear();
    arenaChildren_.clear();
    errors_.clear();

    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // A byte order mark is skipped, and nothing is converted: the rest is decoded as UTF-8. FF FE
    // 00 00 has to be tested before FF FE, which is its beginning. A first byte above 0x7F that
    // belongs to none of these marks refuses the text.
    if (text.size() > 1) {
        std::size_t skip = 0;
        if (text.size() > 3 && b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0)
            skip = 4;
        else if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0xFF && b(1) == 0xFE))
            skip = 2;
        else if (text.size() > 2 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
            skip = 3;
        else if (text.size() > 3 && b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF)
            skip = 4;
        else if (b(0) > 0x7F)
            return false;
        // base_ is set later from this shortened text, so node offsets count from behind the mark.
        text.remove_prefix(skip);
    }
    // Nodes keep their texts as 32-bit offsets.
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw ParserException(fileName_, 1, 1, "configuration text larger than 4 GiB");
    lrStack_.push_back({0, 1, 1});
    // `tree` was reset above and stays null when this fails. In flat mode it stays null on success
    // too, because `accept` writes to flatOut_ instead.
    if (!parseTokens(text)) return false;
    tree = std::move(result_);
    return true;
}

// The base drives nothing: MainGrammar supplies parseTokens and WhitespaceGrammar supplies
// skipFront.
bool GLRParser::parseTokens(std::string_view) { return false; }
bool GLRParser::skipFront(std::string_view&) { return false; }

// For error messages: an item whose dot is at the end names no next symbol, so the tokens on which
// the state would reduce are listed in its place.
std::vector<Token> GLRParser::reduceLookaheads(std::uint32_t state, std::uint32_t) const {
    std::vector<Token> out;
    for (Token t = 3; t < grammar_.tokenCount; ++t) {
        const Action a = grammar_.action(state, t);
        // A conflict cell holds a reduction as its second action.
        if (a.kind == Action::Reduce || a.kind == Action::Conflict) out.push_back(t);
    }
    return out;
}

// Moves a 1-based position over `text`. Line-break pairs are recognised within one call, so a pair
// must not be split between two calls.
void GLRParser::advancePosition(std::string_view text, std::uint32_t& line,
                                std::uint32_t& column) const {
    char32_t lastBreak = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = decodeUtf8(text, i);
        if (c == '\n' || c == '\r') {
            // Two different break characters in a row count as one break, two equal ones as two:
            // CR LF adds one line, LF LF adds two. Clearing lastBreak after a pair makes CR LF CR
            // LF two lines.
            if (lastBreak && lastBreak != c) {
                lastBreak = 0;  // the second half of CR LF or LF CR
                continue;
            }
            ++line;
            column = 1;
            lastBreak = c;
            continue;
        }
        lastBreak = 0;
        // A tab goes to the next tab stop: with width 4, column 3 becomes 5 and column 5 becomes
        // 9. The constructor turns a width of 0 into 1, so the remainder is defined.
        if (c == '\t')
            column = column + tabWidth_ - ((column - 1) % tabWidth_);
        else
            ++column;
    }
}

// Writes a production with a dot at the place reached, as in "A -> b . c"; a dot equal to the
// length stands at the end.
std::string GLRParser::itemText(std::uint32_t rule, std::uint32_t dot) const {
    const tables::RuleInfo& r = grammar_.rules[rule];
    std::string out = qk::format("{} ->", grammar_.nonTerminalNames[r.leftSide]);
    for (std::uint32_t i = 0; i < r.length; ++i) {
        if (i == dot) out += " .";
        out += ' ';
        out += grammar_.symbolName(r.rhs[i]);
    }
    if (dot == r.length) out += " .";
    return out;
}

// Builds the "found, expected" message from the items of the top state, so it must run while the
// stack is still as it was at the failure. With `raise` the exception is thrown, otherwise it is
// returned for the list of errors.
ParserException GLRParser::syntaxError(std::string_view text, std::uint32_t line,
                                       std::uint32_t column, std::uint32_t, Token token,
                                       bool raise) {
    // Both grammars define only error code 0, which has no message lines of its own.
    const std::uint32_t state = lrStack_.empty() ? 0 : lrStack_.back().state;
    std::vector<std::string> expected;
    // Several items can expect the same symbol; each is named once, in the order found.
    auto add = [&](std::string s) {
        if (std::find(expected.begin(), expected.end(), s) == expected.end())
            expected.push_back(std::move(s));
    };
    const tables::StateItems& items = grammar_.items[state];
    for (std::uint32_t k = 0; k < items.count; ++k) {
        const tables::EntryInfo& e = items.items[k];
        const tables::RuleInfo& r = grammar_.rules[e.rule];
        // The symbol after the dot is what the item waits for. Tokens are quoted and non-terminals
        // are not.
        if (e.dot < r.length) {
            const Token s = r.rhs[e.dot];
            add(s >= kNonTerminalBase ? grammar_.symbolName(s)
                                      : "\"" + grammar_.symbolName(s) + "\"");
        } else {
            for (Token t : reduceLookaheads(state, r.leftSide))
                add("\"" + grammar_.symbolName(t) + "\"");
        }
    }
    std::string list;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Gives "a, b or c".
        if (i) list += i + 1 == expected.size() ? " or " : ", ";
        list += expected[i];
    }
    std::string message = qk::format("found \"{}\", expected {}", lexeme_, list);

    std::string context;
    if (verbose_) {
        std::string states;
        // Starts at 1 because entry 0 is the start state, which no symbol led to. An asterisk
        // marks a state at which recovery can resume.
        for (std::size_t i = 1; i < lrStack_.size(); ++i) {
            const LRState& e = lrStack_[i];
            states += qk::format("---- State {}{} ({}:{}) ----\n", e.state,
                                 isSyncState(e.state) ? "*" : "", e.line, e.column);
            const tables::StateItems& its = grammar_.items[e.state];
            for (std::uint32_t k = 0; k < its.count; ++k) {
                states += itemText(its.items[k].rule, its.items[k].dot);
                states += '\n';
            }
        }
        std::string nodes;
        for (std::size_t i = 0; i < nodeStack_.size(); ++i) {
            if (i) nodes += ' ';
            const SyntaxNode& n = arena_[nodeStack_[i]];
            nodes += grammar_.nonTerminalNames[grammar_.rules[n.production].leftSide];
        }
        std::string input;
        // Line breaks are escaped so that the 70 bytes stay on one line of the report.
        for (char c : text.substr(0, 70)) {
            if (c == '\r')
                input += "\\r";
            else if (c == '\n')
                input += "\\n";
            else
                input += c;
        }
        context =
            qk::format("input: {}\nlookahead: {}\nlexeme: {}\nAST node stack:\n{}\nLR stack:\n{}",
                       input, lexeme_, grammar_.symbolName(token), nodes, states);
    }
    // Columns count from 1, so a 0 is raised.
    ParserException e(fileName_, line, std::max<std::uint32_t>(column, 1), std::move(message),
                      std::move(context));
    if (raise) {
        qk::stdErr().write("\n");
        qk::stdErr().flush();
        throw e;
    }
    return e;
}

std::unique_ptr<SyntaxTree> GLRParser::buildTree(std::uint32_t root) const {
    // A view with nothing but the base set: turning a node into its text needs no more.
    const FlatSyntax view{{}, {}, 0, base_};
    auto make = [&](std::uint32_t index) {
        const SyntaxNode& n = arena_[index];
        auto t = std::make_unique<SyntaxTree>();
        t->production = n.production;
        t->line = n.line;
        t->column = n.column;
        // Only leaves carry text. In an inner node `first` is a position in arenaChildren_, so
        // reading it as a text offset would give nonsense.
        if (n.childCount == 0) {
            t->text = view.text(n);
            t->span = view.span(n);
        }
        return t;
    };
    // Depth-first with an explicit stack: long right chains must not recurse.
    std::unique_ptr<SyntaxTree> top = make(root);
    // The raw pointers stay valid while the child lists grow, because each tree node is its own
    // allocation and just its unique_ptr moves.
    std::vector<std::pair<SyntaxTree*, std::uint32_t>> pending{{top.get(), root}};
    while (!pending.empty()) {
        auto [tree, index] = pending.back();
        pending.pop_back();
        const SyntaxNode& n = arena_[index];
        tree->children.reserve(n.childCount);
        for (std::uint32_t k = 0; k < n.childCount; ++k) {
            const std::uint32_t child = arenaChildren_[n.first + k];
            // Children are added from left to right here. The order in which `pending` is emptied
            // affects when a subtree is filled, not where it stands.
            tree->addChild(make(child));
            pending.push_back({tree->children.back().get(), child});
        }
    }
    return top;
}

// On acceptance the root is on top of the node stack; when that stack is empty, nothing is handed
// out.
void GLRParser::accept() {
    if (nodeStack_.empty()) return;
    if (!flatOut_) {
        result_ = buildTree(nodeStack_.back());
        return;
    }
    // The arena is moved out, not copied. `base` goes along because the offsets mean nothing
    // without it.
    flatOut_->root = nodeStack_.back();
    flatOut_->base = base_;
    flatOut_->nodes = std::move(arena_);
    flatOut_->children = std::move(arenaChildren_);
    // `run` reserves by the size of the text; this asks for the unused part back, since the result
    // may be kept for long.
    flatOut_->nodes.shrink_to_fit();
    flatOut_->children.shrink_to_fit();
}

bool GLRParser::parseFlat(std::string_view fileName, std::string_view text, FlatSyntax& out,
                          bool verbose) {
    out = FlatSyntax{};
    // This pointer is what makes `accept` deliver the arena and skip building a tree.
    flatOut_ = &out;
    // Clears the pointer on a throw as well; otherwise a later parse would write into an object
    // that may be gone.
    struct Reset {
        GLRParser& p;
        ~Reset() { p.flatOut_ = nullptr; }
    } reset{*this};
    std::unique_ptr<SyntaxTree> unused;
    return parse(fileName, text, unused, verbose, false);
}

// ---------------------------------------------------------------------------------------
// The main driver

MainGrammar::MainGrammar(GLRParser* whitespaceParser, std::uint32_t tabWidth)
    : GLRParser(kMainInfo, whitespaceParser, tabWidth) {
    branches_.reserve(100);
}

void MainGrammar::readToken() {
    Lookahead& la = la_;
    la.prevLexeme = la.lexeme;
    la.prevSpan = la.span;
    const char* spanStart = la.rest.data();
    std::string_view rest = la.rest;
    if (whitespace_) {
        // The result is not needed: accepted or not, `rest` is left at the first piece that is not
        // whitespace.
        whitespace_->skipFront(rest);
        if (const char* open = whitespace_->unterminatedComment()) {
            // The position is counted on copies, from the end of the previous token up to the mark
            // that opened the comment.
            std::uint32_t line = la.line, column = la.column;
            advancePosition(std::string_view(spanStart, static_cast<std::size_t>(open - spanStart)),
                            line, column);
            throw ParserException(
                fileName_, line, column, "unterminated comment",
                contextText(std::string_view(
                    open, static_cast<std::size_t>(la.rest.data() + la.rest.size() - open))));
        }
    }
    // At the end of the text this empty view still points into the text, so offsets taken from it
    // stay valid.
    std::string_view lexeme = rest.substr(0, 0);
    Token token = kEos;
    if (!rest.empty()) {
        std::uint32_t kind = 0;
        // The matcher decodes the token before the position and la_.rest are moved. parseTokens
        // relies on this when it works out where a bad sequence stands.
        if (!matchToken(rest, kind, lexeme))
            throw ParserException(fileName_, la.line, la.column, "Invalid token",
                                  contextText(rest));
        token = kind + 4;
    }
    const std::string_view blank(spanStart, static_cast<std::size_t>(rest.data() - spanStart));
    // Advanced in two steps, because the position between the blanks and the token is its start,
    // which errors report.
    advancePosition(blank, la.line, la.column);
    la.startLine = la.line;
    la.startColumn = la.column;
    advancePosition(lexeme, la.line, la.column);
    la.token = token;
    la.lexeme = lexeme;
    // The span is the token together with the whitespace before it; the lexeme is the token alone.
    la.span = std::string_view(spanStart, blank.size() + lexeme.size());
    la.tokenStart = rest.data();
    la.rest = rest.substr(lexeme.size());
    lexeme_ = la.lexeme;
    span_ = la.span;
    prevLexeme_ = la.prevLexeme;
    prevSpan_ = la.prevSpan;
}

void MainGrammar::shift(std::uint32_t state) {
    // Counts open braces and parentheses to limit the nesting. The count lives in la_, so
    // restoring a branch restores it as well.
    if (la_.token == kOpenBrace || la_.token == kOpenParen) {
        if (++la_.depth > kMaxDepth)
            throw ParserException(fileName_, la_.startLine, la_.startColumn,
                                  qk::format("nesting deeper than {} levels", kMaxDepth));
    } else if ((la_.token == kCloseBrace || la_.token == kCloseParen) && la_.depth > 0) {
        --la_.depth;
    }
    // The entry gets the position just after the token, and a node whose first symbol this is
    // takes over that position.
    lrStack_.push_back({state, la_.line, la_.column});
    // 0 makes `run` read the next token.
    la_.token = 0;
}

// Replaces the right side of a production by its left side on the state stack and adds one node to
// the arena. Before anything is popped, the saved branches take copies of the entries they will
// need.
void MainGrammar::reduceBy(std::uint32_t production) {
    const tables::RuleInfo& rule = grammar_.rules[production];
    // Keeps the start state on the stack whatever the length of the rule.
    const std::size_t length = std::min<std::size_t>(rule.length, lrStack_.size() - 1);
    // The first entry about to be popped, or the top one for an empty production. Its position is
    // copied at once, because the resize below ends the reference.
    const LRState& first = lrStack_[lrStack_.size() - (length ? length : 1)];
    const std::uint32_t line = first.line, column = first.column;
    const std::size_t lrTo = lrStack_.size() - length;

    if (!branches_.empty()) {
        // A complete assignment settles the first two kinds of branch saved inside it, a
        // complete call the third: their alternatives cannot lead anywhere new.
        if (production == kPropertyAssignment || production == kCallValue) {
            std::erase_if(branches_, [&](const Branch& b) {
                return production == kPropertyAssignment ? b.kind != 2 && b.lrHeight >= lrTo
                                                         : b.kind == 2 && b.lrHeight > lrTo;
            });
        }
        // Keep what the remaining branches need of the entries about to be popped.
        const std::size_t nodeTo =
            nodeStack_.size() - std::min<std::size_t>(rule.childCount, nodeStack_.size());
        // Below lrLow and nodeLow a branch still shares the live stacks; what is popped from under
        // those marks is saved, topmost first. With lrLow 12 and lrTo 9, entries 11, 10 and 9 are
        // saved and lrLow becomes 9.
        for (Branch& b : branches_) {
            work_ += (b.lrLow > lrTo ? b.lrLow - lrTo : 0) +
                     (b.nodeLow > nodeTo ? b.nodeLow - nodeTo : 0);
            for (; b.lrLow > lrTo; --b.lrLow) b.lrSaved.push_back(lrStack_[b.lrLow - 1]);
            for (; b.nodeLow > nodeTo; --b.nodeLow)
                b.nodeSaved.push_back(nodeStack_[b.nodeLow - 1]);
        }
    }
    lrStack_.resize(lrTo);
    // The goto starts from the state that the popping uncovered.
    lrStack_.push_back({grammar_.goTo(lrStack_.back().state, rule.leftSide), line, column});

    // childCount can be less than the rule's length, because a shifted token puts no node on the
    // node stack.
    const std::size_t n = std::min<std::size_t>(rule.childCount, nodeStack_.size());
    // The fifth value is where the child list will start, so the node has to be made before the
    // children are appended.
    SyntaxNode node{static_cast<std::uint16_t>(production),
                    static_cast<std::uint16_t>(n),
                    line,
                    column,
                    static_cast<std::uint32_t>(arenaChildren_.size()),
                    0,
                    0};
    if (n == 0) {
        // An empty production before any token has no text at all.
        const auto offset = [&](std::string_view v) {
            return v.data() ? static_cast<std::uint32_t>(v.data() - base_) : 0u;
        };
        // The lookahead has already been read when a reduction runs, so the token just consumed is
        // prevLexeme, and that is the leaf's text. For a leaf, `first` is its offset.
        node.first = offset(la_.prevLexeme);
        node.textLength = static_cast<std::uint32_t>(la_.prevLexeme.size());
        node.spanStart = la_.prevSpan.data() ? offset(la_.prevSpan) : node.first;
    }
    arenaChildren_.append(nodeStack_.end() - static_cast<std::ptrdiff_t>(n), nodeStack_.end());
    nodeStack_.resize(nodeStack_.size() - n);
    nodeStack_.push_back(static_cast<std::uint32_t>(arena_.size()));
    arena_.push_back(node);
}

// Records how to come back to this point and take `production` instead. It must be called before
// the chosen action changes the stacks. It notes heights and copies just the lookahead; reduceBy
// saves stack entries later, when they are about to be lost.
void MainGrammar::saveBranch(std::uint8_t kind, std::uint32_t production) {
    Branch b;
    b.kind = kind;
    b.production = production;
    b.lrHeight = b.lrLow = lrStack_.size();
    b.nodeHeight = b.nodeLow = nodeStack_.size();
    b.arenaSize = arena_.size();
    b.childrenSize = arenaChildren_.size();
    b.la = la_;
    branches_.push_back(std::move(b));
}

// Goes back to the latest saved point and takes its other reading.
void MainGrammar::restoreBranch() {
    Branch b = std::move(branches_.back());
    branches_.pop_back();
    work_ += b.lrSaved.size() + b.nodeSaved.size();
    // Cuts down to the part that was never disturbed and puts the saved entries back. They were
    // saved topmost first, so they go in reversed.
    lrStack_.resize(b.lrLow);
    lrStack_.append(b.lrSaved.rbegin(), b.lrSaved.rend());
    nodeStack_.resize(b.nodeLow);
    nodeStack_.append(b.nodeSaved.rbegin(), b.nodeSaved.rend());
    // Nodes are appended and not changed afterwards, so cutting the arena back to its old size
    // undoes the failed path.
    arena_.resize(b.arenaSize);
    arenaChildren_.resize(b.childrenSize);
    la_ = b.la;
    // The error message reads lexeme_, so it must follow la_.
    lexeme_ = la_.lexeme;
    span_ = la_.span;
    // The alternative is done here as a reduction; going back to the action table would meet the
    // same conflict again.
    reduceBy(b.production);
}

// Does not return: syntaxError throws when asked to raise. The text passed on starts at the
// failing token.
void MainGrammar::raiseSyntaxError() {
    branches_.clear();
    syntaxError(std::string_view(
                    la_.tokenStart,
                    static_cast<std::size_t>(la_.rest.data() + la_.rest.size() - la_.tokenStart)),
                la_.startLine, la_.startColumn, 0, la_.token, true);
    throw ParserException(fileName_, la_.startLine, la_.startColumn, "syntax error");
}

// One whole parse from a clean state, which parseTokens may start twice on the same text. Failures
// are numbered from 0 in the order met, and the one numbered raiseAt is thrown at once; kNoFailure
// stands for none.
MainGrammar::Outcome MainGrammar::run(std::string_view text, std::uint64_t raiseAt) {
    lrStack_.clear();
    lrStack_.push_back({0, 1, 1});
    nodeStack_.clear();
    arena_.clear();
    arenaChildren_.clear();
    branches_.clear();
    la_ = Lookahead{};
    la_.rest = text;
    la_.tokenStart = text.data();
    // Typical texts make about one node per four bytes: reserving spares most of the copies
    // of growth without taking much more memory than the parse needs.
    arena_.reserve(text.size() / 4 + 16);
    arenaChildren_.reserve(text.size() / 4 + 16);
    failures_ = 0;
    bestFailure_ = kNoFailure;
    bestOffset_ = 0;

    for (;; ++work_) {
        // A reduction leaves the lookahead in place, so a token is read only at the start, after a
        // shift and after recovery.
        if (la_.token == 0) readToken();
        const Action a = grammar_.action(lrStack_.back().state, la_.token);
        switch (a.kind) {
            case Action::Shift:
                shift(a.value);
                break;
            case Action::Reduce:
                if (a.value >= grammar_.ruleCount)
                    throw qk::Exception("configuration parser: bad reduction");
                reduceBy(a.value);
                break;
            case Action::Conflict:
                // In each case the branch is saved first and one reading is tried: an identifier
                // is shifted before the attributes are taken as empty, a simple value is tried
                // before a complex one of one element, and a call before a bare name.
                switch (a.value) {
                    case 0:
                        saveBranch(0, kEmptyLayoutAttribs);
                        shift(tables::mainIdentifierShiftState);
                        break;
                    case 1:
                        saveBranch(1, kComplexOfOne);
                        reduceBy(kSimpleValue);
                        break;
                    case 2:
                        saveBranch(2, kNameValue);
                        shift(tables::mainCallShiftState);
                        break;
                    default:
                        throw qk::Exception("configuration parser: unknown special action");
                }
                break;
            case Action::Accept:
                // The first reading that reaches the end wins; the remaining alternatives are not
                // tried.
                branches_.clear();
                accept();
                return Outcome::Accepted;
            case Action::Error: {
                const std::uint64_t ordinal = failures_++;
                // Measured at the start of the failing token, so paths that stumble over the same
                // token tie.
                const std::size_t offset = static_cast<std::size_t>(la_.tokenStart - base_);
                if (ordinal == raiseAt) raiseSyntaxError();
                // Going back is for error code 0 while alternatives remain.
                if (!branches_.empty() && a.value == 0) {
                    // Not on the main path: remember how far this path got and go back.
                    if (bestFailure_ == kNoFailure || offset > bestOffset_) {
                        bestFailure_ = ordinal;
                        bestOffset_ = offset;
                    }
                    // A call still open here has an alternative that reads the same arguments
                    // and fails where this path did; trying it would only double the work for
                    // every open call (exponential in their nesting).
                    while (!branches_.empty() && branches_.back().kind == 2) branches_.pop_back();
                    if (!branches_.empty()) {
                        restoreBranch();
                        break;
                    }
                }
                // Reached when no saved reading is left to try: the error is noted and parsing
                // goes on after the failing token.
                if (recover_) {
                    errors_.push_back(syntaxError(
                        std::string_view(la_.tokenStart,
                                         static_cast<std::size_t>(
                                             la_.rest.data() + la_.rest.size() - la_.tokenStart)),
                        la_.startLine, la_.startColumn, a.value, la_.token, false));
                    branches_.clear();
                    // Drops states until one at which parsing can resume, and keeps the start
                    // state in any case.
                    while (lrStack_.size() > 1 && !isSyncState(lrStack_.back().state))
                        lrStack_.pop_back();
                    // The nodes no longer match the shortened state stack. Later reductions cope
                    // with missing children because reduceBy limits the count to what is there.
                    nodeStack_.clear();
                    la_.token = 0;
                    break;
                }
                // Report the failure that got furthest into the text; the main path's on a tie.
                if (bestFailure_ != kNoFailure && bestOffset_ > offset) return Outcome::Retry;
                raiseSyntaxError();
            }
        }
    }
}

bool MainGrammar::parseTokens(std::string_view text) {
    // Set before `run`, which measures failures and leaf texts from it.
    base_ = text.data();
    work_ = 0;
    try {
        if (run(text, kNoFailure) == Outcome::Accepted) return true;
        // The search is deterministic: run it again and raise at the chosen failure.
        const std::uint64_t target = bestFailure_;
        // The second run stops at the failure with that number, with the stacks and the lookahead
        // of that path, so the message describes it. If the last path failed at offset 40 but an
        // earlier one got to 90, the error is reported at 90.
        run(text, target);
        throw ParserException(fileName_, la_.startLine, la_.startColumn, "syntax error");
    } catch (const Utf8Exception& e) {
        // Decoding happens only while a token is read, when the position counted so far is
        // that of the text still to read: name the place of the bad sequence from there.
        std::uint32_t line = la_.line, column = la_.column;
        const char* from = la_.rest.data();
        // Counts from the text still to read up to the bad sequence. If decoding that stretch
        // fails too, the position falls back to where reading had stopped.
        if (from && e.at() >= from) {
            try {
                advancePosition(std::string_view(from, static_cast<std::size_t>(e.at() - from)),
                                line, column);
            } catch (const Utf8Exception&) {
                line = la_.line;
                column = la_.column;
            }
        }
        throw ParserException(fileName_, line, column, e.message());
    }
}

// ---------------------------------------------------------------------------------------
// The whitespace driver

WhitespaceGrammar::WhitespaceGrammar(GLRParser* whitespaceParser, std::uint32_t tabWidth)
    : GLRParser(kWhitespaceInfo, whitespaceParser, tabWidth) {}

// Moves `text` past leading blanks and comments. Also when the grammar refuses a piece, `text` is
// left at the start of that piece, so the caller can go on from there whatever the result. An
// unclosed comment is reported through unterminatedComment_.
bool WhitespaceGrammar::skipFront(std::string_view& text) {
    unterminatedComment_ = nullptr;
    // Only blanks and "/" can begin whitespace; anything else is left to the main lexer at
    // once instead of being scanned as a comment piece that the grammar would refuse.
    if (!text.empty() && !isBlank(text[0]) && text[0] != '/') return false;
    lrStack_.clear();
    lrStack_.push_back({0, 1, 1});
    Token token = 0;
    std::string_view tokenStart = text;
    std::vector<const char*> open;  // the "/+" marks not yet closed
    for (;;) {
        if (token == 0) {
            tokenStart = text;
            if (text.empty()) {
                token = kEos;
            } else {
                std::uint32_t kind = 0;
                std::string_view lexeme;
                // Nothing is consumed in this case, so `text` still stands at the piece that could
                // not be matched.
                if (!matchToken(text, kind, lexeme)) return false;
                token = kind + 4;
                text.remove_prefix(lexeme.size());
            }
        }
        const Action a = grammar_.action(lrStack_.back().state, token);
        switch (a.kind) {
            case Action::Shift:
                if (token == kNestedOpen) open.push_back(tokenStart.data());
                if (token == kNestedClose && !open.empty()) open.pop_back();
                // Positions are not tracked here; 1, 1 just fills the entry. The main driver
                // counts lines over the skipped text itself.
                lrStack_.push_back({a.value, 1, 1});
                token = 0;
                break;
            // The token is kept: after a reduction it is looked up again in the new state.
            case Action::Reduce: {
                const tables::RuleInfo& rule = grammar_.rules[a.value];
                // As in reduceBy, the start state stays on the stack.
                lrStack_.resize(lrStack_.size() -
                                std::min<std::size_t>(rule.length, lrStack_.size() - 1));
                lrStack_.push_back({grammar_.goTo(lrStack_.back().state, rule.leftSide), 1, 1});
                break;
            }
            case Action::Accept:
                text = tokenStart;
                return true;
            case Action::Error:
            case Action::Conflict:
                // The refused piece has already been taken off `text`, so it is given back. After
                // "  x = 1" the blanks are gone and "x" is left to the main lexer.
                text = tokenStart;
                // Only running out of text counts as unterminated. The oldest open mark is the
                // outermost comment, and the error points there.
                if (token == kEos && !open.empty()) unterminatedComment_ = open.front();
                return false;
        }
    }
}

// Both parsers are made for this one call, so calls share no state. The whitespace parser comes
// first because the main one keeps a pointer to it and must be destroyed before it.
bool parseConfigSyntax(std::string_view fileName, std::string_view text,
                       std::unique_ptr<SyntaxTree>& tree, bool verbose, bool recover,
                       std::uint32_t tabWidth) {
    tree.reset();
    WhitespaceGrammar whitespace(nullptr, tabWidth);
    MainGrammar main(&whitespace, tabWidth);
    return main.parse(fileName, text, tree, verbose, recover);
}

// The same parse without building a SyntaxTree. `out` refers to `text` through its base, so the
// caller must keep the text as long as the result; errors are thrown, since recovery is off.
bool parseConfigFlat(std::string_view fileName, std::string_view text, FlatSyntax& out,
                     bool verbose, std::uint32_t tabWidth) {
    WhitespaceGrammar whitespace(nullptr, tabWidth);
    MainGrammar main(&whitespace, tabWidth);
    return main.parseFlat(fileName, text, out, verbose);
}

}  // namespace qk::lumera
