/*
 * Drives a GuiContext through whole frames and checks its tree, names, properties, layout order,
 * errors and allocations. A configuration is set first; begin builds the widgets it declares, the
 * body retrieves widgets and opens containers, end attaches them and runs hooks, layout and time
 * update, and render draws. Scopes and containers opened in a body must be closed before end,
 * which otherwise raises. Results are read from the tree itself, from the renderer's recorded
 * calls, or from traceLog, a global that the Tracer widgets write to. Since widgets exist only
 * once a frame has begun, tests run or begin a frame before they set a Tracer's flags.
 */
#include "qk/lumera/Context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ContextFakes.hpp"
#include "qk/core/File.hpp"
#include "qk/lumera/ConfigLinker.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "support/AllocationCounter.hpp"
#include "support/TempDir.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;
using test::FrameDriver;
using test::traceLog;
using test::Tracer;
using ::testing::HasSubstr;

// Fixture for tests that need a running frame cycle. GoogleTest makes a new fixture for each test,
// but traceLog is a global and would carry lines over, so SetUp clears it.
class Frames : public ::testing::Test {
protected:
    // The factory must know Tracer, WindowStub and NoChildren before a configuration that names
    // them is built; one registration serves the whole suite.
    static void SetUpTestSuite() { test::registerContextFakes(); }
    void SetUp() override { traceLog.clear(); }

    // A frame whose body runs under ::testing::internal::CaptureStdout; what it printed.
    std::string quietFrame(const std::function<void(GuiContext&)>& body) {
        ::testing::internal::CaptureStdout();
        // GoogleTest allows one stdout capture at a time. If the body throws, the capture has to
        // be closed before the exception goes on, or the next quietFrame of the same test would
        // abort.
        try {
            d.frame(body);
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            throw;
        }
        return ::testing::internal::GetCapturedStdout();
    }

    // d.gui is the same object that gui() returns, so code that reaches for the program's context,
    // such as fontMngr(), meets the one driven here.
    FrameDriver d;
};

// Covers the way from a file to widgets: the name is looked up in the mounted directories in turn,
// the text becomes a configuration, and the first frame builds the tree from it.
TEST_F(Frames, AConfigurationLoadedFromAMountedDirectoryRunsItsFrames) {
    qktest::TempDir dir;
    qktest::TempDir::write(dir.path() + "/gui.cfg",
                           "new WindowStub main { new Tracer glview; }\nnew Tracer .status;");
    std::filesystem::create_directory(dir.path() + "/sub");
    d.gui.setVfsRoot(dir.path() + "/sub");  // holds nothing: the second mount has the file
    d.gui.mountDir(dir.path());
    ::testing::internal::CaptureStdout();
    // Loading works before a frame has begun; it needs just the mounts made above.
    d.useConfig(loadGuiConfig("gui.cfg"));
    d.frame();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Creating widget: WindowStub\nCreating widget: Tracer\nCreating widget: Tracer\n");
    ASSERT_NE(d.gui.root(), nullptr);
    // ".status" is written after the closing brace and with a leading dot, and it stands beside
    // main at the top level. Nodes declared with "new" are marked retained, which is why they stay
    // without being retrieved.
    EXPECT_EQ(d.gui.root()->dump(""),
              "\n  retained qk.lumera.test.WindowStub\n    retained qk.lumera.test.Tracer\n"
              "  retained qk.lumera.test.Tracer");
    // Built once: later frames of the same configuration keep the widgets.
    IWidget* glview = d.gui.root()->find("main.glview");
    d.frame();
    EXPECT_EQ(d.gui.root()->find("main.glview"), glview);
    EXPECT_EQ(glview->parent(), d.gui.root()->find("main"));
}

