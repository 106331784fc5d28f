/*
 * Checks the configuration parser from the bottom up: the tables, the decoding and cutting of
 * tokens, then whole texts with their trees, error messages and search cost. Token tests call a
 * grammar object directly, while most language tests go through parseConfigSyntax by way of two
 * helpers, one reporting the outcome and one returning the exception. Where errors() or work() is
 * needed, a test builds a WhitespaceGrammar and hands its address to a MainGrammar, so the first
 * has to live as long as the second. Production, token and state numbers are written out as
 * literals and have to follow any change to the grammar.
 */
#include "qk/lumera/Config.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "qk/lumera/ConfigTables.hpp"

using namespace qk::lumera;

namespace {

// Parses text; answers whether it was accepted, with the error text when it was not.
struct Outcome {
    bool accepted = false;
    // Kept apart from accepted because a parse can also return false without throwing; then both
    // flags are false and error is empty.
    bool raised = false;
    std::string error;
};

// The tree is only checked for presence and then dropped, so tests that look at its shape call
// parseConfigSyntax themselves.
Outcome parseText(std::string_view text, bool verbose = false) {
    Outcome o;
    std::unique_ptr<SyntaxTree> tree;
    try {
        o.accepted = parseConfigSyntax("t.cfg", text, tree, verbose, false, 4);
        if (o.accepted) {
            EXPECT_NE(tree, nullptr);
        }
    } catch (const ParserException& e) {
        o.raised = true;
        o.error = e.what();
    }
    return o;
}

// text, kind (-1: no match), lexeme
using MatchCase = std::tuple<std::string, int, std::string>;

// The grammar's matcher cuts each text as the case says; a failed match leaves no lexeme.
void expectMatches(const GLRParser& g, const std::vector<MatchCase>& cases) {
    for (const auto& [text, kind, lexeme] : cases) {
        // No kind of either grammar is this high, so a match that left the kind unset would fail
        // the comparison below.
        std::uint32_t k = 99;
        std::string_view lx;
        const bool ok = g.matchToken(text, k, lx);
        EXPECT_EQ(ok, kind >= 0) << text;
        if (ok) {
            EXPECT_EQ(static_cast<int>(k), kind) << text;
            EXPECT_EQ(lx, lexeme) << text;
        } else {
            EXPECT_TRUE(lx.empty()) << text;
        }
    }
}

// Returns a copy of the exception for the caller to inspect. Acceptance and a false return without
// an exception both end in the recorded failure, and the empty exception only lets the test run on
// to its other checks.
ParserException parseFailure(std::string_view text) {
    std::unique_ptr<SyntaxTree> tree;
    try {
        parseConfigSyntax("t.cfg", text, tree, false, false, 4);
    } catch (const ParserException& e) {
        return e;
    }
    ADD_FAILURE() << "no error for: " << text;
    return ParserException("", 0, 0, "");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The generated tables

TEST(ConfigTables, MainGrammarCensus) {
    // Twenty of the 24 tokens are terminals. Token numbers are four above the kinds that
    // matchToken gives: ID is token 20 here and kind 16 in the lexer tests.
    const auto& t = tables::mainTables;
    EXPECT_EQ(t.stateCount, 103u);
    EXPECT_EQ(t.tokenCount, 24u);
    EXPECT_EQ(t.ruleCount, 54u);
    EXPECT_EQ(t.nonTerminalCount, 24u);

    // Exactly three kinds: shift identifier / reduce 26, reduce 28 / reduce 32, shift "(" /
    // reduce 48. The cells carry the kind; check each against the items of its state.
    MainGrammar g(nullptr, 4);
    std::set<int> kinds;
    // Each cell is checked by meaning: the items of its state are turned into text, and the set
    // must contain the rules that the cell's kind says are in conflict.
    for (std::uint32_t i = 0; i < t.conflictCount; ++i) {
        const tables::ConflictCell& c = t.conflicts[i];
        kinds.insert(c.kind);
        std::set<std::string> items;
        const tables::StateItems& its = t.stateItems[c.state];
        for (std::uint32_t k = 0; k < its.count; ++k)
            items.insert(g.itemText(its.items[k].rule, its.items[k].dot));
        switch (c.kind) {
            case 0:
                // After "x {" an identifier may begin an assignment, as in "a = 1;", or a
                // sub-widget without layout, as in "a;". The second reading needs the empty
                // LayoutAttribs reduced before the identifier is shifted, and one token of
                // lookahead cannot decide.
                EXPECT_EQ(c.token, 20u);
                EXPECT_TRUE(items.count("LayoutAttribs -> ."));
                break;
            case 1:
                // A single value with its semicolon, such as "1;", completes both rules, so the
                // grammar itself is ambiguous here. The tree test below shows that rule 28 is the
                // one kept.
                EXPECT_TRUE(items.count("PropertyValue -> SimpleValue ; ."));
                EXPECT_TRUE(items.count("ComplexValueSpec -> SimpleValue ; ."));
                break;
            case 2:
                // Before "(" an identifier may be the name of a call or a finished PropertyName,
                // because a function argument may itself be a value followed by an argument list.
                // In "f(g(1))" both readings of g are possible.
                EXPECT_EQ(c.token, 15u);
                EXPECT_TRUE(items.count("PropertyName -> Identifier ."));
                EXPECT_TRUE(items.count("SimpleValue -> Identifier . \\( FuncArgList \\)"));
                break;
            default:
                ADD_FAILURE() << "conflict kind " << int(c.kind);
        }
    }
    // Equality also demands that each kind occurs at least once, so a table that lost one of the
    // conflicts fails here.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2}));

    // The states the conflict cells shift to.
    const auto only = [&](std::uint32_t state) {
        // These states are reached by one shift in the middle or at the end of a single rule, so
        // one item describes them fully.
        const tables::StateItems& its = t.stateItems[state];
        EXPECT_EQ(its.count, 1u);
        return g.itemText(its.items[0].rule, its.items[0].dot);
    };
    EXPECT_EQ(only(tables::mainIdentifierShiftState), "Identifier -> [a-zA-Z_][0-9a-zA-Z_]* .");
    EXPECT_EQ(only(tables::mainCallShiftState), "SimpleValue -> Identifier \\( . FuncArgList \\)");
}

TEST(ConfigTables, WhitespaceGrammarCensus) {
    const auto& t = tables::whitespaceTables;
    // The 13 tokens are the nine kinds 0 to 8 plus the same offset of four as in the main grammar.
    // With no conflict cells this grammar never has to branch.
    EXPECT_EQ(t.stateCount, 17u);
    EXPECT_EQ(t.tokenCount, 13u);
    EXPECT_EQ(t.conflictCount, 0u);
    EXPECT_LE(t.actionCount, 256u);
    // Every shift target fits the 4-bit payload of a byte cell.
    for (std::uint32_t i = 0; i < t.actionCount; ++i)
        if (t.check[i] < t.stateCount && (t.action[i] & 0x30) == 0x10) {
            EXPECT_LT(t.action[i] & 0x0F, 16);
        }
}

TEST(ConfigTables, ItemListsAndNames) {
    MainGrammar g(nullptr, 4);
    // The second argument is the number of right side symbols already passed, so 1 puts the dot
    // after "import".
    EXPECT_EQ(g.itemText(0, 1), "Document -> import . StringSpec Document");
    EXPECT_EQ(g.itemText(3, 0), "Document -> .");
    // State 0 lists only its empty-production items.
    const tables::StateItems& s0 = tables::mainTables.stateItems[0];
    // An item with an empty right side has nothing before its dot, and a state that listed a rule
    // with symbols would fail on its length.
    for (std::uint32_t k = 0; k < s0.count; ++k)
        EXPECT_EQ(tables::mainTables.rules[s0.items[k].rule].length, 0u);
    // The list of names begins at token 3, so the string token 23 is entry 20.
    EXPECT_STREQ(tables::mainTables.terminalNames[23 - 3], "\"([^\"]|(\\\\\"))*\"");
    EXPECT_STREQ(tables::mainTables.nonTerminalNames[23], "!LRstart");
    EXPECT_STREQ(tables::whitespaceTables.nonTerminalNames[4], "!LRstart");
}

// ---------------------------------------------------------------------------------------
// Decoding and matching

TEST(ConfigLexer, Utf8Decoding) {
    // Covers each length from one to four bytes, with the first code point above the surrogates,
    // E000, and the highest one, 10FFFF.
    const std::vector<std::pair<std::string, char32_t>> good = {{"a", U'a'},
                                                                {"\xC3\xA9", 0xE9},
                                                                {"\xE2\x82\xAC", 0x20AC},
                                                                {"\xF0\x9F\x98\x80", 0x1F600},
                                                                {"\xF4\x8F\xBF\xBF", 0x10FFFF},
                                                                {"\xEE\x80\x80", 0xE000}};
    for (const auto& [text, cp] : good) {
        // The index is both input and output: it names the first byte and is moved past the whole
        // sequence.
        std::size_t i = 0;
        EXPECT_EQ(decodeUtf8(text, i), cp) << text;
        EXPECT_EQ(i, text.size());
    }
    // In turn: stray continuation bytes, a wrong second byte, overlong forms of two, three and
    // four bytes, both ends of the surrogate range, a value above 10FFFF, a five-byte form and
    // sequences cut short. The overlong cases sit on the edge of what a shorter form could hold,
    // such as 7FF in three bytes.
    const std::vector<std::string> bad = {"\x80",
                                          "\xBF",
                                          "\xC3\x28",
                                          "\xC0\x80",
                                          "\xC1\xBF",
                                          "\xE0\x80\x80",
                                          "\xE0\x9F\xBF",
                                          "\xF0\x80\x80\x80",
                                          "\xF0\x8F\xBF\xBF",
                                          "\xED\xA0\x80",
                                          "\xED\xBF\xBF",
                                          "\xF4\x90\x80\x80",
                                          "\xF8\x88\x80\x80\x80",
                                          "\xE2\x82",
                                          "\xC3"};
    for (const std::string& text : bad) {
        std::size_t i = 0;
        try {
            decodeUtf8(text, i);
            ADD_FAILURE() << "accepted bad sequence of " << text.size() << " bytes";
        } catch (const Utf8Exception& e) {
            EXPECT_STREQ(e.what(), "4invalid UTF-8 sequence");
            // The exception points into the caller's own text, at the first byte of the sequence,
            // which is what lets a position be worked out from it.
            EXPECT_EQ(e.at(), text.data());
        }
    }
}

TEST(ConfigLexer, MainTokens) {
    MainGrammar g(nullptr, 4);
    // The longest match wins and a keyword wins a tie, so "import" is kind 0 but "imports" is an
    // identifier. A fraction needs a digit right after the point, hence "1." gives only "1". A
    // layout ends at its first "]" and cannot be empty. In a string a backslash may count as an
    // ordinary character, so an escaped quote closes the string when no later quote does.
    const std::vector<MatchCase> cases = {
        {"import", 0, "import"},
        {"imports", 16, "imports"},
        {"widget{", 1, "widget"},
        {"newer", 16, "newer"},
        {"new ", 5, "new"},
        {"graphic", 10, "graphic"},
        {"true1", 16, "true1"},
        {"true", 14, "true"},
        {"false;", 15, "false"},
        {"import_", 16, "import_"},
        {"True", 16, "True"},
        {"_x9", 16, "_x9"},
        {"9a", 17, "9"},
        {"x.y", 16, "x"},
        {"1.5.5", 18, "1.5"},
        {"0.5e3", 18, "0.5"},
        {"1.", 17, "1"},
        {"12.", 17, "12"},
        {"1._5", 17, "1"},
        {".5", 18, ".5"},
        {"-.5", 18, "-.5"},
        {"-5", 17, "-5"},
        {"1_000", 17, "1_000"},
        {"1_0.5_", 18, "1_0.5_"},
        {".", 6, "."},
        {".x", 6, "."},
        {"-", -1, ""},
        {"- 5", -1, ""},
        {"--5", -1, ""},
        {"-.", -1, ""},
        {"+", -1, ""},
        {"*", -1, ""},
        {"/", -1, ""},
        {"#", -1, ""},
        {"!", -1, ""},
        {"\f", -1, ""},
        {"[]", -1, ""},
        {"[a", -1, ""},
        {"[[a]]", 8, "[[a]"},
        {"[a\nb]", 8, "[a\nb]"},
        {"[\xC3\xA9]", 8, "[\xC3\xA9]"},
        {"\"abc", -1, ""},
        {"\"\"", 19, "\"\""},
        {"\"a\\\"b\"", 19, "\"a\\\"b\""},
        {"\"a\\\" b", 19, "\"a\\\""},
        {"\"a\nb\"", 19, "\"a\nb\""},
        {"\"\xC3\xA9\"", 19, "\"\xC3\xA9\""},
        {"{", 2, "{"},
        {"}", 3, "}"},
        {"@", 4, "@"},
        {";", 7, ";"},
        {"=", 9, "="},
        {"(", 11, "("},
        {")", 12, ")"},
        {",", 13, ","},
        {"", -1, ""},
    };
    expectMatches(g, cases);
}

TEST(ConfigLexer, WhitespaceTokens) {
    WhitespaceGrammar g(nullptr, 4);
    const std::vector<MatchCase> cases = {
        {" \t\r\nx", 0, " \t\r\n"},
        {"// a +/ b\nc", 1, "// a +/ b"},
        {"// a\r b\nc", 1, "// a\r b"},
        {"//", 1, "//"},
        {"/* a */ b */", 2, "/* a */ b */"},
        {"/* a * b */", 8, "/"},
        {"/***/", 8, "/"},
        {"/**/", 2, "/**/"},
        {"/*a\n*/d", 2, "/*a\n*/"},
        {"/+", 3, "/+"},
        {"+/", 4, "+/"},
        {"abc d", 5, "abc"},
        {"a\x01\xC3\xA9/", 5, "a\x01\xC3\xA9"},
        {"+", 6, "+"},
        {"*", 7, "*"},
        {"/x", 8, "/"},
        {"#", -1, ""},
    };
    expectMatches(g, cases);
}

TEST(ConfigLexer, SkipFront) {
    WhitespaceGrammar g(nullptr, 4);
    // text, what is left, result
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"  x", "x", false},
        {"// a +/ b\nc", "c", false},
        {"/+ a /+ b +/ c +/ d", "d", false},
        {"/+ a // +/\n +/d", "d", false},
        {"/+ a /* +/ */ +/d", "d", false},
        {"/++/x", "+/x", false},
        {"/*x*/y", "y", false},
        {"/*a\n*/d", "d", false},
        {"/* a * b */x", "/* a * b */x", false},
        {"/+ a # +/x", "# +/x", false},
        {"x", "x", false},
        {"", "", false},
        {" \n// end", "", true},
        {"/+ a +/", "", true},
    };
    for (const auto& [text, left, result] : cases) {
        std::string_view rest = text;
        EXPECT_EQ(g.skipFront(rest), result) << text;
        EXPECT_EQ(rest, left) << text;
        EXPECT_EQ(g.unterminatedComment(), nullptr) << text;
    }
    // Two comments open and one closes, so the outer one stays open. It starts after two blanks,
    // and the pointer is compared with that very byte; the view must therefore refer to this
    // string and not to a temporary.
    std::string open = "  /+ a /+ b +/ c";
    std::string_view rest = open;
    EXPECT_FALSE(g.skipFront(rest));
    EXPECT_EQ(g.unterminatedComment(), open.data() + 2);
}

