/*
 * Checks an angle dial in two parts: how points, drags, configuration settings and faulty
 * definitions bear on its values, and then which OpenGL calls it makes. The first fixture loads a
 * configuration with one dial and runs frames in which injected pointer input reaches it. The
 * second builds on the first and adds a recording OpenGL, so that a direct call to drawDial can be
 * read back as a list of calls. The dial exists once a configuration is set and a frame has run,
 * which the base fixture's constructor sees to. Input given to the injector is followed by a frame
 * before the expectations look at its result.
 */
#include "qk/lumera/widgets/Angle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qk/lumera/backend/gl/Widgets.hpp"
#include "qk/lumera/widgets/ViewportDefinitions.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::capturedStdout;
using test::FrameDriver;
using test::InputInjector;
using Call = qk::zof::RecordingGL::Call;

// Stands for a limit that is not set: the dial's min and max default to NaN, and a NaN limit does
// not clamp.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A 100 x 100 dial at the window's origin: its centre is at (50, 50).
class Angles : public ::testing::Test {
protected:
    Angles() { use(""); }
    // Starts over with a new dial, so settings made on an earlier one are gone. The viewport
    // definitions come first because a dial needs a definition that exposes a viewport as glView.
    void use(std::string_view settings) {
        d.useConfig(test::viewportDefinitions() + " new Angle dial { size = 100 100; " +
                    std::string(settings) + " }");
        // The tree is built by a frame, not by useConfig; without this one dial() would have
        // nothing to find.
        frame();
    }
    // Runs one frame with standard output captured, which keeps the lines printed when widgets are
    // created out of the test's output. An empty body gives a frame that just handles input and
    // draws.
    void frame(const std::function<void(GuiContext&)>& body = {}) {
        capturedStdout([&] { d.frame(body); });
    }
    // Looked up again at each call, since use() replaces the dial. The cast to a reference throws
    // if the widget is of another type, so a wrong tree fails the test at once.
    Angle& dial() { return dynamic_cast<Angle&>(*d.gui.root()->get("dial").widget()); }

    // Declared before the injector, which is initialised from its gui: members are initialised in
    // the order of declaration.
    FrameDriver d;
    InputInjector in{d.gui};
};

// The angle is the point's direction less zero, brought into 0 to 360, then clamped. With zero 90
// the point (40, 0) gives 0 - 90 = -90, which becomes 270. Wrapping before clamping matters for
// (40, -7): about -10 becomes 350 and ends at the maximum 80, where an unwrapped -10 would end at
// the minimum 10.
TEST_F(Angles, APointSetsTheAngleFromZeroCounterClockwise) {
    struct Case {
        float zero, min, max;
        float x, y;  // from the centre, y upwards
        float angle;
    };
    // The direction of 120 degrees; scaled by 40 it is the point (-20, 34.6), past a maximum of
    // 80.
    const float c = std::cos(3.14159265f / 180 * 120), s = std::sin(3.14159265f / 180 * 120);
    const Case cases[] = {
        {0, nan, nan, 40, 0, 0},
        {0, nan, nan, 0, 40, 90},
        {0, nan, nan, -40, 0, 180},
        {0, nan, nan, 0, -40, 270},
        {90, nan, nan, 0, 40, 0},
        {90, nan, nan, 40, 0, 270},
        {0, 10, 80, 40 * c, 40 * s, 80},  // 120 > 80
        {0, 10, 80, 40, -7, 80},          // about 350: above the maximum, not below the minimum
        {0, 10, 80, 40, 3.5f, 10},        // about 5
        {0, 10, 80, 30, 30, 45},
        {0, nan, 80, 40 * c, 40 * s, 80},  // only a maximum still clamps
        {0, 100, nan, 40, 0, 100},
    };
    // One dial serves every case, so zero and both limits are set each time, NaN included;
    // otherwise a limit from the case before would still clamp. They are set before the point
    // because the clamping happens in setAngleFromPoint.
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "zero " << k.zero << " min " << k.min << " max "
                                          << k.max << " at " << k.x << ", " << k.y);
        Angle& a = dial();
        a.zero(k.zero);
        a.min(k.min);
        a.max(k.max);
        a.setAngleFromPoint(k.x, k.y);
        EXPECT_NEAR(a.angle(), k.angle, 1e-4f);
    }
}

