#include "qk/lumera/WidgetTree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFakes.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {
namespace {

// The tree of a configuration text; the "Creating widget" lines are left out of the output.
std::unique_ptr<WidgetTree> treeOf(std::string_view text) {
    std::string out;
    return test::buildTreeOf(text, out);
}

// The error a text's tree raises, or "" when it builds.
std::string buildError(std::string_view text) {
    try {
        treeOf(text);
        return "";
    } catch (const LumeraException& e) {
        return e.message();
    }
}

TEST(WidgetTree, NamesCollideOnlyInTheirNamespace) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"new Group a { new Dummy frame; } new Group b { new Dummy frame; }", ""},
        {"new Group a { new Dummy frame; new Dummy frame; }",
         "The name 'frame' already exists in the 'a' namespace"},
        // Unnamed nodes share their named parent's namespace.
        {"new Group a { new Group { new Dummy frame; } new Group { new Dummy frame; } }",
         "The name 'frame' already exists in the 'a' namespace"},
        {"a { } b { } a { }", "The name 'a' already exists in the '' namespace"},
        // ".name" goes to the root's namespace wherever the entry stands.
        {"new Group a { new Group b { new Dummy .frame; } } new Dummy frame;",
         "The name 'frame' already exists in the '' namespace"},
        {"new Group a { new Dummy .frame; } new Group b { new Dummy frame; }", ""},
        // Names are compared exactly.
        {"new Group a { new Dummy Frame; new Dummy frame; }", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(buildError(c.text), c.error) << c.text;
}

// The language names an entry by one identifier, with or without a dot in front; code may
// give a node a longer name.
TEST(WidgetTree, ADottedNameWithANamespaceGoesThere) {
    WidgetTree root("", nullptr);
    WidgetTree& a = root.add(std::make_unique<WidgetTree>("a", &root));
    WidgetTree& b = root.add(std::make_unique<WidgetTree>("b", &root));
    WidgetTree& x = b.add(std::make_unique<WidgetTree>(".a.x", &b));
    EXPECT_EQ(&root.get("a.x"), &x);
    EXPECT_EQ(a.names.count("x"), 1u);
    EXPECT_TRUE(b.names.empty());
    try {
        b.add(std::make_unique<WidgetTree>(".a.x", &b));
        ADD_FAILURE() << "no error";
    } catch (const LumeraException& e) {
        EXPECT_EQ(e.message(), "The name 'x' already exists in the 'a' namespace");
    }
    try {
        b.add(std::make_unique<WidgetTree>(".nowhere.x", &b));
        ADD_FAILURE() << "no error";
    } catch (const LumeraException& e) {
        EXPECT_EQ(e.message(), "The name 'nowhere' was not found in the '' namespace");
    }
}

TEST(WidgetTree, ATakenKeyRaisesAfterTheChildWasAppended) {
    WidgetTree root("", nullptr);
    WidgetTree& first = root.add(std::make_unique<WidgetTree>("x", &root));
    EXPECT_THROW(root.add(std::make_unique<WidgetTree>("x", &root)), LumeraException);
    EXPECT_EQ(root.children.size(), 2u);
    EXPECT_EQ(&root.get("x"), &first);
    // A node made for another parent is refused.
    WidgetTree other("", nullptr);
    EXPECT_THROW(root.add(std::make_unique<WidgetTree>("y", &other)), LumeraException);
}

struct Named : ::testing::Test {
    // main and side each hold a "frame"; ".status" lives in the root's namespace.
    const std::unique_ptr<WidgetTree> root = treeOf(
        "new Group main { new Group frame { new Dummy title; } new Dummy .status; }"
        "new Group side { new Group frame; }");
    Widget& widgetOf(std::string_view name) { return *asWidget(root->get(name).widget()); }
};

