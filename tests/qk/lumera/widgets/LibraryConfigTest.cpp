// The library's test configuration builds every composite of the check boxes, the framed input
// and the spinners by its factory name.
#include <gtest/gtest.h>

#include <string>

#include "WidgetDriver.hpp"
#include "qk/lumera/widgets/Spinner.hpp"
#include "support/lumera/Captured.hpp"

namespace qk::lumera {
namespace {

// Each widget is named "w" plus its factory name, so TickBox is found at main.wTickBox once a
// frame has built the tree.
TEST(LibraryConfig, BuildsEveryCompositeByItsFactoryName) {
    const char* names[] = {"TickBox",
                           "Check",
                           "XCheck",
                           "InputArea",
                           "Input",
                           "SpinnerButton",
                           "UbyteSpinner",
                           "IntSpinner",
                           "FloatSpinner",
                           "DoubleSpinner",
                           "UbyteInputSpinner",
                           "IntInputSpinner",
                           "FloatInputSpinner",
                           "DoubleInputSpinner"};
    std::string entries = "new VBox main {\n";
    for (const char* n : names) entries += std::string("    new ") + n + " w" + n + ";\n";
    entries += "}\n";
    test::WidgetDriver d;
    d.useLibraryConfig(entries);
    // The widgets are made while this frame runs, so their creation lines have to be captured
    // around it.
    const std::string out = test::capturedStdout([&] { d.frame(); });
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const Widget& w = d.widget<Widget>(std::string("main.w") + n);
        EXPECT_EQ(w.widgetTypeName(), n);
        // The fixed text in front and the line end behind make the match exact: the line for
        // XCheck cannot stand in for Check, nor the one for InputArea for Input.
        EXPECT_NE(out.find(std::string("Creating widget: ") + n + "\n"), std::string::npos);
    }
    // An input spinner's "Spinner" is made as the spinner of its type.
    EXPECT_NE(out.find("Creating widget: UbyteSpinner\n"), std::string::npos);
    // The inner spinner is asked for its own type name, since the output alone would not tell
    // which widget holds it.
    EXPECT_EQ(d.widget<InputSpinner<double>>("main.wDoubleInputSpinner").spinner().widgetTypeName(),
              "DoubleSpinner");
    EXPECT_EQ(d.widget<InputSpinner<ubyte>>("main.wUbyteInputSpinner").spinner().widgetTypeName(),
              "UbyteSpinner");
}

TEST(LibraryConfig, ACompositeWithoutADefinitionIsAnErrorNamingIt) {
    for (const char* n : {"TickBox", "Check", "XCheck", "Input", "SpinnerButton"}) {
        SCOPED_TRACE(n);
        // A fresh driver for each name keeps one failed build out of the next.
        test::WidgetDriver d;
        // The widget's use is the whole configuration, so no definition of the composite comes
        // before it and building it fails in the frame.
        d.useConfig(std::string("new ") + n + " lone;");
        EXPECT_EQ(test::errorMessage([&] { d.quietFrame(); }),
                  std::string("Custom widget '") + n + "' not defined in the config");
    }
}

}  // namespace
}  // namespace qk::lumera
