#pragma once
// The GUI configuration parser: a table-driven LR parser over generated LALR(1) tables that
// branches where the main grammar is ambiguous, the two grammars (the configuration language
// and the whitespace/comment grammar run in front of every token), their token matchers and
// the UTF-8 decoder they read through.
//
// The tables come from tools/cfggen. Three kinds of cells hold two actions; the driver takes
// the first, saves the second as a branch and goes back to it when the path fails. A branch
// is dropped as soon as the construct it was saved for is complete (the property assignment
// for the first two kinds, the function call for the third), which keeps the search linear
// and loses no parse.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/utils/data/PlainArray.hpp"

namespace qk::lumera {

using Token = std::uint32_t;

// A configuration text that does not parse: the message, and its place in the file.
// The text reads "file(line:column): message", then a line feed and the context if any.
class ParserException : public qk::Exception {
public:
    ParserException(std::string fileName, std::uint32_t line, std::uint32_t column,
                    std::string detail, std::string context = {},
                    std::source_location where = std::source_location::current());

    const char* typeName() const noexcept override { return "qk.lumera.Config.ParserException"; }
    std::uint32_t line() const noexcept { return line_; }
    std::uint32_t column() const noexcept { return column_; }
    const std::string& fileName() const noexcept { return fileName_; }
    // The message without the place, e.g. "Invalid token".
    const std::string& detail() const noexcept { return detail_; }
    // The text after the message: the input near the error, or the parser state dump.
    const std::string& context() const noexcept { return context_; }

private:
    std::uint32_t line_;
    std::uint32_t column_;
    std::string fileName_;
    std::string detail_;
    std::string context_;
};

// Conversion problems of a parsed tree; every accepted tree converts, so nothing raises it.
QK_DECLARE_EXCEPTION(SemanticException, qk::Exception, "qk.lumera.Config.SemanticException");

// A malformed UTF-8 sequence. The parser turns it into a ParserException with the place.
class Utf8Exception : public qk::Exception {
public:
    explicit Utf8Exception(const char* at,
                           std::source_location where = std::source_location::current())
        : qk::Exception("4invalid UTF-8 sequence", where), at_(at) {}
    const char* typeName() const noexcept override { return "qk.lumera.Config.Utf8Exception"; }
    // The first byte of the bad sequence.
    const char* at() const noexcept { return at_; }

private:
    const char* at_;
};

// Reads the code point at byte index i and moves i past it; raises Utf8Exception for an
// overlong, truncated or surrogate sequence and for values above 10FFFF.
char32_t decodeUtf8(std::string_view text, std::size_t& i);

// One node per reduction. A node with children has no text; a leaf holds the matched token
// and its span (the token with the whitespace and comments before it). Texts point into the
// parsed source, which must outlive the tree. Destruction is iterative: the right-recursive
// lists of the language make trees as deep as a body is long.
class SyntaxTree {
public:
    SyntaxTree() = default;
    SyntaxTree(const SyntaxTree&) = delete;
    SyntaxTree& operator=(const SyntaxTree&) = delete;
    virtual ~SyntaxTree();

    virtual bool isEmpty() const { return span.empty(); }
    virtual void addChild(std::unique_ptr<SyntaxTree> child) {
        children.push_back(std::move(child));
    }

    std::uint16_t production = 0;
    std::uint32_t column = 0;
    std::uint32_t line = 0;
    std::vector<std::unique_ptr<SyntaxTree>> children;
    std::string_view text;
    std::string_view span;
};

// One entry of the LR stack: the state and the position after the token shifted into it.
struct LRState {
    std::uint32_t state;
    std::uint32_t line;
    std::uint32_t column;
};

// A node of an accepted parse as the parser keeps it, in 24 bytes: its texts are offsets into
// the parsed source. A node with children has no text.
struct SyntaxNode {
    std::uint16_t production;
    std::uint16_t childCount;
    std::uint32_t line;
    std::uint32_t column;
    std::uint32_t first;       // with children: the first child's place in FlatSyntax::children;
                               // a leaf: the offset of its text
    std::uint32_t textLength;  // a leaf's
    std::uint32_t spanStart;  // a leaf's span: the token with the whitespace and comments before it
};

// An accepted parse without the tree objects: the nodes in one array, children by index. The
// document model reads this form (a tree of objects takes several times the memory). The
// source must outlive it.
struct FlatSyntax {
    qk::PlainArray<SyntaxNode> nodes;
    qk::PlainArray<std::uint32_t> children;
    std::uint32_t root = 0;
    const char* base = nullptr;  // what the offsets count from

    bool empty() const noexcept { return nodes.empty(); }
    std::string_view text(const SyntaxNode& n) const noexcept {
        return n.childCount ? std::string_view() : std::string_view(base + n.first, n.textLength);
    }
    std::string_view span(const SyntaxNode& n) const noexcept {
        return n.childCount
                   ? std::string_view()
                   : std::string_view(base + n.spanStart, n.first + n.textLength - n.spanStart);
    }
};

struct GrammarInfo;

class GLRParser {
public:
    GLRParser(const GLRParser&) = delete;
    GLRParser& operator=(const GLRParser&) = delete;
    virtual ~GLRParser();

    // Parses a whole text into its flat form instead of a tree; out is emptied first.
    bool parseFlat(std::string_view fileName, std::string_view text, FlatSyntax& out, bool verbose);

    // Parses a whole text. Byte-order marks are skipped; a first byte above 7F without one
    // makes the parse fail without a message. Syntax errors raise ParserException, unless
    // recover is set, which collects them (errors()) and resynchronises at state 0.
    bool parse(std::string_view fileName, std::string_view text, std::unique_ptr<SyntaxTree>& tree,
               bool verbose, bool recover);

