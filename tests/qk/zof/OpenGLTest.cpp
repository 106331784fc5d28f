/*
 * Checks how the OpenGL libraries are found and how their functions are bound to the wgl, gl and
 * glu tables. The first half covers name matching and the folder search, with callbacks that note
 * each path tried. The second half replaces the library access with a fake that counts opens,
 * closes and lookups, then loads, fails and retries. Name lists, search paths, access and tables
 * are shared by the whole process, so tests that change them put them back.
 */
#include "qk/zof/OpenGL.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/zof/Common.hpp"
#include "qk/zof/platform/Win32.hpp"
#include "qk/zof/testing/RecordingGL.hpp"

namespace qk::zof {
namespace {

namespace fs = std::filesystem;

TEST(Glob, MatchesWholeNamesWithWildcardsSetsAndAnyCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // In "a*b*c" against "aXbYbZc" the stars can take "X" and "YbZ", while "aXbYbZ" fails because
    // no c is left for the end. In "[]a]" the first closing bracket is a member and the last one
    // closes the set.
    const Case cases[] = {
        {"libGL.so.1", "libGL.so.1", true},
        {"libGL.so.1", "LIBGL.SO.1", true},
        {"libgl.so.1", "libGL.so.1", true},
        {"libGL.so.1", "libGL.so.10", false},  // whole name
        {"libGL.so.1", "xlibGL.so.1", false},
        {"libGL.so", "libGL.so.1", false},
        {"*", "", true},
        {"*", "anything", true},
        {"lib*.so.1", "libGL.so.1", true},
        {"lib*.so.1", "lib.so.1", true},  // empty run
        {"lib*GL*", "libXGLY", true},
        {"*.so.1", "libGL.so.1.7", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"libGL.so.?", "libGL.so.1", true},
        {"libGL.so.?", "libGL.so.", false},
        {"[abc]x", "bx", true},
        {"[abc]x", "dx", false},
        {"[abc]x", "Bx", true},  // sets ignore case too
        {"[!abc]x", "dx", true},
        {"[!abc]x", "ax", false},
        {"[!abc]x", "x", false},
        {"lib[Gg][Ll].so.1", "libgl.so.1", true},
        {"[a", "[a", true},       // an unclosed bracket is itself
        {"x.so", "x_so", false},  // a dot is no wildcard
        {"", "", true},
        {"", "a", false},
        {"*?", "", false},
        {"*]", "a]", true},
        {"[]a]", "]", true},  // a ']' first in a set is a member
        {"[!]]", "a", true},
        {"**.so", "x.so", true},
        {"*.so*", "a.so.b.so", true},
        // Many stars against a long name that fails late: no blow-up of retries.
        {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(globMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// A folder of its own under the temporary folder, removed afterwards.
struct TempFolder {
    TempFolder() {
        // The process id keeps parallel runs apart and the serial keeps folders of one run apart.
        path = fs::temp_directory_path() /
               ("qk_zof_search_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code reports a failed removal through ec, so it does not
        // throw out of the destructor.
        fs::remove_all(path, ec);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // search looks for it.
    void file(const std::string& name) const { std::ofstream(path / name) << "x"; }
    void folder(const std::string& name) const { fs::create_directories(path / name); }
    std::string str() const { return path.string(); }

    fs::path path;
    static inline int serial = 0;
};

// Gives the text of a raised Exception, or a marker that makes a missing error show up as a plain
// text mismatch. Exceptions of other types pass through and fail the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return "(no error)";
}

TEST(LibrarySearch, TriesFolderEntriesThenTheSystemLoader) {
    TempFolder dir;
    dir.file("LibGL.So.1");  // any letter case
    dir.file("notes.txt");
    dir.folder("libGL.so.1.d");
    std::vector<std::string> tried;
    bool loaded = false;
    const std::vector<std::string> names{"libGL.so.1"};
    const std::vector<std::string> paths{dir.str(), ""};
    loadLibrary(
        [&](const std::string& p) {
            tried.push_back(p);
            return true;
        },
        [&] { loaded = true; }, names, paths);
    EXPECT_TRUE(loaded);
    // The path carries the spelling found in the folder, not that of the candidate, which a
    // case-sensitive file system would fail to open. The other two entries do not match the whole
    // name. Accepting the first path ends the search.
    EXPECT_EQ(tried, (std::vector<std::string>{dir.str() + "/LibGL.So.1"}));

    // Refused there: the system loader's search comes next.
    tried.clear();
    loadLibrary(
        [&](const std::string& p) {
            tried.push_back(p);
            // Refuses the folder's file and accepts the bare name, which leaves the finding to the
            // system loader.
            return p == "libGL.so.1";
        },
        [] {}, names, paths);
    EXPECT_EQ(tried, (std::vector<std::string>{dir.str() + "/LibGL.So.1", "libGL.so.1"}));
}

TEST(LibrarySearch, SkipsFoldersNamedLikeACandidate) {
    TempFolder dir;
    // The name matches exactly, so only a look at the kind of entry keeps this folder from being
    // offered as a library.
    dir.folder("libGL.so.1");
    std::vector<std::string> tried;
    const std::vector<std::string> names{"libGL.so.1"};
    const std::vector<std::string> paths{dir.str() + "/", ""};
    loadLibrary(
        [&](const std::string& p) {
            tried.push_back(p);
            return true;
        },
        [] {}, names, paths);
    EXPECT_EQ(tried, (std::vector<std::string>{"libGL.so.1"}));
}

TEST(LibrarySearch, JoinsWithoutASecondSlash) {
    TempFolder dir;
    dir.file("libGLU.so.1");
    std::vector<std::string> tried;
    const std::vector<std::string> names{"libGLU.so.1"};
    // The folder already ends in a slash, so joining with another one would show up as a double
    // slash in tried.
    const std::vector<std::string> paths{dir.str() + "/"};
    loadLibrary(
        [&](const std::string& p) {
            tried.push_back(p);
            return true;
        },
        [] {}, names, paths);
    EXPECT_EQ(tried, (std::vector<std::string>{dir.str() + "/libGLU.so.1"}));
}

TEST(LibrarySearch, ReportsEveryCandidateAndPathWhenNothingLoads) {
    std::vector<std::string> tried;
    const std::vector<std::string> names{"libGL.so.1", "libGL.so"};
    const std::vector<std::string> paths{"/no/such/folder", ""};
    // Names and paths are each quoted and run together without a separator, so the empty path
    // appears as the last pair of quotes.
    EXPECT_EQ(messageOf([&] {
                  loadLibrary(
                      [&](const std::string& p) {
                          tried.push_back(p);
                          return false;
                      },
                      [] {}, names, paths);
              }),
              "OpenGL library not found. Tried \"libGL.so.1\"\"libGL.so\" in "
              "\"/no/such/folder\"\"\"");
    // The folder that does not exist adds no attempt and raises no error of its own; the two bare
    // names are tried in list order.
    EXPECT_EQ(tried, (std::vector<std::string>{"libGL.so.1", "libGL.so"}));
}

TEST(LibraryNames, SearchTheProgramsFolderNotTheWorkingFolder) {
    // The lists belong to the whole process. They are copied here and restored at the end, which
    // is reached even when a check fails, since EXPECT does not leave the test.
    const auto savedGl = glLibraryNames(), savedGlu = gluLibraryNames(), savedPaths = searchPaths();
    glLibraryNames().clear();
    gluLibraryNames().clear();
    searchPaths().clear();
    initLibraryNames();
    EXPECT_EQ(glLibraryNames(), (std::vector<std::string>{"libGL.so.1"}));
    EXPECT_EQ(gluLibraryNames(), (std::vector<std::string>{"libGLU.so.1"}));
    // On Linux this link leads to the running program's file, so the expected folder does not
    // depend on where the test was started.
    const std::string own = fs::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{own, ""}));
    glLibraryNames() = savedGl;
    gluLibraryNames() = savedGlu;
    searchPaths() = savedPaths;
}

// A pretend system loader: every library it opens serves the recorder's functions.
class FakeLibraries {
public:
    // The callbacks capture this object, so it has to outlive the time during which the access is
    // installed.
    LibraryAccess access() {
        LibraryAccess a;
        a.open = [this](const std::string& path) -> void* {
            opened.push_back(path);
            if (!accept(path)) return nullptr;
            // A made-up handle that is only compared, never followed. The path was noted first, so
            // the first open gives 0x1001 and the second 0x1002. Refused opens also use up a
            // number, and no two libraries share one.
            return reinterpret_cast<void*>(std::uintptr_t{0x1000} + opened.size());
        };
        a.close = [this](void* lib) { closed.push_back(lib); };
        a.symbol = [this](void* lib, const char* name) -> void* {
            // Counted before the test for missing names, so a failed lookup is included in the
            // total.
            ++lookups;
            if (missing.count(name)) return nullptr;
            if (symbolFor) {
                // A null answer means the override has nothing to say about this name, and the
                // recorder's function is used.
                if (void* p = symbolFor(lib, name)) return p;
            }
            return RecordingGL::proc(name);
        };
        a.wglSymbol = [this](const char* name) -> void* {
            ++wglLookups;
            if (missing.count(name)) return nullptr;
            return RecordingGL::proc(name);
        };
        return a;
    }

    std::function<bool(const std::string&)> accept = [](const std::string&) { return true; };
    std::function<void*(void*, const char*)> symbolFor;
    std::set<std::string> missing;
    std::vector<std::string> opened;
    std::vector<void*> closed;
    int lookups = 0;
    int wglLookups = 0;
};

class LoadOpenGL : public ::testing::Test {
protected:
    void SetUp() override {
        savedGl = glLibraryNames();
        savedGlu = gluLibraryNames();
        savedPaths = searchPaths();
        glLibraryNames() = {"libGL.so.1"};
        gluLibraryNames() = {"libGLU.so.1"};
        searchPaths() = {"/no/such/folder", ""};
        // Empties the tables before the access changes, so the load in the test body has to open
        // and bind everything through the fake.
        unloadOpenGL();
        saved = setLibraryAccess(libs.access());
    }
    void TearDown() override {
        // Unloading comes before the old access returns, because the fake's handles would mean
        // nothing to the real one.
        unloadOpenGL();
        setLibraryAccess(saved);
        glLibraryNames() = savedGl;
        gluLibraryNames() = savedGlu;
        searchPaths() = savedPaths;
    }

    FakeLibraries libs;
    LibraryAccess saved;
    std::vector<std::string> savedGl, savedGlu, savedPaths;
};

TEST_F(LoadOpenGL, FillsAllThreeTablesOnce) {
    loadOpenGL();
    EXPECT_TRUE(openGLLoaded());
    EXPECT_EQ(libs.opened, (std::vector<std::string>{"libGL.so.1", "libGLU.so.1"}));
    // Names of the wgl table are resolved through wglSymbol and those of the other two through
    // symbol, so separate counters show how each was bound.
    EXPECT_EQ(libs.wglLookups, wglFunctionCount);
    EXPECT_EQ(libs.lookups, glFunctionCount + gluFunctionCount);
    EXPECT_NE(glTable.ClearIndex, nullptr);
    EXPECT_NE(glTable.InterleavedArrays, nullptr);
    EXPECT_NE(gluTable.gluUnProject, nullptr);

    loadOpenGL();  // a second window
    EXPECT_EQ(libs.opened.size(), 2u);
    EXPECT_EQ(libs.lookups, glFunctionCount + gluFunctionCount);

    // The tables reach the libraries' functions.
    RecordingGL fake;
    GLHandle handle;
    handle.toGL().Vertex2f(3, 4);
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"Vertex2f(3.00, 4.00)"}));
}

TEST_F(LoadOpenGL, MissingWglEntryStopsBeforeTheOpenGLTable) {
    libs.missing = {"wglShareLists"};
    EXPECT_EQ(messageOf(loadOpenGL), "Proc not found: wglShareLists");
    EXPECT_FALSE(openGLLoaded());
    EXPECT_EQ(libs.lookups, 0) << "no OpenGL entry point was looked up";
    // The failed lookup is counted too, so this number depends on where wglShareLists stands in
    // the lookup order.
    EXPECT_EQ(libs.wglLookups, 13);
    EXPECT_EQ(wglTable.wglCopyContext, nullptr) << "the failed load leaves no table filled";
}

TEST_F(LoadOpenGL, MissingEntryPointsNameThemselves) {
    for (const char* name : {"glInterleavedArrays", "glClearIndex", "gluErrorString"}) {
        unloadOpenGL();
        libs.missing = {name};
        EXPECT_EQ(messageOf(loadOpenGL), std::string("Proc not found: ") + name);
        EXPECT_FALSE(openGLLoaded());
        EXPECT_EQ(glTable.ClearIndex, nullptr);
        // The OpenGL table is bound before GLU is opened. For gluErrorString, the null pointers
        // therefore show that filled entries were cleared again.
        EXPECT_EQ(gluTable.gluBuild1DMipmaps, nullptr);
    }
}

void staleVertex2f(GLfloat, GLfloat) { ADD_FAILURE() << "a pointer into a released library ran"; }

TEST_F(LoadOpenGL, RetryAfterAFailedLoadBindsAfresh) {
    // First attempt: OpenGL is found, GLU is not.
    void* firstGl = nullptr;
    libs.accept = [](const std::string& p) { return p == "libGL.so.1"; };
    libs.symbolFor = [&](void* lib, const char* name) -> void* {
        // Remembers the library behind the first lookup, 0x1001 here. The refused GLU open uses up
        // 0x1002, so the second attempt's OpenGL library gets 0x1003 and is not served the stale
        // function.
        if (firstGl == nullptr) firstGl = lib;
        if (lib == firstGl && std::string(name) == "glVertex2f")
            return reinterpret_cast<void*>(&staleVertex2f);
        return nullptr;
    };
    EXPECT_EQ(messageOf(loadOpenGL),
              "OpenGL library not found. Tried \"libGLU.so.1\" in \"/no/such/folder\"\"\"");
    EXPECT_FALSE(openGLLoaded());
    EXPECT_EQ(glTable.Vertex2f, nullptr);
    EXPECT_EQ(libs.closed, (std::vector<void*>{firstGl})) << "the OpenGL library is released";

    // Second attempt: both are there; every table is bound again from the new copy.
    libs.accept = [](const std::string&) { return true; };
    // The counter runs on over both attempts, so the difference covers the second one alone. A
    // full count means no pointer was carried over.
    const int before = libs.lookups;
    loadOpenGL();
    EXPECT_TRUE(openGLLoaded());
    EXPECT_EQ(libs.lookups - before, glFunctionCount + gluFunctionCount);
    RecordingGL fake;
    GLHandle handle;
    handle.toGL().Vertex2f(1, 1);
    EXPECT_EQ(fake.count("Vertex2f"), 1u);
}

TEST_F(LoadOpenGL, ARefusedCandidateIsNoError) {
    TempFolder dir;
    dir.file("libGL.so.1");
    searchPaths() = {dir.str(), ""};
    libs.accept = [&](const std::string& p) { return p != dir.str() + "/libGL.so.1"; };
    loadOpenGL();
    // The folder holds no GLU file, so that library is asked for by its bare name only, and the
    // refused path leaves no error behind.
    EXPECT_EQ(libs.opened,
              (std::vector<std::string>{dir.str() + "/libGL.so.1", "libGL.so.1", "libGLU.so.1"}));
}

}  // namespace
}  // namespace qk::zof
