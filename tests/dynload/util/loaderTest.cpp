/*
 * Exercises the loader, which splits a comma-separated list, opens the first candidate it can and
 * passes it to the record's bind function. A missing entry point goes to the installed handler or
 * ends the load with an exception. The bind function used here fills shared pointers and counts
 * its calls, so a test can tell a real bind from a load that returned early. The fixture class
 * resets that state before each of its tests and unloads its record afterwards.
 */
#include "dynload/util/loader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dynload::GenericLoader;
using dynload::SharedLib;

// Library a has both entry points the tests ask for; b has only fixtureName and so serves the
// cases where one is missing.
const std::string fixtureA = DYNLOAD_FIXTURE_A;
const std::string fixtureB = DYNLOAD_FIXTURE_B;

// What the system loader says about a file that cannot be opened.
std::string dlopenReason(const std::string& name) {
    // Loads the name alone and cuts the heading and the name off the message, which leaves the
    // system's own wording, so the tests need not spell it out. An unexpected outcome comes back
    // as text in angle brackets and shows up in the failed comparison.
    try {
        const std::vector<std::string> one{name};
        dynload::loadSharedLib(one);
    } catch (const dynload::SharedLibLoadException& e) {
        const std::string prefix = "Failed to load one or more shared libraries.\n\t" + name + ": ";
        const std::string& m = e.message();
        if (m.rfind(prefix, 0) == 0) return m.substr(prefix.size());
        return "<unexpected message: " + m + ">";
    }
    return "<loaded>";
}

// The two entry points the fixture bindings ask for, and how the last bind went.
using NameFn = const char* (*)();
using AnswerFn = int (*)();
NameFn fixtureName = nullptr;
AnswerFn fixtureAnswer = nullptr;
// Raised before the lookups, so a bind that throws counts as well.
int bindCalls = 0;

void clearFixture() noexcept {
    fixtureName = nullptr;
    fixtureAnswer = nullptr;
}

void bindFixture(SharedLib& lib) {
    ++bindCalls;
    // The pointers are set one after the other: when the second lookup throws, the first is
    // already bound. Clearing both before rethrowing keeps a failed bind from leaving half a set.
    try {
        fixtureName = dynload::procAs<NameFn>(lib, "fixtureName");
        fixtureAnswer = dynload::procAs<AnswerFn>(lib, "fixtureAnswer");
    } catch (...) {
        clearFixture();
        throw;
    }
}

// Records every missing entry point it is asked about, and accepts them all.
std::vector<std::string> missingSeen;
bool recordMissing(std::string_view lib, std::string_view proc) {
    missingSeen.push_back(std::string(lib) + "|" + std::string(proc));
    return true;
}
// Turns the absence down, so the lookup has to throw although a handler is installed.
bool refuseMissing(std::string_view, std::string_view) { return false; }

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        clearFixture();
        bindCalls = 0;
        missingSeen.clear();
    }
    void TearDown() override {
        record.unload();
        clearFixture();
    }
    // The record has no names of its own, so the tests pass theirs to load(). It has no clearing
    // function either, which is why TearDown clears the pointers after unloading.
    GenericLoader record{nullptr, "", "", "", bindFixture};
};

