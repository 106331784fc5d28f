/*
 * Runs configuration texts through a frame driver and checks the widgets that come out, for
 * composites whose inner widgets are laid down in a "widget Name { ... }" definition. Small widget
 * classes are registered under type names, a text that uses those names is built, and the tests
 * then inspect the resulting tree by path, by creation index or by what was printed. Two helpers
 * carry the tests: Built runs a whole first frame and keeps the tree for inspection, while
 * buildError stops at the start of the frame and keeps just the error message. Registration must
 * come before any text is built, which the fixture sees to once for the suite.
 */
#include "qk/lumera/CustomWidget.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qk/lumera/Layout.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/HBox.hpp"
#include "qk/lumera/widgets/VBox.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/WindowStub.hpp"

namespace qk::lumera {
namespace {

using test::capturedStderr;
using test::capturedStdout;
using test::errorMessage;
using test::FrameDriver;
using ::testing::HasSubstr;

// An inner widget with one text property.
class Tag : public Widget {
public:
    std::string_view widgetTypeName() const override { return "Tag"; }
    // The list belongs to the class and is filled on the first call; the empty check keeps later
    // calls from adding "text" a second time.
    static PropertyList& properties() {
        static PropertyList list;
        if (list.empty())
            list.add(plainProperty<std::string, Tag>(
                "text", [](Tag& t) { return t.text; },
                [](Tag& t, std::string s) { t.text = std::move(s); }));
        return list;
    }
    // The base class's properties are visited first, and a nonzero result from them ends the walk,
    // so the visitor never reaches the list of this class in that case. An override that dropped
    // the base call would hide the inherited properties.
    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = Widget::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }
    std::string text;
};

// The composite of the tests, built from the definition "Panel", with one linked property.
class Panel : public CustomWidgetT<Group> {
public:
    std::string_view widgetTypeName() const override { return "Panel"; }
    // The property is tied to the member title and not to a value held here, so reads and writes
    // of "title" go on to whatever inner property the definition links with title = prop(...).
    static PropertyList& properties() {
        static PropertyList list;
        if (list.empty()) list.add(linkedProperty<std::string, Panel>("title", &Panel::title));
        return list;
    }
    // Same order as in Tag: inherited properties first, stop on a nonzero result, then the linked
    // ones.
    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = CustomWidgetT::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }
    using CustomWidgetT::takeSub;

    // The inner widget made i-th.
    template <class T>
    T& inner(std::size_t i) const {
        // The index counts inner widgets in the order they are made, nested ones included and a
        // container before its contents: in "new VBox box { new Tag caption; }" box is 0 and
        // caption is 1. The cast is to a reference, so a wrong T raises std::bad_cast instead of
        // giving null.
        return dynamic_cast<T&>(*attached().at(i));
    }

    // The link starts out knowing just its own name. Until a definition connects it with
    // prop(...), reading it raises an error that mentions that name.
    PropertyLink<std::string> title{"title"};
};

// A composite that builds another definition with other types: every Tag of the definition
// "Plain" becomes a Dummy.
class Mapped : public Panel {
public:
    std::string_view widgetTypeName() const override { return "Mapped"; }
    // Selects the definition by a name other than the registered type: "new Mapped m;" is built
    // from "widget Plain { ... }".
    std::string typeSpecName() override { return "Plain"; }
    // Names other than "Tag" are handed to Panel, so containers such as HBox keep their type.
    std::string mapTypeName(std::string_view typeName) override {
        return typeName == "Tag" ? "Dummy" : Panel::mapTypeName(typeName);
    }
};

// A composite of no behaviour of its own, built from the definition "Holder".
class Holder : public CustomWidgetT<Group> {
public:
    std::string_view widgetTypeName() const override { return "Holder"; }
    using CustomWidgetT::takeSub;
};

// The names given here are the ones configuration texts write after "new", so they must match the
// texts in the tests exactly.
void registerFakes() {
    registerWidgetType("Tag", widgetCreator<Tag>());
    registerWidgetType("Holder", widgetCreator<Holder>());
    registerWidgetType("Panel", widgetCreator<Panel>());
    registerWidgetType("Mapped", widgetCreator<Mapped>());
    test::registerWindowStub();
}

// The GUI of one configuration text after its first frame, with what building it printed.
struct Built {
    // The text has to be set before the frame, since the tree is built during that frame.
    // Capturing around the frame collects the "Creating widget: ..." lines in out and keeps them
    // off the test's own output.
    explicit Built(std::string_view text) {
        d.useConfig(text);
        out = capturedStdout([&] { d.frame(); });
    }
    // The widget of a top-level entry.
    template <class T>
    T& top(std::string_view name) {
        // Dereferences the looked-up widget and casts to a reference, so the name must exist at
        // the top level of the text and T must fit its class.
        return dynamic_cast<T&>(*d.gui.root()->get(name).widget());
    }