// Window y runs downwards while the dial's angles run counter-clockwise, so the pointer at (50,
// 10) is 40 above the centre and means 90 degrees. The press itself already sets the angle, before
// any movement.
TEST_F(Angles, ADragFollowsThePointerUntilTheLeftRelease) {
    use("min = 10; max = 80;");
    in.move(90, 50).press();  // right of the centre: 0, clamped to the minimum
    frame();
    EXPECT_FLOAT_EQ(dial().angle(), 10);
    EXPECT_TRUE(dial().dragging);
    in.move(50, 10);  // straight up: 90, above the maximum
    frame();
    EXPECT_FLOAT_EQ(dial().angle(), 80);
    // The offset from the centre is 200 right and 200 up, hence 45 degrees. The distance plays no
    // part, and being outside the dial does not end the drag.
    in.move(250, -150);  // outside the dial, up and to the right: still followed
    frame();
    EXPECT_NEAR(dial().angle(), 45, 1e-4f);
    // The pointer moves and the button goes up within one frame, and the new position still
    // counts: 100 right of the centre is 0, clamped to 10, where the angle had been 45.
    in.move(150, 50).release(qk::MouseInput::Right);  // any release ends it
    frame();
    EXPECT_FLOAT_EQ(dial().angle(), 10);
    EXPECT_FALSE(dial().dragging);
    // The drag listens through a global handler, which must go with the release; a leftover one
    // would keep following the pointer.
    EXPECT_EQ(d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo), 0u);
    // Straight up would give 80 if the drag were still on.
    in.move(50, 10);
    frame();
    EXPECT_FLOAT_EQ(dial().angle(), 10);

    // The property is not clamped until the next drag; other buttons do nothing.
    frame([](GuiContext& g) { g.setProperty<float>("dial.angle", 200); });
    EXPECT_FLOAT_EQ(dial().angle(), 200);
    // The pointer is still at (50, 10), so a press that counted would change 200 to 80.
    in.press(qk::MouseInput::Right).release(qk::MouseInput::Right);
    frame();
    EXPECT_FLOAT_EQ(dial().angle(), 200);
    in.press().release();  // straight up: 90, above the maximum
    frame();
    EXPECT_FLOAT_EQ(dial().angle(), 80);
}

// The global handler must not outlive its dial for long: if the dial goes in mid-drag, no release
// will reach it, and the handler has to leave by itself at the next event.
TEST_F(Angles, TheReleaseHandlerGoesOnceTheDialIsGone) {
    std::shared_ptr<Angle> loose;
    // This dial belongs to no tree, so the pointer here is what the test holds it by, and
    // resetting it lets the dial go while its drag is on.
    capturedStdout([&] { loose = makeWidget<Angle>(); });
    MouseButtonEvent press(vec2(1, 1), true, 1);
    press.goingDown = true;
    // The press starts the drag although handleEvent returns false, so the return value does not
    // tell whether a drag began.
    EXPECT_FALSE(loose->handleEvent(press));
    EXPECT_TRUE(loose->dragging);
    EXPECT_EQ(d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo), 1u);
    loose.reset();
    MouseButtonEvent other(vec2(0, 0), true, 4);
    // The removal is checked after a dispatch, since it is this event that makes the handler find
    // its dial gone.
    d.gui.dispatchGlobalEvent(other);
    EXPECT_EQ(d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo), 0u);
}

// Values are read back by property path, as a program would, and then the defaults are read from a
// dial without settings.
TEST_F(Angles, TheConfigurationSetsTheProperties) {
    use("zero = 90; angle = 30; min = -5; max = 5.5; filled = false; angleWidth = 3; "
        "limitWidth = 0;");
    frame([](GuiContext& g) {
        EXPECT_FLOAT_EQ(g.getProperty<float>("dial.zero"), 90);
        EXPECT_FLOAT_EQ(g.getProperty<float>("dial.angle"), 30);
        EXPECT_FLOAT_EQ(g.getProperty<float>("dial.min"), -5);
        EXPECT_FLOAT_EQ(g.getProperty<float>("dial.max"), 5.5f);
        EXPECT_FALSE(g.getProperty<bool>("dial.filled"));
        EXPECT_EQ(g.getProperty<std::uint32_t>("dial.angleWidth"), 3u);
        EXPECT_EQ(g.getProperty<std::uint32_t>("dial.limitWidth"), 0u);
    });
    use("");
    Angle& a = dial();
    EXPECT_EQ(a.zero(), 0);
    EXPECT_EQ(a.angle(), 0);
    // NaN compares unequal even to itself, so the unset limits need isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(a.min()));
    EXPECT_TRUE(std::isnan(a.max()));
    EXPECT_TRUE(a.filled());
    EXPECT_EQ(a.angleWidth(), 2u);
    EXPECT_EQ(a.limitWidth(), 1u);
    // In the order of the table.
    std::vector<std::string> names;
    // Returning 0 lets the iteration go on to the next property.
    Angle::properties().iterate([&](const Property& p) {
        names.push_back(p.name);
        return 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"zero", "angle", "min", "max", "filled",
                                               "angleWidth", "limitWidth"}));
}