// ---------------------------------------------------------------------------------------
// The language

TEST(ConfigParser, AcceptedTexts) {
    // Some texts are accepted for their form alone: "f(2(3))" passes because an argument may be
    // any value followed by a list, though "2(3)" outside a call does not. The byte order marks
    // other than the UTF-8 one are skipped as well, and the text after them is still read byte by
    // byte.
    const std::vector<std::string> texts = {
        "",
        "  \n\t// nothing\n/* at */ /+ all +/",
        "new Button;",
        "[hexpand] new Button ok;",
        "new Button .ok;",
        "main;",
        ".main { }",
        "x { foo; }",
        "x { foo = 1; }",
        "x { foo { a = 1; } bar @ b.c { } }",
        "x { x = 5 6; }",
        "x { x = .5; y = -5; z = 1.5; }",
        "x { x = a.b; }",
        "x { x = \"a\\\"b\"; }",
        "x { x = f(1, g(2), a.b(3)); }",
        "x { x = f(a.b(1)); }",
        "x { x = f(2(3)); }",
        "x { x = f(g(h(1, 2)), k); }",
        "x { x = { y = 1; } }",
        "x { x = { y = { z = 1; } } }",
        "x { x = graphic G { y = 1; } }",
        "x { [x] b; }",
        "x { [x] new B b { } }",
        "x { a . b = 1; }",
        "x { a.b = true false 1 1.5 \"s\" n f(1); }",
        "import \"a\"",
        "import \"a\" import \"b\"",
        "import \"a\"new A;",
        "widget W { a = 1; new B b; c; [l] d { } } @ x { e = 2; }",
        "widget W { } @ x { } @ y.z { }",
        "x @ a { } @ b { }",
        "x { } @ a { }",
        "/* a */ b */ new A;",
        "x { y = 1; } // trailing",
        "\xEF\xBB\xBFnew A;",
        "\xFE\xFFnew A;",
        "\xFF\xFEnew A;",
        "\xFF\xFE\x00\x00new A;",
        "x { s = \"\xC3\xA9\"; }",
        "[\xC3\xA9] new A;",
    };
    for (const std::string& text : texts) {
        const Outcome o = parseText(text);
        EXPECT_TRUE(o.accepted) << text << "\n" << o.error;
    }
}

