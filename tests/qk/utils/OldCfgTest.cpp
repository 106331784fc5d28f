/*
 * Feeds small texts and files to CfgLoader and compares the resulting document with a compact text
 * form, so that one string comparison covers a whole tree. parse loads a text and passes the root
 * chunk to dump; below that, dumpChunk and dumpValue call each other to descend into arrays and
 * directives. Failures are judged by the exception's message, source and line, and by whether the
 * root is empty or unchanged afterwards. The file tests share a fixture with a temporary directory
 * and open files by relative name, so they need that directory to be the working directory.
 */
#include "qk/utils/OldCfg.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "qk/core/File.hpp"
#include "qk/utils/Memory.hpp"
#include "support/TempDir.hpp"

namespace {

using qk::CfgChunk;
using qk::CfgLoader;
using qk::CfgLoaderException;
using qk::CfgValue;
using qk::FieldType;

// Declared ahead because dumpValue needs it for arrays and directives, while dumpChunk in turn
// needs dumpValue.
void dumpChunk(std::string& out, const CfgChunk& c);

void dumpValue(std::string& out, const CfgValue& v) {
    switch (v.kind) {
        case FieldType::str:
            // Quotes inside the text are not escaped again, so the value it's is dumped as 'it's'.
            out += "'" + std::string(v.str()) + "'";
            break;
        case FieldType::nbr: {
            char buf[64];
            // %g drops trailing zeros and keeps the sign of zero and infinity: 2e3 is dumped as
            // 2000, a lone minus as -0 and 1e999 as inf.
            std::snprintf(buf, sizeof buf, "%g", v.nbr());
            out += buf;
            break;
        }
        case FieldType::boolean:
            out += v.boolean() ? "true" : "false";
            break;
        case FieldType::array:
            out += "{";
            dumpChunk(out, *v.array());
            out += "}";
            break;
        case FieldType::directive:
            out += "(" + std::string(v.directive()->nameText()) + " ";
            dumpChunk(out, v.directive()->params);
            out += ")";
            break;
        default:
            out += "?";
            break;
    }
}

// Entries as "name=v v; v", arrays in braces.
void dumpChunk(std::string& out, const CfgChunk& c) {
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i) out += "; ";
        // A named entry shows its "=" even without values, which tells the name a ("a=") from an
        // unnamed entry.
        if (!c.name(i).empty()) out += std::string(c.name(i)) + "=";
        bool first = true;
        for (const CfgValue& v : c.entries()[i].used()) {
            if (!first) out += " ";
            first = false;
            dumpValue(out, v);
        }
    }
}

std::string dump(const CfgChunk& c) {
    std::string out;
    dumpChunk(out, c);
    return out;
}

std::string parse(std::string_view text) {
    // The loader and its document end with this function; the returned dump is a string of its
    // own.
    CfgLoader l;
    l.loadString(text);
    return dump(l.getRoot());
}

struct Good {
    const char* name;
    std::string_view input;
    // The expected dump, not the input's spelling: (array a = 1) is wanted as {a=1}.
    const char* want;
};

