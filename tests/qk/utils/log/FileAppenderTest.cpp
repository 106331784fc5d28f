/*
 * Exercises the file and HTML appenders against real files in a temporary directory. Typically an
 * appender is built from key:value options, opened and written to, and the file is compared byte
 * for byte while the appender is still open, so text held back in a buffer would fail the test.
 * Options come before open, where the file name and the override choice take effect. The refusals
 * covered are a file that another appender holds, a path that cannot be opened and a FIFO without
 * a reader.
 */
#include "qk/utils/log/FileAppender.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LogTestSupport.hpp"
#include "qk/core/File.hpp"
#include "qk/utils/log/HTMLAppender.hpp"
#include "support/TempDir.hpp"

namespace {

using qktest::TempDir;

class FileAppenders : public ::testing::Test {
protected:
    TempDir dir;
    qktest::FixedClock clock;
};

// Applies the options in the given order, each split at its first colon so that the value may hold
// more of them, as in color:Warn:#123456. The result of setOption is dropped, so an unknown key
// goes unnoticed here. Opening is left to the caller.
template <class T>
std::unique_ptr<T> make(std::initializer_list<const char*> options) {
    auto a = std::make_unique<T>();
    for (const char* o : options) {
        const auto [k, v] = qk::splitOption(o);
        a->setOption(k, v);
    }
    return a;
}

// Just the exact text true truncates; TRUE, false and no option at all append.
TEST_F(FileAppenders, OverrideTruncatesOtherwiseAppends) {
    struct Case {
        const char* override_;
        const char* want;
    } cases[] = {
        {"override:true", "line\r\n"},
        {"override:false", "old\r\nline\r\n"},
        {"override:TRUE", "old\r\nline\r\n"},
        {nullptr, "old\r\nline\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override_ ? c.override_ : "none");
        // Written anew for each case, since the previous one changed the file. That case's
        // appender is destroyed by now, which must free the name for the next open.
        TempDir::write("a.log", "old\r\n");
        auto a = c.override_ ? make<qk::FileAppender>({"filename:a.log", c.override_})
                             : make<qk::FileAppender>({"filename:a.log"});
        a->open();
        a->write("line", 5, 9, "Info", "ImageDebug");
        EXPECT_EQ(TempDir::read("a.log"), c.want) << "each line reaches the file at once";
    }
    auto fresh = make<qk::FileAppender>({"filename:new.log", "printlevels:true"});
    fresh->open();
    fresh->write("made", 7, 9, "Error", "ImageDebug");
    EXPECT_EQ(TempDir::read("new.log"), " Error: made\r\n");
}

// The second opener has to be refused before any truncation, or its override:true would wipe the
// line that the first has written.
TEST_F(FileAppenders, SecondOpenerFailsAndLeavesTheFileAlone) {
    auto first = make<qk::FileAppender>({"filename:same.log", "override:true"});
    first->open();
    first->write("first", 5, 9, "Info", "L");
    for (const char* mode : {"override:true", "override:false"}) {
        auto second = make<qk::FileAppender>({"filename:same.log", mode});
        try {
            second->open();
            FAIL() << "second open succeeded";
        } catch (const qk::FileException& e) {
            EXPECT_NE(std::string(e.what()).find("'same.log'"), std::string::npos) << e.what();
        }
    }
    first->write("still", 5, 9, "Info", "L");
    EXPECT_EQ(TempDir::read("same.log"), "first\r\nstill\r\n");
    // Once the first is closed the file may be opened again.
    first->close();
    auto third = make<qk::FileAppender>({"filename:same.log"});
    EXPECT_NO_THROW(third->open());
}

TEST_F(FileAppenders, UnopenableFilesRaise) {
    for (const char* name : {"", "no/such/dir/x.log", "."}) {
        qk::FileAppender a;
        a.setOption("filename", name);
        EXPECT_THROW(a.open(), qk::FileException) << name;
    }
}

// A FIFO as the log file: with nothing reading it the open fails at once rather than hanging
// start-up; with a reader, and on a device, lines go through and override changes nothing.
TEST_F(FileAppenders, FifosAndDevicesNeitherHangNorTruncate) {
    ASSERT_EQ(::mkfifo("log.fifo", 0600), 0);
    for (const char* mode : {"override:true", "override:false"}) {
        SCOPED_TRACE(mode);
        auto a = make<qk::FileAppender>({"filename:log.fifo", mode});
        try {
            a->open();
            FAIL() << "opened a FIFO that nothing reads";
        } catch (const qk::FileException& e) {
            EXPECT_STREQ(e.what(), "Cannot open file 'log.fifo': it is a FIFO that nothing reads");
        }
    }
    // Opened without blocking, because a plain read-only open of a FIFO waits for a writer and
    // there is none yet.
    const int reader = ::open("log.fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto a = make<qk::FileAppender>({"filename:log.fifo", "override:true"});
    a->open();
    a->write("piped", 5, 9, "Info", "L");
    // Zeroed so that the 7 bytes read, five letters plus CR LF, are terminated for the string
    // comparison.
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "piped\r\n");
    a->close();
    ::close(reader);

    auto null = make<qk::FileAppender>({"filename:/dev/null", "override:true"});
    EXPECT_NO_THROW(null->open());
    null->write("gone", 5, 9, "Info", "L");
}

// The time brackets and the level stay empty because their options are off. Inside a message a
// line break becomes a BR tag and a tab becomes four non-breaking spaces.
TEST_F(FileAppenders, HtmlDefaultsAndParagraphs) {
    auto h = make<qk::HTMLAppender>({"filename:log.html"});
    h->open();
    h->write("hello", 5, 9, "Info", "ImageDebug");
    h->write("a\n\tb", 0, 9, "Debug4", "ImageDebug");
    h->write("bad", 7, 9, "Error", "ImageDebug");
    EXPECT_EQ(
        TempDir::read("log.html"),
        "<HEAD></HEAD>"
        " &nbsp;&nbsp;<p> []  : <font color=\"#0000CD\">hello</font> </p> "
        " &nbsp;&nbsp;<p> []  : <font color=\"#000000\">a<BR>&nbsp;&nbsp;&nbsp;&nbsp;b</font> </p> "
        " &nbsp;&nbsp;<p> []  : <font color=\"#FF0000\">bad</font> </p> ");
}

TEST_F(FileAppenders, HtmlOptions) {
    // The third part of the color value is dropped, yet the line template keeps its later colon,
    // the one in 10:00. In a template {0} is the time, {1} the level and {2} the text. Debug4 has
    // no template here and takes the default one.
    auto h = make<qk::HTMLAppender>({"filename:opt.html", "css:style.css", "header:<h1>Log</h1>",
                                     "printlevels:true", "printtime:true", "printloggername:true",
                                     "color:Warn:#123456:dropped", "color:Debug4:#ABCDEF",
                                     "line:Warn:<div>{1}|{0}|{2} at 10:00</div>"});
    h->open();
    // The indent appears as four non-breaking spaces inside the font tag of the message.
    h->indent();
    h->write("w", 6, 9, "Warn", "ImageDebug");
    h->unindent();
    h->write("d", 0, 9, "Debug4", "ImageDebug");
    EXPECT_EQ(
        TempDir::read("opt.html"),
        "<HEAD><link href='style.css' rel=\"stylesheet\" type=\"text/css\" ></HEAD><h1>Log</h1>"
        "<div><font color=\"#123456\">Warn</font>|14:03:59|"
        "<font color=\"#123456\">&nbsp;&nbsp;&nbsp;&nbsp;w</font> at 10:00</div>"
        " &nbsp;&nbsp;<p> [14:03:59] <font color=\"#ABCDEF\">Debug4</font> : "
        "<font color=\"#ABCDEF\">d</font> </p> ");
    // A known key with a malformed value raises, an unknown key merely returns false, and neither
    // needs an open file.
    qk::HTMLAppender bad;
    EXPECT_THROW(bad.setOption("color", "no-colon"), qk::AppenderException);
    EXPECT_FALSE(bad.setOption("colour", "x"));
}

}  // namespace
