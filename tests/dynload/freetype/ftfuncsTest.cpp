/*
 * Loads FreeType from the real library and from a substitute, and checks which pointers are bound,
 * which absences are reported and what a failure leaves behind. A handler installed by a
 * MissingProcScope decides whether a missing entry point is tolerated; without one the load
 * throws. The pointers and the list of reported names are shared by the tests, so the fixture
 * resets them around each test.
 */
#include "dynload/freetype/ft.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/core/Startup.hpp"

namespace {

namespace ft = dynload::freetype;

std::vector<std::string> missing;
// Returning true accepts the absence, so that pointer stays null and binding goes on to the next
// name.
bool recordMissing(std::string_view, std::string_view proc) {
    missing.emplace_back(proc);
    return true;
}

// How many entry points are bound.
int boundCount() {
    int n = 0;
#define DYNLOAD_TEST_COUNT(name) n += ft::name != nullptr;
    DYNLOAD_FREETYPE_PROCS(DYNLOAD_TEST_COUNT)
#undef DYNLOAD_TEST_COUNT
    return n;
}

class FreeTypeBinding : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ft::addFreeTypeModule(qk::startup());
        qk::startup().initAll();
    }
    void SetUp() override { missing.clear(); }
    // A record still loaded would ignore the next test's load. The explicit clear also covers
    // pointers that a test bound through a record of its own.
    void TearDown() override {
        ft::FreeType.unload();
        ft::clearFreeType();
    }
};

TEST_F(FreeTypeBinding, RecordCarriesTheCandidateNames) {
    EXPECT_EQ(ft::FreeType.linuxNames, "libfreetype.so.6,libfreetype.so");
    EXPECT_EQ(ft::FreeType.windowsNames, "freetype.dll");
    EXPECT_EQ(ft::FreeType.bindFunction, &ft::bindFreeType);
    EXPECT_EQ(ft::procCount, 165);
}

TEST_F(FreeTypeBinding, RealLibraryBindsThroughTheAcceptingHandler) {
    {
        dynload::MissingProcScope accept(recordMissing);
        ft::FreeType.load();
    }
    ASSERT_TRUE(ft::FreeType.loaded());
    // This FreeType no longer exports the two internal outline functions.
    EXPECT_EQ(missing,
              (std::vector<std::string>{"FT_Outline_New_Internal", "FT_Outline_Done_Internal"}));
    EXPECT_EQ(ft::FT_Outline_New_Internal, nullptr);
    EXPECT_EQ(ft::FT_Outline_Done_Internal, nullptr);
    // With the two names above missing, 165 - 2 = 163 pointers have to be set.
    EXPECT_EQ(boundCount(), ft::procCount - static_cast<int>(missing.size()));

    // The pointers are the library's own: start and stop it.
    FT_Library library = nullptr;
    ASSERT_EQ(ft::FT_Init_FreeType(&library), 0);
    FT_Int major = 0, minor = 0, patch = 0;
    ft::FT_Library_Version(library, &major, &minor, &patch);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(ft::FT_MulFix(0x20000, 0x30000), 0x60000);  // 2.0 * 3.0 in 16.16
    EXPECT_EQ(ft::FT_Done_FreeType(library), 0);
}

TEST_F(FreeTypeBinding, LibraryWithoutLcdFilterAndGaspLoadsWithThemNull) {
    dynload::GenericLoader fake{nullptr, "", DYNLOAD_FAKE_FREETYPE, "", ft::bindFreeType};
    {
        dynload::MissingProcScope accept(recordMissing);
        fake.load();
    }
    EXPECT_TRUE(fake.loaded());
    EXPECT_EQ(missing, (std::vector<std::string>{"FT_Library_SetLcdFilter", "FT_Get_Gasp"}));
    EXPECT_EQ(ft::FT_Library_SetLcdFilter, nullptr);
    EXPECT_EQ(ft::FT_Get_Gasp, nullptr);
    EXPECT_EQ(boundCount(), ft::procCount - 2);
    // TearDown unloads only the shared record, so this local one is released here.
    fake.unload();
}

TEST_F(FreeTypeBinding, WithoutHandlerTheFirstMissingEntryPointFailsAndClearsAll) {
    dynload::GenericLoader fake{nullptr, "", DYNLOAD_FAKE_FREETYPE, "", ft::bindFreeType};
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            fake.load();
            FAIL() << "bound";
        } catch (const dynload::SharedLibProcLoadException& e) {
            EXPECT_EQ(e.message(), std::string("Failed to load proc FT_Library_SetLcdFilter from "
                                               "shared library ") +
                                       DYNLOAD_FAKE_FREETYPE);
        }
        EXPECT_FALSE(fake.loaded());
        // Entry points bound before the missing one have to be null again too, hence zero and not
        // merely fewer.
        EXPECT_EQ(boundCount(), 0);
    }
}

}  // namespace
