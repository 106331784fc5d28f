// Lexer 79 seen through painting: style n is drawn in colour n, and each line's styles are read
// back from the runs the component prints, one hex digit a byte ('.' where nothing is drawn,
// as for blanks between tokens).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RecordingHost.hpp"

namespace orvo::test {
namespace {

// Reads styles back through colours: the constructor gives style s the foreground s for 0 to 15,
// so the low four bits of a run's colour are its style.
class StyleReader {
public:
    StyleReader() {
        host.setUpLikeTheWidget();
        for (std::uintptr_t s = 0; s < 16; ++s) host.send(ORVO_MSG_STYLE_FORE, s, s);
    }

    std::vector<std::string> stylesOf(const std::string& text) {
        host.setText(text);
        return read(text);
    }

    // The styles as the next paint shows them.
    std::vector<std::string> read(const std::string& text) {
        // The text passed in has to equal the editor's, since rows and offsets are worked out from
        // it. It is split at line feeds; a final line feed yields an empty last line, matching the
        // editor's own count of lines.
        std::vector<std::string> lines;
        for (std::size_t start = 0;;) {
            const std::size_t nl = text.find('\n', start);
            lines.push_back(text.substr(start, nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        std::vector<std::string> styles;
        for (const std::string& l : lines) styles.emplace_back(l.size(), '.');
        for (const TextCall& call : textCalls(host.paint())) {
            // The row comes from the run's y alone, so this holds for a view that is not scrolled
            // down.
            const auto row = static_cast<std::size_t>(call.rect.top / FontModel::lineHeight);
            // x counts from 40, where the line's text starts, and is turned into a byte offset in
            // that line.
            const std::size_t at = offsetAtX(lines[row], call.rect.left - 40);
            for (std::size_t k = 0; k < call.text.size(); ++k)
                styles[row][at + k] = "0123456789abcdef"[call.colour & 0xF];
        }
        return styles;
    }

    RecordingHost host;
};

TEST(OrvoEditLexer, TokenClassesOfOneLine) {
    const struct {
        const char* text;
        const char* styles;
    } cases[] = {
        {"int x = 1;", "777.e.d.5d"},
        {"// c", "2222"},
        {"/// d", "33333"},
        {"//// e", "222222"},
        {"/* a */ b", "1111111.e"},
        {"/** d */", "33333333"},
        {"/**/ x", "1111.e"},
        {"/+ a /+ b +/ c +/ d", "44444444444444444.e"},
        {"0x1F 1_000 3.14 1e+5 .5 0b101 2.0f 1..2", "5555.55555.5555.5555.55.55555.5555.5dd5"},
        {"0x1e+5", "5555d5"},
        {R"("a\"b"c x)", "aaaaaaa.e"},
        {R"(r"a\" x)", "aaaaa.e"},
        {R"(`a\` b)", "aaaa.e"},
        {R"~(x"0A" q"(a)" z)~", "aaaaa.aaaaaa.e"},
        {R"('c' '\'' '\n' x)", "ccc.cccc.cccc.e"},
        {"'ab", "ccc"},
        {"static int if ref foo", "666666.777.99.666.eee"},
        {"a+=b;", "edded"},
        {"@safe #line", "deeee.deeee"},
        {"héllo", "eeeeee"},
        {"a\x01"
         "b",
         "e0e"},
    };
    StyleReader reader;
    for (const auto& c : cases) {
        const auto styles = reader.stylesOf(c.text);
        // An ASSERT, because the next line reads the first element.
        ASSERT_EQ(styles.size(), 1u);
        EXPECT_EQ(styles[0], c.styles) << c.text;
    }
}

TEST(OrvoEditLexer, ConstructsOpenAtALineEndGoOnAtTheNext) {
    // What passes from line to line is the kind of construct and, for /+ +/, its depth. In the
    // second row two are open after the first line; the first +/ leaves one, so "x" is still
    // comment, and the next +/ closes it before "y". A // comment ends with its line.
    const struct {
        const char* text;
        std::vector<std::string> styles;
    } cases[] = {
        {"a /* b\nc */ d\ne", {"e.1111", "1111.e", "e"}},
        {"/+ /+\n+/ x\n+/ y", {"44444", "4444", "44.e"}},
        {"\"a\nb\" c", {"aa", "aa.e"}},
        {"/** x\n*/", {"33333", "33"}},
        {"// a\nb", {"2222", "e"}},
        {"q\"(a\n)\" b", {"aaaa", "aa.e"}},
    };
    StyleReader reader;
    for (const auto& c : cases) EXPECT_EQ(reader.stylesOf(c.text), c.styles) << c.text;
}

TEST(OrvoEditLexer, AnEditRestylesTheLinesWhoseStartChanges) {
    StyleReader reader;
    // The result is not needed, but the paint styles the three lines, so the edits that follow
    // have old styles to replace.
    reader.stylesOf("x\ny\nz");
    reader.host.sendText(ORVO_MSG_INSERT_TEXT, 0, "/*");
    EXPECT_EQ(reader.read("/*x\ny\nz"), (std::vector<std::string>{"111", "1", "1"}));
    reader.host.key(ORVO_KEY_DELETE);
    reader.host.key(ORVO_KEY_DELETE);
    EXPECT_EQ(reader.read("x\ny\nz"), (std::vector<std::string>{"e", "e", "e"}));

    reader.stylesOf("a\nb\nc");
    reader.host.type("\"");
    EXPECT_EQ(reader.read("\"a\nb\nc"), (std::vector<std::string>{"aa", "a", "a"}));
    reader.host.key(ORVO_KEY_DOWN);
    reader.host.key(ORVO_KEY_HOME);
    // The second quote closes the string before "b". Line "c" was not edited itself, yet it has to
    // go back from string to plain, as its line no longer starts inside one.
    reader.host.type("\"");
    EXPECT_EQ(reader.read("\"a\n\"b\nc"), (std::vector<std::string>{"aa", "ae", "e"}));
}

TEST(OrvoEditLexer, KeywordListsAndTheLexerChoice) {
    StyleReader reader;
    // List 2 is drawn in style 8 and list 1 in style 7: once list 1 is emptied below, "int" falls
    // back to the plain style e.
    reader.host.sendText(ORVO_MSG_KEYWORDS, 2, "foo bar");
    EXPECT_EQ(reader.stylesOf("foo bar int")[0], "888.888.777");
    // A list set later restyles the text already there.
    reader.host.sendText(ORVO_MSG_KEYWORDS, 1, "");
    EXPECT_EQ(reader.read("foo bar int")[0], "888.888.eee");
    reader.host.send(ORVO_MSG_LEXER, 0);
    // Plain text is one run of style 0.
    EXPECT_EQ(reader.read("foo bar int")[0], "00000000000");
    EXPECT_EQ(reader.stylesOf("/* int */")[0], "000000000");
    reader.host.send(ORVO_MSG_LEXER, ORVO_LEXER_D);
    // The text was not set again: choosing the lexer is enough to restyle what is there.
    EXPECT_EQ(reader.read("/* int */")[0], "111111111");
}

// Styling is lazy and incremental: whatever was edited, scrolled and painted before, a paint
// must show what the same text styled from scratch shows.
TEST(OrvoEditLexer, IncrementalStylingMatchesStylingFromScratch) {
    // Keeps text and colour and drops the positions, so two paints are equal when the same runs
    // come in the same order.
    auto runs = [](const std::vector<std::string>& log) {
        std::vector<std::pair<std::string, OrvoColour>> out;
        for (const TextCall& c : textCalls(log)) out.emplace_back(c.text, c.colour);
        return out;
    };
    // The line-number labels are told from text by their colour, and the first one gives the line
    // at the top of the view. Without a label the result is 0.
    auto topLabel = [](const std::vector<std::string>& log) {
        for (const TextCall& c : textCalls(log))
            if (c.colour == 0xB0B0B0) return std::stol(c.text);
        return 0L;
    };
    RecordingHost edited;
    RecordingHost fresh;
    for (RecordingHost* h : {&edited, &fresh}) {
        h->setUpLikeTheWidget();
        // The great width leaves room for long lines that form when edits join others; the small
        // height shows part of the text, so the lines below are left to lazy styling.
        h->client = OrvoRect{0, 0, 100000, 200};
    }
    std::string text;
    for (int i = 0; i < 80; ++i) text += "x = 1; \"s\" // c\n";
    edited.setText(text);
    edited.paint();

    std::mt19937 rng(11);
    // Mostly openers and closers of comments and strings, since one of them can change the styles
    // of many lines below the edit.
    const char* const pieces[] = {"/*", "*/", "\"", "/+", "+/", "\n", "x", "'", "//", "`", "q\"("};
    for (int step = 0; step < 400; ++step) {
        const std::size_t length = edited.text().size();
        switch (rng() % 4) {
            case 0:
            case 1:
                edited.sendText(ORVO_MSG_INSERT_TEXT, rng() % (length + 1),
                                pieces[rng() % std::size(pieces)]);
                break;
            case 2:
                edited.send(ORVO_MSG_GOTO_LINE, rng() % 90);
                for (unsigned k = rng() % 8; k > 0; --k) edited.key(ORVO_KEY_RIGHT);
                edited.key(rng() % 2 ? ORVO_KEY_DELETE : ORVO_KEY_BACK);
                break;
            default:
                // From 30 lines up to 30 lines down, so paints jump over lines whose styles may be
                // out of date.
                edited.send(ORVO_MSG_SCROLL_LINES, 0, static_cast<int>(rng() % 61) - 30);
                break;
        }
        // Painted at each step, though compared at every tenth only: the paints between build up
        // the partly styled states that the comparison is meant to catch.
        const auto log = edited.paint();
        if (step % 10 != 9) continue;
        fresh.setText(edited.text());
        // Labels count from 1, so a top label of 25 means scrolling the freshly set text, which
        // starts at its first line, down by 24.
        fresh.send(ORVO_MSG_SCROLL_LINES, 0, topLabel(log) - 1);
        ASSERT_EQ(runs(fresh.paint()), runs(log)) << "step " << step;
    }
}

}  // namespace
}  // namespace orvo::test