TEST(ConfigParser, RejectedTexts) {
    // text, the start of the error text
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"foo = 1;", "t.cfg(1:5): found \"=\""},
        {"x { x = { y = 1; }; }", "t.cfg(1:19): found \";\""},
        {"import \"a\";", "t.cfg(1:11): found \";\""},
        {"x { x = f(); }", "t.cfg(1:11): found \")\""},
        {"x { x = (1); }", "t.cfg(1:9): found \"(\""},
        {"x { x = a.b(1); }", "t.cfg(1:12): found \"(\""},
        {"x { x = 2(3); }", "t.cfg(1:10): found \"(\""},
        {"x { [x] b = 1; }", "t.cfg(1:11): found \"=\""},
        {"x { foo }", "t.cfg(1:9): found \"}\""},
        {"x { foo = ; }", "t.cfg(1:11): found \";\""},
        {"x { foo = 1 }", "t.cfg(1:13): found \"}\""},
        {"x { ", "t.cfg(1:5): found \"\""},
        {"x", "t.cfg(1:2): found \"\""},
        {"new;", "t.cfg(1:4): found \";\""},
        {"widget { }", "t.cfg(1:8): found \"{\""},
        {"widget W { } @ x;", "t.cfg(1:17): found \";\""},
        {"x { x = f(1,); }", "t.cfg(1:13): found \")\""},
        {"x { x = 1; } }", "t.cfg(1:14): found \"}\""},
        {"x { x = - 5; }", "t.cfg(1:8): Invalid token"},
        {"/* a * b */ x;", "t.cfg(1:1): Invalid token"},
        {"#", "t.cfg(1:1): Invalid token"},
        {"x { x = 1 + 2; }", "t.cfg(1:10): Invalid token"},
        {"/++/x", "t.cfg(1:1): Invalid token"},
        {"/+ a # b +/ x;", "t.cfg(1:1): Invalid token"},
        {"[] x;", "t.cfg(1:1): Invalid token"},
        {"x \f;", "t.cfg(1:2): Invalid token"},
        {"x { s = \"open; }", "t.cfg(1:8): Invalid token"},
        {"x { s = \"\xC3\x28\"; }", "t.cfg(1:10): 4invalid UTF-8 sequence"},
        {"x;\n\xED\xA0\x80", "t.cfg(2:1): 4invalid UTF-8 sequence"},
        {"\xC3", "t.cfg(1:1): 4invalid UTF-8 sequence"},
    };
    for (const auto& [text, start] : cases) {
        const Outcome o = parseText(text);
        EXPECT_FALSE(o.accepted) << text;
        EXPECT_TRUE(o.raised) << text;
        // Only the start is compared, so the lists of expected tokens can change without touching
        // these cases; the exact wording is checked in ExactMessages.
        EXPECT_EQ(o.error.substr(0, start.size()), start) << text;
    }
}

