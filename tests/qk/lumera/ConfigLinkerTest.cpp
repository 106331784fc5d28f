/*
 * Tests loading a GUI configuration from text documents that import one another. Each test writes
 * small files into a temporary folder, loads one of them as the top document, and compares the
 * widgets, types and error output with what it expects. The fixture makes that folder the
 * context's root, so documents are named by relative paths. Its load helper replaces the captured
 * error text on every call, so a test must check that text before loading again. One test goes on
 * to hand the result to a frame driver, because a name clash between documents shows up only when
 * the tree is built.
 */
#include "qk/lumera/ConfigLinker.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qk/lumera/Config.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "support/TempDir.hpp"
#include "support/lumera/FrameDriver.hpp"

namespace qk::lumera {
namespace {

using ::testing::HasSubstr;

// Documents in a temporary directory that the installed context's folder has as its root.
class Linker : public ::testing::Test {
protected:
    Linker() { d.gui.setVfsRoot(dir.path()); }

    void write(const std::string& name, std::string_view text) {
        qktest::TempDir::write(dir.path() + "/" + name, text);
    }

    // loadGuiConfig of path; what it wrote to standard error goes to err.
    std::unique_ptr<Config> load(std::string_view path) {
        ::testing::internal::CaptureStderr();
        // Declared outside the try so that the capture can be ended on both the normal and the
        // throwing path.
        std::unique_ptr<Config> cfg;
        try {
            cfg = loadGuiConfig(path);
        } catch (...) {
            // GoogleTest permits one stderr capture at a time, so it has to end before the
            // rethrow; otherwise the next load in the same test would abort.
            err = ::testing::internal::GetCapturedStderr();
            throw;
        }
        err = ::testing::internal::GetCapturedStderr();
        return cfg;
    }

    // Keeps order and duplicates, so comparing with a list also checks load order and repeated
    // loading.
    static std::vector<std::string> widgetNames(const Config& cfg) {
        std::vector<std::string> out;
        for (const auto& w : cfg.widgets) out.push_back(w->name);
        return out;
    }
    static std::vector<std::string> typeNames(const Config& cfg) {
        std::vector<std::string> out;
        for (const auto& t : cfg.types) out.push_back(t->name);
        return out;
    }

