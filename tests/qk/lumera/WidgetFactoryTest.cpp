/*
 * Builds widget trees from configuration text and checks which widgets were created and where each
 * assignment ended up. The fixture registers TestPanel under its type name once, then each test
 * parses a text, looks up nodes by dotted path and inspects the widgets in them. TestPanel shows
 * the difference between a composite widget and the inner group that holds its children, since
 * some assignments go to one and some to the other. The registry tests at the end work without a
 * tree; registrations outlive a single test, so they use a type name of their own.
 */
#include "qk/lumera/WidgetFactory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFakes.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/Layout.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/HBox.hpp"

namespace qk::lumera {
namespace {

// A composite stand-in: its children container is an inner group, which it owns and offers
// as the sub-widget "body"; the full kind also holds a nested panel as "nested". Neither it
// nor its inner group has a shape of its own to begin with.
class TestPanel : public Group {
public:
    // inner is created before the body runs, because the body already changes and registers it.
    explicit TestPanel(bool withNested) : inner(makeWidget<Group>()) {
        shape(nullptr);
        inner->shape(nullptr);
        registerSub("body", inner.get());
        // The nested panel is built with false, which ends the recursion: a panel that always
        // built a full one inside itself would never finish.
        if (withNested) {
            nested = makeWidget<TestPanel>(false);
            // Registration gets a plain pointer; the shared_ptr members are what keeps the
            // sub-widgets alive.
            registerSub("nested", nested.get());
        }
    }
    std::string_view widgetTypeName() const override { return "TestPanel"; }
    IWidget* getDirectSub(std::string_view name) override {
        // The empty name asks for the children container. Without this answer, layout, shape and
        // style would have no way to reach inner.
        return name.empty() ? inner.get() : Group::getDirectSub(name);
    }

    static PropertyList& properties() {
        static PropertyList list;
        // The list is shared by all panels and filled on the first call; the check keeps later
        // calls from adding the same properties again.
        if (list.empty()) {
            list.add(plainProperty<std::string, TestPanel>(
                "title", [](TestPanel& p) { return p.title; },
                [](TestPanel& p, std::string t) { p.title = std::move(t); }));
            // This property has no setter, which is what the read-only test below relies on.
            list.add(readOnlyProperty<bool, TestPanel>("ready", [](TestPanel&) { return true; }));
        }
        return list;
    }
    int iterProperties(const PropertyVisitor& visitor) override {
        // The base class's properties are visited first. A nonzero result from the visitor ends
        // the walk and is handed on, so the panel's own list is then skipped.
        if (const int r = Group::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }

    std::shared_ptr<Group> inner;
    std::shared_ptr<TestPanel> nested;
    std::string title;
};

class Factory : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture. Texts that say "new TestPanel" could not be
    // built without it.
    static void SetUpTestSuite() {
        registerWidgetType("TestPanel", [] { return makeWidget<TestPanel>(true); });
    }

    // Builds the text's tree; what went to standard output is in out.
    std::unique_ptr<WidgetTree> build(std::string_view text) {
        return test::buildTreeOf(text, out);
    }
    template <class T>
    static T& widgetAt(WidgetTree& root, std::string_view name) {
        // The cast gives null both for a node without a widget and for a widget of another type. A
        // reference cannot express that, so either case becomes an exception that fails the test.
        auto* w = dynamic_cast<T*>(root.get(name).widget());
        if (w == nullptr) throw std::runtime_error("no widget of the kind at " + std::string(name));
        return *w;
    }