TEST(ConfigParser, SilentFailureOnlyForHighFirstByte) {
    // A first byte above 7F without a mark fails without a message; one byte is decoded.
    EXPECT_FALSE(parseText("\xC3\xA9new A;").accepted);
    EXPECT_FALSE(parseText("\xC3\xA9new A;").raised);
    // Two bytes of the three-byte mark do not count as a mark, so this takes the same path as any
    // other high first byte. The full mark by itself is an empty document.
    EXPECT_FALSE(parseText("\xEF\xBB").raised);
    EXPECT_TRUE(parseText("\xEF\xBB\xBF").accepted);
}

TEST(ConfigParser, ExactMessages) {
    // The context shown on the second line starts at the offending text, with the blanks before it
    // skipped, while the position stays at the end of "new A;".
    EXPECT_STREQ(parseFailure("new A;\n  #x").what(), "t.cfg(1:7): Invalid token\n#x");
    // The position is the end of the previous token, over lines of comments and blanks.
    const ParserException far = parseFailure("new A; // c\n/* d\n*/\n\n   + 1");
    EXPECT_EQ(far.line(), 1u);
    EXPECT_EQ(far.column(), 7u);
    EXPECT_EQ(far.detail(), "Invalid token");
    EXPECT_EQ(far.context(), "+ 1");

    EXPECT_STREQ(parseFailure("foo = 1;").what(),
                 "t.cfg(1:5): found \"=\", expected \"\\{\", \"@\" or \";\"");
    // The list names what the state's own items expect: here only the argument list.
    EXPECT_STREQ(parseFailure("x {\n  a = f();\n}").what(),
                 "t.cfg(2:9): found \")\", expected FuncArgList");
    // A complete item lists the tokens its reduction may be followed by.
    EXPECT_STREQ(parseFailure("x { a = 1 }").what(),
                 R"~(t.cfg(1:11): found "}", expected ";", "\(", "\)", ",", "true", "false", )~"
                 R"~("[a-zA-Z_][0-9a-zA-Z_]*", "-?[0-9][0-9_]*", )~"
                 R"~("(-?[0-9][0-9_]*\.[0-9][0-9_]*)|(-?\.[0-9][0-9_]*)" or ""([^"]|(\\"))*"")~");
}

