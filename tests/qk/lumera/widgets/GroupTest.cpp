/*
 * Checks how groups keep, walk, lay out and draw their children, and how the box widgets pass
 * spacing and padding on to their layout. Children are held without ownership: the tests keep them
 * alive through shared pointers, and whichever of group and child goes first removes the link
 * between them. Sizes and offsets are valid only after the layout passes have run. The box widgets
 * hold no copy of their parameters, so replacing the layout changes what they read and write.
 */
#include "qk/lumera/widgets/Group.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qk/lumera/Layout.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/widgets/HBox.hpp"
#include "qk/lumera/widgets/VBox.hpp"
#include "support/lumera/LayoutPasses.hpp"
#include "support/lumera/PropertyNames.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

using test::runLayoutPasses;

// The caller must keep the returned pointer: a group does not own its children, and a leaf that is
// destroyed leaves its group.
std::shared_ptr<Widget> leaf(vec2 size) {
    auto w = makeWidget<Widget>();
    w->userSize(size);
    return w;
}

std::vector<IWidget*> walked(Group& g) {
    std::vector<IWidget*> out;
    // The answer 0 carries the walk on to the next child.
    g.iterChildren([&](IWidget& c) {
        out.push_back(&c);
        return 0;
    });
    return out;
}

// A group of three children a, b and c, 10 wide and 5, 7 and 3 high.
struct Abc : ::testing::Test {
    Abc() {
        for (Widget* w : {a.get(), b.get(), c.get()}) g->addChild(*w);
    }
    // Declared first and so destroyed last: the children go before it and take themselves out of
    // it.
    const std::shared_ptr<Group> g = makeWidget<Group>();
    const std::shared_ptr<Widget> a = leaf(vec2(10, 5)), b = leaf(vec2(10, 7)),
                                  c = leaf(vec2(10, 3));
};

TEST_F(Abc, DisabledChildrenAreLeftOutAndTakeNoRoom) {
    b->widgetEnabled(false);
    EXPECT_EQ(walked(*g), (std::vector<IWidget*>{a.get(), c.get()}));
    // Disabling hides b from the walk but leaves it in the child list, so it can be enabled again
    // in its old place.
    EXPECT_EQ(g->children().size(), 3u);
    runLayoutPasses(*g);
    EXPECT_EQ(a->parentOffset(), vec2(0, 0));
    EXPECT_EQ(c->parentOffset(), vec2(0, 5));  // right below a: no gap for b
    // Only a and c count towards the height: 5 + 3 = 8.
    EXPECT_EQ(g->size(), vec2(10, 8));
    EXPECT_EQ(g->desiredSize(), g->size());
    // The walk stops at the first non-zero answer.
    EXPECT_EQ(g->iterChildren([&](IWidget& w) { return &w == c.get() ? 3 : 0; }), 3);
}

TEST_F(Abc, RemovingAChildKeepsTheOrderAndClearsItsParent) {
    g->removeChild(*b);
    EXPECT_EQ(walked(*g), (std::vector<IWidget*>{a.get(), c.get()}));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(a->parent(), g.get());
    const auto stranger = makeWidget<Widget>();
    const auto other = makeWidget<Group>();
    other->addChild(*stranger);
    g->removeChild(*stranger);  // not a child: nothing changes, not even its parent
    EXPECT_EQ(walked(*g), (std::vector<IWidget*>{a.get(), c.get()}));
    EXPECT_EQ(stranger->parent(), other.get());
}

TEST_F(Abc, RemovingAllChildrenClearsThemAndTheSubWidgets) {
    const auto sub = makeWidget<Group>();
    const auto inner = makeWidget<Widget>();
    sub->addChild(*inner);
    // A sub-widget is registered under a name and not added as a child, so the walk over the
    // children would not reach it.
    g->registerSub("sub", sub.get());
    EXPECT_EQ(&g->removeChildren(), g.get());
    EXPECT_TRUE(g->children().empty());
    // inner belongs to the sub-widget and not to g. Its cleared parent shows that removal goes
    // down into registered subs.
    for (Widget* w : {a.get(), b.get(), c.get(), inner.get()}) EXPECT_EQ(w->parent(), nullptr);
    EXPECT_TRUE(sub->children().empty());
}