    const std::vector<ParserException>& errors() const { return errors_; }
    std::uint32_t tokenCount() const;

    // The longest token at the front of the text: kind is the terminal number minus 4.
    bool matchToken(std::string_view text, std::uint32_t& kind, std::string_view& lexeme) const;

    // Moves line and column over the text: CR LF and LF CR count as one line break, a tab
    // goes to the next multiple of the tab width plus one.
    void advancePosition(std::string_view text, std::uint32_t& line, std::uint32_t& column) const;

    // "Left -> a . b" for production rule with the dot at position dot.
    std::string itemText(std::uint32_t rule, std::uint32_t dot) const;

    // The tokens on which the state's row reduces, in column order.
    std::vector<Token> reduceLookaheads(std::uint32_t state, std::uint32_t leftSide) const;

    virtual bool isSyncState(std::uint32_t state) const { return state == 0; }

    // The whitespace driver: moves the text past the blanks and comments at its front.
    virtual bool skipFront(std::string_view& text);
    // After skipFront: the start of a "/+" comment that the end of the text left open.
    const char* unterminatedComment() const { return unterminatedComment_; }

protected:
    GLRParser(const GrammarInfo& grammar, GLRParser* whitespaceParser, std::uint32_t tabWidth);

    // The token driver over the text after its byte-order mark.
    virtual bool parseTokens(std::string_view text);

    // The message of a syntax error in state `state` and, when verbose, the state dump;
    // raises the ParserException when raise is set.
    ParserException syntaxError(std::string_view text, std::uint32_t line, std::uint32_t column,
                                std::uint32_t code, Token token, bool raise);

    const GrammarInfo& grammar_;
    GLRParser* whitespace_;
    std::uint32_t tabWidth_;
    std::string fileName_;
    bool verbose_ = false;
    bool recover_ = false;

    std::string_view lexeme_;
    std::string_view span_;
    std::string_view prevLexeme_;
    std::string_view prevSpan_;
    std::unique_ptr<SyntaxTree> result_;
    // The stacks and the arena grow in place: a long text never holds them twice.
    qk::PlainArray<LRState> lrStack_;
    std::vector<ParserException> errors_;
    // Where the whitespace driver met the end of the text inside an open "/+" comment.
    const char* unterminatedComment_ = nullptr;

    // Parse nodes live in a flat arena while the parse runs, so that branches can restore
    // the node stack by index; the accepted tree is built from it at the end, or the arena
    // itself is handed over (flatOut_).
    qk::PlainArray<SyntaxNode> arena_;
    qk::PlainArray<std::uint32_t> arenaChildren_;
    qk::PlainArray<std::uint32_t> nodeStack_;
    const char* base_ = nullptr;  // the text after its byte-order mark: node offsets count from it
    FlatSyntax* flatOut_ = nullptr;

    std::unique_ptr<SyntaxTree> buildTree(std::uint32_t root) const;
    // The accepted parse, as a tree or handed over flat.
    void accept();
};

// The configuration language.
class MainGrammar : public GLRParser {
public:
    MainGrammar(GLRParser* whitespaceParser, std::uint32_t tabWidth);

    // The work of the last parse: driver steps plus stack entries kept for or put back from
    // branches. It grows linearly with the text, also when the text has a syntax error.
    std::uint64_t work() const { return work_; }

protected:
    bool parseTokens(std::string_view text) override;

private:
    struct Lookahead {
        std::string_view rest;  // text after the lookahead token
        const char* tokenStart = nullptr;
        Token token = 0;
        std::string_view lexeme, span, prevLexeme, prevSpan;
        std::uint32_t line = 1, column = 1;            // after the token
        std::uint32_t startLine = 1, startColumn = 1;  // at its first character
        std::uint32_t depth = 0;                       // open "{" and "(" before it
    };
    struct Branch {
        std::uint8_t kind;
        std::uint32_t production;  // the reduction still to try
        std::size_t lrHeight, nodeHeight, arenaSize, childrenSize;
        // Entries below the saved heights that the path has since popped, newest first.
        std::size_t lrLow, nodeLow;
        std::vector<LRState> lrSaved;
        std::vector<std::uint32_t> nodeSaved;
        Lookahead la;
    };
    enum class Outcome { Accepted, Retry };
    static constexpr std::uint64_t kNoFailure = ~std::uint64_t{0};

public:
    // Brackets may nest this deep; the document model is built recursively over nesting.
    static constexpr std::uint32_t kMaxDepth = 500;

private:
    Outcome run(std::string_view text, std::uint64_t raiseAt);
    void readToken();
    void shift(std::uint32_t state);
    void reduceBy(std::uint32_t production);
    void saveBranch(std::uint8_t kind, std::uint32_t production);
    void restoreBranch();
    [[noreturn]] void raiseSyntaxError();

    Lookahead la_;
    std::vector<Branch> branches_;
    std::uint64_t failures_ = 0;
    std::uint64_t work_ = 0;
    std::uint64_t bestFailure_ = kNoFailure;
    std::size_t bestOffset_ = 0;
};

// Whitespace and the three comment forms.
class WhitespaceGrammar : public GLRParser {
public:
    WhitespaceGrammar(GLRParser* whitespaceParser, std::uint32_t tabWidth);
    bool skipFront(std::string_view& text) override;
};

// Parses a configuration text with fresh grammar objects; the tree is reset first.
bool parseConfigSyntax(std::string_view fileName, std::string_view text,
                       std::unique_ptr<SyntaxTree>& tree, bool verbose, bool recover,
                       std::uint32_t tabWidth);
// The same into the flat form (without recovery), what the document model reads.
bool parseConfigFlat(std::string_view fileName, std::string_view text, FlatSyntax& out,
                     bool verbose, std::uint32_t tabWidth);

}  // namespace qk::lumera