TEST(ConfigParser, VerboseContext) {
    std::unique_ptr<SyntaxTree> tree;
    try {
        // With the verbose flag the context describes the parser's stacks instead of only quoting
        // the input.
        parseConfigSyntax("t.cfg", "foo = 1;\r\n", tree, true, false, 4);
        FAIL();
    } catch (const ParserException& e) {
        // The line end of the input is shown escaped so that it stays on one line. LayoutAttribs
        // matched nothing, so its state keeps position 1:1, while the state above it stands after
        // "foo" at 1:4. The state numbers 7 and 17 come from the tables and change if those are
        // built with another numbering.
        EXPECT_EQ(e.context(),
                  "input: = 1;\\r\\n\n"
                  "lookahead: =\n"
                  "lexeme: =\n"
                  "AST node stack:\n"
                  "LayoutAttribs Identifier\n"
                  "LR stack:\n"
                  "---- State 7 (1:1) ----\n"
                  "SubWidget -> LayoutAttribs . new Identifier SubWidgetName WidgetSpecification\n"
                  "SubWidget -> LayoutAttribs . NonEmptySubWidgetName WidgetSpecification\n"
                  "---- State 17 (1:4) ----\n"
                  "NonEmptySubWidgetName -> Identifier .\n");
        // The verbose context leaves the beginning of the message as it is.
        EXPECT_EQ(std::string(e.what()).find("t.cfg(1:5): found \"=\""), 0u);
    }
}