TEST(CfgLoader, ReadsValuesEntriesAndArrays) {
    // Commas and newlines separate entries, blanks separate values. A name without "=" is an entry
    // of its own, so "a 5" gives two entries. Number reading is lenient and swallows the whole run
    // of number characters: 1_000 gives 1, 1.2.3 gives 1.2, 1-2 gives 1, and the last sign wins,
    // so -+5 gives 5. In strings a backslash is dropped only before a quote or another backslash;
    // \t and \n stay as two characters. The values of a flatten directive join the surrounding
    // entry, without the nesting and names they had.
    const Good cases[] = {
        {"empty", "", ""},
        {"blanks comments newlines", " \t\n// c\n/+ a\n /+ nested +/ b +/\n\n", ""},
        {"two entries on a line", "a = 1, b = 2", "a=1; b=2"},
        {"two values", "a = 1 2", "a=1 2"},
        {"value then unnamed", "a = 1, 2", "a=1; 2"},
        {"name alone", "a", "a="},
        {"name then value", "a 5", "a=; 5"},
        {"nothing after =", "a =", "a="},
        {"nothing after = then next line", "a =\nb = 1", "a=; b=1"},
        {"named array", "a = { x = 1 }", "a={x=1}"},
        {"entry then array", "a { x = 1 }", "a=; {x=1}"},
        {"array of three entries", "{1, 2, 3}", "{1; 2; 3}"},
        {"array of one entry", "{1 2 3}", "{1 2 3}"},
        {"array across lines", "k = {\n  a = 1\n  b = 'x'\n}", "k={a=1; b='x'}"},
        {"no separator needed", "1'a'", "1 'a'"},
        {"booleans", "b = true false", "b=true false"},
        {"keyword-like names", "trueish = 1, false-start = 2", "trueish=1; false-start=2"},
        {"unnamed boolean entry", "true 1", "true 1"},
        {"names", "_a-1_ = 1, Z9 = 2", "_a-1_=1; Z9=2"},
        {"numbers", "n = 1_000 1.2.3 2e3 -.5 . - 1e+2 --5 -+5 1-2",
         "n=1 1.2 2000 -0.5 0 -0 100 -5 5 1"},
        {"exponent without digits", "n = 2e 2e+ .e5", "n=2 2 0"},
        {"huge and tiny", "n = 1e999 -1e999 1e-999 0.0001e-400", "n=inf -inf 0 0"},
        {"string escapes", R"(s = 'it\'s' 'a\\b' 'a\tb' 'a\nb')",
         R"(s='it's' 'a\b' 'a\tb' 'a\nb')"},
        {"string keeps newlines", "s = 'a\nb'", "s='a\nb'"},
        {"string keeps double quotes and bytes", "s = '\"\xc3\xa9\xff'", "s='\"\xc3\xa9\xff'"},
        {"CR LF equals LF", "a = 1\r\nb = 'x\r\ny'\r\n", "a=1; b='x\ny'"},
        {"comment after value", "a = 1 // one\nb = 2 /+ two +/ 3", "a=1; b=2 3"},
        {"slash star is no comment", "a = 1\n", "a=1"},
        {"array directive", "(array a = 1)", "{a=1}"},
        {"flatten", "n = 0 (flatten {1 2}) 5", "n=0 1 2 5"},
        {"flatten nested and named", "(flatten x = 1 {2 {3}}, y = 'a')", "1 2 3 'a'"},
        {"empty array", "a = {}", "a={}"},
        {"0xFF inside comment", "// \xff\na = 1", "a=1"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.name);
        // Catching here reports the place of an unexpected error and lets the remaining cases run.
        try {
            EXPECT_EQ(parse(c.input), c.want);
        } catch (const CfgLoaderException& e) {
            ADD_FAILURE() << e.located();
        }
    }
}

struct Bad {
    const char* name;
    std::string_view input;
    const char* message;
    int line;
};