TEST(LoaderNames, SplitTrimsEveryKindOfSpaceAndDropsEmptyNames) {
    struct Case {
        const char* list;
        std::vector<std::string> names;
    };
    // Only space at the ends of a name is dropped, so "a b.so" keeps its inner blank, and a list
    // of nothing but blanks and commas gives no names.
    const Case cases[] = {
        {"a.so,b.so", {"a.so", "b.so"}},
        {"  a.so ,\tb.so  ", {"a.so", "b.so"}},
        {"\r\n\f\va.so\v\f\n\r", {"a.so"}},
        {"a b.so", {"a b.so"}},
        {"a.so,,b.so", {"a.so", "b.so"}},
        {"", {}},
        {" , ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(dynload::splitNames(c.list), c.names) << c.list;
}

TEST_F(Loader, FirstCandidateThatLoadsWins) {
    struct Case {
        std::string names;
        std::string chosen;
        const char* libReports;
    };
    const Case cases[] = {
        {fixtureA + "," + fixtureB, fixtureA, "a"},
        {"  " + fixtureB + " ,  " + fixtureA + " ", fixtureB, "b"},
        {"/nonexistent/libnope.so, " + fixtureA, fixtureA, "a"},
    };
    for (const Case& c : cases) {
        // A loaded record ignores further names, so without this the later cases would still see
        // the first library.
        record.unload();
        // Fixture b lacks fixtureAnswer; accept that so the choice itself is what is tested.
        dynload::MissingProcScope accept(dynload::acceptAllMissingProcs);
        record.load(c.names);
        ASSERT_TRUE(record.loaded()) << c.names;
        EXPECT_EQ(record.lib->name(), c.chosen);
        ASSERT_NE(fixtureName, nullptr);
        // Calling through the pointer shows that the bound code comes from the chosen file, not
        // just that the name matches.
        EXPECT_STREQ(fixtureName(), c.libReports);
    }
}

TEST_F(Loader, EveryFailedCandidateGetsOneLineWithTheSystemReason) {
    // A file that exists but is no library fails for another reason than a missing one.
    const std::string notALib =
        (std::filesystem::temp_directory_path() / "dynload_not_a_library.so").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the loader opens the file.
    std::ofstream(notALib) << "plain text, not a shared library\n";
    const std::string missing = "/nonexistent/libnope.so";

    const std::string expected = "Failed to load one or more shared libraries.\n\t" + missing +
                                 ": " + dlopenReason(missing) + "\n\t" + notALib + ": " +
                                 dlopenReason(notALib);
    EXPECT_NE(dlopenReason(missing).find("No such file"), std::string::npos);
    EXPECT_NE(dlopenReason(notALib), dlopenReason(missing));
    try {
        record.load(" " + missing + " , " + notALib);
        FAIL() << "loaded";
    } catch (const dynload::SharedLibLoadException& e) {
        EXPECT_EQ(e.message(), expected);
        // With a list of candidates no single library is named here; the names stand only in the
        // message.
        EXPECT_EQ(e.sharedLibName(), "");
        EXPECT_STREQ(e.typeName(), "dynload.util.exception.SharedLibLoadException");
    }
    EXPECT_FALSE(record.loaded());
    // Binding is reached only once a file has opened.
    EXPECT_EQ(bindCalls, 0);
    // Still unloaded, so a later load tries again and can succeed.
    record.load(fixtureA);
    EXPECT_TRUE(record.loaded());
    std::remove(notALib.c_str());
}

TEST_F(Loader, SecondLoadDoesNothingEvenWithOtherNames) {
    record.load(fixtureA);
    record.load(fixtureB);
    EXPECT_EQ(record.lib->name(), fixtureA);
    EXPECT_EQ(bindCalls, 1);
}

TEST_F(Loader, MisconfiguredRecords) {
    GenericLoader empty{nullptr, "", "", "", bindFixture};
    EXPECT_THROW(
        {
            try {
                // The message is checked inside and the exception thrown on, so that EXPECT_THROW
                // still sees its type.
                empty.load();
            } catch (const dynload::DynLoadException& e) {
                EXPECT_EQ(e.message(), "Invalid library name");
                throw;
            }
        },
        dynload::DynLoadException);
    // Names that trim to nothing would open the program itself; they are no names either.
    EXPECT_THROW(empty.load(" , "), dynload::DynLoadException);
    EXPECT_FALSE(empty.loaded());

    GenericLoader noBinding{nullptr, "", "", "", nullptr};
    try {
        noBinding.load(fixtureA);
        FAIL() << "no error";
    } catch (const dynload::DynLoadException& e) {
        EXPECT_EQ(e.message(),
                  "Something is horribly wrong -- internal load function not configured");
    }
    // The library was opened before the absent bind function was noticed, so the record stays
    // loaded despite the exception, unlike after a failed bind, and is unloaded by hand.
    EXPECT_TRUE(noBinding.loaded());
    noBinding.unload();
}

TEST_F(Loader, PlatformListIsUsedWithoutNames) {
    // Only the Linux field names a real library, so success shows which list was read.
    GenericLoader linuxOnly{nullptr, "nope.dll", fixtureA, "nope.dylib", bindFixture};
    linuxOnly.load();
    ASSERT_TRUE(linuxOnly.loaded());
    EXPECT_EQ(linuxOnly.lib->name(), fixtureA);
    linuxOnly.unload();
}

TEST_F(Loader, MissingProcNamesProcAndFile) {
    try {
        record.load(fixtureB);
        FAIL() << "bound";
    } catch (const dynload::SharedLibProcLoadException& e) {
        EXPECT_EQ(e.message(), "Failed to load proc fixtureAnswer from shared library " + fixtureB);
        EXPECT_EQ(e.procName(), "fixtureAnswer");
        EXPECT_STREQ(e.typeName(), "dynload.util.exception.SharedLibProcLoadException");
    }
}

TEST_F(Loader, RefusingHandlerIsTheSameAsNone) {
    dynload::MissingProcScope refuse(refuseMissing);
    EXPECT_THROW(record.load(fixtureB), dynload::SharedLibProcLoadException);
}

TEST_F(Loader, AcceptingHandlerLeavesNullAndSeesLibAndProc) {
    {
        dynload::MissingProcScope accept(recordMissing);
        record.load(fixtureB);
    }
    // Leaving the block took the handler away again; one left behind would change how later tests
    // treat missing entry points.
    EXPECT_EQ(dynload::missingProcCallback, nullptr);
    ASSERT_TRUE(record.loaded());
    EXPECT_NE(fixtureName, nullptr);
    EXPECT_EQ(fixtureAnswer, nullptr);
    EXPECT_EQ(missingSeen, std::vector<std::string>{fixtureB + "|fixtureAnswer"});
}

TEST_F(Loader, FailedBindUnloadsSoTheRetryFailsAgain) {
    std::string first;
    try {
        record.load(fixtureB);
    } catch (const dynload::SharedLibProcLoadException& e) {
        first = e.message();
    }
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(record.loaded());
    EXPECT_EQ(fixtureName, nullptr) << "entry point bound before the missing one kept";
    try {
        record.load(fixtureB);
        FAIL() << "second load reported success";
    } catch (const dynload::SharedLibProcLoadException& e) {
        EXPECT_EQ(e.message(), first);
    }
    // Two calls show that the second load really opened and bound again.
    EXPECT_EQ(bindCalls, 2);
    EXPECT_EQ(fixtureName, nullptr);
}

TEST_F(Loader, UnloadingClearsTheBoundEntryPoints) {
    // Without it a destructor running after the release (a font at program end) would call
    // into the closed library.
    GenericLoader clearing{nullptr, "", "", "", bindFixture, clearFixture};
    clearing.load(fixtureA);
    ASSERT_NE(fixtureName, nullptr);
    clearing.unload();
    EXPECT_FALSE(clearing.loaded());
    EXPECT_EQ(fixtureName, nullptr);
    EXPECT_EQ(fixtureAnswer, nullptr);
    clearing.unload();  // not loaded: nothing to clear, nothing happens
}

TEST_F(Loader, UnloadedLibraryRefusesEntryPoints) {
    record.load(fixtureA);
    SharedLib& lib = *record.lib;
    // Closing the library directly, not through the record, keeps the object alive with its path,
    // so the error can still name the file.
    lib.close();
    try {
        dynload::getProc(lib, "fixtureName");
        FAIL() << "no error";
    } catch (const dynload::InvalidSharedLibHandleException& e) {
        EXPECT_EQ(e.message(), "Attempted to use handle to unloaded shared library " + fixtureA);
        EXPECT_EQ(e.sharedLibName(), fixtureA);
    }
}

TEST_F(Loader, ReleaseUnloadsEveryRegisteredRecordOnce) {
    GenericLoader other{nullptr, "", "", "", bindFixture};
    auto& list = dynload::registeredLoaders();
    // The list is shared by the whole process and may already hold records of other suites, so
    // only the growth is checked.
    const auto before = list.size();
    EXPECT_THROW(record.load("/nonexistent/libnope.so"), dynload::SharedLibLoadException);
    record.load(fixtureA);
    // b opens first and fails to bind; a is not tried.
    EXPECT_THROW(other.load(fixtureB + "," + fixtureA), dynload::SharedLibProcLoadException);
    EXPECT_FALSE(other.loaded());
    other.load(fixtureA);
    // Every attempt that reached the name list registered its record.
    EXPECT_EQ(list.size(), before + 4);

    // Keep only the records of this test: other suites' records are not ours to release.
    std::vector<GenericLoader*> saved(list.begin(), list.begin() + static_cast<long>(before));
    list.erase(list.begin(), list.begin() + static_cast<long>(before));
    dynload::releaseLoaders();
    EXPECT_FALSE(record.loaded());
    EXPECT_FALSE(other.loaded());
    EXPECT_TRUE(list.empty());
    // The release emptied the list, so the entries set aside go back for the rest of the run.
    list = saved;
}

}  // namespace