TEST(ConfigParser, UnterminatedNestedComment) {
    // Once swallowed the rest of the file; now an error at the comment's start.
    const ParserException e = parseFailure("new A;\n  /+ never /+ closed +/\nnew B;");
    // This error points at the comment itself, unlike an invalid token, which is placed at the end
    // of the token before it.
    EXPECT_EQ(e.line(), 2u);
    EXPECT_EQ(e.column(), 3u);
    EXPECT_EQ(e.detail(), "unterminated comment");
    EXPECT_EQ(parseFailure("/+").detail(), "unterminated comment");
    // The first comment is closed, so the second one is reported, at column 13.
    EXPECT_EQ(parseFailure("x { /+ a +/ /+ b").column(), 13u);
}

TEST(ConfigParser, Positions) {
    MainGrammar g(nullptr, 4);
    // text, start line, start column, line, column after
    const std::vector<std::tuple<std::string, int, int, int, int>> cases = {
        {"\t", 1, 1, 1, 5},        {"\t", 1, 6, 1, 9},   {"\t", 1, 5, 1, 9},
        {"ab\t", 1, 1, 1, 5},      {"\r\n", 1, 4, 2, 1}, {"\n\r", 1, 4, 2, 1},
        {"\r\r", 1, 1, 3, 1},      {"\n\n", 1, 1, 3, 1}, {"\r\n\r\n", 1, 1, 3, 1},
        {"\xC3\xA9x", 1, 1, 1, 3}, {"a\nb", 3, 7, 4, 2},
    };
    for (const auto& [text, l0, c0, l1, c1] : cases) {
        // Line and column are passed in and updated in place, so the position can be carried on
        // from token to token.
        std::uint32_t line = static_cast<std::uint32_t>(l0),
                      column = static_cast<std::uint32_t>(c0);
        g.advancePosition(text, line, column);
        EXPECT_EQ(line, static_cast<std::uint32_t>(l1)) << text;
        EXPECT_EQ(column, static_cast<std::uint32_t>(c1)) << text;
    }
    const ParserException e = parseFailure("x {\r\n\ta = ;\r\n}");
    EXPECT_EQ(e.line(), 2u);
    // The tab puts "a" at column 5, which places the semicolon at 9.
    EXPECT_EQ(e.column(), 9u);
}