TEST(CfgLoader, FormatErrorsNameMessageAndLine) {
    // Newlines inside comments and strings count as lines too, which the cases with an error
    // behind them check. A closing sign must match the innermost open one, so '}' inside an
    // unfinished directive is bad nesting even with a brace open further out. Comments nest: "/+
    // /+ +/" closes just the inner one. An include takes one entry with one string, so both a
    // second value and a second entry are refused.
    const Bad cases[] = {
        {"eof in array", "a = {\n1", "unexpected end of file, expected '}'", 2},
        {"eof in directive", "(array 1", "unexpected end of file, expected ')'", 1},
        {"eof in string", "a = 'abc\n\n", "unexpected end of file", 3},
        {"eof after backslash", "a = 'abc\\", "unexpected end of file", 1},
        {"stray brace", "a = 1 }", "invalid nesting: unexpected '}'", 1},
        {"stray paren", ")", "invalid nesting: unexpected ')'", 1},
        {"brace in directive", "{(array }", "invalid nesting: unexpected '}'", 1},
        {"paren in array", "(array {)}", "invalid nesting: unexpected ')'", 1},
        {"keyword run on", "b = truex", "invalid value char: t", 1},
        {"name after value", "b = 'x' y", "invalid value char: y", 1},
        {"no capital exponent", "n = 1E5", "invalid value char: E", 1},
        {"double quote", "a = \"x\"", "invalid value char: \"", 1},
        {"slash star", "a = /* no */ 1", "invalid value char: /", 1},
        {"blank before directive name", "( include 'x.cfg')", "expected name", 1},
        {"paren at end", "(", "expected name", 1},
        {"include without string", "(include 1)", "include expects exactly one string parameter",
         1},
        {"include two strings", "(include 'a' 'b')", "include expects exactly one string parameter",
         1},
        {"include two entries", "(include 'a', 'b')",
         "include expects exactly one string parameter", 1},
        {"include nothing", "(include)", "include expects exactly one string parameter", 1},
        {"unknown directive", "(frobnicate 1)", "directive not found: frobnicate", 1},
        {"unterminated comment", "/+ /+ +/\n", "unterminated comment", 2},
        {"line after comments", "a = 1\n\n// note\n/+\n+/ b = x", "invalid value char: x", 5},
        {"line after string lines", "a = 'x\ny'\nb = ?", "invalid value char: ?", 3},
        {"0xFF starts a root entry", "a = 1\n\xff\nb = 2", "invalid value char: \xff", 2},
        {"0xFF as value", "a = \xff", "invalid value char: \xff", 1},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh loader for each case, because a failed load keeps the previous document and the
        // check for an empty root would then depend on the case before.
        CfgLoader l;
        try {
            l.loadString(c.input);
            ADD_FAILURE() << "no error, got " << dump(l.getRoot());
        } catch (const CfgLoaderException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.source, "(from memory)");
        }
        EXPECT_TRUE(l.getRoot().empty()) << "a failed load leaves no half document";
    }
}

TEST(CfgLoader, NestingBeyondTheLimitIsALocatedError) {
    // Exactly maxNesting open braces are still accepted; the limit itself is a legal depth.
    std::string deep(CfgLoader::maxNesting, '{');
    deep += std::string(CfgLoader::maxNesting, '}');
    EXPECT_NO_THROW(parse(deep));
    const std::string tooDeep = "a = 1\n" + std::string(100000, '{');
    try {
        parse(tooDeep);
        FAIL() << "no error";
    } catch (const CfgLoaderException& e) {
        EXPECT_EQ(e.line, 2);
        EXPECT_NE(std::string(e.what()).find("nesting"), std::string::npos);
    }
    try {
        std::string parens;
        // Directives count towards the nesting limit as braces do; otherwise this input would get
        // round it.
        for (int i = 0; i < 100000; ++i) parens += "(array ";
        parse(parens);
        FAIL() << "no error";
    } catch (const CfgLoaderException& e) {
        EXPECT_NE(std::string(e.what()).find("nesting"), std::string::npos);
    }
}

TEST(CfgChunk, CountsAndIndexPositions) {
    CfgLoader l;
    // Four entries: Appender at 0, the unnamed 5 at 1, Appender again at 2 and other at 3. The
    // index therefore has two names, and the positions of Appender are 0 and 2.
    l.loadString("Appender = {log = true}\n5\nAppender = {log = false}\nother = 1");
    const CfgChunk& r = l.getRoot();
    EXPECT_EQ(r.count("Appender"), 2u);
    EXPECT_EQ(r.count("missing"), 0u);
    ASSERT_EQ(r.positions("Appender").size(), 2u);
    EXPECT_EQ(r.positions("Appender")[0], 0);
    EXPECT_EQ(r.positions("Appender")[1], 2);
    EXPECT_TRUE(r.positions("missing").empty());
    EXPECT_EQ(r.index.size(), 2u) << "unnamed entries are not indexed";
    // The second argument picks the occurrence, counted from 0: 1 is the second Appender, and 2
    // finds nothing.
    const qk::CfgField* second = r.find("Appender", 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->count, 1u);
    EXPECT_FALSE(second->values[0].array()->find("log")->values[0].boolean());
    EXPECT_EQ(r.find("Appender", 2), nullptr);
}