// scopedName joins the pushed scopes and the name with dots. A leading dot in the name means the
// top level: the scopes are ignored and the dot is dropped, so ".x.y" under main and inner gives
// "x.y". An empty scope adds neither text nor a dot.
TEST_F(Frames, ScopedNames) {
    struct Case {
        std::vector<std::string> scopes;
        std::string name, full;
    };
    const Case cases[] = {
        {{}, "frame", "frame"},
        {{"main"}, "frame", "main.frame"},
        {{"main"}, ".frame", "frame"},
        {{"main"}, "frame.closeClicked", "main.frame.closeClicked"},
        {{"main", "inner"}, "x", "main.inner.x"},
        {{"main", "inner"}, ".x.y", "x.y"},
        {{"", "main"}, "x", "main.x"},
    };
    for (const Case& c : cases) {
        // Scopes nest in the order pushed. The loop below pops as many as were pushed, so that the
        // next case starts from the top again.
        for (const std::string& s : c.scopes) d.gui.pushNameScope(s);
        char buffer[GuiContext::nameBufferSize];
        EXPECT_EQ(d.gui.scopedName(c.name, buffer), c.full) << c.name;
        for (std::size_t i = 0; i < c.scopes.size(); ++i) d.gui.popNameScope();
        EXPECT_EQ(d.gui.scope(), "");
    }
    // A name fills the buffer to the last character; one more raises.
    char buffer[GuiContext::nameBufferSize];
    // Without a scope the whole buffer is there for the name: 256 characters fit, 257 raise.
    EXPECT_EQ(d.gui.scopedName(std::string(256, 'n'), buffer).size(), 256u);
    d.gui.pushNameScope("main");
    // The scope counts too: "main" and its dot take 5 characters, so a name of 251 makes exactly
    // 256 and one of 252 makes 257.
    EXPECT_EQ(d.gui.scopedName(std::string(251, 'n'), buffer).size(), 256u);
    const std::string tooLong = "Preallocated buffer is too small in qk.utils.Memory.append";
    EXPECT_EQ(errorMessage([&] { d.gui.scopedName(std::string(252, 'n'), buffer); }), tooLong);
    d.gui.popNameScope();
    EXPECT_EQ(errorMessage([&] { d.gui.scopedName(std::string(257, 'n'), buffer); }), tooLong);
    // The two refused names left the scope stack as it was: one pop emptied it, and a further pop
    // raises.
    EXPECT_THAT(errorMessage([&] { d.gui.popNameScope(); }), HasSubstr("no name scope is pushed"));
}

// The two widgets called "frame" differ only in their place, so the node found shows which scope
// was used.
TEST_F(Frames, NamedRetrievalsResolveInTheScope) {
    d.useConfig("new WindowStub main { new Tracer frame; } new Tracer frame; new Tracer other;");
    quietFrame([](GuiContext& g) {
        g.pushNameScope("main");
        Tracer& inMain = g.retrieveWidget<Tracer>("frame");
        Tracer& top = g.retrieveWidget<Tracer>(".frame");
        EXPECT_EQ(inMain.treeNode, &g.root()->get("main.frame"));
        EXPECT_EQ(top.treeNode, &g.root()->get("frame"));
        // The current node follows the last successful retrieval, here the top-level frame.
        EXPECT_EQ(g.currentNode(), top.treeNode);
        // "other" exists at the top level, yet it is not found: a lookup in a scope does not go on
        // to the outer ones.
        EXPECT_THAT(errorMessage([&] { g.retrieveWidget<Tracer>("other"); }),
                    HasSubstr("The name 'other' was not found in the 'main' namespace"));
        // A name too long for the buffer fails while it is being joined, with the buffer's message
        // and not the "not found" one.
        EXPECT_EQ(errorMessage([&] { g.retrieveWidget<Tracer>(std::string(300, 'x')); }),
                  "Preallocated buffer is too small in qk.utils.Memory.append");
        // The scope has to be popped inside the body, as end raises when one is still pushed.
        g.popNameScope();
    });
}

// The call site of these retrievals is the same line whatever the index.
Tracer& unnamed(GuiContext& g, int index) { return g.retrieveWidget<Tracer>("", index); }