// A dial cannot work with a definition that lacks glView or gives it another type, so building the
// tree fails with a message. Position 1:8 is the name Angle in the definition, after the seven
// characters of "widget ", and not the place where the dial is created.
TEST_F(Angles, ItsDefinitionMustExposeAViewportAsGlView) {
    struct Case {
        const char* definition;
        const char* message;
    };
    const Case cases[] = {
        {"widget Angle { new GLViewport view; view = sub(view); }",
         "test.cfg(1:8): Custom widget 'Angle' has no part 'glView': its definition must "
         "expose one with glView = sub(<inner widget>);"},
        {"widget Angle { new Dummy glView; glView = sub(glView); }",
         "test.cfg(1:8): Custom widget 'Angle': the part 'glView' is a qk.lumera.Dummy, not a "
         "qk.lumera.GLViewport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        // Goes to the driver directly because use() would put the regular definitions in front and
        // run a frame outside the error capture.
        d.useConfig(std::string(c.definition) + " new Angle dial;");
        std::string message;
        // The error comes up while the tree is built in begin(), so that is the call wrapped.
        capturedStdout([&] { message = test::errorMessage([&] { d.begin(); }); });
        EXPECT_EQ(message, c.message);
    }
}

// Drawing -----------------------------------------------------------------------------------

// The dial drawn on recorded OpenGL.
class Dials : public Angles {
protected:
    // Draws once and returns the calls made. The record is cleared first, so that earlier draws do
    // not mix in, and the error checks are left out, so that tests can compare calls by position.
    std::vector<Call> drawn(vec2i size) {
        fake.clear();
        qk::zof::GLHandle handle;
        dial().drawDial(size, handle.toGL());
        std::vector<Call> calls;
        for (const Call& c : fake.calls())
            if (c.name != "GetError") calls.push_back(c);
        return calls;
    }
    // The vertices of the n-th Begin ... End block of a mode, as (x, y).
    static std::vector<vec2> block(const std::vector<Call>& calls, int mode, int nth = 0) {
        std::vector<vec2> out;
        bool inside = false;
        for (const Call& c : calls) {
            // The count goes down at blocks of the wanted mode alone, since && stops before nth--
            // for others. With nth = 1 the first match compares 1 with 0 and is passed over, and
            // the second compares 0 with 0 and is taken. If there are too few blocks the result is
            // empty.
            if (c.name == "Begin" && c.values.at(0).integer == mode && nth-- == 0) inside = true;
            if (!inside) continue;
            if (c.name == "End") break;
            if (c.name == "Vertex2f")
                out.emplace_back(static_cast<float>(c.values[0].real),
                                 static_cast<float>(c.values[1].real));
        }
        return out;
    }
    // The text may be a whole call with its arguments, such as "LineWidth(4.00)", or a bare name,
    // such as "gluOrtho2D", which matches whatever the arguments are.
    static std::size_t count(const std::vector<Call>& calls, std::string_view text) {
        std::size_t n = 0;
        for (const Call& c : calls) n += c.text() == text || c.name == text;
        return n;
    }

    // The base constructor has already run a frame by now; that works without a recorder because
    // the headless renderer does not call the viewport's handler.
    Dials() { fake.install(); }

    qk::zof::RecordingGL fake;
};

float radius(vec2 p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The handler is called by hand with a size unlike the widget's 100 by 100, which shows that the
// dial draws to the size it is handed. The single gluOrtho2D shows that the handler leads to the
// drawing.
TEST_F(Dials, TheViewportFillsTheDialAndDrawsIt) {
    Angle& a = dial();
    ASSERT_NE(a.glView, nullptr);
    EXPECT_EQ(a.glView->size(), vec2(100, 100));
    EXPECT_EQ(a.glView->parent(), &a);
    EXPECT_EQ(a.getSub("glView"), nullptr) << "the part is the dial's alone";
    qk::zof::GLHandle handle;
    a.glView->handler(vec2i(60, 40), handle.toGL());
    EXPECT_EQ(a.viewSize, vec2i(60, 40));
    EXPECT_EQ(fake.count("gluOrtho2D"), 1u);
}

TEST_F(Dials, AHundredPixelDialHasRadiusFiftyAndARingOfFiftyEightSegments) {
    dial().angle(90);
    const std::vector<Call> calls = drawn(vec2i(100, 100));
    EXPECT_EQ(dial().viewSize, vec2i(100, 100));
    std::vector<std::string> setUp;
    // The bound on calls.size() turns a recording that is too short into a failed comparison
    // instead of a read past the end.
    for (std::size_t i = 0; i < 18 && i < calls.size(); ++i) setUp.push_back(calls[i].text());
    EXPECT_EQ(setUp, (std::vector<std::string>{
                         "LoadIdentity()", "MatrixMode(5889)", "LoadIdentity()",
                         "gluOrtho2D(-50.00, 50.00, -50.00, 50.00)", "MatrixMode(5888)",
                         "Disable(2929)", "ShadeModel(7425)", "Enable(3042)", "Enable(2832)",
                         "Enable(2848)", "Enable(2881)", "BlendFunc(770, 771)", "Hint(3153, 4354)",
                         "Hint(3154, 4354)", "Hint(3155, 4354)", "Hint(3152, 4354)",
                         "LoadIdentity()", "Color3f(0.00, 0.00, 0.00)"}));
    // The disc: the centre, then the ring from point 0 round to point 0 again.
    const std::vector<vec2> fan = block(calls, GL_TRIANGLE_FAN);
    // 60 vertices are the centre, 58 ring points and the first ring point again, because a fan
    // does not close by itself. The line loop below does, and so has 58.
    ASSERT_EQ(fan.size(), 60u);
    EXPECT_EQ(fan.front(), vec2(0, 0));
    for (std::size_t i = 1; i < fan.size(); ++i) EXPECT_NEAR(radius(fan[i]), 48, 1e-4f);
    EXPECT_NEAR(fan[1].x, fan.back().x, 1e-4f);
    EXPECT_NEAR(fan[1].y, fan.back().y, 1e-4f);
    const std::vector<vec2> ring = block(calls, GL_LINE_LOOP);
    ASSERT_EQ(ring.size(), 58u);
    for (vec2 p : ring) EXPECT_NEAR(radius(p), 48, 1e-4f);
    EXPECT_NEAR(ring[1].y, 48 * std::sin(2 * 3.14159265f / 58), 1e-4f);
    // The pointer, 50 long, straight up; no limits set, so no second line block.
    const std::vector<vec2> pointer = block(calls, GL_LINES);
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[0], vec2(0, 0));
    EXPECT_NEAR(pointer[1].x, 0, 1e-4f);
    EXPECT_NEAR(pointer[1].y, 50, 1e-4f);
    EXPECT_TRUE(block(calls, GL_LINES, 1).empty());
    EXPECT_EQ(count(calls, "LineWidth(4.00)"), 1u);
    EXPECT_EQ(count(calls, "LineWidth(2.00)"), 1u);
    EXPECT_EQ(count(calls, "Color3f(0.25, 1.00, 0.25)"), 1u);

    // Between Begin and End the error state is not read: End's check reports it.
    bool inside = false;
    // Reads the full log, since drawn() drops the very calls looked for here. OpenGL does not
    // allow glGetError between glBegin and glEnd.
    for (const std::string& line : fake.log(true)) {
        if (line.starts_with("Begin(")) inside = true;
        if (line == "End()") inside = false;
        EXPECT_FALSE(inside && line.starts_with("GetError")) << line;
    }
}

// The pointer is one line block and the two limits share another, so the expected number is 2, 1
// or 0 of them by what is shown. A width of 0 leaves the line out altogether, and the limit lines
// need both limits, although a single one is enough to clamp. For 101 by 61 the halves are whole
// numbers, 50 and 30.
TEST_F(Dials, SettingsAndSizesChangeWhatIsDrawn) {
    struct Case {
        const char* what;
        std::function<void(Angle&)> set;
        vec2i size;
        std::size_t fans, lineBlocks;
        int ringPoints;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"not filled", [](Angle& a) { a.filled(false); }, {100, 100}, 0, 1, 58, {}, {}},
        {"both limits",
         [](Angle& a) {
             a.min(10);
             a.max(80);
         },
         {100, 100},
         1,
         2,
         58,
         {"LineWidth(1.00)", "Color3f(1.00, 0.25, 0.25)"},
         {}},
        {"only a maximum",
         [](Angle& a) { a.max(80); },
         {100, 100},
         1,
         1,
         58,
         {},
         {"Color3f(1.00, 0.25, 0.25)"}},
        {"no angle line",
         [](Angle& a) {
             a.angleWidth(0);
             a.min(10);
             a.max(80);
         },
         {100, 100},
         1,
         1,
         58,
         {"Color3f(1.00, 0.25, 0.25)"},
         {"LineWidth(0.00)", "Color3f(0.25, 1.00, 0.25)"}},
        {"no limit lines",
         [](Angle& a) {
             a.limitWidth(0);
             a.min(10);
             a.max(80);
         },
         {100, 100},
         1,
         1,
         58,
         {},
         {"LineWidth(0.00)", "Color3f(1.00, 0.25, 0.25)"}},
        {"an odd width, lower than wide",
         [](Angle&) {},
         {101, 61},
         1,
         1,
         58,
         {"gluOrtho2D(-50.00, 50.00, -30.00, 30.00)"},
         {}},
        {"a large dial", [](Angle&) {}, {300, 300}, 1, 1, 64, {}, {}},
        {"a small dial", [](Angle&) {}, {4, 4}, 1, 1, 10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dial for each case, so that limits or widths from the one before do not carry
        // over.
        use("");
        c.set(dial());
        const std::vector<Call> calls = drawn(c.size);
        std::size_t fans = 0, lineBlocks = 0;
        for (const Call& call : calls) {
            // The recorded text of a Begin with GL_TRIANGLE_FAN; the next line counts those with
            // GL_LINES.
            fans += call.text() == "Begin(6)";
            lineBlocks += call.text() == "Begin(1)";
        }
        EXPECT_EQ(fans, c.fans);
        EXPECT_EQ(lineBlocks, c.lineBlocks);
        EXPECT_EQ(block(calls, GL_LINE_LOOP).size(), static_cast<std::size_t>(c.ringPoints));
        for (const std::string& text : c.present) EXPECT_EQ(count(calls, text), 1u) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(count(calls, text), 0u) << text;
    }
}

// Limits are measured from zero just as the angle is: 90 + 10 = 100 and 90 + 80 = 170 degrees. The
// pointer stays at angle 0, below the minimum of 10, because setting a limit does not clamp the
// angle already there.
TEST_F(Dials, TheLimitLinesAndZeroTurnWithTheirAngles) {
    dial().zero(90);
    dial().min(10);
    dial().max(80);
    const std::vector<Call> calls = drawn(vec2i(100, 100));
    const std::vector<vec2> pointer = block(calls, GL_LINES);
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_NEAR(pointer[1].x, 0, 1e-4f);  // angle 0 from zero 90: straight up
    EXPECT_NEAR(pointer[1].y, 50, 1e-4f);
    // The second line block holds both limits as two separate lines from the centre, the minimum
    // first.
    const std::vector<vec2> limits = block(calls, GL_LINES, 1);
    ASSERT_EQ(limits.size(), 4u);
    const float rad = 3.14159265f / 180;
    EXPECT_EQ(limits[0], vec2(0, 0));
    EXPECT_NEAR(limits[1].x, 50 * std::cos(100 * rad), 1e-4f);
    EXPECT_NEAR(limits[1].y, 50 * std::sin(100 * rad), 1e-4f);
    EXPECT_EQ(limits[2], vec2(0, 0));
    EXPECT_NEAR(limits[3].x, 50 * std::cos(170 * rad), 1e-4f);
    EXPECT_NEAR(limits[3].y, 50 * std::sin(170 * rad), 1e-4f);
}

// One side under two pixels is enough to stop the drawing, before even the projection is set. The
// size is stored all the same.
TEST_F(Dials, AViewportUnderTwoPixelsAcrossDrawsNothing) {
    for (const vec2i size : {vec2i(1, 100), vec2i(100, 1), vec2i(0, 0)}) {
        SCOPED_TRACE(size.toString());
        EXPECT_TRUE(drawn(size).empty());
        EXPECT_EQ(dial().viewSize, size);
    }
}

}  // namespace
}  // namespace qk::lumera