TEST(CfgLoader, ReleasedRootOutlivesTheReader) {
    CfgChunk kept;
    {
        CfgLoader l;
        l.loadString("a = {b = 'text'}");
        // The root moves out together with its nested arrays and strings, so it stays readable
        // after the loader is gone, and the loader is left with an empty root.
        kept = l.releaseRoot();
        EXPECT_TRUE(l.getRoot().empty());
    }
    EXPECT_EQ(dump(kept), "a={b='text'}");
}

TEST(CfgLoader, SecondLoadReplacesTheDocument) {
    CfgLoader l;
    l.loadString("a = 1");
    l.loadString("b = 2");
    EXPECT_EQ(dump(l.getRoot()), "b=2");
    // The stray brace comes after an entry has been started, so this shows that a new document
    // replaces the old one only once it has been read to its end.
    EXPECT_THROW(l.loadString("c = }"), CfgLoaderException);
    EXPECT_EQ(dump(l.getRoot()), "b=2") << "a failed load keeps the document it would replace";
    l.clear();
    EXPECT_TRUE(l.getRoot().empty());
}

TEST(CfgLoader, DocumentMemoryIsCountedAndFreed) {
    const std::size_t before = qk::Memory::bytesInUse();
    {
        CfgLoader l;
        // Mixes strings, nested arrays, flatten and array directives, so that values moved from
        // one chunk to another are part of the balance.
        l.loadString("a = 'xyz' {b = 1 (flatten {2 3})}\nc = (array d = 'e')");
        EXPECT_GT(qk::Memory::bytesInUse(), before);
        // Fails with an array still open and values already read. Both this partial document and
        // the earlier one must be released by the end of the block.
        EXPECT_THROW(l.loadString("x = {'abc' 1 2\n"), CfgLoaderException);
    }
    EXPECT_EQ(qk::Memory::bytesInUse(), before);
}

TEST(CfgLoader, RegisteredAndKeptDirectives) {
    CfgLoader l;
    // A handler gets the directive's parameters as a chunk and appends its results to out, the
    // entry in which the directive stands. Thus (twice 1 2) puts 2 and 4 before the 9 in n.
    l.registerDirective("twice", [](CfgChunk& params, qk::CfgField& out) {
        for (qk::CfgField& f : params.entries())
            for (CfgValue& v : f.used()) {
                out.append(CfgValue::makeNumber(v.nbr() * 2));
            }
    });
    l.loadString("n = (twice 1 2) 9");
    EXPECT_EQ(dump(l.getRoot()), "n=2 4 9");
    CfgLoader keep;
    // With this set, an unregistered directive becomes a value with its name and parameters
    // instead of raising "directive not found".
    keep.keepUnknownDirectives = true;
    keep.loadString("n = (custom a = 1) 2");
    EXPECT_EQ(dump(keep.getRoot()), "n=(custom a=1) 2");
}

class CfgFiles : public ::testing::Test {
protected:
    // Created anew for each test, as gtest builds a fixture object per test, so files of one test
    // are not seen by another.
    qktest::TempDir dir;
};

TEST_F(CfgFiles, LoadFileNamesTheSourceAndShrinks) {
    dir.write("debug.cfg", "a = 1\n\n\n\n\n\nb = ?\n");
    CfgLoader l;
    try {
        l.loadFile("debug.cfg");
        FAIL() << "no error";
    } catch (const CfgLoaderException& e) {
        EXPECT_EQ(e.source, "debug.cfg");
        EXPECT_EQ(e.line, 7);
        EXPECT_EQ(e.located(), "debug.cfg(7): invalid value char: ?");
    }
    dir.write("ok.cfg", "a = 1 2 3 4 5, b = {c = 'x'}");
    l.loadFile("ok.cfg");
    const CfgChunk& r = l.getRoot();
    // After loading, the arrays hold no spare room: the size equals the number of entries, at the
    // root as well as in the values of a and in the nested array.
    EXPECT_EQ(r.fields.size(), r.fieldCount);
    EXPECT_EQ(r.find("a")->values.size(), 5u);
    EXPECT_EQ(r.find("b")->values[0].array()->fields.size(), 1u);
}

