/*
 * Tests a 3D viewport widget: its camera, its mouse and key handling, and the picking and dragging
 * of objects in a fake scene, with OpenGL calls recorded. A frame handles the injected input and
 * returns the trace it writes to standard error, while draw() runs the drawing handler separately.
 * draw() must come before picking, dragging or moving the camera, because it gives the view the
 * viewport size and projection these need. Changes made straight to the camera's fields take
 * effect through updateOrientation(), and the projection's through the next draw().
 */
#include "qk/lumera/widgets/SceneView.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qk/lumera/backend/gl/Widgets.hpp"
#include "qk/lumera/widgets/ViewportDefinitions.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FakeScene.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::capturedStderr;
using test::capturedStdout;
using test::FakeScene;
using test::FrameDriver;
using test::InputInjector;

// A rotation quaternion holds the half angle, so the degrees are divided by 360 rather than 180:
// about(2, 90) has sine and cosine of 45 degrees in z and w, both about 0.7071. Axis 0 is x, 1 is
// y and anything else z.
quat about(int axis, float degrees) {
    const float a = degrees * 3.14159265f / 360.0f;
    quat q;
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(a);
    q.w = std::cos(a);
    return q;
}

void expectNear(vec3 got, vec3 want, float tolerance = 1e-4f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

// The arguments of one call to the drag handler. The phase is 0 for a click, 1 for a drag's start,
// 2 for a move and 3 for its end. Positions are compared exactly, which works because the tests
// use whole pixels.
struct DragCall {
    int phase;
    std::uint32_t keys;
    std::int32_t buttons;
    vec2 position;
    vec2 delta;
    friend bool operator==(const DragCall&, const DragCall&) = default;
};

// Lets the test framework print the calls readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const DragCall& c) {
    return out << "phase " << c.phase << " keys " << c.keys << " buttons " << c.buttons << " at "
               << c.position.toString() << " delta " << c.delta.toString();
}

// A 200 x 100 scene view at the window's origin, on a fake scene.
class SceneViews : public ::testing::Test {
protected:
    // The proxy is set after the first frame because the view does not exist until that frame
    // builds the tree.
    SceneViews() {
        d.useConfig(test::viewportDefinitions() + " new SceneView view { size = 200 100; }");
        frame();
        view().sceneProxy = &scene.proxy;
    }

    // Looked up anew on each call, since a new configuration replaces the tree and its view. The
    // cast to a reference throws if the widget is of another kind.
    SceneView& view() { return dynamic_cast<SceneView&>(*d.gui.root()->get("view").widget()); }
    // One frame; what it wrote to standard error.
    std::string frame() {
        std::string err;
        // The outer capture keeps standard output out of the test's log and its result is dropped;
        // the inner one passes standard error out through err.
        capturedStdout([&] { err = capturedStderr([&] { d.frame(); }); });
        return err;
    }
    // The viewport's drawing handler at a size, on recorded OpenGL; its calls.
    std::vector<std::string> draw(vec2i size = vec2i(200, 100)) {
        qk::zof::RecordingGL fake;
        fake.install();
        // The matrix arrives as a pointer, so its 16 cells are copied during the call, while the
        // memory behind it is sure to be there.
        fake.onCall("LoadMatrixf", [this](const qk::zof::RecordingGL::Call& c) {
            mat4 m;
            const auto* cells = static_cast<const float*>(c.values.at(0).pointer);
            for (int i = 0; i < 16; ++i) m.m[i] = cells[i];
            loaded.push_back(m);
        });
        qk::zof::GLHandle handle;
        view().loadProjection(size, handle.toGL());
        // The matrices' cells are in `loaded`; the log shows where they went.
        std::vector<std::string> log = fake.log();
        // The argument is cut off so that the log can be compared with fixed text.
        for (std::string& line : log)
            if (line.starts_with("LoadMatrixf")) line = "LoadMatrixf";
        return log;
    }
    // Every drag phase the view goes through, in place of the default behaviour.
    void recordDrags() {
        // While this handler is set, clicks and drags change neither the selection nor the camera;
        // they are just written down.
        view().dragHandler = [this](SceneView& v, int phase, std::uint32_t keys, std::int32_t held,
                                    SceneSelection& sel, vec2 at, vec2 delta) {
            EXPECT_EQ(&v, &view());
            EXPECT_EQ(&sel, &view().selection);
            drags.push_back(DragCall{phase, keys, held, at, delta});
        };
    }
    std::size_t globalHandlers(const EventClass& cls) const {
        return d.gui.globalHandlers.count(cls);
    }

    FrameDriver d;
    InputInjector in{d.gui};
    FakeScene scene;
    // Each draw adds two matrices, so a test that draws again clears this first to find the new
    // ones at 0 and 1.
    std::vector<mat4> loaded;
    std::vector<DragCall> drags;
};

// Camera ------------------------------------------------------------------------------------

