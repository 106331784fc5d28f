/*
 * Checks the layouts by building small widget trees, running the passes over them and comparing
 * sizes and offsets. The minimize pass works out sizes from the content, and the expand pass then
 * shares the final size among the children and places them, so minimize has to come first. Tables
 * of cases go through runCase, while tests that need several frames, nested trees or inspection of
 * the cached attribute records build their trees by hand. The rest covers the parsing of attribute
 * words, the lookup of layouts by name, configuration values and the absence of allocations once
 * the records exist.
 */
#include "qk/lumera/Layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "WidgetFakes.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "support/AllocationCounter.hpp"
#include "support/lumera/LayoutPasses.hpp"

namespace qk::lumera {
namespace {

using test::Box;

// A container answers its current size as its desired size, which its own layout set
// earlier in the minimize pass.
class Container : public Box {
public:
    using Box::Box;
    vec2 desiredSize() override { return size(); }
};

// A leaf with content of a given minimal size.
class Leaf : public Widget {
public:
    vec2 minSize() override { return min; }
    // Zeroed explicitly, because a vec2 starts unset and would carry NaN into the sizes.
    vec2 min{0, 0};
};

// Collects what is written to the standard error stream from its making to str().
class StderrCapture {
public:
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    // Ends the capture when a test leaves without calling str(). GoogleTest allows one capture of
    // this stream at a time, so one left open would break the next.
    ~StderrCapture() {
        if (!taken) ::testing::internal::GetCapturedStderr();
    }
    // Not copyable, since two owners would both try to end the one capture.
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Ends the capture as well as reading it, so it may be called once per object.
    std::string str() {
        taken = true;
        return ::testing::internal::GetCapturedStderr();
    }

private:
    bool taken = false;
};

PropAssign assign(std::string name, Value v) { return PropAssign{std::move(name), std::move(v)}; }
// The two-part value that "padding" expects, x first and then y.
Value two(Value x, Value y) {
    return Value::makeComplex(std::make_shared<ComplexValue>(std::vector<Value>{x, y}));
}
Value num(float v) { return Value::makeFloat(v); }
Value text(std::string s) { return Value::makeString(std::move(s)); }
PropAssign padding(float x, float y) { return assign("padding", two(num(x), num(y))); }
PropAssign spacing(float s) { return assign("spacing", num(s)); }
PropAssign attribs(std::string s) { return assign("attribs", text(std::move(s))); }

struct ChildSpec {
    vec2 user{0, 0};
    std::string attribs = "";
    bool enabled = true;
};

struct Expected {
    vec2 size{0, 0};
    vec2 offset{0, 0};
};

// Sizes that start at zero (a vec2 starts unset).
struct Size {
    float x = 0;
    float y = 0;
    // Implicit, so that a case written with {} reaches the widget setters as a vec2 of zeros.
    operator vec2() const { return vec2(x, y); }
};

struct LayoutCase {
    const char* name;
    // A name known to the layout registry; runCase stops at once if it finds no layout for it.
    const char* layout;
    std::vector<PropAssign> params;
    Size user;
    Size min;
    std::vector<ChildSpec> children;
    // The widget's size after minimize; expand then runs in a size forced on the widget
    // when one is given (a parent would give it).
    Size minimized;
    std::optional<vec2> forced;
    std::vector<Expected> expected;  // children after expand, enabled ones only
};

class MinSizedContainer : public Container {
public:
    using Container::Container;
    // Lets a case set a lower bound on the container's own size, apart from its user size.
    vec2 minSize() override { return min; }
    vec2 min{0, 0};
};

// Builds a root with the case's layout and children, runs minimize and checks the root's size,
// then runs expand and checks the children. The fatal checks only leave this function, so the
// later cases of a table still run.
void runCase(const LayoutCase& c) {
    SCOPED_TRACE(c.name);
    MinSizedContainer root("root");
    std::unique_ptr<ILayout> layout = createLayout(c.layout);
    ASSERT_NE(layout, nullptr);
    // Configured before the move below, which gives the layout to the root and leaves this pointer
    // empty.
    layout->configure(c.params);
    root.layout(std::move(layout));
    root.userSize(c.user);
    root.min = c.min;
    // A deque keeps its elements in place while it grows at the end, so the children already added
    // to the root stay valid.
    std::deque<Widget> kids;
    for (const ChildSpec& s : c.children) {
        Widget& k = kids.emplace_back();
        k.userSize(s.user).layoutAttribs(s.attribs);
        k.widgetEnabled(s.enabled);
        root.addChild(k);
    }
    MinimizeLayoutEvent minimize;
    root.treeHandleEvent(minimize);
    EXPECT_EQ(root.size(), vec2(c.minimized));
    // This has to stand between the passes: earlier, minimize would replace the size with its own,
    // and later, expand would already have used the old one.
    if (c.forced) root.overrideSizeForFrame(*c.forced);
    ExpandLayoutEvent expand;
    root.treeHandleEvent(expand);
    std::size_t i = 0;
    for (std::size_t k = 0; k < kids.size(); ++k) {
        // i counts only enabled children, because the expected list has no entries for disabled
        // ones.
        if (!c.children[k].enabled) continue;
        ASSERT_LT(i, c.expected.size());
        EXPECT_EQ(kids[k].size(), c.expected[i].size) << "child " << k;
        EXPECT_EQ(kids[k].parentOffset(), c.expected[i].offset) << "child " << k;
        ++i;
    }
    // Catches a case that lists more expected children than there are enabled ones.
    EXPECT_EQ(i, c.expected.size());
}

// Minimize adds the children and the spacing along the axis, takes the largest child across it,
// raises the result to the user size and then adds the padding on both sides. For children 10 and
// 20 wide with spacing 5 and padding 2 that gives 10 + 5 + 20 + 4 = 39. The minimal size comes
// last: user size (5, 1) with padding (2, 3) gives (9, 7), which a minimum of (0, 20) raises to
// (9, 20).
TEST(Layout, BoxSizesAndPlacesChildren) {
    // Expand splits what is left along the axis among the expanding children. With 100 given and
    // 30 used, two of them get 35 each and grow from 10 to 45. A forced width of 9 against 30
    // leaves -21, so three children lose 7 each and end at 3. A child that expands without filling
    // keeps its size and is centred in its share: (101 - 10) / 2 = 45.5 becomes 45, and (5 - 10) /
    // 2 = -2.5 becomes -2.
    const std::vector<LayoutCase> cases = {
        {"empty box: user size, then padding, then at least the minimal size",
         "HBox",
         {padding(2, 3)},
         {5, 1},
         {0, 20},
         {},
         {9, 20},
         {},
         {}},
        {"two children with spacing and padding",
         "HBox",
         {padding(2, 3), spacing(5)},
         {},
         {},
         {{{10, 4}}, {{20, 8}}},
         {39, 14},
         {},
         {{{10, 4}, {2, 3}}, {{20, 8}, {17, 3}}}},
        {"the vertical box along y",
         "VBox",
         {padding(2, 3), spacing(5)},
         {},
         {},
         {{{4, 10}}, {{8, 20}}},
         {12, 41},
         {},
         {{{4, 10}, {2, 3}}, {{8, 20}, {2, 18}}}},
        {"user size compared with the content before the padding",
         "HBox",
         {padding(1, 1)},
         {30, 2},
         {},
         {{{10, 4}}},
         {32, 6},
         {},
         {{{10, 4}, {1, 1}}}},
        {"a disabled child takes no part",
         "HBox",
         {spacing(5)},
         {},
         {},
         {{{10, 4}}, {{50, 50}, "", false}, {{20, 8}}},
         {35, 8},
         {},
         {{{10, 4}, {0, 0}}, {{20, 8}, {15, 0}}}},
        {"leftover shared by the expanding children",
         "HBox",
         {},
         {100, 0},
         {},
         {{{10, 1}}, {{10, 1}, "hexpand hfill"}, {{10, 1}, "hexpand hfill"}},
         {100, 1},
         {},
         {{{10, 1}, {0, 0}}, {{45, 1}, {10, 0}}, {{45, 1}, {55, 0}}}},
        {"default attributes count for every child",
         "HBox",
         {attribs("hexpand hfill")},
         {100, 0},
         {},
         {{{10, 1}}, {{30, 1}}},
         {100, 1},
         {},
         {{{40, 1}, {0, 0}}, {{60, 1}, {40, 0}}}},
        {"expanding without fill: centred in its share, truncated",
         "HBox",
         {},
         {101, 0},
         {},
         {{{10, 1}, "hexpand"}},
         {101, 1},
         {},
         {{{10, 1}, {45, 0}}}},
        {"fill without expand changes nothing",
         "HBox",
         {},
         {100, 0},
         {},
         {{{10, 1}, "hfill"}},
         {100, 1},
         {},
         {{{10, 1}, {0, 0}}}},
        {"negative leftover shrinks the expanding children",
         "HBox",
         {},
         {},
         {},
         {{{10, 1}, "hexpand hfill"}, {{10, 1}, "hexpand hfill"}, {{10, 1}, "hexpand hfill"}},
         {30, 1},
         vec2(9, 1),
         {{{3, 1}, {0, 0}}, {{3, 1}, {3, 0}}, {{3, 1}, {6, 0}}}},
        {"negative centring truncates toward zero",
         "HBox",
         {},
         {},
         {},
         {{{10, 1}, "hexpand"}},
         {10, 1},
         vec2(5, 1),
         {{{10, 1}, {-2, 0}}}},
        {"across the axis: fill takes the room inside the padding, centring otherwise",
         "HBox",
         {padding(0, 2)},
         {0, 16},
         {},
         {{{10, 5}, "vexpand vfill"}, {{10, 5}, "vexpand"}, {{10, 5}, "vfill"}},
         {30, 20},
         {},
         {{{10, 16}, {0, 2}}, {{10, 5}, {10, 7}}, {{10, 5}, {20, 2}}}},
        {"the vertical box expands along y and fills across x",
         "VBox",
         {spacing(2)},
         {20, 50},
         {},
         {{{5, 10}, "vexpand vfill hexpand hfill"}, {{5, 10}}},
         {20, 50},
         {},
         {{{20, 38}, {0, 0}}, {{5, 10}, {0, 40}}}},
    };
    // Across the axis each child has the full room inside the padding. In the row 20 high with
    // padding 2 that room is 16: a child 5 high that only expands sits at 2 + 5 = 7, since 5.5 is
    // truncated, and one with fill alone stays at the top with its size unchanged.
    for (const LayoutCase& c : cases) runCase(c);
}

// The children have no size of their own, so the whole forced width is leftover and their final
// widths are exactly the parts. Without spacing, each child must start where the one before it
// ended.
TEST(Layout, BoxPartsOfTheLeftoverFollowTheOrderAndAddUp) {
    struct Case {
        float width;
        int expanding;
    };
    // These widths do not divide evenly, and one is negative. 42 over 4 is a share of 10.5, so the
    // parts are 10 or 11; -13 over 3 is -4.33, so they are -5 or -4; 5 over 6 leaves some children
    // with 0.
    for (const Case c : {Case{42, 4}, Case{70, 3}, Case{100, 7}, Case{-13, 3}, Case{5, 6}}) {
        SCOPED_TRACE(c.width);
        Container root("root");
        root.layout(createLayout("HBox"));
        std::deque<Widget> kids;
        for (int i = 0; i < c.expanding; ++i) {
            Widget& k = kids.emplace_back();
            k.layoutAttribs("hexpand hfill");
            root.addChild(k);
        }
        MinimizeLayoutEvent minimize;
        root.treeHandleEvent(minimize);
        root.overrideSizeForFrame(vec2(c.width, 0));
        ExpandLayoutEvent expand;
        root.treeHandleEvent(expand);
        float pos = 0;
        const float share = c.width / static_cast<float>(c.expanding);
        for (const Widget& k : kids) {
            EXPECT_EQ(k.parentOffset().x, pos);
            // Every part is a whole share or one more.
            EXPECT_GE(k.size().x, std::floor(share));
            EXPECT_LE(k.size().x, std::floor(share) + 1);
            pos += k.size().x;
        }
        // Rounding may lose nothing: the parts are whole numbers small enough for a float to add
        // exactly, so strict equality is fair.
        EXPECT_EQ(pos, c.width);
    }
}

// A bin adds its padding before it compares with the user size, the reverse of a box: a child of
// (10, 10) with padding (1, 2) gives (12, 14), and user size (5, 30) makes it (12, 30). The child
// then gets the room inside, (10, 26). A second child is left out altogether and keeps size and
// offset zero.
TEST(Layout, OtherLayoutsSizeAndPlace) {
    // In the flow case the width is 0, so even the first child wraps and a spacing stands above
    // every row: the rows start at 4 and at 4 + 5 + 4 = 13, and the height is 13 + 6 = 19. In the
    // layered case a child 5 high in 20 is centred at 7.5, truncated to 7.
    const std::vector<LayoutCase> cases = {
        {"an empty bin is its padding, whatever the user size",
         "Bin",
         {padding(2, 3)},
         {50, 50},
         {},
         {},
         {4, 6},
         {},
         {}},
        {"a bin's child inside the padding, the user size raising a component",
         "Bin",
         {padding(1, 2)},
         {5, 30},
         {},
         {{{10, 10}}, {{99, 99}}},
         {12, 30},
         {},
         {{{10, 26}, {1, 2}}, {{0, 0}, {0, 0}}}},
        {"a bin takes the first enabled child",
         "Bin",
         {},
         {},
         {},
         {{{10, 10}, "", false}, {{7, 8}}},
         {7, 8},
         vec2(20, 20),
         {{{20, 20}, {0, 0}}}},
        {"layered: the largest child, centred unless it fills",
         "Layered",
         {},
         {},
         {},
         {{{10, 20}, "hfill"}, {{30, 5}}, {{3, 3}, "hfill vfill"}},
         {30, 20},
         {},
         {{{30, 20}, {0, 0}}, {{30, 5}, {0, 7}}, {{30, 20}, {0, 0}}}},
        {"layered: the user size is the start, and default attributes count",
         "Layered",
         {attribs("vfill")},
         {40, 11},
         {},
         {{{10, 4}}},
         {40, 11},
         {},
         {{{10, 11}, {15, 0}}}},
        {"layered centring truncates toward zero",
         "Layered",
         {},
         {},
         {},
         {{{10, 10}}},
         {10, 10},
         vec2(5, 15),
         {{{10, 10}, {-2, 2}}}},
        {"a ghost keeps its user size; the children get their desired sizes",
         "Ghost",
         {},
         {20, 20},
         {},
         {{{50, 50}}},
         {20, 20},
         {},
         {{{50, 50}, {0, 0}}}},
        {"a flow still 0 wide puts every child in its own row",
         "VFlow",
         {spacing(4)},
         {},
         {},
         {{{10, 5}}, {{10, 6}}},
         {0, 19},
         {},
         {{{10, 5}, {0, 4}}, {{10, 6}, {0, 13}}}},
    };
    for (const LayoutCase& c : cases) runCase(c);
}

TEST(Layout, FreeLayoutTakesTheLargestMinimalSizeAndMovesNothing) {
    Container root("root");
    root.layout(createLayout("Free"));
    root.userSize(vec2(100, 100));
    Leaf a;
    Leaf b;
    a.min = vec2(5, 7);
    b.min = vec2(9, 2);
    // The offset and the odd size are set by hand before the passes, so a layout that placed or
    // resized its children would overwrite them.
    a.parentOffset(vec2(3, 4));
    a.overrideSizeForFrame(vec2(1, 1));
    root.addChild(a);
    root.addChild(b);
    test::runLayoutPasses(root);
    // The largest minimum is taken per component: 9 from b and 7 from a. The user size of 100
    // plays no part.
    EXPECT_EQ(root.size(), vec2(9, 7));
    EXPECT_EQ(a.parentOffset(), vec2(3, 4));
    EXPECT_EQ(a.size(), vec2(1, 1));
    EXPECT_EQ(a.globalOffset(), vec2(3, 4));
}

TEST(Layout, FlowWrapsAtTheWidthOfThePreviousFrame) {
    Container root("root");
    root.layout(createLayout("VFlow"));
    root.layout()->configure({padding(1, 1), spacing(5)});
    root.userSize(vec2(50, 0));
    std::deque<Widget> kids(3);
    for (Widget& k : kids) {
        k.userSize(vec2(20, 5));
        root.addChild(k);
    }
    test::runLayoutPasses(root);  // the first frame starts 0 wide
    // At width 0 each child wraps into its own row with a spacing above it: 3 x (5 + 5) plus 2 of
    // padding is 32. The width becomes the user's 50, which the second frame then wraps at.
    EXPECT_EQ(root.size(), vec2(50, 32));
    test::runLayoutPasses(root);
    // Within 50, the first child covers x 1 to 21 and the second 26 to 46. The third would start
    // at 51, so it wraps to y = 1 + 5 + 5 = 11, and the height is 11 + 5 + 1 = 17.
    EXPECT_EQ(root.size(), vec2(50, 17));
    EXPECT_EQ(kids[0].parentOffset(), vec2(1, 1));
    EXPECT_EQ(kids[1].parentOffset(), vec2(26, 1));
    EXPECT_EQ(kids[2].parentOffset(), vec2(1, 11));
    // Expand places by the final width and the current sizes, and sets no size.
    root.overrideSizeForFrame(vec2(100, 17));
    kids[2].overrideSizeForFrame(vec2(40, 5));
    ExpandLayoutEvent expand;
    root.treeHandleEvent(expand);
    // At width 100 the third child fits behind the second, at 46 + 5 = 51, and ends at 91 even
    // with its new width of 40.
    EXPECT_EQ(kids[2].parentOffset(), vec2(51, 1));
    EXPECT_EQ(kids[2].size(), vec2(40, 5));
}

TEST(Layout, NestedTreeThroughThePasses) {
    // A vertical box holding a label-like leaf and a horizontal box with two leaves.
    Container root("root");
    root.layout(createLayout("VBox"));
    root.layout()->configure({padding(4, 4), spacing(2)});
    root.userSize(vec2(100, 0));
    Leaf title;
    title.min = vec2(30, 10);
    title.layoutAttribs("hexpand hfill");
    Container row("row");
    row.layout(createLayout("HBox"));
    row.layout()->configure({spacing(3)});
    row.layoutAttribs("hexpand hfill");
    Leaf left;
    left.min = vec2(10, 8);
    Leaf right;
    right.min = vec2(20, 12);
    right.layoutAttribs("hexpand hfill vexpand");
    root.addChild(title);
    root.addChild(row);
    row.addChild(left);
    row.addChild(right);
    // The row needs 10 + 3 + 20 = 33 by 12. The root takes its user width of 100 plus 8 of
    // padding, and its height is 10 + 2 + 12 + 8 = 32. In expand the row is widened to 100 first,
    // and only then can it share its own leftover, so the right leaf gets 100 - 10 - 3 = 87.
    test::runLayoutPasses(root);

    EXPECT_EQ(root.size(), vec2(108, 32));
    EXPECT_EQ(title.size(), vec2(100, 10));
    EXPECT_EQ(title.globalOffset(), vec2(4, 4));
    EXPECT_EQ(row.size(), vec2(100, 12));
    EXPECT_EQ(row.globalOffset(), vec2(4, 16));
    EXPECT_EQ(left.size(), vec2(10, 8));
    EXPECT_EQ(left.globalOffset(), vec2(4, 16));
    EXPECT_EQ(right.size(), vec2(87, 12));
    EXPECT_EQ(right.globalOffset(), vec2(17, 16));
}

struct WordCase {
    const char* text;
    bool hexpand, hfill, vexpand, vfill;
    const char* messages;
};

// Words are split at spaces only, so a comma or a tab becomes part of a word and makes it unknown.
// Matching is case-sensitive. An unknown word is reported and skipped, and the known ones around
// it still count.
TEST(Layout, AttributeWords) {
    const WordCase cases[] = {
        {"hexpand  hfill", true, true, false, false, ""},
        {" vfill vfill ", false, false, false, true, ""},
        {"", false, false, false, false, ""},
        {"vexpand hexpand", true, false, true, false, ""},
        {"hexpand,hfill", false, false, false, false,
         "BoxLayout: unknown layout attrib: 'hexpand,hfill'\n"},
        {"Hfill x vfill", false, false, false, true,
         "BoxLayout: unknown layout attrib: 'Hfill'\nBoxLayout: unknown layout attrib: 'x'\n"},
        {"hfill\tvfill", false, false, false, false,
         "BoxLayout: unknown layout attrib: 'hfill\tvfill'\n"},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.text);
        for (int axis = 0; axis < 2; ++axis) {
            // A fresh capture for each axis keeps the messages of the two parses apart. Both box
            // kinds report under the name BoxLayout.
            StderrCapture err;
            // Generic, because the two box layouts have attribute records of different types.
            const auto check = [&](const auto& a) {
                EXPECT_EQ(a.hexpand, c.hexpand);
                EXPECT_EQ(a.hfill, c.hfill);
                EXPECT_EQ(a.vexpand, c.vexpand);
                EXPECT_EQ(a.vfill, c.vfill);
            };
            if (axis == 0)
                check(HBoxLayout::parseLayoutAttribs(c.text));
            else
                check(VBoxLayout::parseLayoutAttribs(c.text));
            EXPECT_EQ(err.str(), c.messages);
        }
    }
    StderrCapture err;
    // A layered layout has no expanding, so a word that boxes accept is unknown here.
    const LayeredLayout::Attribs a = LayeredLayout::parseLayoutAttribs("vexpand hfill");
    EXPECT_TRUE(a.hfill);
    EXPECT_FALSE(a.vfill);
    EXPECT_EQ(err.str(), "LayeredLayout: unknown layout attrib: 'vexpand'\n");
}

// The word "oops" serves as a parse counter: each parse prints one message about it, so the
// captured text shows how often the attributes were read.
TEST(Layout, AttributesAreParsedOncePerChildAndLayoutKind) {
    Container hbox("h");
    hbox.layout(createLayout("HBox"));
    Container vbox("v");
    vbox.layout(createLayout("VBox"));
    Widget child;
    child.layoutAttribs("hexpand oops");
    hbox.addChild(child);
    {
        StderrCapture err;
        test::runLayoutPasses(hbox);
        test::runLayoutPasses(hbox);
        // Two frames with two passes each give a single message, so the later passes used the
        // record kept on the child.
        EXPECT_EQ(err.str(), "BoxLayout: unknown layout attrib: 'oops'\n");
    }
    EXPECT_NE(dynamic_cast<HBoxLayout::Attribs*>(child.layoutAttribsCache.get()), nullptr);

    // Another layout kind parses the text again and replaces the record.
    hbox.removeChild(child);
    vbox.addChild(child);
    {
        StderrCapture err;
        test::runLayoutPasses(vbox);
        EXPECT_EQ(err.str(), "BoxLayout: unknown layout attrib: 'oops'\n");
    }
    // The cached record's type tells which layout kind made it; a record of another kind cannot be
    // reused and is parsed anew.
    EXPECT_EQ(dynamic_cast<HBoxLayout::Attribs*>(child.layoutAttribsCache.get()), nullptr);
    EXPECT_NE(dynamic_cast<VBoxLayout::Attribs*>(child.layoutAttribsCache.get()), nullptr);

    // New text empties the cache, and the next pass reads it.
    child.layoutAttribs("vexpand vfill");
    vbox.userSize(vec2(0, 40));
    test::runLayoutPasses(vbox);
    // The child's height can only come from the new text: vfill with vexpand takes the full 40,
    // while without hfill the width stays 0.
    EXPECT_EQ(child.size(), vec2(0, 40));
}

TEST(Layout, ExpandParsesWhenMinimizeLeftNoRecord) {
    Container root("root");
    root.layout(createLayout("HBox"));
    Widget child;
    child.layoutAttribs("hexpand hfill");
    root.addChild(child);
    root.overrideSizeForFrame(vec2(30, 0));
    // Called directly with no minimize pass before it, so the child has no record yet and expand
    // has to make one itself. The forced width stands in for the size minimize would have set.
    root.layout()->expand(root);
    EXPECT_EQ(child.size(), vec2(30, 0));
}

TEST(Layout, RegistryNamesEveryLayoutExactly) {
    // The null pointer passed as second argument only carries the type L to the dynamic_cast and
    // is not dereferenced.
    const auto is = []<class L>(std::string_view name, L*) {
        std::unique_ptr<ILayout> l = createLayout(name);
        return l != nullptr && dynamic_cast<L*>(l.get()) != nullptr;
    };
    EXPECT_TRUE(is("Bin", static_cast<BinLayout*>(nullptr)));
    EXPECT_TRUE(is("VBox", static_cast<VBoxLayout*>(nullptr)));
    EXPECT_TRUE(is("HBox", static_cast<HBoxLayout*>(nullptr)));
    EXPECT_TRUE(is("Layered", static_cast<LayeredLayout*>(nullptr)));
    EXPECT_TRUE(is("Free", static_cast<FreeLayout*>(nullptr)));
    EXPECT_TRUE(is("Ghost", static_cast<GhostLayout*>(nullptr)));
    EXPECT_TRUE(is("VFlow", static_cast<VFlowLayout*>(nullptr)));
    // Registering another layout breaks this count, a reminder to add its name to the list above.
    EXPECT_EQ(layoutRegistry().size(), 7u);
    for (const char* name : {"hbox", "Box", "", "HBox "}) EXPECT_EQ(createLayout(name), nullptr);
    // Each lookup makes a new layout with default fields.
    auto a = createLayout("HBox");
    // Changing one layout must not show in the next lookup, which it would if the registry handed
    // out a shared object.
    static_cast<HBoxLayout&>(*a).spacing = 3;
    EXPECT_EQ(static_cast<HBoxLayout&>(*createLayout("HBox")).spacing, 0.0f);
}

TEST(Layout, ConfigureReadsKnownKeysInOrder) {
    HBoxLayout box;
    // Parameters are applied in order, so the later spacing of 7 wins over 1. Integers are
    // accepted where floats are wanted, and the unknown key "colour" is passed over without an
    // error.
    box.configure({spacing(1), assign("spacing", Value::makeInt(7)),
                   assign("padding", two(Value::makeInt(2), num(3.5f))), assign("colour", num(1)),
                   attribs("hexpand"), attribs("vfill")});
    EXPECT_EQ(box.spacing, 7.0f);
    EXPECT_EQ(box.padding, vec2(2, 3.5f));
    // A later "attribs" replaces the record as a whole.
    EXPECT_FALSE(box.defaultAttribs.hexpand);
    EXPECT_TRUE(box.defaultAttribs.vfill);

    VFlowLayout flow;
    flow.configure({padding(1, 2), spacing(3), attribs("hfill")});
    EXPECT_EQ(flow.padding, vec2(1, 2));
    EXPECT_EQ(flow.spacing, 3.0f);

    BinLayout bin;
    bin.configure({padding(4, 5), spacing(9)});
    EXPECT_EQ(bin.padding, vec2(4, 5));
    bin.parseChildAttribs("hexpand");  // ignored

    LayeredLayout layered;
    layered.configure({attribs("hfill")});
    EXPECT_TRUE(layered.defaultAttribs.hfill);
    layered.parseChildAttribs("vfill");
    // Parsing a child's text as attributes replaces the whole defaults record here too, so hfill
    // is lost when only vfill is named.
    EXPECT_FALSE(layered.defaultAttribs.hfill);
    EXPECT_TRUE(layered.defaultAttribs.vfill);
}

// One bad value for each known key, with a pair whose second part is text as the less obvious one.
// Each must throw instead of falling back to a default.
TEST(Layout, ConfigureRefusesValuesOfTheWrongKind) {
    const std::vector<std::vector<PropAssign>> bad = {
        {assign("padding", num(1))},
        {assign("padding", two(num(1), text("x")))},
        {assign("spacing", text("wide"))},
        {assign("attribs", num(1))},
    };
    for (const auto& params : bad) {
        HBoxLayout box;
        EXPECT_THROW(box.configure(params), ConfigValueException) << params[0].name;
    }
    try {
        VFlowLayout flow;
        flow.configure({assign("spacing", text("wide"))});
        // Reached only if nothing was thrown; without it the test would pass unnoticed, since the
        // message is checked in the handler alone.
        FAIL();
    } catch (const ConfigValueException& e) {
        EXPECT_NE(std::string(e.what()).find("'spacing'"), std::string::npos) << e.what();
    }
}

// The tree mixes box and layered rows, so the attribute records of both kinds are in play. The
// first frame has to run before the counter exists, because it allocates those records; the two
// counted frames must then reuse them.
TEST(Layout, AWarmFrameOfBoxesAllocatesNothing) {
    Container root("root");
    root.layout(createLayout("VBox"));
    root.layout()->configure({spacing(2), attribs("hexpand hfill")});
    std::deque<Container> rows;
    // Both deques keep their elements in place as they grow, which the references given to
    // addChild rely on.
    std::deque<Leaf> leaves;
    for (int r = 0; r < 4; ++r) {
        Container& row = rows.emplace_back("row");
        row.layout(createLayout(r % 2 ? "HBox" : "Layered"));
        root.addChild(row);
        for (int i = 0; i < 5; ++i) {
            Leaf& l = leaves.emplace_back();
            l.min = vec2(static_cast<float>(i + 1), 3);
            l.layoutAttribs("hfill");
            row.addChild(l);
        }
    }
    root.userSize(vec2(333, 0));
    test::runLayoutPasses(root);  // the attribute records are made here
    qk::test::AllocationCounter scope;
    test::runLayoutPasses(root);
    test::runLayoutPasses(root);
    EXPECT_EQ(scope.count(), 0);
}

}  // namespace
}  // namespace qk::lumera