    // Declared before the driver and therefore destroyed after it: the folder outlives the context
    // that has it as root.
    qktest::TempDir dir;
    test::FrameDriver d;
    std::string err;
};

TEST_F(Linker, ImportsAreAppendedInLoadOrderAfterTheTopDocument) {
    // Imports are followed depth first: gui, a, c, then b. So fromC comes before fromB, although
    // b.cfg is imported by the top document and c.cfg only by a.cfg.
    write("gui.cfg", "import \"a.cfg\" import \"b.cfg\" new Group main; widget Top { }");
    write("a.cfg", "import \"c.cfg\" new Group fromA; widget A { }");
    write("b.cfg", "new Group fromB;");
    write("c.cfg", "widget C { } new Group fromC;");
    const auto cfg = load("gui.cfg");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(err, "");
    EXPECT_EQ(widgetNames(*cfg), (std::vector<std::string>{"main", "fromA", "fromC", "fromB"}));
    EXPECT_EQ(typeNames(*cfg), (std::vector<std::string>{"Top", "A", "C"}));
    EXPECT_EQ(cfg->imports, (std::vector<std::string>{"a.cfg", "b.cfg"})) << "its own only";
}

TEST_F(Linker, AnImportCycleLoadsEachDocumentOnce) {
    write("gui.cfg", "import \"other.cfg\" new Group main;");
    // Imports both its importer and itself; neither may add its widgets a second time.
    write("other.cfg", "import \"gui.cfg\" import \"other.cfg\" new Group side; widget S { }");
    const auto cfg = load("gui.cfg");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(widgetNames(*cfg), (std::vector<std::string>{"main", "side"}));
    EXPECT_EQ(typeNames(*cfg), (std::vector<std::string>{"S"}));
}

TEST_F(Linker, OneFileUnderOneAndUnderTwoPathTexts) {
    write("shared.cfg", "new Group shared;");
    write("a.cfg", "import \"shared.cfg\"");
    write("b.cfg", "import \"shared.cfg\"");
    write("gui.cfg", "import \"a.cfg\" import \"b.cfg\" new Group main;");
    const auto once = load("gui.cfg");
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(widgetNames(*once), (std::vector<std::string>{"main", "shared"}));

    // Under "shared.cfg" and "./shared.cfg" it is two documents, and its widget comes twice:
    // building the tree finds the name taken.
    write("b.cfg", "import \"./shared.cfg\"");
    // Not const, unlike the other results, because it is moved into the driver below.
    auto twice = load("gui.cfg");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(widgetNames(*twice), (std::vector<std::string>{"main", "shared", "shared"}));
    d.useConfig(std::move(twice));
    ::testing::internal::CaptureStdout();
    // Loading accepted the duplicate; the exception is expected only from begin(), when the second
    // widget is added to the root namespace, whose name is empty in the message.
    try {
        d.begin();
        ADD_FAILURE() << "the second 'shared' went in";
    } catch (const LumeraException& e) {
        EXPECT_EQ(e.message(), "The name 'shared' already exists in the '' namespace");
    }
    ::testing::internal::GetCapturedStdout();
}

TEST_F(Linker, FilesThatCannotBeLoaded) {
    struct Case {
        const char* what;
        std::string top;
        bool loads;
        std::string err;
    };
    write("missing-import.cfg", "import \"nowhere.cfg\" import \"b.cfg\" new Group main;");
    write("b.cfg", "new Group b;");
    write("empty.cfg", "");
    write("comment.cfg", "// nothing but a comment\n");
    // A failed import is not remembered as loaded, so importing it twice reports it twice, while
    // the top document still loads.
    write("imports-empty.cfg", "import \"empty.cfg\" import \"empty.cfg\" new Group main;");
    // A directory with a document's name: the path exists but cannot be read as a regular file.
    std::filesystem::create_directory(dir.path() + "/folder.cfg");
    const Case cases[] = {
        {"a missing import: one line, the others load", "missing-import.cfg", true,
         "Could not load 'nowhere.cfg'\n"},
        {"an empty import, imported twice: a line each time", "imports-empty.cfg", true,
         "Could not load 'empty.cfg'\nCould not load 'empty.cfg'\n"},
        {"a missing top file", "gui.cfg", false, "Could not load 'gui.cfg'\n"},
        {"an empty top file", "empty.cfg", false, "Could not load 'empty.cfg'\n"},
        {"a top file without any item", "comment.cfg", false, "Could not load 'comment.cfg'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cfg = load(c.top);
        EXPECT_EQ(cfg != nullptr, c.loads);
        EXPECT_EQ(err, c.err);
    }
    // The temporary config lives until the end of the full expression, and widgetNames returns
    // copies of the names.
    EXPECT_EQ(widgetNames(*load("missing-import.cfg")), (std::vector<std::string>{"main", "b"}));
    // A path that is there but no file: why, then the same line.
    EXPECT_EQ(load("folder.cfg"), nullptr);
    EXPECT_THAT(err,
                ::testing::MatchesRegex("Cannot read file '.*/folder.cfg': not a regular file.*\n"
                                        "Could not load 'folder.cfg'\n"));
}

TEST_F(Linker, EveryCallReadsEveryFileAgain) {
    write("gui.cfg", "import \"a.cfg\" new Group main;");
    write("a.cfg", "new Group first;");
    const auto one = load("gui.cfg");
    write("a.cfg", "new Group second;");
    const auto two = load("gui.cfg");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(widgetNames(*one), (std::vector<std::string>{"main", "first"}));
    EXPECT_EQ(widgetNames(*two), (std::vector<std::string>{"main", "second"}));
    // Both configs are still alive here, so differing addresses really mean separate widgets.
    EXPECT_NE(one->widgets[0], two->widgets[0]) << "nothing shared between the two";
}

TEST_F(Linker, AParseErrorLeavesTheLoadNamingTheFile) {
    write("gui.cfg", "import \"bad.cfg\" new Group main;");
    // The value of size is missing; the error must name this imported file, not just the top
    // document that was asked for.
    write("bad.cfg", "new Group main {\n  size = ;\n}");
    try {
        load("gui.cfg");
        ADD_FAILURE() << "no error";
    } catch (const ParserException& e) {
        EXPECT_THAT(e.message(), HasSubstr("bad.cfg"));
    }
    // Here the syntax is accepted as far as the number, whose text then fails to convert, giving a
    // different exception type. The file is loaded directly this time, without an importer.
    write("bad.cfg", "new Group g { x = 1_000; }");
    EXPECT_THROW(load("bad.cfg"), ConversionException);
}

}  // namespace
}  // namespace qk::lumera
