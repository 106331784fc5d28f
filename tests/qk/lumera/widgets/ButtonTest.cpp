#include "qk/lumera/widgets/Button.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/GenericButton.hpp"
#include "qk/lumera/widgets/Label.hpp"
#include "qk/lumera/widgets/VBox.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::capturedStdout;
using test::errorMessage;
using test::FrameDriver;
using test::InputInjector;
using ::testing::HasSubstr;

// Buttons whose look is one inner box with a hover and an active style; "children" is a second
// box, so that buttons can hold buttons.
constexpr const char* definitions =
    "widget GenericButton { new VBox face { style.hover = {} style.active = {} } new VBox body;"
    "  children = sub(body); }"
    "widget CountingButton { }";

// A button that counts the clicks its override sees, built from its own empty definition.
class CountingButton : public GenericButton {
public:
    std::string_view widgetTypeName() const override { return "CountingButton"; }
    bool handleClick(ClickEvent& e) override {
        if (!e.goingDown) ++upPasses;
        return GenericButton::handleClick(e);
    }
    int upPasses = 0;
};

class Buttons : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerWidgetType("CountingButton", widgetCreator<CountingButton>());
    }

    // The entries after the definitions; one frame lays them out.
    void use(std::string_view entries) {
        d.useConfig(std::string(definitions) + std::string(entries));
        frame();
    }
    void frame(const std::function<void(GuiContext&)>& body = {}) {
        capturedStdout([&] { d.frame(body); });
    }
    GenericButton& button(std::string_view name) {
        return dynamic_cast<GenericButton&>(*d.gui.root()->get(name).widget());
    }
    // Whether the button's face shows a state.
    bool faceShows(GenericButton& b, std::string_view state) {
        TStyle* record = nullptr;
        return b.attached().front()->findActiveStyle(state, record);
    }
    std::size_t globalButtonHandlers() const {
        return d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo);
    }

    FrameDriver d;
    InputInjector in{d.gui};
};

TEST_F(Buttons, ClickedHoldsForTheFrameOfTheClickOnly) {
    use("new GenericButton b { size = 40 20; }");
    GenericButton& b = button("b");
    in.move(10, 10);
    frame([&](GuiContext& g) { EXPECT_TRUE(g.getProperty<bool>("b.hover")); });
    EXPECT_TRUE(faceShows(b, "hover"));

    in.press();
    frame([&](GuiContext& g) {
        EXPECT_TRUE(g.getProperty<bool>("b.active"));
        EXPECT_FALSE(g.getProperty<bool>("b.clicked"));
    });
    EXPECT_TRUE(faceShows(b, "active"));
    EXPECT_EQ(globalButtonHandlers(), 1u);

    in.release();
    frame([&](GuiContext& g) {
        EXPECT_TRUE(g.getProperty<bool>("b.clicked"));
        EXPECT_FALSE(g.getProperty<bool>("b.active"));
    });
    EXPECT_FALSE(b.clicked());  // the end of the frame took it back
    EXPECT_FALSE(faceShows(b, "active"));
    EXPECT_EQ(globalButtonHandlers(), 0u);
    frame([&](GuiContext& g) { EXPECT_FALSE(g.getProperty<bool>("b.clicked")); });

    in.move(100, 100);
    frame([&](GuiContext& g) { EXPECT_FALSE(g.getProperty<bool>("b.hover")); });
    EXPECT_FALSE(faceShows(b, "hover"));
}

TEST_F(Buttons, APressDraggedOffAndReleasedElsewhereEndsActiveWithoutAClick) {
    use("new GenericButton b { size = 40 20; }");
    GenericButton& b = button("b");
    in.move(10, 10).press().move(200, 150);
    frame();
    EXPECT_TRUE(b.active());
    EXPECT_FALSE(b.hover());
    in.release();
    frame([&](GuiContext& g) { EXPECT_FALSE(g.getProperty<bool>("b.clicked")); });
    EXPECT_FALSE(b.active());
    EXPECT_FALSE(faceShows(b, "active"));
    EXPECT_EQ(globalButtonHandlers(), 0u);
}