TEST_F(CfgFiles, MissingFileIsAFileErrorNamingThePath) {
    CfgLoader l;
    try {
        l.loadFile("nothere.cfg");
        FAIL() << "no error";
    } catch (const qk::FileException& e) {
        EXPECT_NE(std::string(e.what()).find("'nothere.cfg'"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(l.getRoot().empty());
    dir.write("inc.cfg", "a = (include 'gone.cfg')");
    EXPECT_THROW(l.loadFile("inc.cfg"), qk::FileException);
}

// A FIFO as the file or as an include would block for ever, /dev/zero would read without end:
// both are refused before a byte is read, with the path.
TEST_F(CfgFiles, WhatIsNoRegularFileIsRefusedAtOnceAlsoAsAnInclude) {
    // The FIFO has no writer, so an ordinary open for reading would wait; the test would hang
    // rather than fail.
    ASSERT_EQ(::mkfifo("pipe.cfg", 0600), 0);
    ::symlink("/dev/zero", "zero.cfg");
    dir.write("by-pipe.cfg", "a = 1\nb = (include 'pipe.cfg')");
    dir.write("by-zero.cfg", "a = {\n c = (include 'zero.cfg') }");
    // For the two including files the message names the included file, not the one passed to
    // loadFile.
    const std::pair<const char*, const char*> cases[] = {
        {"pipe.cfg", "Cannot read file 'pipe.cfg': not a regular file (a FIFO)"},
        {"zero.cfg", "Cannot read file 'zero.cfg': not a regular file (a character device)"},
        {"by-pipe.cfg", "Cannot read file 'pipe.cfg': not a regular file (a FIFO)"},
        {"by-zero.cfg", "Cannot read file 'zero.cfg': not a regular file (a character device)"},
    };
    for (const auto& [file, message] : cases) {
        CfgLoader l;
        try {
            l.loadFile(file);
            ADD_FAILURE() << file << ": no error";
        } catch (const qk::FileException& e) {
            EXPECT_EQ(e.message(), message);
            EXPECT_EQ(e.failure(), qk::FileFailure::NotRegular);
        }
        EXPECT_TRUE(l.getRoot().empty()) << file;
    }
}

TEST_F(CfgFiles, IncludeIsRelativeToTheWorkingDirectory) {
    std::filesystem::create_directory("sub");
    dir.write("sub/main.cfg", "x = (include 'part.cfg') 7");
    dir.write("part.cfg", "p = 1\nq = 'two'");
    // A decoy next to the main file: had the include been looked up from the including file's
    // directory, wrong = 1 would show in the dump.
    dir.write("sub/part.cfg", "wrong = 1");
    CfgLoader l;
    l.loadFile("sub/main.cfg");
    // The included file arrives as one array value, so the 7 behind it stays a second value of x.
    EXPECT_EQ(dump(l.getRoot()), "x={p=1; q='two'} 7");
    EXPECT_EQ(l.sourceName(), "sub/main.cfg");
}

TEST_F(CfgFiles, IncludedFileKeepsSettingsButNotRegisteredDirectives) {
    dir.write("empty.cfg", "");
    dir.write("inner.cfg", "\n\nv = (mine 1) (other 2)");
    dir.write("outer.cfg", "a = (mine 0)\nb = (include 'inner.cfg') (include 'empty.cfg')");
    CfgLoader l;
    // This setting reaches the loading of included files, while the handler registered below does
    // not. In outer.cfg, mine runs the handler and gives true; in inner.cfg the same directive is
    // unknown and is kept as it stands.
    l.keepUnknownDirectives = true;
    l.registerDirective("mine",
                        [](CfgChunk&, qk::CfgField& out) { out.append(CfgValue::makeBool(true)); });
    l.loadFile("outer.cfg");
    EXPECT_EQ(dump(l.getRoot()), "a=true; b={v=(mine 1) (other 2)} {}");
    CfgLoader strict;
    strict.registerDirective("mine", [](CfgChunk&, qk::CfgField&) {});
    try {
        strict.loadFile("outer.cfg");
        FAIL() << "no error";
    } catch (const CfgLoaderException& e) {
        EXPECT_STREQ(e.what(), "directive not found: mine");
        EXPECT_EQ(e.source, "inner.cfg");
        EXPECT_EQ(e.line, 3);
    }
    // Loading an empty file still replaces the document, and the old names must leave the index as
    // well as the entries.
    l.loadFile("empty.cfg");
    EXPECT_TRUE(l.getRoot().empty());
    EXPECT_EQ(l.getRoot().count("a"), 0u);
}

TEST_F(CfgFiles, IncludeCyclesAreLocatedErrors) {
    dir.write("self.cfg", "a = 1\nb = (include 'self.cfg')");
    dir.write("one.cfg", "x = (include 'two.cfg')");
    // The "./" spells the path differently from the name first loaded, so the cycle must be found
    // by the file meant, not by comparing the strings as written.
    dir.write("two.cfg", "\ny = (include './one.cfg')");
    struct Case {
        const char* file;
        const char* source;
        int line;
    } cases[] = {{"self.cfg", "self.cfg", 2}, {"one.cfg", "two.cfg", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CfgLoader l;
        try {
            l.loadFile(c.file);
            FAIL() << "no error";
        } catch (const CfgLoaderException& e) {
            EXPECT_EQ(e.source, c.source);
            EXPECT_EQ(e.line, c.line);
            EXPECT_NE(std::string(e.what()).find("include cycle"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(l.getRoot().empty());
    }
    // The same file twice side by side is no cycle.
    dir.write("leaf.cfg", "v = 1");
    // Only files still being read count for a cycle; leaf.cfg is finished before it is included
    // again.
    dir.write("twice.cfg", "a = (include 'leaf.cfg') (include 'leaf.cfg')");
    CfgLoader l;
    l.loadFile("twice.cfg");
    EXPECT_EQ(dump(l.getRoot()), "a={v=1} {v=1}");
}

TEST_F(CfgFiles, DeepIncludeChainHitsTheNestingLimit) {
    // Each file includes the next and no name comes twice, so the cycle check cannot stop this
    // chain. The nesting limit has to hold across files, although each file alone has just one
    // level.
    const int n = CfgLoader::maxNesting + 5;
    for (int i = 0; i < n; ++i)
        dir.write("f" + std::to_string(i) + ".cfg",
                  "v = (include 'f" + std::to_string(i + 1) + ".cfg')");
    dir.write("f" + std::to_string(n) + ".cfg", "end = 1");
    CfgLoader l;
    try {
        l.loadFile("f0.cfg");
        FAIL() << "no error";
    } catch (const CfgLoaderException& e) {
        EXPECT_NE(std::string(e.what()).find("nesting"), std::string::npos) << e.what();
    }
}

TEST_F(CfgFiles, CachedLoadKeysOnTheSlashedPath) {
    std::filesystem::create_directory("c");
    dir.write("c/cached.cfg", "a = 1");
    // The backslash is turned into a slash for the cache key, so both spellings share one entry
    // and the call below returns the very same object.
    const CfgChunk& first = qk::loadCfgCached("c\\cached.cfg");
    // Rewriting the file shows that a cached document is not read again: the dump still gives a =
    // 1.
    dir.write("c/cached.cfg", "a = 2");
    EXPECT_EQ(&qk::loadCfgCached("c/cached.cfg"), &first);
    EXPECT_EQ(dump(first), "a=1");
}

}  // namespace