// A widget without a name is recognised from frame to frame by where it is retrieved, its type and
// the index, looked up under the node it belongs to. The index tells apart several retrievals made
// by one line, as in a loop.
TEST_F(Frames, UnnamedRetrievalsAreKeyedByCallSiteTypeAndIndex) {
    d.useConfig("new Group main;");
    Tracer* first = nullptr;
    Tracer* second = nullptr;
    const std::string out = quietFrame([&](GuiContext& g) {
        // Gives the unnamed widgets a predecessor; they become siblings of this one, not its
        // children, because it is never opened.
        g.retrieveWidget<Group>("main");
        first = &unnamed(g, 1);
        second = &unnamed(g, 2);
    });
    EXPECT_EQ(out, "Creating widget: Group\nCreating widget: Tracer\nCreating widget: Tracer\n");
    EXPECT_NE(first, second);
    // Outside any container they are siblings of the widget retrieved before: top-level here.
    EXPECT_EQ(first->treeNode->parent, d.gui.root());
    EXPECT_EQ(second->treeNode->parent, d.gui.root());
    // Their parent node is the root, which has no widget of its own, so the widget's parent is
    // null although the node's is not.
    EXPECT_EQ(first->parent(), nullptr);
    // The same retrievals in the next frame give the same widgets; no widget is made again.
    EXPECT_EQ(quietFrame([&](GuiContext& g) {
                  EXPECT_EQ(&unnamed(g, 1), first);
                  EXPECT_EQ(&unnamed(g, 2), second);
                  // Another call site of the same type and index is another widget.
                  EXPECT_NE(&g.retrieveWidget<Tracer>("", 1), first);
              }),
              "Creating widget: Tracer\n");
    // In an open container they are its children, and the next retrieval after the close is
    // a sibling of the container.
    Tracer* inside = nullptr;
    Tracer* after = nullptr;
    quietFrame([&](GuiContext& g) {
        Group& main = g.retrieveWidget<Group>("main");
        // openWith opens the container, runs the body and closes it again, so the retrieval after
        // it is back at the level of main.
        main.openWith([&] { inside = &unnamed(g, 1); });
        after = &unnamed(g, 3);
        EXPECT_EQ(inside->parent(), &main);
        EXPECT_EQ(inside->treeNode->parent, main.treeNode);
    });
    // Call site, type and index equal those of first; the different parent node alone makes this
    // another widget.
    EXPECT_NE(inside, first) << "a node of its own under the container";
    EXPECT_EQ(after->treeNode->parent, d.gui.root());
}

// "panel;" without "new" declares a name and no widget: the widget is made at its first retrieval
// and takes part only in frames that retrieve it. The unnamed widget follows the same rule at the
// top level.
TEST_F(Frames, AWidgetNotRetrievedGetsNoLayoutAndNoRendering) {
    d.useConfig("new Tracer main { panel; }");
    Tracer* panel = nullptr;
    Tracer* loose = nullptr;
    quietFrame([&](GuiContext& g) {
        panel = &g.retrieveWidget<Tracer>("main.panel");
        loose = &unnamed(g, 1);  // a top-level widget of its own
    });
    // Set after the first frame, because neither widget existed before it. main keeps logFrames
    // off, so that a line in the log can come only from these two.
    for (Tracer* p : {panel, loose}) p->logFrames = true;
    // The widgets handed to the renderer, in drawing order.
    const auto drawn = [&] {
        std::vector<const Widget*> out;
        for (const auto& c : d.renderer.callsOf(test::Op::HandleWidget)) out.push_back(c.widget);
        return out;
    };
    traceLog.clear();
    d.renderer.clearLog();
    quietFrame([&](GuiContext& g) {
        g.retrieveWidget<Tracer>("main.panel");
        unnamed(g, 1);
    });
    EXPECT_EQ(panel->parent(), d.gui.root()->find("main"));
    EXPECT_NE(std::count(traceLog.begin(), traceLog.end(), "panel minimize"), 0);
    // main, its panel and the loose widget.
    EXPECT_EQ(drawn().size(), 3u);
    // Neither is retrieved now: the panel is detached, the loose one is out of the frame.
    traceLog.clear();
    d.renderer.clearLog();
    quietFrame([](GuiContext&) {});
    EXPECT_EQ(panel->parent(), nullptr);
    EXPECT_EQ(traceLog, std::vector<std::string>{});
    // main was declared with "new", so it is drawn although nothing retrieved it.
    EXPECT_EQ(drawn(), std::vector<const Widget*>{asWidget(d.gui.root()->find("main"))});
}