TEST_F(SceneViews, TheCameraOrbitsTheOriginAtItsOffset) {
    struct Case {
        float yaw, pitch, roll;
        vec3 position;
        std::array<std::int32_t, 3> origin;  // fixed point
        vec3 forward;
    };
    // The expected origin is the position turned by the angles, in units of 1/65536: yaw 90 takes
    // (0, 0, 10) to (10, 0, 0), and 10 * 65536 = 655360. Pitch 90 takes the same point to (0, -10,
    // 0), from where the camera looks up along y.
    const Case cases[] = {
        {0, 0, 0, vec3(0, 0, 10), {0, 0, 655360}, vec3(0, 0, -1)},
        {90, 0, 0, vec3(0, 0, 10), {655360, 0, 0}, vec3(-1, 0, 0)},
        {180, 0, 0, vec3(0, 0, 10), {0, 0, -655360}, vec3(0, 0, 1)},
        {0, 90, 0, vec3(0, 0, 10), {0, -655360, 0}, vec3(0, 1, 0)},
        // Yaw, then pitch: the pitched camera turned about y.
        {90, 90, 0, vec3(0, 0, 10), {0, -655360, 0}, vec3(0, 1, 0)},
        {0, 0, 90, vec3(10, 0, 0), {0, 655360, 0}, vec3(0, 0, -1)},
        // Halves round to even: 0.5 and 1.5 units of the last fixed-point place.
        {0, 0, 0, vec3(0.5f / 65536, 1.5f / 65536, 0), {0, 2, 0}, vec3(0, 0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.yaw << " " << c.pitch << " " << c.roll << " " << c.position.toString());
        SceneView& v = view();
        v.yaw = c.yaw;
        v.pitch = c.pitch;
        v.roll = c.roll;
        v.position = c.position;
        // The fields were assigned directly, so the frame still holds the previous case's camera
        // until this call.
        v.updateOrientation();
        EXPECT_EQ(v.frame.origin.x.value, c.origin[0]);
        EXPECT_EQ(v.frame.origin.y.value, c.origin[1]);
        EXPECT_EQ(v.frame.origin.z.value, c.origin[2]);
        expectNear(v.forwardVector(), c.forward);
    }
    // The operations add and update.
    SceneView& v = view();
    // No update is needed after these assignments, since addYaw computes the frame itself. Two
    // turns of 45 give the 90 of the table's second case.
    v.yaw = v.pitch = v.roll = 0;
    v.position = vec3(0, 0, 10);
    v.addYaw(45);
    v.addYaw(45);
    EXPECT_EQ(v.frame.origin.x.value, 655360);
    // The move is added to the position before it is turned: (0, 0, 10) becomes (0, 0, 5), and at
    // yaw 90 that puts the camera at x = 5, or 327680 in fixed point.
    v.move(vec3(0, 0, -5));
    EXPECT_EQ(v.frame.origin.x.value, 327680);
    expectNear(v.rightVector(), vec3(0, 0, -1));
    expectNear(v.upVector(), vec3(0, 1, 0));
}

// Cells that are not named must equal the identity's. A perspective matrix therefore has to name
// cell 15 as 0, where the identity has 1.
void expectCells(const mat4& m, const std::vector<std::pair<int, float>>& cells) {
    mat4 want;  // the identity, but for the cells given
    for (const auto& [index, value] : cells) want.m[index] = value;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], want.m[i], 1e-6f) << "cell " << i;
}

// The fourth component is dropped without dividing by it, so this suits the camera matrix but not
// a perspective projection.
vec3 transformed(const mat4& m, vec3 p) {
    const vec4 r = m * vec4(p.x, p.y, p.z, 1);
    return vec3(r.x, r.y, r.z);
}

TEST(SceneFrames, AChildsWorldFrameIsItsOwnInsideItsParents) {
    // Quarter turns fix the sense of rotation: about z takes x to y, about x takes y to z, about y
    // takes z to x.
    expectNear(rotateVector(about(2, 90), vec3(1, 0, 0)), vec3(0, 1, 0));
    expectNear(rotateVector(about(0, 90), vec3(0, 1, 0)), vec3(0, 0, 1));
    expectNear(rotateVector(about(1, 90), vec3(0, 0, 1)), vec3(1, 0, 0));
    CoordSys parent;
    parent.origin = {Fixed(1), Fixed(0), Fixed(0)};
    parent.rotation = about(2, 90);
    CoordSys own;
    own.origin = {Fixed(2), Fixed(0), Fixed(-1)};
    own.rotation = about(0, 90);
    // The child's origin (2, 0, -1) is turned by the parent to (0, 2, -1), then the parent's (1,
    // 0, 0) is added, which gives (1, 2, -1). The rotations multiply parent first; the other order
    // would give another orientation.
    const CoordSys world = composeFrames(parent, own);
    EXPECT_EQ(world.origin.x.value, 65536);
    EXPECT_EQ(world.origin.y.value, 2 * 65536);
    EXPECT_EQ(world.origin.z.value, -65536);
    EXPECT_EQ(world.rotation, parent.rotation * own.rotation);
    // Far from the origin the sum keeps every fixed-point place.
    parent.origin.x = Fixed::fromRaw(2000000001);
    EXPECT_EQ(composeFrames(parent, own).origin.x.value, 2000000001);
    EXPECT_EQ(composeFrames(CoordSys::identity(), own), own);
}

