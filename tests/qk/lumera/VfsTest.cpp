/*
 * Exercises file lookup through a VirtualFolder, which turns a relative name into the first match
 * among its mounted directories. The tests write real files into temporary directories and read
 * them back through the folder's streams and byte reads. The last one goes through a GuiContext,
 * whose folder is what guiFolder() reaches while that context is installed.
 */
#include "qk/lumera/Vfs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "qk/core/File.hpp"
#include "qk/lumera/Context.hpp"
#include "support/TempDir.hpp"

namespace qk::lumera {
namespace {

std::string readStream(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(VirtualFolder, MountedDirectoriesAreSearchedInMountOrder) {
    qktest::TempDir dir;
    for (const char* sub : {"/one", "/two"}) std::filesystem::create_directory(dir.path() + sub);
    qktest::TempDir::write(dir.path() + "/one/a.txt", "a from one");
    qktest::TempDir::write(dir.path() + "/two/a.txt", "a from two");
    qktest::TempDir::write(dir.path() + "/two/b.txt", "b from two");
    VirtualFolder folder("lumera");
    folder.mountDir(dir.path() + "/missing");  // holds nothing, and is not made
    folder.mountDir(dir.path() + "/one");
    folder.mountDir(dir.path() + "/two");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
    // Both directories hold a.txt, so the earlier mount decides; b.txt is only in the second and
    // is found by going on.
    EXPECT_EQ(folder.find("a.txt"), dir.path() + "/one/a.txt");
    EXPECT_EQ(text(folder.readAll("a.txt")), "a from one");
    EXPECT_EQ(text(folder.readAll("b.txt")), "b from two");
    EXPECT_EQ(readStream(*folder.openInput("b.txt")), "b from two");
    EXPECT_EQ(readStream(*folder.openConfig("a.txt")), "a from one");
    // An absolute path bypasses the mount order, under which a.txt would come from /one.
    EXPECT_EQ(folder.find(dir.path() + "/two/a.txt"), dir.path() + "/two/a.txt") << "absolute";
    // A directory that appears later is searched from then on.
    std::filesystem::create_directory(dir.path() + "/missing");
    // /missing was mounted first, so its file now outranks the one in /one that was found before.
    // An earlier lookup must therefore not be remembered.
    qktest::TempDir::write(dir.path() + "/missing/a.txt", "late");
    EXPECT_EQ(text(folder.readAll("a.txt")), "late");
}

TEST(VirtualFolder, AMissingFileIsNoStreamOrAnErrorNamingIt) {
    qktest::TempDir dir;
    VirtualFolder folder("lumera");
    folder.mountDir(dir.path());
    EXPECT_FALSE(folder.exists("nope.ttf"));
    EXPECT_FALSE(folder.exists(""));
    // A missing file is an ordinary result for the stream openers, which return null, but readAll
    // raises an exception.
    EXPECT_EQ(folder.openInput("nope.png"), nullptr);
    EXPECT_EQ(folder.openConfig("nope.cfg"), nullptr);
    try {
        folder.readAll("nope.ttf");
        ADD_FAILURE() << "no error";
    } catch (const qk::FileException& e) {
        EXPECT_EQ(e.message(),
                  "Cannot open file 'nope.ttf' in the folder 'lumera': No such file or directory");
    }
    // There, but not a file: the reading error names it.
    std::filesystem::create_directory(dir.path() + "/dir.png");
    // The directory passes the lookup, so this ends in an exception and not in the null stream of
    // a missing name.
    EXPECT_THAT([&] { folder.openInput("dir.png"); },
                ::testing::ThrowsMessage<qk::FileException>(::testing::HasSubstr("dir.png")));
}

TEST(VirtualFolder, TheContextsFolderAndItsRoot) {
    qktest::TempDir dir;  // also the working directory
    qktest::TempDir::write("here.txt", "here");
    GuiContext g;
    // guiFolder() works on the installed context, so g has to be installed before it is called.
    // The previous context is kept to be put back at the end.
    GuiContext* before = installGui(&g);
    // Without a root set, the working directory is mounted on first use.
    EXPECT_EQ(g.vfs().name(), "lumera");
    EXPECT_EQ(g.vfs().mounts(), std::vector<std::string>{"."});
    EXPECT_EQ(text(guiFolder().readAll("here.txt")), "here");
    g.setVfsRoot("/nowhere");
    // Setting a root replaces the mount list, so "." is gone and here.txt can no longer be found.
    EXPECT_EQ(g.vfs().mounts(), std::vector<std::string>{"/nowhere"});
    EXPECT_EQ(guiFolder().openInput("here.txt"), nullptr) << "the folder as it stands now";
    g.mountDir(dir.path());
    EXPECT_EQ(readStream(*guiFolder().openInput("here.txt")), "here");
    g.resetVfs();
    // After a reset the list stays empty; the working directory is not mounted again.
    EXPECT_TRUE(g.vfs().mounts().empty());
    // g is destroyed when the test ends and must not stay installed.
    installGui(before);
}

}  // namespace
}  // namespace qk::lumera
