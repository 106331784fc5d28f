/*
 * Checks a configured window frame: how it links a required handle and optional text and click
 * states to inner widgets, how its buttons report clicks, and where it stands in drawing and
 * layout. The first test brings its own minimal definitions, while the others load the game's
 * configuration through a fixture that holds the driver, the input and the current renderer.
 * Widgets exist only once a frame has begun, and clicks aim at the last layout. Input is queued
 * and takes effect in the frame that follows.
 */
#include "qk/lumera/widgets/WindowFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Button.hpp"
#include "qk/lumera/widgets/Label.hpp"
#include "qk/lumera/widgets/WindowFrameButton.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/GameConfig.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::capturedStdout;
using test::errorMessage;
using test::FrameDriver;
using test::InputInjector;

TEST(WindowFrame, AFrameMustHaveAHandleButMayLeaveItsStatesUnlinked) {
    test::FrameDriver d;
    d.useConfig("widget WindowFrame { new Dummy grip; handle = sub(grip); } new WindowFrame f;");
    capturedStdout([&] { d.frame(); });
    auto& f = dynamic_cast<WindowFrame&>(*d.gui.root()->get("f").widget());
    // The handle is the definition's own inner widget, attached first. Once the frame has taken
    // it, its name no longer finds it.
    EXPECT_EQ(&f.handle(), f.attached().front().get());
    EXPECT_EQ(f.getSub("handle"), nullptr);
    // An unlinked click state quietly reads as false, while reading an unlinked text is an error.
    for (const char* p : {"f.minimizeClicked", "f.maximizeClicked", "f.closeClicked"})
        EXPECT_FALSE(d.gui.getProperty<bool>(p)) << p;
    EXPECT_EQ(errorMessage([&] { d.gui.getProperty<std::string>("f.text"); }),
              "Property 'text' of a qk.lumera.WindowFrame is not linked to anything");

    d.useConfig("widget WindowFrame { new Dummy grip; } new WindowFrame f;");
    // The error text is carried out by reference, because errorMessage runs inside the output
    // capture.
    std::string message;
    capturedStdout([&] { message = errorMessage([&] { d.begin(); }); });
    EXPECT_EQ(message,
              "Custom widget 'WindowFrame' has no part 'handle': its definition must expose one "
              "with handle = sub(<inner widget>);");
}

// The frames of the game's configuration, with entries of the test's after its own.
class GameFrames : public ::testing::Test {
protected:
    // When this returns, one frame has run, so the widgets exist and have a layout to click on.
    void use(std::string_view entries) {
        d.useConfig(test::gameConfig(d.gui, entries));
        frame();
    }
    void frame(const std::function<void(GuiContext&)>& body = {}) {
        capturedStdout([&] { d.frame(body); });
    }
    template <class T>
    T& widget(std::string_view name) {
        // The reference cast throws if the widget has another type, so a test cannot go on with a
        // wrong pointer.
        return dynamic_cast<T&>(*d.gui.root()->get(name).widget());
    }
    // A left click in the middle of w, as laid out in the last frame.
    void clickOn(IWidget& w) {
        // The middle is cut to whole pixels: a widget at 10 and 25 wide is clicked at 22, not
        // 22.5.
        const vec2 at = w.globalOffset() + w.size() * 0.5f;
        in.move(static_cast<int>(at.x), static_cast<int>(at.y)).press().release();
    }

    // The driver is declared first because the other two members are built from it. They are also
    // destroyed before it.
    FrameDriver d;
    InputInjector in{d.gui};
    test::CurrentFontRenderer current{&d.renderer};
};