TEST_F(Named, GetResolvesEachPartInTheNamespaceBefore) {
    EXPECT_EQ(root->get("main.frame.title").name, "title");
    EXPECT_NE(&root->get("main.frame"), &root->get("side.frame"));
    EXPECT_EQ(root->get("status").parent, &root->get("main"));
    EXPECT_EQ(&root->get("main.frame").get("title"), &root->get("main.frame.title"));
    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"main.missing", "The name 'missing' was not found in the 'main' namespace"},
        {"missing.frame", "The name 'missing' was not found in the '' namespace"},
        {"main.status", "The name 'status' was not found in the 'main' namespace"},
        {"main.frame.title.x", "The name 'x' was not found in the 'title' namespace"},
        {"title", "The name 'title' was not found in the '' namespace"},
    };
    for (const Case& c : cases) {
        try {
            root->get(c.name);
            ADD_FAILURE() << c.name;
        } catch (const LumeraException& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
}

TEST_F(Named, FindGoesOnIntoNamedSubWidgets) {
    const auto extra = makeWidget<Dummy>();
    widgetOf("main").registerSub("inner", extra.get());
    widgetOf("main").registerSub("frame", extra.get());  // a node of the name comes first
    struct Case {
        const char* name;
        IWidget* want;
    };
    const Case cases[] = {
        {"main.frame.title", root->get("main.frame.title").widget()},
        {"status", root->get("status").widget()},
        {"main.frame", root->get("main.frame").widget()},
        {"main.inner", extra.get()},  // not a node: main's widget's sub-widget
        {"main.inner.this", extra.get()},
        {"main.nothing", nullptr},
        {"nothing", nullptr},  // the root has no widget to ask
        {"side.frame.title", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(root->find(c.name), c.want) << c.name;
    EXPECT_EQ(root->get("main.frame.title").root().find("main"), &widgetOf("main"));
}

TEST(WidgetTree, RetainedNodesKeepTheirMarkOverAFrame) {
    const auto root = treeOf("new Group a { b { } new Dummy c; }");
    WidgetTree& a = root->get("a");
    WidgetTree& b = a.get("b");
    WidgetTree& c = a.get("c");
    EXPECT_TRUE(root->used && root->retained);
    EXPECT_TRUE(a.used && a.retained);
    EXPECT_FALSE(b.used || b.retained);
    EXPECT_EQ(b.widget(), nullptr);
    // A node retrieved in this frame only, with its widget attached under a.
    WidgetTree& passing = a.newChild(makeWidget<Dummy>());
    passing.used = true;
    auto* group = dynamic_cast<Group*>(a.widget());
    ASSERT_NE(group, nullptr);
    group->addChild(*c.widget());
    group->addChild(*passing.widget());

    root->beginFrame();
    EXPECT_TRUE(a.used && c.used && root->used);
    EXPECT_FALSE(passing.used);
    EXPECT_TRUE(group->children().empty());  // every widget loses its children
    EXPECT_EQ(passing.widget()->parent(), nullptr);
    EXPECT_EQ(root->dump(""), "\n  retained qk.lumera.Group\n    retained qk.lumera.Dummy");
}

TEST(WidgetTree, DumpsShowTheUsedPart) {
    struct Case {
        const char* text;
        const char* dump;
    };
    const Case cases[] = {
        {"a { } b { new Dummy c; }", ""},  // nothing used but the root: no text at all
        {"new Group a { new Dummy b; c { } } d { }",
         "\n  retained qk.lumera.Group\n    retained qk.lumera.Dummy"},
        {"new HBox a; new VBox b;", "\n  retained qk.lumera.HBox\n  retained qk.lumera.VBox"},
    };
    for (const Case& c : cases) {
        const auto root = treeOf(c.text);
        EXPECT_EQ(root->dump(""), c.dump) << c.text;
        EXPECT_EQ(root->toString(), c.dump);
    }
    // A used node that is not retained, with a widget, under the root.
    WidgetTree root("", nullptr);
    root.used = true;
    WidgetTree& n = root.newChild(makeWidget<Dummy>());
    n.used = true;
    EXPECT_EQ(root.dump("> "), "\n>   qk.lumera.Dummy");
    EXPECT_EQ(n.dump(""), "qk.lumera.Dummy");
}

template <class T>
WidgetId idAt(std::int32_t index) {
    return WidgetId::of<T>(index);
}

TEST(WidgetTree, UnnamedNodesByTheirRetrievalKey) {
    WidgetTree root("", nullptr);
    WidgetTree& a = root.add(std::make_unique<WidgetTree>("a", &root));
    WidgetTree& first = a.getOrCreate(idAt<Dummy>(1));
    EXPECT_EQ(&a.getOrCreate(idAt<Dummy>(1)), &first);  // same site, type and integer
    WidgetTree& second = a.getOrCreate(idAt<Dummy>(2));
    WidgetTree& otherType = a.getOrCreate(idAt<Group>(1));
    WidgetTree& otherSite = a.getOrCreate(WidgetId::of<Dummy>(1));
    EXPECT_NE(&second, &first);
    EXPECT_NE(&otherType, &first);
    EXPECT_NE(&otherSite, &first);
    EXPECT_EQ(a.children.size(), 4u);
    EXPECT_TRUE(a.names.empty());  // registered in no namespace
    EXPECT_EQ(first.parent, &a);
    EXPECT_EQ(first.namespace_, &a);
    EXPECT_EQ(&first.root(), &root);
    // Another container keeps keys of its own.
    EXPECT_NE(&root.getOrCreate(idAt<Dummy>(1)), &first);
    EXPECT_TRUE(idAt<Dummy>(1) == idAt<Dummy>(1));
    EXPECT_FALSE(idAt<Dummy>(1) == idAt<Dummy>(2));
    EXPECT_EQ(std::hash<WidgetId>()(idAt<Dummy>(3)), std::hash<WidgetId>()(idAt<Dummy>(3)));
}

TEST(WidgetTree, AWidgetThatOutlivesItsNodeIsUnlinked) {
    std::shared_ptr<Widget> kept;
    {
        const auto root = treeOf("new Dummy d;");
        kept = asWidget(root->get("d").widget())->shared_from_this();
        EXPECT_EQ(kept->treeNode, &root->get("d"));
    }
    EXPECT_EQ(kept->treeNode, nullptr);
}

}  // namespace
}  // namespace qk::lumera
