/*
 * Runs the base widget through creation, geometry, lookup of sub-widgets and children, event
 * delivery, layout, styles, rendering, focus and properties. Much of it rests on two calls:
 * handleEvent runs the handlers that one widget has for an event, and treeHandleEvent carries the
 * event down the tree and back up, a refusal on the way down closing a subtree. Layout, offsets,
 * style time and drawing are events sent that way. Offsets have to be computed before a render
 * pass wherever positions matter. Drawing ends in a RecordingRenderer, whose calls are turned into
 * short strings for comparison.
 */
#include "qk/lumera/Widget.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "WidgetFakes.hpp"
#include "qk/lumera/Config.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/WidgetTree.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "support/AllocationCounter.hpp"
#include "support/lumera/LayoutPasses.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera::test {

// Event classes of a depth the widget's own events do not have.
class PointerEvent : public Event {
    // The second argument names the base class. The search for handlers climbs along it, which is
    // how a TapEvent gets to the handlers for PointerEvent.
    QK_LUMERA_EVENT_CLASS(PointerEvent, Event)
};
// Two siblings are needed under one base: this one gets handlers of its own, while TapEvent falls
// back to those of the base.
class PressEvent : public PointerEvent {
    QK_LUMERA_EVENT_CLASS(PressEvent, PointerEvent)
};
class TapEvent : public PointerEvent {
    QK_LUMERA_EVENT_CLASS(TapEvent, PointerEvent)
};