TEST(ConfigParser, TreeShape) {
    std::unique_ptr<SyntaxTree> tree;
    ASSERT_TRUE(parseConfigSyntax("t.cfg", "", tree, true, false, 4));
    ASSERT_NE(tree, nullptr);
    // Production 3 is the empty Document, so an empty text still yields a tree with one node.
    EXPECT_EQ(tree->production, 3u);
    EXPECT_TRUE(tree->children.empty());

    const std::string text = "x { a = 1; }";
    ASSERT_TRUE(parseConfigSyntax("t.cfg", text, tree, true, false, 4));
    // Document -> SubWidget Document; SubWidget -> LayoutAttribs NonEmptySubWidgetName ...
    ASSERT_EQ(tree->production, 1u);
    // Children are counted without terminals, and an empty LayoutAttribs still takes its place as
    // child 0, which leaves the widget specification as child 2.
    const SyntaxTree& sub = *tree->children[0];
    EXPECT_EQ(sub.production, 11u);
    ASSERT_EQ(sub.children.size(), 3u);
    EXPECT_EQ(sub.children[0]->production, 26u);
    // The braces leave no node, so child 0 of the specification is its body.
    const SyntaxTree& body = *sub.children[2]->children[0];
    ASSERT_EQ(body.production, 23u);  // the assignment: no trace of the saved branches
    const SyntaxTree& assign = *body.children[0];
    EXPECT_EQ(assign.production, 27u);
    const SyntaxTree& value = *assign.children[1];
    // The value also fits rule 31 by way of ComplexValueSpec; the plain rule 28 is the reading
    // that remains in the tree.
    EXPECT_EQ(value.production, 28u);
    const SyntaxTree& number = *value.children[0]->children[0];
    EXPECT_EQ(number.production, 50u);
    EXPECT_EQ(number.text, "1");
    // The span includes the blank skipped before the token, while text holds the token alone.
    EXPECT_EQ(number.span, " 1");
    EXPECT_FALSE(number.isEmpty());
    // Bodies are right-recursive lists: each node holds one entry and the rest, and the empty
    // production 24 ends the list.
    EXPECT_EQ(body.children[1]->production, 24u);
}

TEST(ConfigParser, LongBodyFailsAtTheStrayToken) {
    // Each assignment passes conflict cells; the search must stay bounded and the error must
    // name the stray "=" rather than a token far before it.
    std::string text = "x {\n";
    for (int i = 0; i < 2000; ++i)
        text += "  a" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    text += "  = 1;\n}\n";
    const ParserException e = parseFailure(text);
    EXPECT_EQ(e.line(), 2002u);
    EXPECT_EQ(e.column(), 3u);
    EXPECT_EQ(e.detail().substr(0, 11), "found \"=\", ");

    // Entries named without "new" take the fallback path every time and still parse.
    std::string named = "x {";
    for (int i = 0; i < 2000; ++i) named += " w" + std::to_string(i) + ";";
    named += " }";
    EXPECT_TRUE(parseText(named).accepted);
    // Takes off the closing brace so that the stray "=" comes after the last entry and its blank.
    // It is then the third character from the end, which on this single line is column size - 2.
    named.pop_back();
    named += "= }";
    const ParserException late = parseFailure(named);
    EXPECT_EQ(late.column(), named.size() - 2);
}

TEST(ConfigParser, DeepTreesBuildAndDestroyWithoutRecursion) {
    std::string text = "x {";
    // The depth comes from the right-recursive body list and not from brackets, so the nesting
    // limit does not apply, yet the tree is 100000 levels deep.
    for (int i = 0; i < 100000; ++i) text += "a=1;";
    text += "}";
    std::unique_ptr<SyntaxTree> tree;
    ASSERT_TRUE(parseConfigSyntax("t.cfg", text, tree, true, false, 4));
    int depth = 0;
    // Goes from the Document through its SubWidget and widget specification to the first body,
    // then follows the rest of the list until the empty production.
    for (const SyntaxTree* t = tree->children[0]->children[2]->children[0].get();
         t->production == 23; t = t->children[1].get())
        ++depth;
    EXPECT_EQ(depth, 100000);
    // Destroys the first tree here on its own. A destructor that called itself once per level
    // could exhaust the stack at this depth.
    tree.reset();

    // The same depth through another rule: each further value nests one more ComplexValueSpec.
    std::string chain = "x { v =";
    for (int i = 0; i < 100000; ++i) chain += " 1";
    chain += "; }";
    ASSERT_TRUE(parseConfigSyntax("t.cfg", chain, tree, true, false, 4));
}

TEST(ConfigParser, RecoveryCollectsErrors) {
    WhitespaceGrammar ws(nullptr, 4);
    MainGrammar g(&ws, 4);
    std::unique_ptr<SyntaxTree> tree;
    // With the last argument true the parse goes on after an error and still returns true, so
    // success alone does not mean an error-free text; the errors have to be read from errors().
    EXPECT_TRUE(g.parse("t.cfg", "foo = 1; new A;", tree, false, true));
    EXPECT_FALSE(g.errors().empty());
    EXPECT_EQ(g.errors().front().column(), 5u);
}