    std::string out;
};

TEST_F(Factory, WidgetsAreCreatedInEntryOrderWithALineEach) {
    const auto root = build(
        "new TestPanel a { new Dummy x; } @ body { new Dummy y; } "
        "new HBox b { new VBox; } c { new Group d; }");
    // Six lines for seven entries: c is written without "new" and creates nothing. The entries in
    // a's body come before those in its @ block, so x is made before y.
    EXPECT_EQ(out,
              "Creating widget: TestPanel\nCreating widget: Dummy\nCreating widget: Dummy\n"
              "Creating widget: HBox\nCreating widget: VBox\nCreating widget: Group\n");
    // The entries of a sub-widget block are children of the entry, under the block's name.
    WidgetTree& y = root->get("a.y");
    EXPECT_EQ(y.parent, &root->get("a"));
    EXPECT_EQ(y.subName, "body");
    EXPECT_EQ(root->get("a.x").subName, "");
    // An entry without a widget still has a node, and the entries below it are built as usual.
    EXPECT_EQ(root->get("c").widget(), nullptr);
    EXPECT_NE(root->get("c.d").widget(), nullptr);
    // Only a, b and c count; nested entries belong to their parents.
    EXPECT_EQ(root->children.size(), 3u);
}

TEST_F(Factory, AConfigurationBuiltWidgetIsInTheTreeAtOnce) {
    const auto root = build("new Dummy d;");
    WidgetTree& node = root->get("d");
    auto* d = asWidget(node.widget());
    EXPECT_EQ(d->treeNode, &node);
    // Both flags are already set after building. An entry still waiting for its widget has
    // neither, as the next test shows.
    EXPECT_TRUE(node.used && node.retained);
    // So it can open itself as a container before anything retrieved it.
    struct Context final : GuiContext {
        Context() { installGui(this); }
        void openNode(WidgetTree& n, std::string_view subName) override {
            opened = &n;
            // The override only notes the node and then passes the call on, so opening works as it
            // would without it.
            GuiContext::openNode(n, subName);
        }
        WidgetTree* opened = nullptr;
    } context;
    d->openWith([] {});
    EXPECT_EQ(context.opened, &node);
}

TEST_F(Factory, AnEntryWithoutNewGetsItsAssignmentsWhenItsWidgetComes) {
    const auto root = build("[hexpand] a { size = 3 4; title = t; } @ body { size = 1 2; }");
    EXPECT_EQ(out, "");
    WidgetTree& node = root->get("a");
    EXPECT_EQ(node.widget(), nullptr);
    EXPECT_FALSE(node.used || node.retained);
    const auto panel = makeWidget<TestPanel>(true);
    // Handing over the widget is what applies the stored assignments: size and title to the panel,
    // the @ body size to its inner group, and the bracketed attribute to the panel's layout
    // attributes.
    node.setWidget(panel);
    EXPECT_EQ(node.widget(), panel.get());
    EXPECT_EQ(panel->treeNode, &node);
    EXPECT_EQ(panel->userSize(), vec2(3, 4));
    EXPECT_EQ(panel->title, "t");
    EXPECT_EQ(panel->inner->userSize(), vec2(1, 2));
    EXPECT_EQ(panel->layoutAttribs(), "hexpand");
    // Setting the same widget again applies nothing a second time.
    panel->userSize(vec2(0, 0));
    // The size was set to zero just before, so a second application would show up as 3, 4.
    node.setWidget(panel);
    EXPECT_EQ(panel->userSize(), vec2(0, 0));
}

TEST_F(Factory, StyleNormalIsSwitchedOnAndOtherStatesOnlyRegistered) {
    const auto root =
        build("new Dummy d { style.normal = { color = red; } style.hover = { color = blue; } }");
    Widget& d = widgetAt<Dummy>(*root, "d");
    TStyle* r = nullptr;
    EXPECT_TRUE(d.findActiveStyle("normal", r));
    EXPECT_FALSE(d.findActiveStyle("hover", r));
    ASSERT_EQ(d.styleRecords().size(), 1u);
    // Only the active state colours the widget; blue from the hover block has no effect yet.
    EXPECT_EQ(d.style().color.get(), vec4(1, 0, 0, 1));
    d.enableStyle("hover");  // registered: it can be switched on
    // Switching hover on adds a record beside the one for normal and does not replace it.
    EXPECT_EQ(d.styleRecords().size(), 2u);
}

TEST_F(Factory, ACompositeTakesLayoutShapeAndStyleInItsChildrenContainer) {
    const auto root = build(
        "new TestPanel p { layout = HBox; shape = Rectangle; style.normal = { color = red; }"
        " size = 7 8; title = x; }");
    auto& p = widgetAt<TestPanel>(*root, "p");
    // Layout, shape and style go to the container inside, while size and title stay with the
    // panel. Each is checked on both widgets, so an assignment applied twice would be noticed.
    EXPECT_NE(dynamic_cast<HBoxLayout*>(p.inner->layout()), nullptr);
    EXPECT_NE(dynamic_cast<VBoxLayout*>(p.layout()), nullptr);  // its own stays
    EXPECT_NE(p.inner->shape(), nullptr);
    // Still null from the constructor, which clears both shapes so that a new one can only come
    // from the assignment.
    EXPECT_EQ(p.shape(), nullptr);
    EXPECT_EQ(p.inner->styleRecords().size(), 1u);
    EXPECT_TRUE(p.styleRecords().empty());
    EXPECT_EQ(p.userSize(), vec2(7, 8));
    EXPECT_EQ(p.inner->userSize(), vec2(0, 0));
    EXPECT_EQ(p.title, "x");
}

TEST_F(Factory, ASubWidgetBlockReachesACompositeSubWidgetsChildrenContainer) {
    const auto root = build("new TestPanel p { } @ nested { size = 4 5; layout = HBox; }");
    auto& p = widgetAt<TestPanel>(*root, "p");
    // In a sub-widget block even size goes to the container inside the nested panel. Written
    // directly in the panel's own body, as in the test above, size stays with the panel.
    EXPECT_EQ(p.nested->inner->userSize(), vec2(4, 5));
    EXPECT_NE(dynamic_cast<HBoxLayout*>(p.nested->inner->layout()), nullptr);
    EXPECT_EQ(p.nested->userSize(), vec2(0, 0));
}

TEST_F(Factory, LayoutByNameByBlockAndByBoth) {
    const auto root = build(
        "new HBox h { layout = { spacing = 6; padding = 1 2; } }"
        "new Group g { layout = HBox; layout = { spacing = 3; } }");
    auto& h = widgetAt<HBox>(*root, "h");
    // A block alone sets parameters on the layout that is already there, here the one an HBox has
    // from the start.
    EXPECT_EQ(h.spacing(), 6.0f);
    EXPECT_EQ(h.padding(), vec2(1, 2));
    // For g the order matters: the name first installs an HBox layout, then the block sets its
    // spacing to 3.
    auto* g = dynamic_cast<HBoxLayout*>(root->get("g").widget()->layout());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->spacing, 3.0f);
    // A name and a parameter block together (made by code: the language has no such value).
    const auto w = makeWidget<Group>();
    // The first element names the new layout and the second holds the parameters applied to it, so
    // one assignment does both steps.
    const Value both = Value::makeComplex(std::make_shared<ComplexValue>(
        std::vector<Value>{Value::makeString("VFlow"),
                           Value::makeBlock({PropAssign{"spacing", Value::makeFloat(2.5f)}})}));
    EXPECT_TRUE(applyPropAssign(*w, nullptr, PropAssign{"layout", both}));
    auto* flow = dynamic_cast<VFlowLayout*>(w->layout());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->spacing, 2.5f);
}