// Yaw 90 is used so that the camera matrix differs from its own inverse and a swapped sign or axis
// shows.
TEST_F(SceneViews, LoadProjectionLoadsTheProjectionAndTheInverseCameraFrame) {
    SceneView& v = view();
    v.yaw = 90;
    v.position = vec3(0, 0, 10);
    v.updateOrientation();
    // Each matrix mode is chosen before its matrix is loaded: the projection first, then the
    // inverse of the camera's frame.
    const std::vector<std::string> calls = {"MatrixMode(5889)", "LoadIdentity()", "LoadMatrixf",
                                            "MatrixMode(5888)", "LoadIdentity()", "LoadMatrixf"};
    EXPECT_EQ(draw(), calls);
    EXPECT_EQ(v.viewportWidth, 200);
    EXPECT_EQ(v.viewportHeight, 100);
    // Orthographic at aspect 2: x from -2 to 2, y from -1 to 1, z from -1000 to 1000.
    ASSERT_EQ(loaded.size(), 2u);
    // The scales are 2 divided by each range: 2 / 4 = 0.5 across, 2 / 2 = 1 up, and -2 / 2000 =
    // -0.001 in depth. The ranges are centred, so cells 12 to 14 are 0.
    expectCells(loaded[0], {{0, 0.5f}, {5, 1.0f}, {10, -0.001f}, {12, 0}, {13, 0}, {14, 0}});
    // The view keeps the matrix it loaded, and the picking tests compare against it.
    EXPECT_EQ(v.projection, loaded[0]);
    // The camera at (10, 0, 0) looking along -x: its origin becomes the eye's, the scene's
    // origin lies 10 ahead, and world -z is the eye's right.
    expectNear(transformed(loaded[1], vec3(10, 0, 0)), vec3(0, 0, 0));
    expectNear(transformed(loaded[1], vec3(0, 0, 0)), vec3(0, 0, -10));
    expectNear(transformed(loaded[1], vec3(10, 0, -1)), vec3(1, 0, 0));

    // Perspective at fov 90: f = 1 / tan(45 degrees) = 1.
    v.projectionType = 1;
    loaded.clear();
    EXPECT_EQ(draw(), calls);
    // Cell 0 is f over the aspect, 1 / 2. The depth cells come from near 0.1 and far 1000: their
    // sum, and twice their product, over near - far = -999.9.
    expectCells(loaded[0], {{0, 0.5f},
                            {5, 1.0f},
                            {10, 1000.1f / -999.9f},
                            {11, -1},
                            {14, 2 * 1000 * 0.1f / -999.9f},
                            {15, 0}});
    v.fov = 60;
    loaded.clear();
    draw(vec2i(100, 100));
    // f is now 1 / tan(30 degrees) = 1.7320508. The viewport is square, so the aspect is 1 and
    // both scales are equal.
    EXPECT_NEAR(loaded[0].m[5], 1.7320508f, 1e-5f);
    EXPECT_NEAR(loaded[0].m[0], 1.7320508f, 1e-5f);
}

TEST_F(SceneViews, ItsViewportFillsItAndLoadsTheProjection) {
    SceneView& v = view();
    ASSERT_NE(v.glview, nullptr);
    EXPECT_EQ(v.glview->size(), vec2(200, 100));
    EXPECT_EQ(v.getSub("glview"), nullptr) << "the part is the view's alone";
    qk::zof::RecordingGL fake;
    fake.install();
    qk::zof::GLHandle handle;
    // The handler is called through the inner viewport, not through draw(), which shows that the
    // view has connected the two. The size given here, not the widget's 200 x 100, must reach both
    // the view and the scene.
    v.glview->handler(vec2i(320, 240), handle.toGL());
    EXPECT_EQ(v.viewportWidth, 320);
    EXPECT_EQ(v.viewportHeight, 240);
    EXPECT_EQ(fake.count("LoadMatrixf"), 2u);
    ASSERT_EQ(scene.draws.size(), 1u);
    EXPECT_EQ(scene.draws[0].size, vec2i(320, 240));

    // This definition exposes a part, but under another name than the one the view asks for, so
    // building it must fail.
    d.useConfig("widget SceneView { new Group g; g = sub(g); } new SceneView v;");
    std::string message;
    capturedStdout([&] { message = test::errorMessage([&] { d.begin(); }); });
    EXPECT_EQ(message,
              "test.cfg(1:8): Custom widget 'SceneView' has no part 'glview': its definition "
              "must expose one with glview = sub(<inner widget>);");
}

