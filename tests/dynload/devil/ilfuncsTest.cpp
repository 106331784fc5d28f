/*
 * Checks the DevIL binding twice over: against the installed library, and against a substitute at
 * a path set by the build, which has no ilSaveData. The tests share the process-wide pointers in
 * il, and a record bound through bindDevIL rewrites them, so a test that spoils them has to bind
 * them again.
 */
#include "dynload/devil/il.hpp"

#include <gtest/gtest.h>

#include <string>

#include "qk/core/Startup.hpp"

namespace {

namespace il = dynload::devil;

int boundCount() {
    int n = 0;
#define DYNLOAD_TEST_COUNT(name) n += il::name != nullptr;
    DYNLOAD_DEVIL_PROCS(DYNLOAD_TEST_COUNT)
#undef DYNLOAD_TEST_COUNT
    return n;
}

class DevILBinding : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        il::addDevILModule(qk::startup());
        qk::startup().initAll();
    }
};

TEST_F(DevILBinding, RecordCarriesTheCandidateNames) {
    EXPECT_EQ(il::DevIL.linuxNames, "libIL.so.1,libIL.so");
    EXPECT_EQ(il::DevIL.windowsNames, "devil.dll");
    EXPECT_EQ(il::DevIL.macNames, "");
    EXPECT_EQ(il::DevIL.bindFunction, &il::bindDevIL);
    EXPECT_EQ(il::procCount, 89);
}

TEST_F(DevILBinding, RealLibraryBindsEveryEntryPoint) {
    // Loaded for good: the image tests use it after this.
    il::DevIL.load();
    ASSERT_TRUE(il::DevIL.loaded());
    EXPECT_EQ(boundCount(), il::procCount);
    // DevIL has to be initialised before it is queried.
    il::ilInit();
    EXPECT_GT(il::ilGetInteger(IL_VERSION_NUM), 0);
}

TEST_F(DevILBinding, LibraryWithoutSaveDataFailsNamingItAndTheFile) {
    // A record of its own, so that the real library's pointers are restored afterwards.
    const bool realLoaded = il::DevIL.loaded();
    dynload::GenericLoader fake{nullptr, "", DYNLOAD_FAKE_DEVIL, "", il::bindDevIL};
    // The second round shows that a failed load is forgotten: it has to throw again, not return
    // early.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            fake.load();
            FAIL() << "bound";
        } catch (const dynload::SharedLibProcLoadException& e) {
            EXPECT_EQ(e.message(),
                      std::string("Failed to load proc ilSaveData from shared library ") +
                          DYNLOAD_FAKE_DEVIL);
            EXPECT_EQ(e.procName(), "ilSaveData");
        }
        EXPECT_FALSE(fake.loaded());
        EXPECT_EQ(boundCount(), 0);
    }
    // The failed binds left the shared pointers null while the real record still counts as loaded,
    // so its load() would do nothing; binding from its open library restores them.
    if (realLoaded) il::bindDevIL(*il::DevIL.lib);
}

}  // namespace