TEST_F(Factory, AnUnknownPropertyPrintsOneLineAndBuildingGoesOn) {
    ::testing::internal::CaptureStderr();
    // x is no property of Dummy. The size after it in the same body and the entry e after that
    // must still be handled.
    const auto root = build("new Dummy d { x = 1; size = 2 3; } new Dummy e;");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no prop 'x'\n");
    EXPECT_EQ(widgetAt<Dummy>(*root, "d").userSize(), vec2(2, 3));
    EXPECT_NE(root->get("e").widget(), nullptr);
}

TEST_F(Factory, AReadOnlyPropertyStopsTheBuilding) {
    try {
        // Unlike an unknown name, which is only reported, assigning to a property without a setter
        // throws.
        build("new TestPanel p { ready = true; }");
        FAIL() << "no error";
    } catch (const PropertyException& e) {
        EXPECT_EQ(e.message(), "handleWidgetPropAssign: prop : 'ready' is read only");
    }
}

TEST_F(Factory, AssignmentsThatFitNoFormAreOrderlyErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The property messages start with the assignment written back in the dump form of its value,
    // so the bare word Circle appears in quotes and two values appear in brackets. The error for 1
    // x comes from the number reader, with the assignment put in front of it. Every row has to
    // arrive as a LumeraException, since nothing else is caught here.
    const Case cases[] = {
        {"new Dummy d { shape = Circle; }", "shape = \"Circle\": Rectangle is the only shape"},
        {"new Dummy d { shape = 1; }", "shape = 1: Rectangle is the only shape"},
        {"new Dummy d { layout = Grid; }",
         "layout = \"Grid\": there is no layout 'Grid' (the layouts are Bin, Free, Ghost, HBox, "
         "Layered, VBox, VFlow)"},
        {"new Dummy d { layout = { spacing = 1; } }",
         "layout = { spacing = 1; }: a qk.lumera.Dummy has no layout to configure"},
        {"new Dummy d { layout = 5; }",
         "layout = 5: write a layout name, a block of its parameters, or a name and a block"},
        {"new Dummy d { layout = HBox 5; }",
         "layout = [\"HBox\" 5]: write a layout name, a block of its parameters, or a name and "
         "a block"},
        {"new Dummy d { layout = f(1); }",
         "layout = f(1): write a layout name, a block of its parameters, or a name and a block"},
        {"new Dummy d { size = 5; }", "size = 5: expected two numbers, got Int"},
        {"new Dummy d { size = 1 x; }",
         "size = [1 \"x\"]: configuration value is String, expected a number (Int or Float)"},
        {"new Dummy d { style.hover = red; }",
         "style.hover = \"red\": a style is a block of settings"},
        {"new TestPanel p { title = { a = 1; } }",
         "Cannot convert { a = 1; } (Block) to string: no property takes it"},
        {"new TestPanel p { title = 1 2 3; }",
         "Cannot convert [1 2 3] (Complex) to string: no property takes it"},
        {"new Dummy d { } @ nothing { size = 1 1; }",
         "Sub-widget block '@nothing' of 'd': a qk.lumera.Dummy has no such sub-widget"},
        {"new Nope n;", "Unknown widget type 'Nope' for the entry 'n'"},
    };
    for (const Case& c : cases) {
        try {
            build(c.text);
            ADD_FAILURE() << c.text << ": no error";
        } catch (const LumeraException& e) {
            EXPECT_EQ(e.message(), c.error) << c.text;
        }
    }
    // Only the output of the last case is left, as each build replaces the text of the one before.
    EXPECT_EQ(out, "Creating widget: Nope\n");  // the line comes before the creation
}