TEST_F(SceneViews, TheSceneIsDrawnOnlyThroughACompleteProxy) {
    view().sceneRoot = 77;
    draw(vec2i(320, 240));
    ASSERT_EQ(scene.draws.size(), 1u);
    EXPECT_EQ(scene.draws[0].sceneRoot, 77u);
    EXPECT_EQ(scene.draws[0].size, vec2i(320, 240));
    // A proxy without its pick function counts as incomplete even for drawing: the six matrix
    // calls still come, and the scene's draw count stays at 1 here and with no proxy at all.
    scene.proxy.pick = nullptr;
    EXPECT_EQ(draw().size(), 6u);  // the matrices still
    view().sceneProxy = nullptr;
    draw();
    EXPECT_EQ(scene.draws.size(), 1u);
}

// Mouse ---------------------------------------------------------------------------------

TEST_F(SceneViews, APressAndAReleaseUnderThreePixelsApartAreOneClick) {
    recordDrags();
    // From (50, 40) to (52, 41) is about 2.2 pixels, so no drag starts. The click is reported at
    // the place of the release, with button 1 still in the mask.
    in.move(50, 40).press().move(52, 41).release();
    EXPECT_EQ(frame(), "click\n");
    EXPECT_EQ(drags, (std::vector<DragCall>{{0, 0, 1, vec2(52, 41), vec2(0, 0)}}));
    // The press installs a global handler to see the release wherever it happens; it must be gone
    // once the button is up.
    EXPECT_EQ(globalHandlers(MouseButtonEvent::eventClassInfo), 0u);
    EXPECT_FALSE(view().dragging);
    EXPECT_EQ(view().buttons, 0);
}

TEST_F(SceneViews, AMoveOfThreePixelsFromThePressStartsTheDrag) {
    recordDrags();
    // The move is exactly 3 pixels, the shortest that starts a drag. One record leads to two
    // calls: the start at the press position, then a move with the whole distance since the press.
    in.key(static_cast<KeySym>(0x7A), true).move(50, 40).press().move(53, 40);
    EXPECT_EQ(frame(), "drag start\n");
    // This delta counts from the last move, not from the press: (60 - 53, 45 - 40) = (7, 5).
    in.move(60, 45).release();
    EXPECT_EQ(frame(), "drag end\n");
    const std::uint32_t z = SceneView::zKeyFlag;
    EXPECT_EQ(drags, (std::vector<DragCall>{{1, z, 1, vec2(50, 40), vec2(0, 0)},
                                            {2, z, 1, vec2(53, 40), vec2(3, 0)},
                                            {2, z, 1, vec2(60, 45), vec2(7, 5)},
                                            {3, z, 1, vec2(60, 45), vec2(0, 0)}}));
    EXPECT_FALSE(view().pressPos.isValid());
    EXPECT_FALSE(view().dragging);
    EXPECT_EQ(globalHandlers(MouseButtonEvent::eventClassInfo), 0u);
}

TEST_F(SceneViews, ButtonsHeldTogetherEndAtTheFirstRelease) {
    recordDrags();
    in.move(50, 40).press().press(qk::MouseInput::Right).move(58, 40);
    frame();
    // The mask adds 1 for the left button and 4 for the right.
    EXPECT_EQ(view().buttons, 5);
    // Each release record tells the global handlers of every button's release.
    in.release(qk::MouseInput::Right);
    // Releasing the right button thus reports the left one as well. The left bit goes first, which
    // leaves 4 as the mask of the drag's end and 0 after it.
    EXPECT_EQ(frame(), "drag end\n");
    ASSERT_EQ(drags.size(), 3u);
    // The buttons held when the last one went.
    EXPECT_EQ(drags.back(), (DragCall{3, 0, 4, vec2(58, 40), vec2(0, 0)}));
    EXPECT_EQ(view().buttons, 0);
}

// handleEvent returns true when the event may pass on and false when the view consumes it.
TEST_F(SceneViews, EveryMouseEventOnItsWayDownIsTheViewsOwn) {
    SceneView& v = view();
    // Enters and leaves travel up only: they pass on.
    MouseEnterEvent enter;
    MouseLeaveEvent leave;
    EXPECT_TRUE(v.handleEvent(enter));
    EXPECT_TRUE(v.handleEvent(leave));
    // The same click is tried three ways: consumed on its way down, passed on its way up, and
    // passed on its way down when something has already stopped it.
    ClickEvent click(vec2(5, 5), 1);
    click.goingDown = true;
    EXPECT_FALSE(v.handleEvent(click));
    click.goingDown = false;
    EXPECT_TRUE(v.handleEvent(click));
    click.goingDown = true;
    click.stopped = true;
    EXPECT_TRUE(v.handleEvent(click));
    // The wheel is consumed and holds nothing.
    MouseButtonEvent wheel(vec2(5, 5), true, 8);
    wheel.goingDown = true;
    EXPECT_FALSE(v.handleEvent(wheel));
    // A wheel step must leave the mask at 0 and install no handler; otherwise the view would wait
    // for a release as if a button were held.
    EXPECT_EQ(v.buttons, 0);
    EXPECT_EQ(globalHandlers(MouseButtonEvent::eventClassInfo), 0u);
    // Keys are not consumed here, as the flags are kept by a global keyboard handler.
    KeyboardEvent key(KeySym::Return, true, 13, 0);
    EXPECT_TRUE(v.handleEvent(key));
}

