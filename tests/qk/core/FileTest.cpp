/*
 * Exercises whole-file reading against a real file system: exact bytes through plain names and
 * links, refusal of anything that is not a regular file, and a size limit for each kind of file.
 * Each test builds its files in its own TempDir and reaches them by relative names. The refusal
 * tests go through failureOf, which turns the thrown exception into a message and a failure code
 * to compare.
 */
#include "qk/core/File.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.hpp"

namespace {

using qk::FileFailure;
using qk::FileKind;
using qktest::TempDir;

// Returns the exception's message and stores its code in failure. If the read succeeds, the result
// is empty and failure keeps the caller's value, so a missing refusal shows up as a message
// mismatch. Exceptions of other types pass through.
std::string failureOf(const std::string& path, FileKind kind, FileFailure& failure) {
    try {
        qk::readWholeFile(path, kind);
    } catch (const qk::FileException& e) {
        failure = e.failure();
        return e.message();
    }
    return "";
}

TEST(ReadWholeFile, ReadsRegularFilesWholeAndFollowsLinks) {
    TempDir dir;
    // The explicit length of 7 keeps the bytes after the embedded NUL; built from the literal
    // alone, the string would end after "a". The CR LF pair and the 0xff byte would reveal any
    // newline or text conversion.
    const std::string bytes("a\0b\r\nc\xff", 7);
    TempDir::write("f.bin", bytes);
    TempDir::write("empty", "");
    ::symlink("f.bin", "link");
    for (FileKind kind : {FileKind::Config, FileKind::Font, FileKind::Image}) {
        EXPECT_EQ(qk::readFile("f.bin", kind), bytes);
        EXPECT_EQ(qk::readFile("link", kind), bytes);
        EXPECT_TRUE(qk::readWholeFile("empty", kind).empty());
    }
    const auto v = qk::readWholeFile(dir.path() + "/f.bin", FileKind::Image);
    EXPECT_EQ(std::string(v.begin(), v.end()), bytes);
}

// What start-up and the GUI read ("debug.cfg" and its includes, "gui.cfg" and its imports as
// configuration files, faces, images): anything but a regular file is refused without being
// read, so that a FIFO or a device can neither hang nor flood the program.
TEST(ReadWholeFile, RefusesWhatIsNoRegularFileAtOnce) {
    TempDir dir;
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ::symlink("/dev/zero", "zero");
    ::symlink("pipe", "to-pipe");
    std::filesystem::create_directory("folder");
    struct Case {
        const char* path;
        FileFailure failure;
        const char* message;
    };
    // A link is judged by its target, yet the message names the path that was asked for. Missing
    // also covers a path that runs through something other than a directory, as in "pipe/x.cfg".
    const Case cases[] = {
        {"pipe", FileFailure::NotRegular, "Cannot read file 'pipe': not a regular file (a FIFO)"},
        {"to-pipe", FileFailure::NotRegular,
         "Cannot read file 'to-pipe': not a regular file (a FIFO)"},
        {"zero", FileFailure::NotRegular,
         "Cannot read file 'zero': not a regular file (a character device)"},
        {"/dev/zero", FileFailure::NotRegular,
         "Cannot read file '/dev/zero': not a regular file (a character device)"},
        {"folder", FileFailure::NotRegular,
         "Cannot read file 'folder': not a regular file (a directory)"},
        {"absent.cfg", FileFailure::Missing,
         "Cannot open file 'absent.cfg': No such file or directory"},
        {"absent/x.cfg", FileFailure::Missing,
         "Cannot open file 'absent/x.cfg': No such file or directory"},
        {"pipe/x.cfg", FileFailure::Missing, "Cannot open file 'pipe/x.cfg': Not a directory"},
    };
    for (FileKind kind : {FileKind::Config, FileKind::Font, FileKind::Image})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            FileFailure failure{};
            EXPECT_EQ(failureOf(c.path, kind, failure), c.message);
            EXPECT_EQ(failure, c.failure);
        }
}

TEST(ReadWholeFile, RefusesFilesAboveTheLimitOfTheirKind) {
    TempDir dir;
    struct Case {
        FileKind kind;
        std::uint64_t limit;
        const char* name;
    };
    const Case cases[] = {
        {FileKind::Config, 16u << 20, "configuration file"},
        {FileKind::Font, 64u << 20, "font file"},
        {FileKind::Image, 257u << 20, "image file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qk::fileSizeLimit(c.kind), c.limit);
        EXPECT_STREQ(qk::fileKindName(c.kind), c.name);
        // Sparse files: the size is declared, nothing needs writing.
        TempDir::write("at-limit", "");
        TempDir::write("above", "");
        // Growing an empty file with truncate leaves a hole, so even the 257 MiB case takes next
        // to no disk space. The two sizes straddle the boundary: for a configuration file 16777216
        // bytes are accepted and 16777217 refused.
        ASSERT_EQ(::truncate("at-limit", static_cast<off_t>(c.limit)), 0);
        ASSERT_EQ(::truncate("above", static_cast<off_t>(c.limit + 1)), 0);
        if (c.kind == FileKind::Config) {  // the smallest limit is enough to read right up to
            EXPECT_EQ(qk::readWholeFile("at-limit", c.kind).size(), c.limit);
        }
        FileFailure failure{};
        EXPECT_EQ(failureOf("above", c.kind, failure),
                  "Cannot read file 'above': " + std::to_string(c.limit + 1) +
                      " bytes, more than the " + std::to_string(c.limit) + " allowed for a " +
                      c.name);
        EXPECT_EQ(failure, FileFailure::TooLarge);
    }
}

}  // namespace