TEST(WidgetFactoryRegistry, ALaterRegistrationReplacesAndUnknownNamesRaise) {
    // The same name is registered twice, and the type name of the created widget tells which
    // registration was used.
    registerWidgetType("TestSwap", widgetCreator<Dummy>());
    EXPECT_EQ(createWidgetOfType("TestSwap")->widgetTypeName(), "Dummy");
    registerWidgetType("TestSwap", widgetCreator<Group>());
    EXPECT_EQ(createWidgetOfType("TestSwap")->widgetTypeName(), "Group");
    EXPECT_FALSE(isWidgetTypeRegistered("testswap"));  // names are matched exactly
    try {
        createWidgetOfType("Nope");
        FAIL() << "no error";
    } catch (const LumeraException& e) {
        // No entry is involved in a direct creation, so the message differs from the one that
        // building a tree gives.
        EXPECT_EQ(e.message(), "Unknown widget type 'Nope': no widget of that name is registered");
    }
}

TEST(WidgetFactoryRegistry, UpperAsciiChangesOnlyLetters) {
    // The backquote and the opening brace are the direct neighbours of a and z in ASCII, so a
    // range check that is off by one would change them.
    const std::pair<char, char> cases[] = {{'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {'A', 'A'},
                                           {'0', '0'}, {'`', '`'}, {'{', '{'}, {'_', '_'}};
    for (const auto& [in, want] : cases) EXPECT_EQ(toUpperAscii(in), want) << in;
    // A letter outside ASCII stays as it is, although it has an upper case form. The function
    // takes wide characters as well as plain ones.
    EXPECT_EQ(toUpperAscii(U'\u00e9'), U'\u00e9');
    EXPECT_EQ(toUpperAscii(U'q'), U'Q');
}

}  // namespace
}  // namespace qk::lumera