TEST_F(SceneViews, KeysSetTheirFlagsWhateverHasTheFocus) {
    struct Case {
        KeySym key;
        std::uint32_t flag;
    };
    // Left and right modifier keys share one flag. The last key has none, so the mask must stay 0
    // while it is down.
    const Case cases[] = {
        {static_cast<KeySym>(0x78), SceneView::xKeyFlag},
        {static_cast<KeySym>(0x73), SceneView::sKeyFlag},
        {static_cast<KeySym>(0x7A), SceneView::zKeyFlag},
        {KeySym::Shift_L, SceneView::shiftKeyFlag},
        {KeySym::Shift_R, SceneView::shiftKeyFlag},
        {KeySym::Control_L, SceneView::controlKeyFlag},
        {KeySym::Control_R, SceneView::controlKeyFlag},
        {KeySym::Alt_L, SceneView::altKeyFlag},
        {KeySym::Alt_R, SceneView::altKeyFlag},
        {static_cast<KeySym>(0x61), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.key));
        in.key(c.key, true);
        // Press and release get a frame each, since the flags can be read just after a frame has
        // handled the record.
        frame();
        EXPECT_EQ(view().keyFlags(), c.flag);
        in.key(c.key, false);
        frame();
        EXPECT_EQ(view().keyFlags(), 0u);
    }
    // The one handler is there from the view's construction; pressing keys adds none.
    EXPECT_EQ(globalHandlers(KeyboardEvent::eventClassInfo), 1u);
}

TEST_F(SceneViews, TheRightButtonMovesTheCamera) {
    struct Case {
        std::vector<KeySym> keys;
        vec3 position;
        float yaw, pitch;
    };
    // A drag of (10, 5) pixels at 0.02 world units per pixel.
    const Case cases[] = {
        {{}, vec3(-0.2f, 0.1f, 0), 0, 0},
        {{KeySym::Shift_L}, vec3(-0.2f, 0, 0.1f), 0, 0},
        {{KeySym::Control_R}, vec3(0, 0, 0), -18, -9},
        {{KeySym::Shift_R, KeySym::Control_L}, vec3(-0.2f, 0, 0.1f), -18, -9},
    };
    // Without a viewport size from a draw, the drag would leave the camera where it is.
    draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        SceneView& v = view();
        // Each case starts from the same camera, as the drags would otherwise add up.
        v.position = vec3(0, 0, 0);
        v.yaw = v.pitch = 0;
        v.updateOrientation();
        for (KeySym k : c.keys) in.key(k, true);
        in.move(100, 50).press(qk::MouseInput::Right).move(110, 55).release(qk::MouseInput::Right);
        frame();
        // These releases are handled in the next case's frame, ahead of its own records, so no
        // flag carries over into its drag.
        for (KeySym k : c.keys) in.key(k, false);
        expectNear(v.position, c.position);
        EXPECT_NEAR(v.yaw, c.yaw, 1e-4f);
        EXPECT_NEAR(v.pitch, c.pitch, 1e-4f);
    }
}

// Selection -----------------------------------------------------------------------------

// Three nodes on the x axis, at (25, 50), (100, 50) and (175, 50) on the screen of the view
// drawn at 200 x 100 with the camera at rest.
class Selections : public SceneViews {
protected:
    Selections()
        : c(scene.add("c", vec3(-1.5f, 0, 0))),
          a(scene.add("a", vec3(0, 0, 0))),
          b(scene.add("b", vec3(1.5f, 0, 0))) {
        // Gives the view its size and projection, so that the tests can pick at once.
        draw();
    }
    void clickAt(int x, int y, std::vector<KeySym> keys = {}) {
        // The records are handled in the order given, so the keys are down for the click although
        // they are released before the frame runs.
        for (KeySym k : keys) in.key(k, true);
        in.move(x, y).press().release();
        for (KeySym k : keys) in.key(k, false);
        frame();
    }
    SceneSelection picked(std::initializer_list<FakeScene::Node*> nodes) {
        return SceneSelection(nodes.begin(), nodes.end());
    }

    FakeScene::Node &c, &a, &b;
};