TEST(ConfigParser, NestingLimit) {
    // The messages below spell the limit as 500, so changing the constant means changing them too.
    const std::uint32_t n = MainGrammar::kMaxDepth;
    const auto nested = [](std::uint32_t depth) {
        std::string t;
        for (std::uint32_t i = 0; i < depth; ++i) t += "a{";
        return t + std::string(depth, '}');
    };
    EXPECT_TRUE(parseText(nested(n)).accepted);
    const ParserException e = parseFailure(nested(n + 1));
    // Each level takes two characters, so the brace that opens level n + 1 is at column 2(n + 1).
    EXPECT_EQ(e.column(), 2 * n + 2);
    EXPECT_EQ(e.detail(), "nesting deeper than 500 levels");
    // Parentheses count too, and closing brackets give the levels back.
    std::string calls = "x { v = ";
    // Counts from 1 because the brace of "x {" already takes one level: n - 1 calls fill the limit
    // exactly, and one more call exceeds it.
    for (std::uint32_t i = 1; i < n; ++i) calls += "f(";
    EXPECT_TRUE(parseText(calls + "1" + std::string(n - 1, ')') + "; }").accepted);
    EXPECT_EQ(parseFailure(calls + "f(1").detail(), "nesting deeper than 500 levels");
    std::string wide = "x {";
    // Twice as many brackets in a row as the limit allows, but only four open at once: x, a, f and
    // g.
    for (std::uint32_t i = 0; i < 2 * n; ++i) wide += " a { b = f(g(1)); }";
    EXPECT_TRUE(parseText(wide + " }").accepted);
}

TEST(ConfigParser, SearchWorkGrowsLinearly) {
    // Driver steps plus entries kept for branches, for bodies that parse and bodies that fail
    // at their very end, where every assignment's branches could be retried.
    const auto work = [](int n, const std::string& item, const std::string& tail) {
        std::string text = "x {";
        for (int i = 0; i < n; ++i) text += item;
        text += tail;
        WhitespaceGrammar ws(nullptr, 4);
        MainGrammar g(&ws, 4);
        std::unique_ptr<SyntaxTree> tree;
        // The cost matters whether or not the text parses, so the exception is dropped and the
        // counter read afterwards.
        try {
            g.parse("t.cfg", text, tree, false, false);
        } catch (const ParserException&) {
        }
        return static_cast<double>(g.work());
    };
    // Each tail " = }" puts the error after all the items. The items pass through the three kinds
    // of conflict: a name at the start of an entry, a single value with its semicolon, and a name
    // before "(".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" a = 1;", " }"},
        {" a = 1;", " = }"},
        {" w;", " }"},
        {" w;", " = }"},
        {" a = f(g(1), 2) b.c;", " }"},
        {" a = f(g(1), 2) b.c;", " a = f(g(1), ); }"},
        {" a = { b = 1; }", " }"},
        {" [l] new B b { c = 1; }", " = }"},
    };
    for (const auto& [item, tail] : cases) {
        // Eight times the items should cost about eight times the work; the bound of 8.5 leaves a
        // little room, while quadratic growth would give about 64.
        const double small = work(1000, item, tail), large = work(8000, item, tail);
        EXPECT_LT(large / small, 8.5) << item << tail;
        // The ratio alone would let a large constant through, so the work is also held below 40
        // units per input byte: 960000 for " w;".
        EXPECT_LT(large, 40.0 * 8000 * static_cast<double>(item.size())) << item << tail;
    }
}

TEST(ConfigParser, OpenCallsDoNotMultiplyTheSearch) {
    // Each identifier before "(" saves an alternative; with the calls left open by an error,
    // retrying them all would cost two to the power of their nesting.
    const auto work = [](int depth) {
        std::string text = "x { v = ";
        // None of the calls is ever closed, so at the semicolon each level still has its saved
        // alternative for "f".
        for (int i = 0; i < depth; ++i) text += "f(g, ";
        text += "1; }";
        WhitespaceGrammar ws(nullptr, 4);
        MainGrammar g(&ws, 4);
        std::unique_ptr<SyntaxTree> tree;
        try {
            g.parse("t.cfg", text, tree, false, false);
            ADD_FAILURE() << "accepted";
        } catch (const ParserException& e) {
            // The error has to stay at the semicolon, where the text really breaks, however many
            // alternatives were tried.
            EXPECT_EQ(e.detail().substr(0, 9), "found \";\"") << depth;
        }
        return static_cast<double>(g.work());
    };
    // Small depths, so that a search that does multiply fails here instead of hanging.
    EXPECT_LT(work(20) / work(10), 2.5);
    // Doubling the depth should about double the work. 400 calls inside one brace stay below the
    // nesting limit, so the error remains the one checked above.
    EXPECT_LT(work(400) / work(200), 2.5);
}