TEST_F(Buttons, OnlyTheLeftButtonPressesAndIsKept) {
    use("new GenericButton b { size = 40 20; }");
    GenericButton& b = button("b");
    struct Case {
        std::int32_t button;
        bool pressed, goingDown, answer;
    };
    const Case cases[] = {
        {1, true, true, false},   {1, true, false, false}, {1, false, true, false},
        {1, false, false, false}, {4, true, true, true},   {2, false, true, true},
        {8, true, true, true},
    };
    for (const Case& c : cases) {
        MouseButtonEvent e(vec2(5, 5), c.pressed, c.button);
        e.goingDown = c.goingDown;
        EXPECT_EQ(b.handleMouseButton(e), c.answer) << c.button << c.pressed << c.goingDown;
    }
    // The two left presses installed one release handler.
    EXPECT_EQ(globalButtonHandlers(), 1u);

    // Through the input: a right press leaves the button as it was.
    use("new GenericButton r { size = 40 20; }");
    in.move(10, 10).press(qk::MouseInput::Right).release(qk::MouseInput::Right);
    frame([&](GuiContext& g) {
        EXPECT_FALSE(g.getProperty<bool>("r.active"));
        // Any click the input delivers counts, whichever its button.
        EXPECT_TRUE(g.getProperty<bool>("r.clicked"));
    });
}

TEST_F(Buttons, TheStatePropertiesAreReadOnly) {
    use("new GenericButton b { size = 40 20; }");
    frame([&](GuiContext& g) {
        for (const char* name : {"b.clicked", "b.active", "b.hover"})
            EXPECT_THAT(errorMessage([&] { g.setProperty<bool>(name, true); }),
                        HasSubstr("' is read-only"))
                << name;
        EXPECT_EQ(errorMessage([&] { g.setProperty<bool>("b.clicked", true); }),
                  "Proprty 'clicked' is read-only");
    });
    d.useConfig(std::string(definitions) + "new GenericButton c { clicked = true; }");
    std::string message;
    capturedStdout([&] { message = errorMessage([&] { d.begin(); }); });
    EXPECT_EQ(message, "handleWidgetPropAssign: prop : 'clicked' is read only");
}

// The press walks from the root and stops at the first button; the click counts on its way
// back up, from the back: so the outer of two nested buttons takes both.
TEST_F(Buttons, TheOuterOfTwoNestedButtonsTakesPressAndClick) {
    use("new GenericButton outer { size = 100 60; new CountingButton inner { size = 40 20; } }");
    GenericButton& outer = button("outer");
    auto& inner = dynamic_cast<CountingButton&>(button("outer.inner"));
    ASSERT_EQ(inner.parent(), outer.getSub(""));
    in.move(10, 10).press();
    frame();
    EXPECT_TRUE(outer.active());
    EXPECT_FALSE(inner.active());
    in.release();
    frame([&](GuiContext& g) {
        EXPECT_TRUE(g.getProperty<bool>("outer.clicked"));
        EXPECT_FALSE(g.getProperty<bool>("outer.inner.clicked"));
    });
    // The inner button's override was asked on the way up and found the click taken.
    EXPECT_EQ(inner.upPasses, 1);
    EXPECT_TRUE(outer.hover() && inner.hover());
}

TEST_F(Buttons, ButtonTextForwardsToItsLinkedProperty) {
    d.gui.mountDir(QK_TEST_FONTS);
    test::CurrentFontRenderer current(&d.renderer);
    use("widget Button { new Label caption; text = prop(caption.text); } new Button b;");
    frame([&](GuiContext& g) {
        g.setProperty<std::string>("b.text", "OK");
        EXPECT_EQ(g.getProperty<std::string>("b.text"), "OK");
    });
    EXPECT_EQ(dynamic_cast<Label&>(*button("b").attached().at(0)).text(), "OK");

    // A definition that links no text leaves nothing to forward to.
    use("widget Button { } new Button b;");
    frame([&](GuiContext& g) {
        EXPECT_EQ(errorMessage([&] { g.getProperty<std::string>("b.text"); }),
                  "Property 'text' of a qk.lumera.Button is not linked to anything");
        EXPECT_EQ(errorMessage([&] { g.setProperty<std::string>("b.text", "x"); }),
                  "Property 'text' of a qk.lumera.Button is not linked for writing");
    });
}

}  // namespace
}  // namespace qk::lumera
