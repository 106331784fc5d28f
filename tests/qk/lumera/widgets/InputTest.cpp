/*
 * Checks that an Input is a front for the InputArea inside it: text, font and keyboard focus live
 * in the area, and the Input's properties reach them through links made in the widget's
 * definition. The fixture builds one Input from the library's configuration and runs a frame,
 * after which tests reach it by its path or as an object. The last test supplies its own
 * definitions with pieces left out and compares the error messages.
 */
#include "qk/lumera/widgets/Input.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "WidgetDriver.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/widgets/InputArea.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;
using ::testing::HasSubstr;

// A framed input of the library's configuration at the top left.
class InputField : public ::testing::Test {
protected:
    InputField() {
        d.useLibraryConfig("new Group main { new Input name; }");
        // Widgets are built from the configuration while a frame runs, so this must come before
        // any lookup of main.name.
        d.quietFrame();
    }
    Input& input() { return d.widget<Input>("main.name"); }

    test::WidgetDriver d;
};

TEST_F(InputField, TheTextGoesBothWaysBetweenTheInputAndItsArea) {
    d.gui.setProperty<std::string>("main.name.text", "written outside");
    EXPECT_EQ(getPropertyByName<std::string>(input().inputArea(), "text"), "written outside");
    // Now the other way: the change starts in the area, and both the property path and the
    // accessor must see it.
    input().inputArea().setTextFromUtf8("typed inside");
    EXPECT_EQ(d.gui.getProperty<std::string>("main.name.text"), "typed inside");
    EXPECT_EQ(input().text(), "typed inside");
    // The area is the class's own part now, no longer a named sub-widget.
    EXPECT_EQ(input().getSub("inputArea"), nullptr);
}

TEST_F(InputField, TheFontPropertiesAreTheAreas) {
    InputArea& area = input().inputArea();
    d.gui.setProperty<std::string>("main.name.fontFace", "DejaVuSansMono.ttf");
    d.gui.setProperty<std::int32_t>("main.name.fontSize", 20);
    // Addresses are compared, so the font manager has to hand out the same Font for the same face
    // and size. Setting the size must also keep the face set before it.
    EXPECT_EQ(area.font(), &fontMngr().getFont("DejaVuSansMono.ttf", 20));
    EXPECT_EQ(d.gui.getProperty<Font*>("main.name.font"), area.font());
    EXPECT_EQ(input().fontFace(), "DejaVuSansMono.ttf");
    EXPECT_EQ(input().fontSize(), 20);
    Font* other = &fontMngr().getFont("verdana.ttf", 11);
    input().font(other);
    EXPECT_EQ(area.font(), other);
}

TEST_F(InputField, HasFocusWhileTheAreaHoldsTheKeyboardFocus) {
    EXPECT_FALSE(d.gui.getProperty<bool>("main.name.hasFocus"));
    test::InputInjector in(d.gui);
    // Two units in from the area's corner, so the press lands inside the area.
    const vec2 at = input().inputArea().globalOffset() + vec2(2, 2);
    in.move(static_cast<int>(at.x), static_cast<int>(at.y)).press().release();
    d.quietFrame();
    EXPECT_TRUE(d.gui.getProperty<bool>("main.name.hasFocus"));
    EXPECT_TRUE(input().hasFocus());
    // This point has to stay outside the input for the click to take the focus away.
    in.move(300, 300).press().release();
    d.quietFrame();
    EXPECT_FALSE(input().hasFocus());
    EXPECT_THAT(errorMessage([&] { d.gui.setProperty<bool>("main.name.hasFocus", true); }),
                HasSubstr("read-only"));
}

// Definitions that leave out what the class needs: the errors say what is missing.
TEST(InputDefinition, AMissingAreaOrAnUnlinkedPropertyIsAnErrorNamingIt) {
    test::WidgetDriver d;
    // The area is present but no property is linked. The frame still succeeds; the error comes
    // only when a property is used.
    d.useConfig(R"(
widget Input { new InputArea area; inputArea = sub(area); }
new Group main { new Input bare; }
)");
    d.quietFrame();
    Input& bare = d.widget<Input>("main.bare");
    for (const char* name : {"text", "fontFace"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(
            errorMessage([&] { d.gui.getProperty<std::string>(std::string("main.bare.") + name); }),
            std::string("Property '") + name + "' of a qk.lumera.Input is not linked to anything");
        EXPECT_EQ(
            errorMessage(
                [&] { d.gui.setProperty<std::string>(std::string("main.bare.") + name, "x"); }),
            std::string("Property '") + name + "' of a qk.lumera.Input is not linked for writing");
    }
    EXPECT_THAT(errorMessage([&] { bare.font(); }),
                HasSubstr("Property 'font' of a qk.lumera.Input"));
    // With an argument this is the writing overload, while font() and hasFocus() read.
    EXPECT_THAT(errorMessage([&] { bare.fontSize(3); }), HasSubstr("Property 'fontSize'"));
    EXPECT_THAT(errorMessage([&] { bare.hasFocus(); }), HasSubstr("Property 'hasFocus'"));

    const auto made = [](std::string_view text) {
        test::WidgetDriver other;
        other.useConfig(text);
        // Only the frame is wrapped, so a message is captured only if the error arises there and
        // not in useConfig().
        return errorMessage([&] { other.quietFrame(); });
    };
    // A child named area is not enough: the definition must assign it to inputArea.
    EXPECT_THAT(made("widget Input { new InputArea area; } new Input lone;"),
                HasSubstr("Custom widget 'Input' has no part 'inputArea'"));
    EXPECT_THAT(made("widget Input { new Dummy area; inputArea = sub(area); } new Input lone;"),
                HasSubstr("the part 'inputArea' is a qk.lumera.Dummy, not a qk.lumera.InputArea"));
    EXPECT_EQ(made("new Input lone;"), "Custom widget 'Input' not defined in the config");
}

}  // namespace
}  // namespace qk::lumera