TEST_F(Selections, AClickReplacesTheSelectionUnlessControlIsHeld) {
    struct Case {
        const char* what;
        vec2i at;
        std::vector<KeySym> keys;
        std::vector<FakeScene::Node*> after;
    };
    // Each case starts with a and b selected. Without Control the result is what was hit, or
    // nothing; with Control a hit is added and a miss changes nothing. Clicking a, selected
    // already, drops b.
    const Case cases[] = {
        {"empty space", {100, 10}, {}, {}},
        {"empty space with Control", {100, 10}, {KeySym::Control_L}, {&a, &b}},
        {"c", {25, 50}, {}, {&c}},
        {"c with Control", {25, 50}, {KeySym::Control_R}, {&a, &b, &c}},
        {"a, selected already", {100, 50}, {}, {&a}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        view().selection = picked({&a, &b});
        clickAt(k.at.x, k.at.y, k.keys);
        EXPECT_EQ(view().selection, SceneSelection(k.after.begin(), k.after.end()));
    }
}

TEST_F(Selections, ADragStartOnASelectedObjectKeepsTheSelection) {
    view().selection = picked({&a, &b});
    // The press is on a, and 5 pixels down at 0.02 units per pixel is -0.1 in y. Both selected
    // objects move, though just one is under the cursor.
    in.move(100, 50).press().move(100, 55).release();
    frame();
    EXPECT_EQ(view().selection, picked({&a, &b}));
    // Both moved down by the drag's 5 pixels.
    expectNear(scene.worldPosition(a), vec3(0, -0.1f, 0));
    expectNear(scene.worldPosition(b), vec3(1.5f, -0.1f, 0));
    expectNear(scene.worldPosition(c), vec3(-1.5f, 0, 0));

    // On an object not selected it starts a new selection.
    in.move(25, 50).press().move(25, 40).release();
    frame();
    EXPECT_EQ(view().selection, picked({&c}));
    expectNear(scene.worldPosition(c), vec3(-1.5f, 0.2f, 0));
}

TEST_F(Selections, TheTraceLinesFollowTheClick) {
    view().selection = picked({&a});
    // The pixel becomes a position from -1 to 1 with y upwards: 150 / 100 - 1 = 0.5 and 1 - 25 /
    // 50 = 0.5. At aspect 2 that is the world point (1, 0.5). The ray starts at z 1000, on the
    // near plane, and runs along -z, hitting nothing.
    in.move(150, 25).press().release();
    EXPECT_EQ(frame(),
              "click\n"
              "sel is not empty\n"
              "Converting window pos [150.00, 25.00] to a ray\n"
              "wpos: [0.50, 0.50]\n"
              "Result: [1.00, 0.50, 1000.00] -> [0.00, 0.00, -1.00]\n"
              "clearing selection\n");
    // The miss has emptied the selection, so this trace starts with the other line. The clearing
    // is reported even though a node was picked, because the pick replaces the selection.
    in.move(100, 50).press().release();
    EXPECT_EQ(frame(),
              "click\n"
              "sel is empty\n"
              "Converting window pos [100.00, 50.00] to a ray\n"
              "wpos: [0.00, 0.00]\n"
              "Result: [0.00, 0.00, 1000.00] -> [0.00, 0.00, -1.00]\n"
              "node picked!\n"
              "clearing selection\n");
    EXPECT_EQ(view().selection, picked({&a}));
}

TEST_F(Selections, PickingFollowsTheProjectionAtAnyViewScale) {
    FakeScene::Node& d2 = scene.add("d", vec3(2, 1, 0));
    // Scale 2 doubles the visible range to x -4 to 4 and y -2 to 2, which puts (2, 1) at (0.5,
    // 0.5), or pixel (150, 25). The projection is computed in the draw, so the new scale needs
    // one.
    view().viewScale = 2;
    draw();
    // Where the projection shows d: half way right and half way up.
    const vec4 shown = view().projection * vec4(2, 1, 0, 1);
    EXPECT_NEAR(shown.x, 0.5f, 1e-6f);
    EXPECT_NEAR(shown.y, 0.5f, 1e-6f);
    clickAt(150, 25);
    EXPECT_EQ(view().selection, picked({&d2}));
}

TEST_F(Selections, ThePerspectiveRayGoesThroughTheCursor) {
    FakeScene::Node& e = scene.add("e", vec3(5, 0, 0));
    SceneView& v = view();
    v.projectionType = 1;
    v.position = vec3(0, 0, 10);
    v.updateOrientation();
    draw();
    std::string err;
    // The ray is returned from the inner call so that the trace can be kept in err at the same
    // time.
    const Ray centre = [&] {
        Ray r;
        err = capturedStderr([&] { r = v.windowPosToRay(vec2(100, 50)); });
        return r;
    }();
    expectNear(centre.origin, vec3(0, 0, 10));
    expectNear(centre.direction, vec3(0, 0, -1));
    EXPECT_NE(err.find("\nnear: ["), std::string::npos) << err;
    EXPECT_NE(err.find("\nfar: ["), std::string::npos) << err;
    // At the right edge, aspect 2 and fov 90: two across for one ahead.
    Ray edge;
    capturedStderr([&] { edge = v.windowPosToRay(vec2(200, 50)); });
    // The direction has length 1, so (2, 0, -1) is divided by its length, the square root of 5.
    expectNear(edge.direction, vec3(2, 0, -1) * (1 / std::sqrt(5.0f)));
    clickAt(100, 50);
    EXPECT_EQ(v.selection, picked({&a}));
    // e lies 5 across for 10 ahead, a slope of 0.5 where the right edge has 2. That is a quarter
    // of the 100 pixels from the centre, so x is 125.
    clickAt(125, 50);  // e, 5 to the right at 10 ahead, a quarter across
    EXPECT_EQ(v.selection, picked({&e}));
}

TEST_F(Selections, ASingularProjectionPicksNothing) {
    SceneView& v = view();
    v.projectionType = 1;
    // The depth cells divide by near - far, which is 0 here, so the matrix cannot be inverted and
    // no ray can be made.
    v.nearPlane = v.farPlane = 5;
    draw();
    Ray r;
    capturedStderr([&] { r = v.windowPosToRay(vec2(100, 50)); });
    EXPECT_FALSE(r.isValid());
    v.selection = picked({&b});
    // The click is still handled as a miss: it clears the selection, and the scene is never asked
    // to pick.
    clickAt(100, 50);
    EXPECT_TRUE(v.selection.empty());
    EXPECT_TRUE(scene.picks.empty());
}

TEST_F(Selections, AxisKeysHoldTheMoveToWorldAxesAtItsFullLength) {
    // n sits at the origin inside a parent turned about z, itself turned about y; the camera
    // looks from yaw 30, so the screen's axes are none of the world's.
    FakeScene other;
    FakeScene::Node& parent = other.add("parent", vec3(0, 0, -3), about(2, 90));
    // The parent's turn about z leaves (0, 0, 3) as it is, and its origin at z -3 cancels it, so n
    // is at the world's origin and shows at pixel (100, 50). Its own frame is stored relative to
    // the parent, so a world move has to be turned into the parent's axes before it is added.
    FakeScene::Node& n = other.add("n", vec3(0, 0, 3), about(1, 45), &parent);
    SceneView& v = view();
    v.sceneProxy = &other.proxy;
    v.yaw = 30;
    v.position = vec3(0, 0, 10);
    v.updateOrientation();
    draw();
    struct Case {
        std::vector<KeySym> keys;
        vec3 moved;
    };
    const float c30 = std::cos(3.14159265f / 6), s30 = 0.5f;
    // A drag of (30, 40) pixels at 0.02 units per pixel: 0.6 right and 0.8 down, length 1.
    const vec3 free = vec3(c30, 0, -s30) * 0.6f - vec3(0, 1, 0) * 0.8f;
    const float xy = std::sqrt(free.x * free.x + free.y * free.y);
    // A held key keeps its own axis of the free move and stretches the rest to the full length 1:
    // z alone turns -0.3 into -1. With x and s the part in the xy plane is kept and divided by its
    // length xy, so its direction stays.
    const Case cases[] = {
        {{}, free},
        {{static_cast<KeySym>(0x78)}, vec3(1, 0, 0)},
        {{static_cast<KeySym>(0x73)}, vec3(0, -1, 0)},
        {{static_cast<KeySym>(0x7A)}, vec3(0, 0, -1)},
        {{static_cast<KeySym>(0x78), static_cast<KeySym>(0x73)}, vec3(free.x / xy, free.y / xy, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys.size());
        // Each drag moves n, so it is put back; otherwise the next press at the centre would miss
        // it.
        n.frame.origin = {Fixed(0), Fixed(0), Fixed(3)};
        v.selection = picked({&n});
        for (KeySym key : k.keys) in.key(key, true);
        in.move(100, 50).press().move(130, 90).release();
        for (KeySym key : k.keys) in.key(key, false);
        frame();
        EXPECT_EQ(v.selection, picked({&n}));
        expectNear(other.worldPosition(n), k.moved);
    }
    // The walk handed each object the world frame of its parent composed with its own.
    ASSERT_GE(other.childrenCalls.size(), 2u);
    EXPECT_EQ(other.childrenCalls[0].first, "root");
    EXPECT_EQ(other.childrenCalls[0].second, CoordSys::identity());
    EXPECT_EQ(other.childrenCalls[1].first, "parent");
    EXPECT_EQ(other.childrenCalls[1].second, other.worldOf(parent));
}

TEST_F(Selections, TheSceneWalkGoesDepthFirstWithComposedWorldFrames) {
    FakeScene deep;
    FakeScene::Node& p = deep.add("p", vec3(1, 0, 0), about(2, 90));
    FakeScene::Node& q = deep.add("q", vec3(1, 0, 0), {}, &p);
    FakeScene::Node& r = deep.add("r", vec3(0, 1, 0), about(0, 90), &q);
    deep.add("s", vec3(0, 0, 3));
    view().sceneProxy = &deep.proxy;
    view().selection = picked({&r});
    // The view's own dragging is called with a fixed phase of 2, no keys and button 1, whatever
    // phase comes in. The start and the end of the drag pass a delta of zero, so the object is
    // moved by the one real move.
    view().dragHandler = [](SceneView& v, int, std::uint32_t, std::int32_t, SceneSelection& sel,
                            vec2 at, vec2 delta) { v.dragSelection(2, 0, 1, sel, at, delta); };
    in.move(10, 10).press().move(10, 15).release();
    frame();
    std::vector<std::string> order;
    for (const auto& [name, world] : deep.childrenCalls) order.push_back(name);
    ASSERT_GE(order.size(), 5u);
    // The walk runs again for later calls, so just the first five entries, one complete walk, are
    // compared.
    order.resize(5);
    EXPECT_EQ(order, (std::vector<std::string>{"root", "p", "q", "r", "s"}));
    EXPECT_EQ(deep.childrenCalls[2].second, deep.worldOf(q));
    // q's origin (1, 0, 0) is turned by p to (0, 1, 0) and added to p's (1, 0, 0), giving (1, 1,
    // 0). The offset (0, 1, 0) of r turns to (-1, 0, 0), so r starts at (0, 1, 0), and 5 pixels
    // down leave it at y 0.9.
    expectNear(vec3(deep.childrenCalls[2].second.origin.x.toFloat(),
                    deep.childrenCalls[2].second.origin.y.toFloat(), 0),
               vec3(1, 1, 0));
    // Moved once, by the 5 pixels of the drag.
    expectNear(deep.worldPosition(r), vec3(0, 0.9f, 0));
}

// Before the first draw, and the handlers' lives ---------------------------------------------

TEST_F(Selections, NothingHappensBeforeTheFirstDraw) {
    // The fixture has already drawn its view, so a new one is built that has not been drawn.
    auto fresh = [&] {
        d.useConfig(test::viewportDefinitions() + " new SceneView view { size = 200 100; }");
        frame();
        view().sceneProxy = &scene.proxy;
    };
    fresh();
    view().selection = picked({&b});
    clickAt(100, 50);
    // The click does not even clear the selection: with no viewport size there is no telling what
    // lies under the cursor.
    EXPECT_EQ(view().selection, picked({&b}));
    EXPECT_TRUE(scene.picks.empty());
    in.move(100, 50).press(qk::MouseInput::Right).move(120, 70).release(qk::MouseInput::Right);
    // The drag is still followed and traced from start to end; it just has no effect on the
    // camera.
    EXPECT_EQ(frame(), "drag start\ndrag end\n");
    EXPECT_EQ(view().position, vec3(0, 0, 0));
    EXPECT_EQ(view().frame, CoordSys::identity());
    std::string err;
    Ray r;
    err = capturedStderr([&] { r = view().windowPosToRay(vec2(10, 10)); });
    EXPECT_FALSE(r.isValid());
    // No ray is computed, so none of its trace lines are written.
    EXPECT_EQ(err, "");
}

TEST_F(SceneViews, NoGlobalHandlerOutlivesItsView) {
    std::shared_ptr<SceneView> loose;
    capturedStdout([&] { loose = makeWidget<SceneView>(); });
    // Each view registers its keyboard handler when it is made: one belongs to the view in the
    // tree, one to this loose view.
    EXPECT_EQ(globalHandlers(KeyboardEvent::eventClassInfo), 2u);
    MouseButtonEvent press(vec2(1, 1), true, 1);
    press.goingDown = true;
    // A press held by the loose view adds its global button handler, so that both kinds of handler
    // are live when the view goes.
    loose->handleEvent(press);
    EXPECT_EQ(globalHandlers(MouseButtonEvent::eventClassInfo), 1u);
    loose.reset();
    KeyboardEvent key(KeySym::Shift_L, true, 0xFFFF, 0);
    // One event of each kind is sent after the view is gone, before counting. The handlers must
    // get through this without touching the destroyed view, and be removed by then.
    d.gui.dispatchGlobalEvent(key);
    MouseButtonEvent other(vec2(0, 0), true, 2);
    d.gui.dispatchGlobalEvent(other);
    EXPECT_EQ(globalHandlers(KeyboardEvent::eventClassInfo), 1u);  // the fixture's view's
    EXPECT_EQ(globalHandlers(MouseButtonEvent::eventClassInfo), 0u);
    // The tree's view goes with its tree.
    d.useConfig("new Dummy x;");
    // This frame builds the new tree and lets go of the old one with its view; the event after it
    // brings the keyboard count to 0.
    frame();
    d.gui.dispatchGlobalEvent(key);
    EXPECT_EQ(globalHandlers(KeyboardEvent::eventClassInfo), 0u);
}

}  // namespace
}  // namespace qk::lumera