TEST_F(GameFrames, TheFrameTakesItsCaptionAsHandleAndShowsItActiveAtOnce) {
    d.useConfig(test::gameConfig(d.gui, "new WindowFrame f;"));
    // Only begin() has run when the style is checked, so the caption must be active before the
    // first frame is finished.
    capturedStdout([&] { d.begin(); });
    auto& f = widget<WindowFrame>("f");
    auto& caption = dynamic_cast<Label&>(f.handle());
    EXPECT_EQ(f.attached().front().get(), &caption);
    EXPECT_EQ(f.getSub("handle"), nullptr);
    TStyle* record = nullptr;
    EXPECT_TRUE(caption.findActiveStyle("active", record));
    d.end();

    d.gui.setProperty<std::string>("f.text", "Travane");
    EXPECT_EQ(caption.text(), "Travane");
    EXPECT_EQ(d.gui.getProperty<std::string>("f.text"), "Travane");
    EXPECT_FALSE(f.renderBeforeChildren());
}

TEST_F(GameFrames, EachFrameButtonReportsItsClickThroughTheFrameForOneFrame) {
    use("new WindowFrame f;");
    auto& f = widget<WindowFrame>("f");
    const char* properties[] = {"f.minimizeClicked", "f.maximizeClicked", "f.closeClicked"};
    for (std::size_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(properties[b]);
        // The caption takes place 0, so the buttons follow from 1 in the order of the properties:
        // b = 2 is attached().at(3), the close button.
        auto& button = dynamic_cast<WindowFrameButton&>(*f.attached().at(1 + b));
        clickOn(button);
        // The states are read inside the frame that handles the click, and just the clicked
        // button's one may be true.
        frame([&](GuiContext& g) {
            for (std::size_t p = 0; p < 3; ++p)
                EXPECT_EQ(g.getProperty<bool>(properties[p]), p == b) << properties[p];
        });
        frame([&](GuiContext& g) { EXPECT_FALSE(g.getProperty<bool>(properties[b])); });
    }
    for (const char* p : properties)
        EXPECT_EQ(errorMessage([&] { d.gui.setProperty<bool>(p, true); }),
                  "Proprty '" + std::string(p).substr(2) + "' is read-only");
}

TEST_F(GameFrames, TheFrameDrawsOverItsInnerWidgets) {
    use("new WindowFrame f;");
    auto& f = widget<WindowFrame>("f");
    std::vector<const Widget*> drawn;
    // The calls are kept in drawing order, so the last widget in the list lies on top.
    for (const test::Call& c : d.renderer.calls)
        if (c.op == test::Op::HandleWidget) drawn.push_back(c.widget);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), &f);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), &f), 1);
}

// The framed window's definition, built over a plain group: its class takes "frame", and what
// the configuration puts inside the window goes into "children".
class FramedStandIn : public CustomWidgetT<Group> {
public:
    std::string_view widgetTypeName() const override { return "FramedStandIn"; }
    // The definition is looked up under this name, although the widget is registered and created
    // as FramedStandIn.
    std::string typeSpecName() override { return "FramedTopLevelWindow"; }
    using CustomWidgetT::takeSub;
};

TEST_F(GameFrames, TheWindowDefinitionHoldsAFrameAndAContainerForTheContent) {
    // The type must be registered before the configuration that names it is loaded.
    registerWidgetType("FramedStandIn", widgetCreator<FramedStandIn>());
    use("new FramedStandIn main { new Button ok { text = \"OK\"; } }");
    auto& main = widget<FramedStandIn>("main");
    auto& ok = widget<Button>("main.ok");
    EXPECT_EQ(ok.text(), "OK");
    EXPECT_EQ(dynamic_cast<Label&>(*ok.attached().at(0)).text(), "OK");
    ASSERT_NE(main.getSub(""), nullptr);
    EXPECT_EQ(ok.parent(), main.getSub(""));
    WindowFrame& bar = main.takeSub<WindowFrame>("frame");
    EXPECT_EQ(bar.parent(), &main);
    // The window's box stacks the frame above the content, both as wide as the window.
    frame();
    EXPECT_EQ(main.getSub("")->parentOffset(), vec2(0, bar.size().y));
    EXPECT_EQ(main.getSub("")->size().x, bar.size().x);
    // With a bar of no height the offset check above would hold even if nothing were stacked.
    EXPECT_GT(bar.size().y, 0);
}

}  // namespace
}  // namespace qk::lumera