    // The driver owns the state behind the references handed out by top, so a Built must outlive
    // the widgets taken from it.
    FrameDriver d;
    std::string out;
};

// The message of the error that building the text's tree raises.
std::string buildError(std::string_view text) {
    FrameDriver d;
    d.useConfig(text);
    std::string message;
    // Calling begin is enough, because the tree is built there and the error is raised before the
    // rest of a frame. The inner call turns the error into its message, while the outer one
    // swallows the creation lines printed up to that point, whose text is dropped.
    capturedStdout([&] { message = errorMessage([&] { d.begin(); }); });
    return message;
}

class Composites : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerFakes(); }
};

// The edge cases of composites: each a definition, the entries built from it, and what holds
// after the first frame.
TEST_F(Composites, DefinitionsBuildTheirInnerWidgets) {
    // The check is given the Built after its first frame and may run further frames or change
    // properties, as that object serves a single case.
    struct Case {
        const char* what;
        const char* config;
        std::function<void(Built&)> check;
    };
    const Case cases[] = {
        {"a prop path walks the named containers",
         "widget Panel { new VBox box { new Tag caption; } title = prop(box.caption.text); }"
         "new Panel p;",
         [](Built& b) {
             // Write and read go through the link in both directions: setting p.title lands in
             // box.caption.text, and changing the tag directly shows up in p.title. So the
             // composite holds no copy of the value.
             b.d.gui.setProperty<std::string>("p.title", "written");
             EXPECT_EQ(b.top<Panel>("p").inner<Tag>(1).text, "written");
             b.top<Panel>("p").inner<Tag>(1).text = "read";
             EXPECT_EQ(b.d.gui.getProperty<std::string>("p.title"), "read");
         }},
        {"the children sub-widget holds the configuration's children",
         "widget Panel { new Tag head; new VBox box; children = sub(box); }"
         "new Panel p { new Tag inside; }",
         [](Built& b) {
             Panel& p = b.top<Panel>("p");
             VBox& box = p.inner<VBox>(1);
             // The empty name stands for the container that takes the configuration's children,
             // here the box chosen by sub(box).
             EXPECT_EQ(p.getDirectSub(""), &box);
             EXPECT_EQ(p.getSub(""), &box);
             // Frames empty and refill the box; the inner widgets stay the composite's.
             b.d.frame();
             // The configuration path is p.inside, without a "box" level, although the tag is a
             // child widget of box.
             EXPECT_EQ(box.children(),
                       std::vector<IWidget*>{b.d.gui.root()->get("p.inside").widget()});
             // The composite's own children are the top-level inner widgets of the definition; the
             // configured tag is not among them because it went into box.
             EXPECT_EQ(p.children(), (std::vector<IWidget*>{&p.inner<Tag>(0), &box}));
         }},
        {"without a children sub-widget there is no container",
         "widget Panel { new Tag head; } new Panel p;",
         [](Built& b) {
             EXPECT_EQ(b.top<Panel>("p").getDirectSub(""), nullptr);
             EXPECT_EQ(b.top<Panel>("p").getChildContainer(""), nullptr);
             // "this" answers the composite itself, even where no children container exists.
             EXPECT_EQ(b.top<Panel>("p").getSub("this"), &b.top<Panel>("p"));
         }},
        {"an unnamed container adds no level to the paths",
         "widget Panel { new HBox { new Tag caption; } title = prop(caption.text); }"
         "new Panel p;",
         [](Built& b) {
             b.d.gui.setProperty<std::string>("p.title", "flat");
             // Index 1, because the unnamed HBox is still made and takes index 0; it is missing
             // from the paths, not from the list.
             EXPECT_EQ(b.top<Panel>("p").inner<Tag>(1).text, "flat");
         }},
        {"two composites of one definition share no inner widget",
         "widget Panel { new VBox { new Tag caption; } title = prop(caption.text); }"
         "new Panel a; new Panel b;",
         [](Built& b) {
             std::set<Widget*> seen;
             // Inserting a pointer that is already in the set gives false, so a widget shared by a
             // and b would fail here. Two composites with a VBox and a Tag apiece make the 4
             // distinct widgets expected below.
             for (Panel* p : {&b.top<Panel>("a"), &b.top<Panel>("b")})
                 for (const auto& w : p->attached()) EXPECT_TRUE(seen.insert(w.get()).second);
             EXPECT_EQ(seen.size(), 4u);
             b.d.gui.setProperty<std::string>("a.title", "only a");
             EXPECT_EQ(b.top<Panel>("a").inner<Tag>(1).text, "only a");
             EXPECT_EQ(b.top<Panel>("b").inner<Tag>(1).text, "");
         }},
        {"a state reaches every inner widget, also inside unnamed containers",
         "widget Panel { new HBox { style.hover = {} new VBox { style.hover = {} new Tag deep "
         "{ style.hover = {} } } } } new Panel p;",
         [](Built& b) {
             Panel& p = b.top<Panel>("p");
             // HBox, VBox and the tag count as three, whatever their depth. A failed ASSERT leaves
             // just this lambda, so the table's later cases still run.
             ASSERT_EQ(p.attached().size(), 3u);
             // Needed as an output argument; the test looks at the returned bool alone.
             TStyle* record = nullptr;
             p.enableStyle("hover");
             for (const auto& w : p.attached()) EXPECT_TRUE(w->findActiveStyle("hover", record));
             p.disableStyle("hover");
             for (const auto& w : p.attached()) EXPECT_FALSE(w->findActiveStyle("hover", record));
         }},
        {"the definition's own settings are the composite's, children sub-widget or not",
         "widget Panel { new VBox box; children = sub(box); layout = HBox; size = 30 20; }"
         "new Panel p;",
         [](Built& b) {
             Panel& p = b.top<Panel>("p");
             // The composite gets the HBox layout while box keeps its own VBox layout. If settings
             // were passed on to the children sub-widget, the second check would fail.
             EXPECT_NE(dynamic_cast<HBoxLayout*>(p.layout()), nullptr);
             EXPECT_NE(dynamic_cast<VBoxLayout*>(p.inner<VBox>(0).layout()), nullptr);
             EXPECT_EQ(p.userSize(), vec2(30, 20));
         }},
        {"a later inner widget of the same name replaces the earlier one in paths",
         "widget Panel { new Tag caption; new Tag caption; title = prop(caption.text); }"
         "new Panel p;",
         [](Built& b) {
             b.d.gui.setProperty<std::string>("p.title", "second");
             // Both tags are made and stay attached at 0 and 1; just the name caption moves to the
             // later one, so the write leaves the first tag empty.
             EXPECT_EQ(b.top<Panel>("p").inner<Tag>(0).text, "");
             EXPECT_EQ(b.top<Panel>("p").inner<Tag>(1).text, "second");
         }},
        {"inner widgets take their assignments, their blocks and their own inner entries",
         "widget Panel { new VBox box; children = sub(box); }"
         "widget Holder { new WindowStub w { showCursor = true; } @frame { title = \"t\"; } "
         "new Panel inner { new Tag placed; } } new Holder h;",
         [](Built& b) {
             auto& h = b.top<Holder>("h");
             // The three are w at 0, inner at 1 and placed at 2. The tag written inside inner's
             // braces counts among the holder's inner widgets, not the panel's.
             ASSERT_EQ(h.attached().size(), 3u);
             auto& w = dynamic_cast<test::WindowStub&>(*h.attached()[0]);
             EXPECT_TRUE(w.showCursor);
             EXPECT_EQ(w.frame->title, "t");
             // The placed tag is the holder's, inside the inner panel's container.
             auto& inner = dynamic_cast<Panel&>(*h.attached()[1]);
             // The placed tag is a child of the panel's box and is attached to the holder at the
             // same time: widget tree and attachment are separate relations.
             EXPECT_EQ(inner.inner<VBox>(0).children(),
                       std::vector<IWidget*>{h.attached()[2].get()});
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's description to each failure reported from inside the check, which
        // otherwise would show only a line in the lambda.
        SCOPED_TRACE(c.what);
        // A new driver and tree for each case, so property writes and extra frames of one case
        // cannot reach the next.
        Built b(c.config);
        c.check(b);
    }
}

// Each inner widget prints one line with the type it is made as; the composite's own
// typeSpecName and mapTypeName are the ones asked, although the base builds in its init.
TEST_F(Composites, EveryInnerWidgetIsAnnouncedByItsMappedType) {
    Built b("widget Plain { new Tag a; new HBox { new Tag b; } new VBox; } new Mapped m;");
    // The order is part of what is checked: the composite before its inner widgets, and a
    // container before its contents. Both tags print as Dummy, the one nested in the HBox
    // included, so the mapping is asked at depth too.
    EXPECT_EQ(b.out,
              "Creating widget: Mapped\n"
              "Creating widget: Dummy\n"
              "Creating widget: HBox\n"
              "Creating widget: Dummy\n"
              "Creating widget: VBox\n");
    Mapped& m = b.top<Mapped>("m");
    // The four are Dummy, HBox, Dummy and VBox at 0 to 3, which is why the mapped ones are looked
    // up at 0 and 2 below.
    ASSERT_EQ(m.attached().size(), 4u);
    EXPECT_EQ(m.attached()[0]->widgetTypeName(), "Dummy");
    EXPECT_EQ(m.attached()[2]->widgetTypeName(), "Dummy");
}

TEST_F(Composites, AnInnerAssignmentToAPropertyTheWidgetLacksIsSkippedWithItsLine) {
    // Held by pointer because the object is built inside the capturing lambda but inspected after
    // it.
    std::unique_ptr<Built> b;
    const std::string err = capturedStderr([&] {
        b = std::make_unique<Built>(
            "widget Panel { new Tag caption { colour = 1; text = \"after\"; } colour = 2; }"
            "new Panel p;");
    });
    // The first line comes from the assignment on the inner tag, the second from the one on the
    // composite. Neither stops the build: the text assigned after the first unknown name still
    // arrives.
    EXPECT_EQ(err, "no prop 'colour'\nno prop 'colour'\n");
    EXPECT_EQ(b->top<Panel>("p").inner<Tag>(0).text, "after");
}

// Broken definitions: each error names the place of the definition and what is wrong in it.
TEST_F(Composites, BrokenDefinitionsRaiseNamingTheDefinitionAndTheFault) {
    struct Case {
        const char* config;
        const char* message;
    };
    // The place is that of the definition's name, not of the faulty entry: "widget " takes 7
    // characters, so the name starts at column 8, and the misspelt Lable on the second line is
    // still reported at 1:8. When a definition fails inside another, each level puts its own place
    // in front, outermost first. In the last case this gives Holder, Panel, Holder, followed by
    // the chain of names that closes the circle. The first case has no place, since there is no
    // definition to point at.
    const Case cases[] = {
        {"new Panel p;", "Custom widget 'Panel' not defined in the config"},
        {"widget Panel {\n new Lable caption; } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': no widget type 'Lable' for the inner widget "
         "'caption' (Lable)"},
        {"widget Panel { caption; } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': the inner widget 'caption' creates nothing: "
         "write new <type> caption"},
        // Items are taken in order: a directive sees only the widgets made before it.
        {"widget Panel { title = prop(caption.text); new Tag caption; } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': title = prop(caption.text): the path "
         "caption.text names no inner widget 'caption'"},
        {"widget Panel { new VBox box; title = prop(box.caption.text); } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': title = prop(box.caption.text): the path "
         "box.caption.text names no inner widget 'caption'"},
        {"widget Panel { new Tag caption; title = prop(text); } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': title = prop(text): the path names no inner "
         "widget; write prop(<inner widget>.text)"},
        {"widget Panel { new Tag caption; children = sub(box); } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': children = sub(box): there is no inner "
         "widget 'box' at the top of the definition"},
        {"widget Panel { new VBox box; children = sub(box.inner); } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': children = sub(box.inner): there is no "
         "inner widget 'inner' there"},
        {"widget Panel { new Tag caption; children = sub(1); } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': children = sub(...): write the path of an "
         "inner widget, as children = sub(box.caption)"},
        // A composite without a children container cannot take inner entries.
        {"widget Panel { new Tag caption; }\nwidget Holder { new Panel inner { new Tag t; } }"
         "new Holder h;",
         "test.cfg(2:8): the definition of 'Holder': the inner widget 'inner' (Panel) holds "
         "inner widgets, but a qk.lumera.(anonymous namespace).Panel has no container for "
         "them (a composite needs children = sub(...) in its definition)"},
        {"widget Panel { new Tag caption; }\nwidget Holder { new Panel inner @children { new "
         "Tag t; } } new Holder h;",
         "test.cfg(2:8): the definition of 'Holder': the inner widget 'inner' (Panel) has no "
         "sub-widget 'children' for the block @children"},
        {"widget Holder { new Tag t @frame { x = 1; } } new Holder h;",
         "test.cfg(1:8): the definition of 'Holder': the inner widget 't' (Tag) has no "
         "sub-widget 'frame' for the block @frame"},
        // Errors of the settings and of inner composites learn where they happened.
        {"widget Panel { new Tag caption; title = prop(caption.size); } new Panel p;",
         "test.cfg(1:8): the definition of 'Panel': linkProperty: no property 'size' to link "
         "'title' to"},
        {"widget Holder { new Panel inner; } new Holder h;",
         "test.cfg(1:8): the definition of 'Holder': Custom widget 'Panel' not defined in the "
         "config"},
        {"widget Holder { new Tag t { text = 1 2 3; } } new Holder h;",
         "test.cfg(1:8): the definition of 'Holder': Cannot convert [1 2 3] (Complex) to "
         "string: no property takes it"},
        // A definition that holds itself would recurse without end.
        {"widget Holder { new VBox { new Holder again; } } new Holder h;",
         "test.cfg(1:8): the definition of 'Holder' holds itself (Holder > Holder)"},
        {"widget Holder { new Panel p; }\nwidget Panel { new Holder h; } new Holder h;",
         "test.cfg(1:8): the definition of 'Holder': test.cfg(2:8): the definition of 'Panel': "
         "test.cfg(1:8): the definition of 'Holder' holds itself (Holder > Panel > "
         "Holder)"},
    };
    // The configuration is added to the failure message to tell the cases apart, and EXPECT lets
    // the remaining ones run.
    for (const Case& c : cases) EXPECT_EQ(buildError(c.config), c.message) << c.config;
}

// Directives other than "sub" and "prop" mean nothing and say nothing.
TEST_F(Composites, OtherFunctionsInADefinitionAreIgnored) {
    std::unique_ptr<Built> b;
    const std::string err = capturedStderr([&] {
        b = std::make_unique<Built>(
            "widget Panel { new Tag t; title = other(t.text); } new Panel p;");
    });
    EXPECT_EQ(err, "");
    // The ignored directive leaves title unconnected, which shows only when the link is read;
    // building the widget raised nothing.
    EXPECT_THAT(errorMessage([&] { b->top<Panel>("p").title.get(b->top<Panel>("p")); }),
                HasSubstr("title"));
}

// A part is the sub-widget entry itself, taken once; the name is gone afterwards.
TEST_F(Composites, TakingAPartRemovesItsName) {
    Built b(
        "widget Panel { new VBox box; children = sub(box); }"
        "widget Holder { new Tag t; new Panel inner; handle = sub(t); part = sub(inner); }"
        "new Holder h;");
    auto& h = b.top<Holder>("h");
    // Attached index 1, since the tag t is made first. Both widgets are exposed under other names,
    // t as handle and inner as part.
    auto& inner = dynamic_cast<Panel&>(*h.attached()[1]);
    // getSub answers the composite's children container, the part is the composite.
    EXPECT_EQ(h.getSub("part"), &inner.inner<VBox>(0));
    // The result is compared by address, so taking hands out the existing inner widget and not a
    // new one. This must come after the getSub check above, because the name is gone from here on.
    EXPECT_EQ(&h.takeSub<Panel>("part"), &inner);
    EXPECT_EQ(h.getSub("part"), nullptr);
    EXPECT_EQ(errorMessage([&] { h.takeSub<Panel>("part"); }),
              "Custom widget 'Holder' has no part 'part': its definition must expose one with "
              "part = sub(<inner widget>);");
    // A regular expression is used because the class name printed for Tag has its unnamed
    // namespace between "qk.lumera" and "Tag", and ".*" skips over that.
    EXPECT_THAT(errorMessage([&] { h.takeSub<Group>("handle"); }),
                ::testing::MatchesRegex("Custom widget 'Holder': the part 'handle' is a "
                                        "qk.lumera.*Tag, not a qk.lumera.Group"));
    // A mistyped part stays.
    EXPECT_EQ(h.getSub("handle"), h.attached()[0].get());
}

// The frame cycle empties the named sub-widgets only: a composite keeps its inner widgets.
TEST_F(Composites, FramesKeepTheInnerWidgets) {
    Built b("widget Panel { new Tag a; new HBox { new Tag b; } } new Panel p;");
    Panel& p = b.top<Panel>("p");
    // A copy taken after the first frame, so the later comparison is against the old pointers and
    // not against the live list.
    const std::vector<IWidget*> before = p.children();
    b.d.frame();
    b.d.frame();
    EXPECT_EQ(p.children(), before);
    // The tag b has index 2, after a and the unnamed HBox. It must survive the two extra frames
    // inside its container as well, not just at the composite's top level.
    EXPECT_EQ(p.inner<HBox>(1).children(), std::vector<IWidget*>{&p.inner<Tag>(2)});
}

}  // namespace
}  // namespace qk::lumera