// A node made while retained mode is on stays in use in later frames, while one made with the mode
// off has to be retrieved again in each frame. The mode is a switch on the context and applies
// until disableRetained.
TEST_F(Frames, ARetainedRetrievalStaysInTheFrameWithoutBeingRetrievedAgain) {
    d.useConfig("new Group main; new Group side;");
    Tracer* kept = nullptr;
    Tracer* plain = nullptr;
    quietFrame([&](GuiContext& g) {
        g.enableRetained();
        Group& main = g.retrieveWidget<Group>("main");
        main.openWith([&] { kept = &unnamed(g, 1); });
        g.disableRetained();
        g.retrieveWidget<Group>("side").openWith([&] { plain = &unnamed(g, 2); });
    });
    EXPECT_TRUE(kept->treeNode->retained && kept->treeNode->used);
    EXPECT_FALSE(plain->treeNode->retained);
    // Nothing is retrieved in this frame, so whatever is still in use afterwards is there because
    // it is retained.
    quietFrame([](GuiContext&) {});
    EXPECT_TRUE(kept->treeNode->used);
    EXPECT_EQ(kept->parent(), d.gui.root()->find("main")) << "attached at the end of the frame";
    EXPECT_FALSE(plain->treeNode->used);
    // side itself remains, being declared with "new"; just the plain child is detached from it.
    EXPECT_EQ(plain->parent(), nullptr);
    // Retrieved again in retained mode: the same widget, not attached a second time.
    quietFrame([&](GuiContext& g) {
        g.enableRetained();
        g.retrieveWidget<Group>("main").openWith([&] { EXPECT_EQ(&unnamed(g, 1), kept); });
        g.disableRetained();
    });
    const auto& children = dynamic_cast<Group&>(*d.gui.root()->find("main")).children();
    // Exactly one entry: a retained widget is attached at the end of the frame and here also
    // retrieved, and the two must not add it twice.
    EXPECT_EQ(children, std::vector<IWidget*>{kept});
}

// Fixes the order of the work in end. A change in it shows as a different log, even where the
// final layout would come out the same.
TEST_F(Frames, EndAttachesThenRunsTheHooksTheLayoutAndTheTimeUpdate) {
    d.useConfig("new Tracer main { new Tracer a; new Tracer b; }");
    quietFrame([](GuiContext&) {});
    for (std::string_view n : {"main", "main.a", "main.b"})
        dynamic_cast<Tracer&>(*d.gui.root()->find(n)).logFrames = true;
    traceLog.clear();
    d.begin();
    // The clock moves between begin and end, so the update in end reports 0.25 s as 250 ms.
    d.clock.advance(0.25);
    d.end();
    d.render();
    // "in main" in the hook lines proves that the children were attached before the hooks ran.
    // Tracer logs minimize and time on the way up, hence children first, and expand, offsets and
    // render on the way down, hence parents first: sizes are gathered from the leaves and then
    // handed out from the top.
    EXPECT_EQ(traceLog, (std::vector<std::string>{
                            "main frame-end in -", "a frame-end in main", "b frame-end in main",
                            "a minimize", "b minimize", "main minimize",  //
                            "main expand", "a expand", "b expand",        //
                            "main offsets", "a offsets", "b offsets",     //
                            "a time 250 ms", "b time 250 ms", "main time 250 ms", "main render",
                            "a render", "b render"}));
}