namespace {

// Stands in the case tables as a size or a coordinate. A result that may hold it has to be tested
// with std::isnan, since EXPECT_EQ fails on it.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------------------
// Construction and geometry

TEST(Widget, NewWidgetDefaults) {
    Widget w;
    EXPECT_TRUE(w.widgetEnabled());
    EXPECT_TRUE(w.widgetVisible());
    EXPECT_FALSE(w.hasParent());
    EXPECT_EQ(w.parent(), nullptr);
    EXPECT_EQ(w.treeNode, nullptr);
    ASSERT_NE(w.shape(), nullptr);
    EXPECT_NE(dynamic_cast<Rectangle*>(w.shape()), nullptr);
    for (vec2 v : {w.size(), w.userSize(), w.parentOffset(), w.globalOffset()})
        EXPECT_EQ(v, vec2(0, 0));
    EXPECT_EQ(w.layout(), nullptr);
    EXPECT_EQ(w.layoutAttribs(), "");
    EXPECT_TRUE(w.renderBeforeChildren());
    EXPECT_FALSE(w.hasCompletedFrame());
    EXPECT_TRUE(w.styleRecords().empty());
    EXPECT_EQ(w.widgetTypeName(), "Widget");
    EXPECT_EQ(Dummy().widgetTypeName(), "Dummy");
    EXPECT_TRUE(isNoClip(w.childClipRect()));
    // The five base handlers, one each.
    for (const EventClass* c :
         {&MinimizeLayoutEvent::eventClassInfo, &ExpandLayoutEvent::eventClassInfo,
          &CalcOffsetsEvent::eventClassInfo, &RenderEvent::eventClassInfo,
          &TimeUpdateEvent::eventClassInfo})
        EXPECT_EQ(w.handlerCount(*c), 1u) << c->name;
    // The root class has no entry, so a plain Event finds no handler at all.
    EXPECT_EQ(w.handlerCount(Event::eventClassInfo), 0u);
    w.onFrameEnd();
    EXPECT_TRUE(w.hasCompletedFrame());
}

// A base whose init asks a virtual what it is, as a composite finds its definition by its
// type name; the subclass answers differently.
class Named : public Widget {
public:
    Named() : seenInConstructor(widgetTypeName()) {}
    std::string_view widgetTypeName() const override { return "Named"; }
    std::string seenInConstructor;
    std::string seenInInit;
    std::vector<std::string> order;

protected:
    // Each override calls its base first, so order lists the classes from the base to the most
    // derived.
    void init() override {
        Widget::init();
        seenInInit = widgetTypeName();
        order.push_back("Named");
    }
};

class Special : public Named {
public:
    explicit Special(int n) : number(n) {}
    std::string_view widgetTypeName() const override { return "Special"; }
    int number;

protected:
    void init() override {
        Named::init();
        order.push_back("Special");
    }
};

TEST(WidgetCreation, InitRunsOnTheCompleteObject) {
    // Calling init from a constructor would not reach Special's override, so makeWidget calls it
    // once the object is complete. The two entries in order show that it ran once.
    const std::shared_ptr<Special> w = makeWidget<Special>(7);
    EXPECT_EQ(w->number, 7);
    EXPECT_EQ(w->seenInConstructor, "Named");  // a constructor sees only its own class
    EXPECT_EQ(w->seenInInit, "Special");       // init sees the final one
    EXPECT_EQ(w->order, (std::vector<std::string>{"Named", "Special"}));
    // The widget hands out shared references to itself.
    const std::shared_ptr<Widget> again = w->shared_from_this();
    EXPECT_EQ(again.get(), w.get());
    // One reference is w and the other is again; the widget keeps no owning reference to itself.
    EXPECT_EQ(w.use_count(), 2);
}

TEST(WidgetCreation, DestroyedWidgetsLeaveNoLinkBehind) {
    const auto box = makeWidget<Box>("box");
    auto a = makeWidget<Widget>();
    const auto b = makeWidget<Widget>();
    // addChild takes no share of ownership, which is why a.reset() below destroys the widget even
    // though it is in the box.
    box->addChild(*a);
    box->addChild(*b);
    a.reset();  // a child that goes leaves its parent's list
    ASSERT_EQ(box->children().size(), 1u);
    EXPECT_EQ(box->children()[0], b.get());
    // Declared outside the block so that it outlives its parent.
    const auto c = makeWidget<Widget>();
    {
        const auto parent = makeWidget<Box>("parent");
        parent->addChild(*c);
        EXPECT_EQ(c->parent(), parent.get());
    }  // a container that goes clears its children's parent
    EXPECT_EQ(c->parent(), nullptr);
}

TEST(Widget, SettersChainAndParentRoundTrips) {
    Widget w;
    Box p;
    // The setters return IWidget&, so a chain goes on through the interface whatever the widget's
    // class is.
    IWidget& same =
        w.userSize(vec2(1, 2)).parentOffset(vec2(3, 4)).globalOffset(vec2(5, 6)).parent(&p);
    EXPECT_EQ(&same, &w);
    EXPECT_EQ(w.userSize(), vec2(1, 2));
    EXPECT_EQ(w.parentOffset(), vec2(3, 4));
    EXPECT_EQ(w.globalOffset(), vec2(5, 6));
    EXPECT_EQ(w.parent(), &p);
    EXPECT_TRUE(w.hasParent());
    EXPECT_EQ(&w.widgetVisible(false), &w);
    w.parent(nullptr);
    EXPECT_FALSE(w.hasParent());
    // Null passes through as null, and a real widget comes back as the same object.
    EXPECT_EQ(asWidget(nullptr), nullptr);
    EXPECT_EQ(asWidget(static_cast<IWidget*>(&w)), &w);
}

class SizeWatcher : public Widget {
public:
    void onSizeChanged() override { ++changes; }
    int changes = 0;
};

TEST(Widget, OverrideSizeReportsOnlyChanges) {
    struct Case {
        vec2 from, to;
        int changes;
    };
    // A change in one component is enough to report. The comparison is by value, so going from 0
    // to -0.0 is no change although the bits differ.
    const Case cases[] = {
        {{10, 20}, {10, 20}, 0},  {{10, 20}, {11, 20}, 1},   {{10, 20}, {10, 21}, 1},
        {{10, 20}, {nan, 20}, 1}, {{nan, 20}, {nan, 20}, 1},  // NaN never equals itself
        {{0, 0}, {-0.0f, 0}, 0},
    };
    for (const Case& c : cases) {
        SizeWatcher w;
        w.overrideSizeForFrame(c.from);
        // Going from the initial size to c.from may itself be reported, so counting starts after
        // it.
        w.changes = 0;
        EXPECT_EQ(&w.overrideSizeForFrame(c.to), &w);
        EXPECT_EQ(w.changes, c.changes) << c.to.x << " " << c.to.y;
    }
}

class Sized : public Widget {
public:
    vec2 minSize() override { return min; }
    vec2 min{0, 0};
};

TEST(Widget, DesiredSizeIsTheLargerComponentUnlessOneIsNaN) {
    struct Case {
        vec2 user, min, want;
    };
    // Each component is decided on its own: user {10, 5} with minimum {3, 8} gives {10, 8}. NaN is
    // not treated alike on both sides, so swapping the operands of the comparison would break one
    // of the two NaN rows.
    const Case cases[] = {
        {{10, 5}, {3, 8}, {10, 8}},   {{0, 0}, {0, 0}, {0, 0}},
        {{nan, 5}, {3, 8}, {nan, 8}},  // a NaN user size stays
        {{10, 5}, {nan, 8}, {10, 8}},  // so does the user size beside a NaN minimum
        {{-1, 5}, {0, 5}, {0, 5}},
    };
    for (const Case& c : cases) {
        Sized w;
        w.userSize(c.user);
        w.min = c.min;
        const vec2 d = w.desiredSize();
        for (int i = 0; i < 2; ++i) {
            if (std::isnan(c.want[i]))
                EXPECT_TRUE(std::isnan(d[i]));
            else
                EXPECT_EQ(d[i], c.want[i]) << i;
        }
    }
}

TEST(Widget, ContainsGlobalIsHalfOpenWithAndWithoutShape) {
    struct Case {
        vec2 point;
        bool inside;
    };
    // With the offset (10, 20) and the size (30, 50) the box ends at x = 40 and y = 70, and both
    // of these edges are outside. A NaN coordinate is outside too.
    const Case cases[] = {
        {{10, 20}, true},     {{39.99f, 69.99f}, true}, {{40, 30}, false},  {{30, 70}, false},
        {{9.99f, 30}, false}, {{20, 19.99f}, false},    {{nan, 30}, false},
    };
    // The default shape is a rectangle, so the answers have to match those of the plain box used
    // when there is no shape.
    for (bool withShape : {true, false}) {
        Widget w;
        if (!withShape) w.shape(nullptr);
        w.globalOffset(vec2(10, 20)).overrideSizeForFrame(vec2(30, 50));
        for (const Case& c : cases)
            EXPECT_EQ(w.containsGlobal(c.point), c.inside)
                << (withShape ? "shape " : "box ") << c.point.x << "," << c.point.y;
    }
}

struct TestAttribs : LayoutAttribs {};

TEST(Widget, SettingLayoutAttribsEmptiesTheCache) {
    Widget w;
    // The cache is filled by hand, without a layout run, so that its emptying by the setter can be
    // seen.
    w.layoutAttribsCache = std::make_unique<TestAttribs>();
    EXPECT_EQ(&w.layoutAttribs("hexpand hfill"), &w);
    EXPECT_EQ(w.layoutAttribs(), "hexpand hfill");
    EXPECT_EQ(w.layoutAttribsCache, nullptr);
}

// ---------------------------------------------------------------------------------------
// Sub-widgets and children

// A composite: its own sub-widget table answers the inner container for its name.
class Composite : public Box {
public:
    // inner is already constructed when this body runs, and it lives exactly as long as the
    // composite that holds its address.
    explicit Composite(std::string n) : Box(std::move(n)) { registerSub("inner", &inner); }
    // The empty name asks the composite itself, and inner is the answer. Other names go to
    // Widget's lookup, where "inner" was registered.
    IWidget* getDirectSub(std::string_view sub) override {
        return sub.empty() ? &inner : Widget::getDirectSub(sub);
    }
    Box inner{"inner"};
};

TEST(Widget, SubWidgetPaths) {
    Box root("root");
    Box label("label");
    Composite panel("panel");
    Box deep("deep");
    // deep belongs to panel.inner and not to panel. "panel.deep" is found since "panel" already
    // leads to inner, and "panel.inner" fails since inner has no sub-widget called "inner".
    panel.inner.registerSub("deep", &deep);
    root.registerSub("label", &label);
    root.registerSub("panel", &panel);

    struct Case {
        std::string_view path;
        IWidget* want;
    };
    const Case cases[] = {
        {"", &root},
        {"this", &root},
        {"label", &label},
        {"label.this", &label},
        {"this.label", &label},
        {"panel", &panel.inner},   // a composite answers its children container
        {"panel.deep", &deep},     // resolved inside the composite, through its own lookup
        {"panel.inner", nullptr},  // the rest is looked up in what the first part gave
        {"missing", nullptr},
        {"missing.label", nullptr},
        {"label.missing", nullptr},
        {"label.", &label},  // an empty rest is the widget itself
    };
    for (const Case& c : cases) EXPECT_EQ(root.getSub(c.path), c.want) << c.path;
    // getDirectSub takes a single name and does not split it at dots; following a path is left to
    // getSub.
    EXPECT_EQ(root.getDirectSub("panel.deep"), nullptr);
    EXPECT_EQ(root.getChildContainer(""), &root);
    EXPECT_EQ(root.getChildContainer("panel"), &panel.inner);

    // A later registration replaces the earlier one.
    root.registerSub("label", &deep);
    EXPECT_EQ(root.getSub("label"), &deep);
}

TEST(Widget, ChildrenOfThePlainWidget) {
    Widget w;
    Widget other;
    // The visitor would answer 1 if it were called, so 0 means that there was nothing to visit.
    EXPECT_EQ(w.iterChildren([](IWidget&) { return 1; }), 0);
    EXPECT_FALSE(w.hasChild(other));
    // Adding to a widget that cannot hold children is an error, while the two removals below are
    // harmless on it.
    EXPECT_THROW(w.addChild(other), LumeraException);
    w.removeChild(other);  // nothing to remove, nothing happens
    EXPECT_EQ(&w.removeChildren(), &w);

    Box box;
    Widget a, b;
    box.addChild(a);
    box.addChild(b);
    EXPECT_TRUE(box.hasChild(b));
    // For a the visitor gives 0 and the walk goes on; for b it gives 7, which becomes the result.
    EXPECT_EQ(box.iterChildren([&](IWidget& c) { return &c == &b ? 7 : 0; }), 7);
    b.widgetEnabled(false);
    // A disabled child is not found by hasChild, although it was not removed.
    EXPECT_FALSE(box.hasChild(b));
}

TEST(Widget, RemoveTreeChildrenReachesEverySubWidget) {
    Widget holder;
    Box s1, s2;
    holder.registerSub("one", &s1);
    holder.registerSub("two", &s2);
    EXPECT_EQ(&holder.removeTreeChildren(), &holder);
    EXPECT_EQ(s1.removeChildrenCalls, 1);
    EXPECT_EQ(s2.removeChildrenCalls, 1);
    holder.removeChildren();
    // A plain removeChildren on the holder is passed on to its sub-widgets as well, so s1 has one
    // call from each of the two methods.
    EXPECT_EQ(s1.removeChildrenCalls, 2);
}

TEST(Widget, DumpTree) {
    Widget plain;
    plain.parentOffset(vec2(10, 20.5f)).overrideSizeForFrame(vec2(3.126f, -4));
    // o is the offset in the parent and s the size, both with two decimals, so 3.126 reads 3.13.
    // The name is that of the C++ class with its namespaces, joined by dots.
    EXPECT_EQ(plain.dumpTree(""), "qk.lumera.Widget o[10.00, 20.50] s[3.13, -4.00]");
    EXPECT_EQ(plain.toString(), plain.dumpTree(""));

    Box root;
    Dummy d;
    Box inner;
    Widget leaf;
    root.addChild(d);
    root.addChild(inner);
    inner.addChild(leaf);
    // The given prefix starts each line, followed by two spaces for each level. Children appear in
    // the order they were added, and the last line has no line break.
    EXPECT_EQ(root.dumpTree("> "),
              "> qk.lumera.test.Box o[0.00, 0.00] s[0.00, 0.00]\n"
              ">   qk.lumera.Dummy o[0.00, 0.00] s[0.00, 0.00]\n"
              ">   qk.lumera.test.Box o[0.00, 0.00] s[0.00, 0.00]\n"
              ">     qk.lumera.Widget o[0.00, 0.00] s[0.00, 0.00]");
}

// ---------------------------------------------------------------------------------------
// Handler tables and delivery

TEST(Widget, HandleEventRunsTheNearestClassOnly) {
    Widget w;
    std::vector<std::string> log;
    w.addHandler<PointerEvent>([&](PointerEvent&) {
        log.push_back("pointer");
        return true;
    });
    w.addHandler<PressEvent>([&](PressEvent&) {
        log.push_back("press1");
        return false;
    });
    w.addHandler<PressEvent>([&](PressEvent&) {
        log.push_back("press2");
        return true;
    });

    PressEvent press;
    EXPECT_FALSE(w.handleEvent(press));  // one false makes the answer false...
    EXPECT_EQ(log, (std::vector<std::string>{"press1", "press2"}));  // ...yet all ran

    log.clear();
    TapEvent tap;  // no entry of its own: its base's handlers answer
    EXPECT_TRUE(w.handleEvent(tap));
    EXPECT_EQ(log, std::vector<std::string>{"pointer"});

    Event plain;  // no class up to the root has an entry
    // Having no handler counts as acceptance. If it gave false, a widget that does not care about
    // an event would keep it from its whole subtree.
    EXPECT_TRUE(w.handleEvent(plain));
    // isA follows the base classes upwards, so a press is a pointer event, but siblings are not
    // each other.
    EXPECT_TRUE(press.isA(PointerEvent::eventClassInfo));
    EXPECT_FALSE(tap.isA(PressEvent::eventClassInfo));
}

TEST(Widget, HandlersAddedDuringADeliveryRunFromTheNextOne) {
    Widget w;
    int added = 0;
    int ran = 0;
    // Enough additions to move the list and the table while the handler is running.
    w.addHandler<PressEvent>([&](PressEvent&) {
        for (int i = 0; i < 40; ++i) {
            // The new handler refers to ran, a local of the test, so it stays valid after the
            // handler that added it has returned.
            w.addHandler<PressEvent>([&](PressEvent&) {
                ++ran;
                return true;
            });
            // The calls for PressEvent lengthen the list that is being run; this one puts an entry
            // for another class into the table.
            w.addHandler(TapEvent::eventClassInfo, [](Event&) { return true; });
            ++added;
        }
        return true;
    });
    PressEvent e;
    EXPECT_TRUE(w.handleEvent(e));
    EXPECT_EQ(ran, 0);
    // The running handler and the 40 it added.
    EXPECT_EQ(w.handlerCount(PressEvent::eventClassInfo), 41u);
    ran = 0;
    EXPECT_TRUE(w.handleEvent(e));
    // The first handler adds another 40 during this delivery, but they wait for the next one, so
    // the count is 40 and not 80.
    EXPECT_EQ(ran, 40);
}

// Logs each pass of each widget; answers false for one widget on one pass.
struct TreeFixture : ::testing::Test {
    // The tree is root with the children a, b and c, and a1 below a.
    TreeFixture() {
        for (Box* w : {&root, &a, &a1, &b, &c}) {
            // w is captured by value, since the loop variable is gone when the handler runs.
            w->addHandler<PressEvent>([this, w](PressEvent& e) {
                log.push_back(w->name + (e.goingDown ? " down" : " up"));
                // With refuser null no box matches, so each answer is true.
                return !(w == refuser && e.goingDown == refuseDown);
            });
        }
        root.addChild(a);
        root.addChild(b);
        root.addChild(c);
        a.addChild(a1);
    }
    // log is not cleared and a copy is returned, so a test should deliver once.
    std::vector<std::string> deliver() {
        PressEvent e;
        result = root.treeHandleEvent(e);
        return log;
    }
    Box root{"root"}, a{"a"}, a1{"a1"}, b{"b"}, c{"c"};
    Box* refuser = nullptr;
    bool refuseDown = true;
    bool result = false;
    std::vector<std::string> log;
};

TEST_F(TreeFixture, DownThenUpEveryone) {
    // A widget gets its way up after all its children are done. For one without children the two
    // calls follow each other directly.
    EXPECT_EQ(deliver(),
              (std::vector<std::string>{"root down", "a down", "a1 down", "a1 up", "a up", "b down",
                                        "b up", "c down", "c up", "root up"}));
    EXPECT_TRUE(result);
}

TEST_F(TreeFixture, RefusalOnTheWayDownKeepsTheSubtreeOut) {
    // Only the way down of a is refused, yet a gets no way up either, so a handler cannot count on
    // the two being paired.
    refuser = &a;
    EXPECT_EQ(deliver(), (std::vector<std::string>{"root down", "a down", "b down", "b up",
                                                   "c down", "c up", "root up"}));
    EXPECT_FALSE(result);  // later siblings and the parent's way up still ran
}

TEST_F(TreeFixture, RefusalAtTheRootStopsAtOnce) {
    // With the root refusing, its own way up is dropped as well.
    refuser = &root;
    EXPECT_EQ(deliver(), std::vector<std::string>{"root down"});
    EXPECT_FALSE(result);
}

TEST_F(TreeFixture, RefusalOnTheWayUpReachesTheAnswer) {
    refuser = &a1;
    refuseDown = false;
    // Five boxes with two calls each: a refusal on the way up shortens nothing and shows in the
    // result alone.
    EXPECT_EQ(deliver().size(), 10u);
    EXPECT_FALSE(result);
}

TEST_F(TreeFixture, DisabledChildrenGetNothing) {
    // A disabled child is passed over without being asked, so unlike a refusal it leaves the
    // result true.
    a.widgetEnabled(false);
    EXPECT_EQ(deliver(), (std::vector<std::string>{"root down", "b down", "b up", "c down", "c up",
                                                   "root up"}));
    EXPECT_TRUE(result);
}

// ---------------------------------------------------------------------------------------
// Base handlers: layout, offsets, time

TEST(Widget, LayoutPassesRunChildrenFirstThenParentsFirst) {
    std::vector<std::string> log;
    Box root("root"), mid("mid"), leaf("leaf");
    root.addChild(mid);
    mid.addChild(leaf);
    // Each box owns its own layout, but they all write to one log. The log is declared before the
    // boxes and so outlives them.
    for (Box* b : {&root, &mid, &leaf}) b->layout(std::make_unique<LoggingLayout>(log));
    // Minimizing has to start at the leaves, because a parent's minimum depends on those of its
    // children. Expanding goes the other way, as a child can be given room once its parent's size
    // is known.
    MinimizeLayoutEvent minimize;
    EXPECT_TRUE(root.treeHandleEvent(minimize));
    ExpandLayoutEvent expand;
    EXPECT_TRUE(root.treeHandleEvent(expand));
    EXPECT_EQ(log, (std::vector<std::string>{"min leaf", "min mid", "min root", "exp root",
                                             "exp mid", "exp leaf"}));
    // A widget without a layout is passed.
    root.layout(nullptr);
    log.clear();
    MinimizeLayoutEvent again;
    root.treeHandleEvent(again);
    EXPECT_EQ(log, (std::vector<std::string>{"min leaf", "min mid"}));
}

TEST(Widget, OffsetsAddUpFromTheTopLevel) {
    Box root, mid;
    Widget leaf;
    root.parentOffset(vec2(100, 100));  // ignored at the top level
    mid.parentOffset(vec2(5, 7));
    leaf.parentOffset(vec2(1, 2));
    root.addChild(mid);
    mid.addChild(leaf);
    // leaf ends at mid's global (5, 7) plus its own (1, 2), which is (6, 9), so mid must be
    // computed before leaf.
    CalcOffsetsEvent e;
    EXPECT_TRUE(root.treeHandleEvent(e));
    EXPECT_EQ(root.globalOffset(), vec2(0, 0));
    EXPECT_EQ(mid.globalOffset(), vec2(5, 7));
    EXPECT_EQ(leaf.globalOffset(), vec2(6, 9));
}

// One number serves both fade directions. With 1.0, a step of a quarter of a second moves the
// style by a quarter.
std::shared_ptr<Style> colored(vec4 c, float activation) {
    auto s = std::make_shared<Style>();
    s->color.set(c);
    s->activation = activation;
    s->deactivation = activation;
    return s;
}

TEST(Widget, TimeUpdateAdvancesFadesOnTheWayUpOnly) {
    Box root;
    Widget child;
    root.addChild(child);
    child.registerStyle("hover", colored(vec4(1, 1, 1, 1), 1.0f));
    child.enableStyle("hover");
    // Enabling a style only marks the effective one as stale. It is worked out when style() is
    // asked for, hence the call below whose result is dropped.
    EXPECT_FALSE(child.styleUpToDate());
    (void)child.style();
    EXPECT_TRUE(child.styleUpToDate());

    TimeUpdateEvent e(0.25f);
    root.treeHandleEvent(e);  // one advance for the one up pass
    EXPECT_FALSE(child.styleUpToDate());
    // 0.25 s of a fade of 1 s gives a quarter of white. Advancing on the way down too would give
    // 0.5.
    EXPECT_EQ(child.style().color.get(), vec4(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(&child.advanceStyleTime(-1.0f), &child);  // negative times are not counted
    // The negative step changed nothing, so the effective style need not be worked out again.
    EXPECT_TRUE(child.styleUpToDate());
}

TEST(Widget, StyleStatesReachEverySubWidget) {
    Widget outer;
    Widget inner1, inner2;
    outer.registerSub("one", &inner1);
    outer.registerSub("two", &inner2);
    for (Widget* w : {&outer, &inner1}) w->registerStyle("hover", colored(vec4(1, 0, 0, 1), 0.0f));
    // inner2 never registered "hover": it ignores the state.
    outer.enableStyle("hover");
    EXPECT_EQ(outer.styleRecords().size(), 1u);
    EXPECT_EQ(inner1.styleRecords().size(), 1u);
    EXPECT_TRUE(inner2.styleRecords().empty());
    // findActiveStyle hands its record back through this pointer. The failed search for "active"
    // sets it to null again, so a record from an earlier search is not left in it.
    TStyle* r = nullptr;
    ASSERT_TRUE(inner1.findActiveStyle("hover", r));
    EXPECT_EQ(r->state, TStyle::FadingIn);
    EXPECT_FALSE(inner1.findActiveStyle("active", r));
    EXPECT_EQ(r, nullptr);

    outer.disableStyle("hover");
    // The record stays in the list while it fades out, but findActiveStyle no longer counts it as
    // active.
    EXPECT_EQ(inner1.styleRecords()[0].state, TStyle::FadingOut);
    EXPECT_FALSE(inner1.findActiveStyle("hover", r));
    outer.disableStyle("never");  // names not on, or not registered, are ignored
}

// ---------------------------------------------------------------------------------------
// Render pass

// The drawing log as the render tests read it: the clip pushes and pops, and for each widget
// (by its name) the calls of its own drawing.
std::vector<std::string> drawLog(const RecordingRenderer& r) {
    std::vector<std::string> out;
    for (const Call& c : r.calls) {
        // The cast gives null for a widget that is not a Box and for a call that carries no
        // widget; both are written as "?".
        const auto* box = dynamic_cast<const Box*>(c.widget);
        const std::string who = box ? box->name : "?";
        switch (c.op) {
            case Op::PushClipRect:
                out.push_back("push");
                break;
            case Op::PopClipRect:
                out.push_back("pop");
                break;
            case Op::HandleWidget:
                out.push_back(who + ":handle");
                break;
            case Op::ResetDrawState:
                out.push_back(who + ":reset");
                break;
            case Op::Shape:
                // For a shape, p holds the size it is drawn with. The cut to whole numbers keeps
                // the expected texts short.
                out.push_back(who + ":shape(" + std::to_string(static_cast<int>(c.p.x)) + "," +
                              std::to_string(static_cast<int>(c.p.y)) + ")");
                break;
            // Other recorded operations are left out, so the expected lists hold only clips and
            // the drawing steps named above.
            default:
                break;
        }
    }
    return out;
}

struct RenderFixture : ::testing::Test {
    // The tree is root with the children a and b, and a1 below a. No layout runs in these tests,
    // so the sizes are set by hand; the loop gives root 10 by 10 as well, and the line after it
    // replaces that.
    RenderFixture() {
        root.addChild(a);
        root.addChild(b);
        a.addChild(a1);
        for (Box* w : {&root, &a, &a1, &b}) w->overrideSizeForFrame(vec2(10, 10));
        root.overrideSizeForFrame(vec2(100, 100));
    }
    // Global offsets are computed first because clipping and drawing use them. The recorder keeps
    // the calls of earlier passes, so a test should render once.
    std::vector<std::string> render() {
        CalcOffsetsEvent offsets;
        root.treeHandleEvent(offsets);
        RenderEvent e(r);
        result = root.treeHandleEvent(e);
        return drawLog(r);
    }
    Box root{"root"}, a{"a"}, a1{"a1"}, b{"b"};
    RecordingRenderer r;
    bool result = false;
};

TEST_F(RenderFixture, EachWidgetDrawsInsideItsClipBeforeItsChildren) {
    // The clip is pushed on the way down and popped on the way up, so a child's pair lies inside
    // its parent's.
    EXPECT_EQ(render(), (std::vector<std::string>{
                            "push", "root:handle", "root:reset", "root:shape(100,100)",         //
                            "push", "a:handle",    "a:reset",    "a:shape(10,10)",              //
                            "push", "a1:handle",   "a1:reset",   "a1:shape(10,10)",     "pop",  //
                            "pop",                                                              //
                            "push", "b:handle",    "b:reset",    "b:shape(10,10)",      "pop",  //
                            "pop"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(r.clipDepth(), 0u);
    ASSERT_EQ(r.styles.size(), 4u);
    // The pointers are compared: the renderer was given the widget's own effective style and not a
    // copy.
    EXPECT_EQ(r.styles[0], &root.style());
    EXPECT_EQ(r.offset(), b.globalOffset());
}

TEST_F(RenderFixture, InvisibleWidgetsHideTheirSubtree) {
    a.widgetVisible(false);
    // a1 is visible itself and is still not drawn, since a refuses the event on the way down and
    // nothing below it is reached.
    a1.widgetVisible(true);
    EXPECT_EQ(render(), (std::vector<std::string>{"push", "root:handle", "root:reset",
                                                  "root:shape(100,100)", "push", "b:handle",
                                                  "b:reset", "b:shape(10,10)", "pop", "pop"}));
    // In a render pass a false answer can simply mean that something was invisible. a refuses
    // before pushing a clip, so the depth still returns to 0.
    EXPECT_FALSE(result);
    EXPECT_EQ(r.clipDepth(), 0u);
    // Layout still reaches them.
    std::vector<std::string> log;
    a1.layout(std::make_unique<LoggingLayout>(log));
    MinimizeLayoutEvent m;
    root.treeHandleEvent(m);
    // Visibility matters to rendering alone; the minimize event passes through the invisible a and
    // reaches a1.
    EXPECT_EQ(log, std::vector<std::string>{"min a1"});
}

class AfterChildren : public Box {
public:
    using Box::Box;
    // With false, the drawing moves from the way down to the way up.
    bool renderBeforeChildren() const override { return false; }
};

TEST(WidgetRender, AWidgetCanDrawAfterItsChildren) {
    AfterChildren root("root");
    Box child("child");
    root.addChild(child);
    root.overrideSizeForFrame(vec2(50, 50));
    child.overrideSizeForFrame(vec2(5, 5));
    RecordingRenderer r;
    RenderEvent e(r);
    root.treeHandleEvent(e);
    // root's clip is still pushed before the child is visited, so only the drawing moves: it falls
    // between the child's pop and root's own.
    EXPECT_EQ(drawLog(r), (std::vector<std::string>{"push", "push", "child:handle", "child:reset",
                                                    "child:shape(5,5)", "pop", "root:handle",
                                                    "root:reset", "root:shape(50,50)", "pop"}));
}

TEST_F(RenderFixture, ClippedOrClaimedWidgetsAreNotDrawnButTheClipStillPairs) {
    // The clip has to be in place before the pass, as the widgets are tested against it.
    r.setClipRect(Rect(0, 0, 100, 100));
    b.parentOffset(vec2(100, 0));  // touching the clip's right edge: outside
    r.claimed.push_back(&a);       // the renderer draws a itself
    a.shape(nullptr);              // and a1 has no shape to draw
    a1.shape(nullptr);
    // a is offered and claimed, so neither reset nor shape follows. a1 is offered but has no
    // shape, so its draw state is not reset either. b overlaps the clip by nothing and is not even
    // offered, which leaves its push and pop side by side.
    EXPECT_EQ(render(), (std::vector<std::string>{
                            "push", "root:handle", "root:reset", "root:shape(100,100)", "push",
                            "a:handle", "push", "a1:handle", "pop", "pop", "push", "pop", "pop"}));
    EXPECT_EQ(r.clipDepth(), 0u);
}

class ClippingBox : public Box {
public:
    using Box::Box;
    // Limits the children only: root still draws its full 100 by 100, while they are cut to 20 by
    // 20.
    Rect childClipRect() const override { return Rect(0, 0, 20, 20); }
};

class OwnRender : public Box {
public:
    using Box::Box;
    // Nothing registers this override. It is reached because the handler that the base class
    // installed makes a virtual call.
    bool handleRender(RenderEvent& e) override {
        ++calls;
        return Box::handleRender(e);
    }
    int calls = 0;
};

TEST(WidgetRender, ChildClipNarrowsAndOverridesAreBound) {
    ClippingBox root("root");
    OwnRender inside("inside");
    Box outside("outside");
    root.addChild(inside);
    root.addChild(outside);
    root.overrideSizeForFrame(vec2(100, 100));
    inside.overrideSizeForFrame(vec2(5, 5));
    outside.overrideSizeForFrame(vec2(5, 5));
    outside.parentOffset(vec2(30, 30));
    // Without this pass outside would still sit at (0, 0), within the 20 by 20 clip, and would be
    // drawn.
    CalcOffsetsEvent offsets;
    root.treeHandleEvent(offsets);
    RecordingRenderer r;
    RenderEvent e(r);
    root.treeHandleEvent(e);
    EXPECT_EQ(inside.calls, 2);  // the subclass's handler, once each way
    const std::vector<std::string> log = drawLog(r);
    const auto drew = [&](const std::string& what) {
        return std::find(log.begin(), log.end(), what) != log.end();
    };
    EXPECT_TRUE(drew("root:shape(100,100)"));  // drawn inside its own clip
    EXPECT_TRUE(drew("inside:shape(5,5)"));
    EXPECT_FALSE(drew("outside:handle"));
    // After the last pop the renderer is back at the state without a clip.
    EXPECT_TRUE(isNoClip(r.getClipRect()));
}

TEST(WidgetFrame, AWarmFrameAllocatesNothing) {
    Box root("root"), mid("mid");
    Widget leaves[4];
    root.addChild(mid);
    for (Widget& l : leaves) {
        mid.addChild(l);
        l.overrideSizeForFrame(vec2(4, 4));
        l.registerStyle("hover", colored(vec4(1, 0, 0, 1), 0.5f));
        l.enableStyle("hover");
    }
    root.overrideSizeForFrame(vec2(50, 50));
    mid.overrideSizeForFrame(vec2(20, 20));
    RecordingRenderer r;
    // Room for the three frames' calls: nothing of the renderer's grows while counted.
    r.calls.reserve(256);
    r.styles.reserve(64);
    // Follows the order of a real frame: sizes and offsets first, then style time, then drawing
    // with the results of both.
    const auto frame = [&] {
        runLayoutPasses(root);
        // Steps of 0.1 s keep the fade of 0.5 s running through all three frames, so the counted
        // frames also work out changing styles.
        TimeUpdateEvent time(0.1f);
        root.treeHandleEvent(time);
        RenderEvent render(r);
        root.treeHandleEvent(render);
    };
    frame();  // the clip stack and the effective styles are made here
    // Counting starts here, after the warm-up frame, and the count is read before anything else
    // that might allocate.
    qk::test::AllocationCounter scope;
    frame();
    frame();
    EXPECT_EQ(scope.count(), 0);
    // Three frames with six widgets each: root, mid and the four leaves.
    EXPECT_EQ(r.callsOf(Op::Shape).size(), 3u * 6u);
    EXPECT_EQ(leaves[0].styleRecords()[0].state, TStyle::FadingIn);  // 0.3 s of 0.5 s
}

// ---------------------------------------------------------------------------------------
// Context, properties and property text

// A context that writes down the opens, closes and focus requests widgets make of it.
class LoggingContext final : public GuiContext {
public:
    // installGui returns the context that was installed until now. The destructor puts it back, so
    // contexts must end in the reverse order of their creation.
    LoggingContext() : before(installGui(this)) {}
    ~LoggingContext() override { installGui(before); }
    void openNode(WidgetTree& node, std::string_view subName) override {
        // The entry is written before the base class is called, so an open that raises is in the
        // log as well.
        log.push_back("open " + std::string(subName));
        lastNode = &node;
        GuiContext::openNode(node, subName);
    }
    void close() override {
        log.push_back("close");
        GuiContext::close();
    }
    void requestFocus(IWidget& w) override {
        focused = &w;
        GuiContext::requestFocus(w);
    }
    GuiContext* before;
    std::vector<std::string> log;
    WidgetTree* lastNode = nullptr;
    IWidget* focused = nullptr;
};

TEST(WidgetContextTest, OpenCloseAndFocusGoThroughTheContext) {
    LoggingContext ctx;
    const auto w = makeWidget<Widget>();
    // This fails before the context is asked, which is why the log below does not begin with it.
    EXPECT_THROW(w->open("x"), LumeraException);  // not in the tree
    WidgetTree node("n", nullptr);
    // Ties the widget to a node; without one, open has nothing to hand to the context.
    node.setWidget(w);
    EXPECT_EQ(&w->open(""), w.get());
    ctx.close();
    // A plain widget offers no child container other than itself.
    EXPECT_THROW(w->open("slot"), LumeraException);
    int ran = 0;
    w->openWith([&] { ++ran; });
    // openWith closes the node before the error travels on, so the log shows a full pair for this
    // call too.
    EXPECT_THROW(w->openWith([] { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ctx.log, (std::vector<std::string>{"open ", "close", "open slot", "open ", "close",
                                                 "open ", "close"}));
    EXPECT_EQ(ctx.lastNode, &node);
    // Closing with nothing open raises, which makes this a test of the balance. It comes after the
    // comparison because it adds a "close" to the log.
    EXPECT_THROW(ctx.close(), LumeraException) << "every open was closed, also on the error";
    EXPECT_EQ(&w->grabFocus(), w.get());
    EXPECT_EQ(ctx.focused, w.get());
    ASSERT_EQ(ctx.focusChain().size(), 1u);
    EXPECT_EQ(ctx.focusChain()[0].get(), w.get());
    // The context keeps its widgets by shared reference: a widget made otherwise is refused.
    Widget onStack;
    // A widget on the stack has no shared owner, so no shared reference to it can be made.
    EXPECT_THROW(onStack.grabFocus(), LumeraException);
}

class WithProps : public Widget {
public:
    int iterProperties(const PropertyVisitor& visitor) override {
        // The base class's properties are visited first. A result other than zero ends the walk
        // and is handed back, which lets a search stop at its match.
        if (const int r = Widget::iterProperties(visitor)) return r;
        for (const Property& p : props)
            if (const int r = visitor(p)) return r;
        return 0;
    }
    std::string text;
    // Each object has its own Property objects, so the test can tell by address whose was found.
    // Those addresses stay good only while this vector is not changed.
    std::vector<Property> props{
        plainProperty<std::string, WithProps>(
            "text", [](WithProps& w) { return w.text; },
            [](WithProps& w, std::string t) { w.text = std::move(t); }),
        readOnlyProperty<bool, WithProps>("clicked", [](WithProps&) { return false; })};
};

TEST(WidgetProperties, FoundByNameAndThroughSubWidgets) {
    Widget plain;
    EXPECT_EQ(plain.iterProperties([](const Property&) { return 1; }), 0);
    WithProps holder, inner;
    holder.registerSub("inner", &inner);
    const Property* p = nullptr;
    IPropertySupport* h = nullptr;
    // Two things come back, the property and the object it belongs to. The second is needed
    // because the getter and setter work on the object they are given.
    ASSERT_TRUE(holder.findProperty("clicked", p, h));
    EXPECT_EQ(p, &holder.props[1]);
    EXPECT_EQ(h, &holder);
    ASSERT_TRUE(holder.findProperty("inner.text", p, h));
    // For a dotted name the holder is the sub-widget; using holder here would read the wrong
    // object's text.
    EXPECT_EQ(p, &inner.props[0]);
    EXPECT_EQ(h, &inner);
    ASSERT_TRUE(holder.findProperty("this.text", p, h));
    EXPECT_EQ(h, &holder);
    // Names are case-sensitive, and an empty name finds nothing.
    for (std::string_view missing : {"Text", "nope.text", "inner.nope", ""})
        EXPECT_FALSE(holder.findProperty(missing, p, h)) << missing;
    EXPECT_NO_THROW(holder.linkProperty("text", inner, "text"));
    // A name missing on either side raises when the link is made, not later when the property is
    // used.
    EXPECT_THROW(holder.linkProperty("nope", inner, "text"), LumeraException);
    EXPECT_THROW(holder.linkProperty("text", inner, "nope"), LumeraException);
}

TEST(WidgetProperties, PropertyTextIsAppliedAsAnEntrysAssignments) {
    const auto d = makeWidget<Dummy>();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(&d->applyPropsText("size = 3 4; colour = 1; style.normal = { color = red; }"),
              d.get());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no prop 'colour'\n");
    EXPECT_EQ(d->userSize(), vec2(3, 4));  // the unknown name did not stop the rest
    // The style block was registered and switched on by the text alone: there is one record, and
    // style() gives red without a time event.
    EXPECT_EQ(d->styleRecords().size(), 1u);
    EXPECT_EQ(d->style().color.get(), vec4(1, 0, 0, 1));
    try {
        // The text parses, since a block may hold widget entries, but there is no place in the
        // tree to build one. The error names both the widget's class and the entry.
        d->applyPropsText("a = 1; new Dummy inner;");
        ADD_FAILURE() << "no error";
    } catch (const LumeraException& e) {
        EXPECT_EQ(e.message(),
                  "applyPropsText: the text for a qk.lumera.Dummy holds the widget entry "
                  "'inner'; only assignments can be applied to a widget");
    }
    // A text that does not parse raises the parser's own exception.
    EXPECT_THROW(d->applyPropsText("size = ;"), ParserException);
}

}  // namespace
}  // namespace qk::lumera::test