TEST_F(Abc, AChildAddedTwiceIsWalkedLaidOutAndDrawnTwice) {
    g->addChild(*a);
    EXPECT_EQ(walked(*g), (std::vector<IWidget*>{a.get(), b.get(), c.get(), a.get()}));
    runLayoutPasses(*g);
    // The second entry of a takes room of its own: 5 + 7 + 3 + 5 = 20.
    EXPECT_EQ(g->size(), vec2(10, 20));
    // A widget has one offset, so placing it again overwrites the first: 0 becomes 5 + 7 + 3 = 15.
    EXPECT_EQ(a->parentOffset(), vec2(0, 15));  // the later placement wins
    test::RecordingRenderer r;
    RenderEvent render(r);
    g->treeHandleEvent(render);
    EXPECT_EQ(r.callsOf(test::Op::Shape).size(), 5u);  // the group and four children
    // Removing a single entry would leave a in the list with its parent already cleared.
    g->removeChild(*a);  // from both places: no entry is left without its parent
    EXPECT_EQ(walked(*g), (std::vector<IWidget*>{b.get(), c.get()}));
}

TEST(Group, ANewGroupStacksItsChildrenWithNoPaddingOrSpacing) {
    const auto g = makeWidget<Group>();
    auto* box = dynamic_cast<VBoxLayout*>(g->layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->spacing, 0.0f);
    EXPECT_EQ(box->padding, vec2(0, 0));
    EXPECT_EQ(g->widgetTypeName(), "Group");
    const auto x = leaf(vec2(4, 2)), y = leaf(vec2(6, 3));
    g->addChild(*x);
    g->addChild(*y);
    EXPECT_EQ(x->parent(), g.get());
    runLayoutPasses(*g);
    EXPECT_EQ(x->parentOffset(), vec2(0, 0));
    EXPECT_EQ(y->parentOffset(), vec2(0, 2));
    // The width is that of the widest child, 6, and the height is the sum 2 + 3.
    EXPECT_EQ(g->size(), vec2(6, 5));
}

// Three children 10 wide in a box whose spacing was set one way or the other.
std::vector<vec2> offsetsIn(Group& box) {
    // Keeps the children alive while they are laid out; without it each would leave the box at
    // once.
    std::vector<std::shared_ptr<Widget>> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(leaf(vec2(10, 10)));
        box.addChild(*kids.back());
    }
    runLayoutPasses(box);
    std::vector<vec2> out;
    for (const auto& k : kids) out.push_back(k->parentOffset());
    // Empties the box before the children go, so the caller gets it back as it was.
    box.removeChildren();
    return out;
}

TEST(BoxWidgets, SpacingOnTheWidgetIsTheLayoutsParameter) {
    const auto byProperty = makeWidget<HBox>();
    // The integer 4 is accepted for a float property.
    EXPECT_TRUE(assignProperty(*byProperty, PropAssign{"spacing", Value::makeInt(4)}));
    const auto byLayout = makeWidget<HBox>();
    byLayout->layout()->configure({PropAssign{"spacing", Value::makeInt(4)}});
    // Each child starts 10 + 4 pixels after the one before: 0, 14, 28.
    const std::vector<vec2> want{vec2(0, 0), vec2(14, 0), vec2(28, 0)};
    EXPECT_EQ(offsetsIn(*byProperty), want);
    EXPECT_EQ(offsetsIn(*byLayout), want);
    // Set through the layout and read through the widget: both reach the same value.
    EXPECT_EQ(getPropertyByName<float>(*byLayout, "spacing"), 4.0f);
}