// The first begin sets the starting point, so the first update gives 0.5 s. The second counts from
// the previous update and includes the pause between the frames: 0.125 + 0.25 = 0.375 s.
TEST_F(Frames, TheFirstTimeUpdateCountsFromTheFirstBegin) {
    d.useConfig("new Tracer main;");
    ::testing::internal::CaptureStdout();
    d.begin();
    ::testing::internal::GetCapturedStdout();
    // begin has already built the tree, so main can be found before end runs.
    auto& main = dynamic_cast<Tracer&>(*d.gui.root()->find("main"));
    main.logFrames = true;
    d.clock.advance(0.5);
    d.end();
    d.clock.advance(0.125);  // between frames: part of the next period
    d.begin();
    d.clock.advance(0.25);
    d.end();
    std::vector<std::string> times;
    // logFrames also writes hooks, layout and rendering; only the time lines matter here.
    std::copy_if(traceLog.begin(), traceLog.end(), std::back_inserter(times),
                 [](const std::string& l) { return l.find("time") != std::string::npos; });
    EXPECT_EQ(times, (std::vector<std::string>{"main time 500 ms", "main time 375 ms"}));
}

// The part of a path after its last dot is the property and the rest names the widget, both
// resolved in the current scope. "frame.closeClicked" in main is thus closeClicked of the widget
// main.frame, which is a sub-widget of the window and not a node of the configuration.
TEST_F(Frames, PropertiesByScopedPathAndTheirErrors) {
    d.useConfig("new WindowStub main;");
    quietFrame([](GuiContext& g) {
        g.pushNameScope("main");
        EXPECT_FALSE(g.getProperty<bool>("frame.closeClicked"));
        g.setProperty<bool>("showCursor", true);  // on main itself: "main.showCursor"
        g.setProperty<std::string>("frame.title", "Travane");
        g.popNameScope();
    });
    auto& shell = dynamic_cast<test::WindowStub&>(*d.gui.root()->find("main"));
    EXPECT_TRUE(shell.showCursor);
    EXPECT_EQ(shell.frame->title, "Travane");
    // Written to the field directly, since setProperty refuses this property as read-only (the
    // last case below).
    shell.frame->closeClicked = true;
    // Outside a frame: scopes and properties work between frames as well.
    d.gui.pushNameScope("main");
    EXPECT_TRUE(d.gui.getProperty<bool>("frame.closeClicked"));
    const std::string stub = widgetClassName(*shell.frame);
    struct Case {
        std::function<void()> access;
        std::string message;
    };
    GuiContext& g = d.gui;
    // One case for each way an access fails: no widget part left after the leading dot, an unknown
    // widget (read and written), an unknown property, a wrong type, and a write to a read-only
    // property. The messages are compared whole.
    const Case cases[] = {
        {[&] { g.getProperty<bool>(".closeClicked"); }, "'closeClicked' is not a valid property"},
        {[&] { g.getProperty<bool>("nowhere.x"); },
         "getProperty: could not locate widget 'main.nowhere'"},
        {[&] { g.setProperty<bool>("nowhere.x", true); },
         "getProperty: could not locate widget 'main.nowhere'"},
        {[&] { g.getProperty<bool>("frame.nope"); }, "Unable to find property 'nope' in a " + stub},
        {[&] { g.getProperty<std::int32_t>("frame.closeClicked"); },
         "Proprty 'closeClicked' is a bool, not a int32"},
        {[&] { g.setProperty<bool>("frame.closeClicked", false); },
         "Proprty 'closeClicked' is read-only"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorMessage(c.access), c.message);
    d.gui.popNameScope();
}

// Type definitions are looked up by exact name, upper and lower case included, and the first of
// two equal names wins. The overlay is the top-level widget called "overlay"; without one, all
// three ways to reach it raise the same message.
TEST_F(Frames, TypeDefinitionsAndTheOverlay) {
    d.useConfig(
        "widget Panel { size = 1 1; } widget Panel { size = 2 2; } widget Other { }"
        "new Group main;");
    quietFrame([](GuiContext&) {});
    const WidgetTypeSpec& panel = d.gui.getWidgetTypeSpec("Panel");
    EXPECT_EQ(&panel, d.config()->types[0].get()) << "the first definition of the name";
    EXPECT_EQ(errorMessage([&] { d.gui.getWidgetTypeSpec("panel"); }),
              "Custom widget 'panel' not defined in the config");
    const std::string noOverlay = "The name 'overlay' was not found in the '' namespace";
    // Made outside the tree, so it has no parent until addToOverlay gives it one.
    auto popup = makeWidget<Tracer>();
    EXPECT_EQ(errorMessage([&] { d.gui.overlay(); }), noOverlay);
    EXPECT_EQ(errorMessage([&] { d.gui.addToOverlay(*popup); }), noOverlay);
    EXPECT_EQ(errorMessage([&] { d.gui.openOverlay(); }), noOverlay);

    d.useConfig("new Group main; new Group overlay;");
    quietFrame([&](GuiContext& g) {
        g.addToOverlay(*popup);
        // Works like opening any container: what is retrieved until close becomes its child, and
        // the close is needed before the frame ends.
        g.openOverlay();
        Tracer& item = unnamed(g, 1);
        g.close();
        EXPECT_EQ(item.parent(), &g.overlay());
        EXPECT_EQ(popup->parent(), &g.overlay());
    });
}

// widgetsAt lists the widgets under a point with the frontmost first. Siblings drawn later come
// earlier, and a widget that draws after its children comes before them.
TEST_F(Frames, TheHitListFollowsTheDrawingOrderReversed) {
    d.useConfig(
        "new Tracer root { new Tracer a { new Tracer a1; } new Tracer b; }"
        "new Tracer second;");
    quietFrame([](GuiContext&) {});
    const auto tracer = [&](std::string_view n) -> Tracer& {
        return dynamic_cast<Tracer&>(*d.gui.root()->find(n));
    };
    tracer("root").place(0, 0, 100, 100);
    tracer("root.a").place(10, 10, 40, 40);
    tracer("root.a.a1").place(5, 5, 10, 10);  // (15, 15) to (25, 25) in the window
    tracer("root.b").place(30, 30, 40, 40);
    tracer("second").place(0, 0, 200, 200);  // behind root, wherever root is
    // A second frame is needed for the new places and sizes to become the window offsets that the
    // hit test uses.
    quietFrame([](GuiContext&) {});
    const auto hits = [&](vec2 p) {
        WidgetList out;
        d.gui.widgetsAt(p, out);
        std::string names;
        for (const WidgetRef& w : out) names += dynamic_cast<Tracer&>(*w).name() + " ";
        return names;
    };
    struct Case {
        bool rootAfter, aAfter;
        vec2 point;
        std::string hits;
    };
    // In the window a covers 10 to 50 and b 30 to 70, so (35, 35) lies in both and b, drawn later,
    // comes first. second also covers the points inside root but is not listed there: the list
    // stays within the frontmost top-level widget that is hit. Right edges are exclusive, so (100,
    // 5) misses root, which is 100 wide, and falls to second.
    const Case cases[] = {
        {false, false, vec2(20, 20), "a1 a root "}, {false, false, vec2(35, 35), "b a root "},
        {true, false, vec2(35, 35), "root b a "},   {false, true, vec2(20, 20), "a a1 root "},
        {true, true, vec2(20, 20), "root a a1 "},   {false, false, vec2(99, 99), "root "},
        {false, false, vec2(150, 150), "second "},  {false, false, vec2(100, 5), "second "},
        {false, false, vec2(250, 5), ""},
    };
    for (const Case& c : cases) {
        // Both flags are set anew in each case, so none carries over to the next.
        tracer("root").drawsAfterChildren = c.rootAfter;
        tracer("root.a").drawsAfterChildren = c.aAfter;
        EXPECT_EQ(hits(c.point), c.hits) << c.point.x << "," << c.point.y;
    }
}

TEST_F(Frames, TheProgramsFontManagerReadsFacesThroughTheMountedFolder) {
    qktest::TempDir empty;
    d.gui.setVfsRoot(empty.path());
    // The failed attempt must leave nothing behind: after the mount the same face and size load
    // normally.
    EXPECT_THROW(fontMngr().getFont("verdana.ttf", 17), qk::FileException);
    d.gui.mountDir(QK_TEST_FONTS);
    Font& f = fontMngr().getFont("verdana.ttf", 17);
    // The same face and size give the same Font object, so callers share it.
    EXPECT_EQ(&fontMngr().getFont("verdana.ttf", 17), &f);
    EXPECT_EQ(f.size(), 17);
    EXPECT_GT(f.textWidth("Travane"), 0);
}

// Faults of the frame cycle -----------------------------------------------------------------

TEST(Context, ANewContextHoldsNothingAndHasSeenNoMouse) {
    // A context of its own and not the fixture's, which has a driver attached.
    GuiContext g;
    EXPECT_FALSE(g.mousePos().isValid());
    EXPECT_EQ(g.root(), nullptr);
    EXPECT_EQ(g.config(), nullptr);
    EXPECT_FALSE(g.retained());
    EXPECT_EQ(g.scope(), "");
    EXPECT_TRUE(g.focusChain().empty() && g.hovered().empty());
    EXPECT_TRUE(g.globalHandlers.empty());
    // Opening and retrieving work on the current frame, so both raise before the first begin.
    EXPECT_THAT(errorMessage([&] { g.openCurrent(""); }), HasSubstr("no frame has begun"));
    EXPECT_THAT(errorMessage([&] { g.retrieveWidget<Dummy>(); }), HasSubstr("no frame has begun"));
}

TEST_F(Frames, BeginWithoutAConfigurationRaises) {
    EXPECT_THAT(errorMessage([&] { d.begin(); }), HasSubstr("there is no GUI configuration"));
    // Null passed straight to begin is refused too, and neither attempt leaves a tree behind.
    EXPECT_THROW(d.gui.begin(nullptr), LumeraException);
    EXPECT_EQ(d.gui.root(), nullptr);
    // The program's own context is there without anything installed.
    EXPECT_EQ(&gui(), &d.gui);
}

// A node keeps the type of its first widget. d gets its widget from the configuration, while e is
// a bare name whose widget the factory has to make.
TEST_F(Frames, ANodeWithAWidgetOfAnotherTypeRaisesNamingBoth) {
    d.useConfig("new Dummy d; e;");
    quietFrame([&](GuiContext& g) {
        EXPECT_EQ(errorMessage([&] { g.retrieveWidget<Group>("d"); }),
                  "retrieveWidget: the widget of 'd' is a qk.lumera.Dummy, not a qk.lumera.Group");
        // Retained mode goes through the same type check: the matching type is accepted and the
        // other one raises.
        g.enableRetained();
        g.retrieveWidget<Dummy>("d");
        EXPECT_THAT(errorMessage([&] { g.retrieveWidget<Tracer>("d"); }),
                    HasSubstr("is a qk.lumera.Dummy, not a qk.lumera.test.Tracer"));
        g.disableRetained();
    });
    // A type the factory does not know is named.
    struct Unregistered : Widget {};
    // e has no widget yet, so this retrieval asks the factory by type name, and the factory has no
    // such entry.
    quietFrame([&](GuiContext& g) {
        EXPECT_THAT(errorMessage([&] { g.retrieveWidget<Unregistered>("e"); }),
                    HasSubstr("Unknown widget type 'Unregistered'"));
    });
}

// The error appears in two places: when a frame has to put a configured child into the widget, and
// when the program opens it by hand. The second configuration leaves out the child so that its
// frame can run at all.
TEST_F(Frames, AMissingChildContainerRaisesNamingClassAndSubName) {
    d.useConfig(std::string(test::noChildrenDefinition) +
                "new NoChildren shut { new Dummy inner; } new Group g;");
    EXPECT_THAT(errorMessage([&] { quietFrame([](GuiContext&) {}); }),
                HasSubstr("a qk.lumera.test.NoChildren has no child container ''"));
    d.useConfig(std::string(test::noChildrenDefinition) + "new NoChildren shut; new Group g;");
    quietFrame([&](GuiContext& g) {
        auto& shut = g.retrieveWidget<test::NoChildren>("shut");
        EXPECT_THAT(errorMessage([&] { shut.open(""); }),
                    HasSubstr("a qk.lumera.test.NoChildren has no child container ''"));
        auto& group = g.retrieveWidget<Group>("g");
        // The default container, named "", exists in a Group; a named one such as "body" does not.
        EXPECT_THAT(errorMessage([&] { group.open("body"); }),
                    HasSubstr("a qk.lumera.Group has no child container 'body'"));
        // Nothing was left open by the refused opens.
        EXPECT_THAT(errorMessage([&] { g.close(); }), HasSubstr("no container is open"));
    });
}

// The nested main makes a leftover visible: with the scope still pushed, "main" would resolve to
// main.main and not to the top-level widget.
TEST_F(Frames, AFrameEndingWithAScopeOrContainerOpenRaisesAndTheNextIsNotShifted) {
    d.useConfig("new Group main { new Group main; }");
    quietFrame([](GuiContext&) {});
    d.begin();
    d.gui.pushNameScope("main");
    // In the scope main this is main.main; it is left open on purpose, together with the scope.
    d.gui.retrieveWidget<Group>("main").open("");
    const std::string message = errorMessage([&] { d.end(); });
    EXPECT_THAT(message, HasSubstr("the name scope 'main' (1 pushed) and 1 container ('main')"));
    EXPECT_THAT(message, HasSubstr("still open at the end of the frame"));
    // The next frame starts from the top: "main" is the top-level one again, and an unnamed
    // widget goes beside it, not into the container left open.
    quietFrame([&](GuiContext& g) {
        EXPECT_EQ(g.retrieveWidget<Group>("main").treeNode, &g.root()->get("main"));
        EXPECT_EQ(unnamed(g, 1).treeNode->parent, g.root());
    });
}

// Holds the context to a frame cycle that reuses its storage. Whatever else might allocate, such
// as the renderer's log, the queued input and the first growth of lists, is kept out of the count.
TEST_F(Frames, AWarmFrameWithoutPropertyAccessAllocatesNothing) {
    // Widgets that keep no log of their own: what is counted is the context's.
    std::string text = "new Group main { new Dummy frame { size = 50 50; } new Dummy glview; }";
    // Forty more top-level widgets: an allocation made per node would show up as a large count.
    for (int i = 0; i < 40; ++i) text += " new Dummy p" + std::to_string(i) + ";";
    d.useConfig(text);
    // The recording renderer gets its room in advance, so its own lists do not grow while
    // counting.
    d.renderer.calls.reserve(4096);
    d.renderer.styles.reserve(4096);
    test::InputInjector in(d.gui);
    int step = 0;
    const auto frame = [&] {
        // The window queues a move between frames; begin delivers it.
        in.move(5 + step % 2, 5);
        ++step;
        qk::test::AllocationCounter counter;
        d.begin();
        d.gui.pushNameScope("main");
        d.gui.retrieveWidget<Dummy>("frame");
        d.gui.popNameScope();
        d.end();
        d.render();
        // Read before the log is cleared and before the test macros do work of their own.
        const long allocations = counter.count();
        d.renderer.clearLog();
        return allocations;
    };
    // Warm: the tree is built, the lists of the widgets under the cursor have their room.
    ::testing::internal::CaptureStdout();
    // The first of these builds the tree and prints the creation lines; the others let the reused
    // lists reach their full size.
    for (int i = 0; i < 3; ++i) frame();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(frame(), 0);
    // Shows that the moves were really delivered: (5, 5) lies in the 50 by 50 frame and in main
    // around it, so the zero counts include hit testing.
    EXPECT_EQ(d.gui.hovered().size(), 2u) << "the moves met the frame and main";
}

}  // namespace
}  // namespace qk::lumera