TEST(BoxWidgets, AccessorsChainAndReachTheBoxLayout) {
    const auto h = makeWidget<HBox>();
    // The setters return the HBox itself and not its base, so further box setters can follow.
    HBox& same = h->spacing(3).padding(vec2(1, 2));
    EXPECT_EQ(&same, h.get());
    auto* hl = dynamic_cast<HBoxLayout*>(h->layout());
    ASSERT_NE(hl, nullptr);
    EXPECT_EQ(hl->spacing, 3.0f);
    EXPECT_EQ(hl->padding, vec2(1, 2));

    const auto v = makeWidget<VBox>();
    ASSERT_NE(dynamic_cast<VBoxLayout*>(v->layout()), nullptr);
    setPropertyByName<vec2>(*v, "padding", vec2(5, 6));
    EXPECT_EQ(v->padding(), vec2(5, 6));
    // The group's properties first, then the box's own.
    const std::vector<std::string> names = test::propertyNames(*v);
    EXPECT_EQ(names, (std::vector<std::string>{"spacing", "padding"}));
}

TEST(BoxWidgets, AfterTheLayoutWasReplacedWritesAreIgnoredAndReadsGiveZero) {
    struct Case {
        const char* what;
        // Functions and not ready objects, because a layout is moved into its widget and each case
        // needs a fresh pair.
        std::function<std::shared_ptr<Group>()> make;
        std::function<std::unique_ptr<ILayout>()> replacement;
    };
    const Case cases[] = {
        {"HBox given a free layout", [] { return makeWidget<HBox>(); },
         [] { return std::make_unique<FreeLayout>(); }},
        {"HBox given a vertical box", [] { return makeWidget<HBox>(); },
         [] { return std::make_unique<VBoxLayout>(); }},
        {"VBox given a horizontal box", [] { return makeWidget<VBox>(); },
         [] { return std::make_unique<HBoxLayout>(); }},
        {"VBox without a layout", [] { return makeWidget<VBox>(); },
         [] { return std::unique_ptr<ILayout>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<Group> w = c.make();
        // Written while the original layout is still there. The zero read further down shows that
        // the 7 went with that layout and is not remembered by the widget.
        setPropertyByName<float>(*w, "spacing", 7);
        w->layout(c.replacement());
        EXPECT_NO_THROW(setPropertyByName<float>(*w, "spacing", 9));
        EXPECT_NO_THROW(setPropertyByName<vec2>(*w, "padding", vec2(1, 1)));
        EXPECT_EQ(getPropertyByName<float>(*w, "spacing"), 0.0f);
        EXPECT_EQ(getPropertyByName<vec2>(*w, "padding"), vec2(0, 0));
        // The cast gives null for a free layout, for the other direction and for no layout at all,
        // so just the cases that received a horizontal box are checked here.
        if (auto* other = dynamic_cast<HBoxLayout*>(w->layout())) {
            EXPECT_EQ(other->spacing, 0.0f);  // the other kind's box is left alone
        }
        if (auto* other = dynamic_cast<VBoxLayout*>(w->layout())) {
            EXPECT_EQ(other->spacing, 0.0f);
        }
    }
    // A box of the same kind in the constructor's place is used.
    const auto h = makeWidget<HBox>();
    // The layout is looked up at each access and only its kind matters, so a new box of the same
    // kind works like the first.
    h->layout(std::make_unique<HBoxLayout>());
    h->spacing(2);
    EXPECT_EQ(h->spacing(), 2.0f);
}

TEST(ContainerFactory, EachRegisteredNameMakesItsKind) {
    for (const char* name : {"Dummy", "Group", "HBox", "VBox"}) {
        const std::shared_ptr<Widget> w = createWidgetOfType(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->widgetTypeName(), name);
    }
    // The names above are only strings a widget reports; the cast confirms that the object really
    // is an HBox.
    EXPECT_NE(dynamic_cast<HBox*>(createWidgetOfType("HBox").get()), nullptr);
}

TEST(Group, AGroupThatGoesLeavesNoParentLinkBehind) {
    const auto child = makeWidget<Widget>();
    {
        const auto g = makeWidget<Group>();
        g->addChild(*child);
    }
    // The group clears its children's parent pointers as it is destroyed. Otherwise the child
    // would be left pointing at freed memory.
    EXPECT_EQ(child->parent(), nullptr);
    const auto g = makeWidget<Group>();
    {
        const auto gone = makeWidget<Widget>();
        g->addChild(*gone);
    }
    // In the other direction the child takes itself out of the list, so a later walk does not meet
    // a dead widget.
    EXPECT_TRUE(g->children().empty());
}

}  // namespace
}  // namespace qk::lumera
