// The drawing of the match without a display, on the recording OpenGL: what each primitive
// issues, the camera, and which layers and colours a match's world gets.
#include "travane/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/forces/vrBungee1.hpp"
#include "varnel/dynamics/forces/vrBuoyancy.hpp"
#include "varnel/dynamics/forces/vrSpring1.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"

namespace travane {
namespace {

using namespace varnel;
using qk::zof::RecordingGL;
using Log = std::vector<std::string>;

// Passed as an angle it asks drawCircle for no radius line; it also serves as a radius and as a
// position, to see that a value that is not a number still gives a defined result.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

using Rgba = std::array<float, 4>;

// One Begin ... End as recorded, with the current colour at its Begin.
struct Primitive {
    GLenum mode = 0;
    std::vector<vrVec2> vertices;
    // Taken at Begin, so a Color call between Begin and End, as drawXForm makes, leaves this value
    // as it was.
    Rgba colour{};
};

using Calls = std::vector<RecordingGL::Call>;

// What was called, less the error reads that follow every checked call.
Calls drawn(const RecordingGL& fake) {
    // The order of the calls is kept, so the tests may address what is left by index, as the
    // camera test does with the first nine calls of a frame.
    Calls out;
    for (const RecordingGL::Call& c : fake.calls())
        if (c.name != "GetError") out.push_back(c);
    return out;
}

// The calls [from, to) as primitives.
std::vector<Primitive> primitives(const Calls& calls, std::size_t from = 0,
                                  std::size_t to = std::numeric_limits<std::size_t>::max()) {
    // Replays the calls as a small state machine: a Color call sets the current colour, Begin
    // opens a primitive with it, Vertex2f appends to the last one and End closes it. The replay
    // starts from opaque white, which is OpenGL's initial colour. A colour set before from is not
    // seen, so a range that starts in mid-frame should begin with its own Color call, as the calls
    // after the last Flush do.
    std::vector<Primitive> out;
    Rgba colour{1, 1, 1, 1};
    bool open = false;
    for (std::size_t i = from; i < calls.size() && i < to; ++i) {
        const RecordingGL::Call& c = calls[i];
        // Reads argument k of the call, narrowed to float so that it compares with the float
        // values the tests expect.
        const auto real = [&](std::size_t k) { return static_cast<float>(c.values[k].real); };
        if (c.name == "Color3f") {
            // Color3f carries no alpha; OpenGL sets it to 1, so an opaque colour compares equal to
            // one made by rgb with its default.
            colour = {real(0), real(1), real(2), 1.0f};
        } else if (c.name == "Color4f") {
            colour = {real(0), real(1), real(2), real(3)};
        } else if (c.name == "Begin") {
            out.push_back({static_cast<GLenum>(c.values[0].integer), {}, colour});
            open = true;
        } else if (c.name == "Vertex2f") {
            EXPECT_TRUE(open) << "a vertex outside Begin ... End";
            // A stray vertex is reported above but not stored: with no primitive yet, out.back()
            // would be undefined.
            if (open) out.back().vertices.push_back(vrVec2(real(0), real(1)));
        } else if (c.name == "End") {
            open = false;
        }
    }
    EXPECT_FALSE(open) << "a Begin without its End";
    return out;
}

// Copies the matches in their drawing order, so index 0 of the result is still the first one
// drawn.
std::vector<Primitive> ofMode(const std::vector<Primitive>& all, GLenum mode) {
    std::vector<Primitive> out;
    for (const Primitive& p : all)
        if (p.mode == mode) out.push_back(p);
    return out;
}

// The index just past the last recorded call of name (0 when there is none).
std::size_t after(const Calls& calls, const std::string& name) {
    // Counts down with i one past the call under test, so the unsigned index stops at 0 without
    // wrapping. With the last Flush at index 41 the result is 42, ready to be the from of
    // primitives.
    for (std::size_t i = calls.size(); i > 0; --i)
        if (calls[i - 1].name == name) return i;
    return 0;
}

// The list must not be empty, as the sum is divided by its size. For the corners of a box or the
// evenly spaced points of a ring the mean is the centre, which is how the tests find out whose
// primitive they look at.
vrVec2 meanOf(const std::vector<vrVec2>& vs) {
    vrVec2 sum;
    for (vrVec2 v : vs) sum += v;
    return sum * (1.0f / static_cast<float>(vs.size()));
}

// Builds the colour in the form that primitives records, so the two compare exactly, component by
// component.
Rgba rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

void expectNear(vrVec2 actual, vrVec2 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// GoogleTest builds a new fixture for each test, so the match, its settings and the recorded calls
// start afresh. Tests change settings after the match is built and expect the next draw to follow
// them.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { fake.install(); }

    // Moves the ships without stepping the world. The second one is turned by 45 degrees, so its
    // boxes are not those of its unrotated outline. A failing ASSERT leaves only this helper; the
    // calling test goes on.
    void placeShips(vrVec2 p1, vrVec2 p2) {
        ASSERT_TRUE(match->ship1->body->setTransform(p1, 0.0f));
        ASSERT_TRUE(match->ship2->body->setTransform(p2, 0.7853982f));
    }

    // Clears the recording first, so that counts and indices afterwards concern this one frame.
    // The check at the end holds the frame to closing each Begin it opened.
    void drawFrame(qk::vec2i size = qk::vec2i(800, 600)) {
        fake.clear();
        match->draw(size, gl);
        EXPECT_FALSE(handle.insideBeginEnd);
    }

    // A box body of half size 1 at position; mass from a density of 1 unless static.
    vrBody* addBox(vrVec2 position, bool isStatic, GameObject* object) {
        vrBody* body = match->world->createBody(vrBodyDef(position, 0.0f));
        // A static box gets density 0 and skips setMassFromShapes below, so it gains no mass. The
        // colour test asserts isStatic on each box to confirm that this is enough.
        vrPolyDef def(isStatic ? 0.0f : 1.0f);
        def.setAsBox(1.0f, 1.0f);
        body->createShape(def);
        if (!isStatic) body->setMassFromShapes();
        setGameObject(*body, object);
        return body;
    }

    // The members are built in the order written: the handle comes before the GL made from it, and
    // the settings before the match that is given them. They are destroyed in reverse, so the
    // match goes while its settings still exist.
    RecordingGL fake;
    qk::zof::GLHandle handle;
    GL gl = handle.toGL();
    Settings settings = initialSettings;
    std::unique_ptr<Render> match = std::make_unique<Render>(settings);
};

// The count is the radius cut to a whole number plus 20, at most 32. So 7.0 and 7.9 both give 27,
// 12 gives exactly 32, and 40 would give 60 but is held to 32. A radius of -0.02 cuts to 0 and
// gives 20.
TEST_F(RenderTest, ACircleHasTruncatedRadiusPlusTwentySegmentsUpToThirtyTwo) {
    struct Case {
        float radius;
        bool filled;
        // NaN stands for no angle; any other value, negative ones included, adds the radius line.
        float angle;
        int segments;
    };
    const Case cases[] = {
        {0.05f, false, nan, 20},
        {7.0f, false, nan, 27},
        {40.0f, false, nan, 32},
        {7.9f, true, nan, 27},
        {0.05f, true, 0.5f, 20},
        {12.0f, false, -1.0f, 32},
        // A core of a circle thinner than its slop, and radii no conversion may choke on.
        {-0.02f, false, nan, 20},
        {nan, false, nan, 32},
        {3e38f, false, nan, 32},
    };
    // Away from the origin and with unequal coordinates, so that a lost offset or swapped axes
    // would show.
    const vrVec2 centre(2.0f, -3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " angle " << c.angle);
        fake.clear();
        match->drawCircle(gl, centre, c.radius, c.filled, c.angle);
        const std::vector<Primitive> ps = primitives(drawn(fake));
        const bool hasAngle = !std::isnan(c.angle);
        // A filled circle puts its fan before the strip; an unfilled one issues the strip alone.
        ASSERT_EQ(ps.size(), c.filled ? 2u : 1u);
        if (c.filled) {
            EXPECT_EQ(ps[0].mode, GLenum{GL_TRIANGLE_FAN});
            // The fan holds the centre, one point for each segment and the closing point: 27
            // segments make 29 vertices.
            ASSERT_EQ(ps[0].vertices.size(), static_cast<std::size_t>(c.segments + 2));
            EXPECT_EQ(ps[0].vertices.front(), centre);
        }
        // The strip comes last in both forms, so back() finds it whether or not there is a fan
        // before it.
        const Primitive& strip = ps.back();
        EXPECT_EQ(strip.mode, GLenum{GL_LINE_STRIP});
        // The ring closes on its first point; with an angle a radius line ends at the centre.
        ASSERT_EQ(strip.vertices.size(), static_cast<std::size_t>(c.segments + 1 + hasAngle));
        if (hasAngle) {
            EXPECT_EQ(strip.vertices.back(), centre);
        }
        // For the NaN and 3e38 radii only the modes and counts above are checked. Their points are
        // not numbers or too large for the tolerances below, so no position can be compared.
        if (!std::isfinite(c.radius) || std::fabs(c.radius) > 1e6f) continue;
        const float start = hasAngle ? c.angle : 0.0f;
        // The radius multiplies the direction with its sign, so for -0.02 the ring starts on the
        // opposite side of the centre. The distance check below therefore compares with the
        // absolute radius.
        expectNear(strip.vertices.front(),
                   centre + c.radius * vrVec2(std::cos(start), std::sin(start)));
        expectNear(strip.vertices[static_cast<std::size_t>(c.segments)], strip.vertices.front());
        for (int k = 0; k <= c.segments; ++k)
            EXPECT_NEAR((strip.vertices[static_cast<std::size_t>(k)] - centre).length(),
                        std::fabs(c.radius), 1e-4f);
    }
    EXPECT_EQ(fake.count("Color3f") + fake.count("Color4f"), 0u) << "in the current colour";
}

// Unlike the fan of drawCircle, this one has no vertex at the centre: it starts on the rim at (1 +
// 3, 2) = (4, 2), and the outline repeats the same points.
TEST_F(RenderTest, ASolidCircleIsAHalfTransparentFanItsOutlineAndItsAxis) {
    const vrVec2 centre(1.0f, 2.0f);
    const vrVec2 axis(0.0f, 1.0f);
    match->drawSolidCircle(gl, centre, 3.0f, axis, Colour{0.5f, 0.9f, 0.5f});
    const std::vector<Primitive> ps = primitives(drawn(fake));
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[0].mode, GLenum{GL_TRIANGLE_FAN});
    EXPECT_EQ(ps[1].mode, GLenum{GL_LINE_LOOP});
    EXPECT_EQ(ps[2].mode, GLenum{GL_LINES});
    // The count does not follow the radius here: radius 3 gives 25 vertices, as the planet's
    // radius 7 does in the test of a fresh match.
    ASSERT_EQ(ps[0].vertices.size(), 25u);
    EXPECT_EQ(ps[1].vertices, ps[0].vertices);
    EXPECT_EQ(ps[0].vertices.front(), vrVec2(4.0f, 2.0f));
    for (vrVec2 v : ps[0].vertices) EXPECT_NEAR((v - centre).length(), 3.0f, 1e-5f);
    // The axis line runs from the centre along the given direction for one radius: (1, 2) + 3 (0,
    // 1) = (1, 5).
    EXPECT_EQ(ps[2].vertices, (std::vector<vrVec2>{centre, vrVec2(1.0f, 5.0f)}));

    // With the vertices taken out, the order of the state changes is left. Blending is enabled for
    // the fan alone and disabled before the outline, which would otherwise be blended too, as
    // would whatever is drawn later. The fan takes half of each colour component and an alpha of
    // 0.5: 0.9 becomes 0.45. Begin(6), Begin(2) and Begin(1) are the fan, the loop and the lines
    // checked above.
    Log state;
    for (const std::string& line : fake.log())
        if (line.rfind("Vertex2f", 0) != 0) state.push_back(line);
    EXPECT_EQ(state, (Log{"Enable(3042)", "BlendFunc(770, 771)", "Color4f(0.25, 0.45, 0.25, 0.50)",
                          "Begin(6)", "End()", "Disable(3042)", "Color4f(0.50, 0.90, 0.50, 1.00)",
                          "Begin(2)", "End()", "Begin(1)", "End()"}));
}

TEST_F(RenderTest, PolygonsPointsSegmentsAndAxesSetWhatTheyNeed) {
    const std::vector<vrVec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Log squareVertices{"Vertex2f(0.00, 0.00)", "Vertex2f(1.00, 0.00)", "Vertex2f(1.00, 1.00)",
                             "Vertex2f(0.00, 1.00)"};
    // Joins three pieces of an expected log. The head is taken by value, so it can be extended and
    // returned without changing the caller's list.
    const auto with = [](Log head, const Log& middle, const Log& tail) {
        head.insert(head.end(), middle.begin(), middle.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };

    match->drawPolygon(gl, square, Colour{0.3f, 0.9f, 0.9f});
    EXPECT_EQ(fake.log(),
              with({"Color3f(0.30, 0.90, 0.90)", "Begin(2)"}, squareVertices, {"End()"}));

    fake.clear();
    match->drawSolidPolygon(gl, square, Colour{1.0f, 0.5f, 0.0f});
    // The corners are issued twice in the same order: once for the half-transparent fan, once for
    // the opaque outline after blending is off again.
    Log solid = with(
        {"Enable(3042)", "BlendFunc(770, 771)", "Color4f(0.50, 0.25, 0.00, 0.50)", "Begin(6)"},
        squareVertices, {"End()", "Disable(3042)", "Color4f(1.00, 0.50, 0.00, 1.00)", "Begin(2)"});
    solid = with(solid, squareVertices, {"End()"});
    EXPECT_EQ(fake.log(), solid);

    fake.clear();
    // The point size is OpenGL state that outlives the call, so the drawing sets it back to 1
    // after End; without that, later points would inherit the 4.
    match->drawPoint(gl, vrVec2(2.0f, 3.0f), 4.0f, Colour{0.0f, 1.0f, 0.0f});
    EXPECT_EQ(fake.log(), (Log{"Color3f(0.00, 1.00, 0.00)", "PointSize(4.00)", "Begin(0)",
                               "Vertex2f(2.00, 3.00)", "End()", "PointSize(1.00)"}));

    fake.clear();
    match->drawSegment(gl, vrVec2(-1.0f, 0.0f), vrVec2(1.0f, 2.0f), Colour{0.9f, 0.9f, 0.3f});
    EXPECT_EQ(fake.log(), (Log{"Color3f(0.90, 0.90, 0.30)", "Begin(1)", "Vertex2f(-1.00, 0.00)",
                               "Vertex2f(1.00, 2.00)", "End()"}));

    fake.clear();
    // Both axes are 0.4 long and share one Begin and End, with the colour changed between them:
    // red along x to (1.4, 1), green along y to (1, 1.4).
    match->drawXForm(gl, vrTransform(vrVec2(1.0f, 1.0f), vrMat22(0.0f)));
    EXPECT_EQ(fake.log(), (Log{"Begin(1)", "Color3f(1.00, 0.00, 0.00)", "Vertex2f(1.00, 1.00)",
                               "Vertex2f(1.40, 1.00)", "Color3f(0.00, 1.00, 0.00)",
                               "Vertex2f(1.00, 1.00)", "Vertex2f(1.00, 1.40)", "End()"}));
}

// A link is shortened by the radius at either end so that it touches the circles instead of
// crossing them. Equal points have no direction to shorten along, so nothing at all may be issued
// for them.
TEST_F(RenderTest, ALinkRunsBetweenTheRimsAndEqualPointsDrawNothing) {
    match->drawLink(gl, vrVec2(3.0f, 4.0f), 0.05f, vrVec2(3.0f, 4.0f), 0.05f);
    EXPECT_TRUE(fake.log(true).empty());

    match->drawLink(gl, vrVec2(0.0f, 0.0f), 0.05f, vrVec2(10.0f, 0.0f), 0.5f);
    const std::vector<Primitive> ps = primitives(drawn(fake));
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].mode, GLenum{GL_LINES});
    ASSERT_EQ(ps[0].vertices.size(), 2u);
    // The line starts at the second point: 10 less its radius 0.5 is 9.5, and it ends 0.05 from
    // the first point. The joint test relies on this order.
    expectNear(ps[0].vertices[0], vrVec2(9.5f, 0.0f));
    expectNear(ps[0].vertices[1], vrVec2(0.05f, 0.0f));
}

// The points are the two ends, the two inner ends of the straight leads, and ten coils plus one
// zig-zag points: 2 + 2 + 11 = 15. Each lead is a tenth of the length of 11, which leaves 8.8 in
// the middle, or eleven steps of 0.8.
TEST_F(RenderTest, ASpringOfTenCoilsZigZagsThroughFifteenPoints) {
    const vrVec2 p1(0.0f, 0.0f);
    const vrVec2 p2(0.0f, 11.0f);
    match->drawSpring(gl, p1, p2, 10);
    const std::vector<Primitive> ps = primitives(drawn(fake));
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].mode, GLenum{GL_LINE_STRIP});
    const std::vector<vrVec2>& v = ps[0].vertices;
    ASSERT_EQ(v.size(), 15u);
    EXPECT_EQ(v[0], p1);
    expectNear(v[1], vrVec2(0.0f, 1.1f));
    expectNear(v[13], vrVec2(0.0f, 9.9f));
    EXPECT_EQ(v[14], p2);
    // perp is (-1, 0) here: the eleven zig-zag points alternate half a unit to either side,
    // each 0.8 further along.
    for (std::size_t i = 2; i <= 12; ++i) {
        // The first zig-zag point is half a step past the lead, at 1.1 + 0.4 = 1.5, and the last
        // at 9.5, half a step before 9.9.
        EXPECT_NEAR(v[i].x, (i % 2 == 0) ? -0.5f : 0.5f, 1e-5f) << i;
        EXPECT_NEAR(v[i].y, 1.1f + 0.4f + 0.8f * static_cast<float>(i - 2), 1e-4f) << i;
    }
}

// The zoom is 1000 divided by the distance of the ships, then held to the range: 25 apart gives
// 40, and 200 apart gives 5. Ships at one point divide by zero, and the infinite result must also
// end at 60.
TEST_F(RenderTest, TheCameraFramesTheShipsWithAZoomHeldBetweenTwoAndSixty) {
    struct Case {
        vrVec2 p1, p2;
        float zoom;
    };
    const Case cases[] = {
        {{-12.5f, 3.0f}, {12.5f, 3.0f}, 40.0f},        // 25 apart
        {{0.0f, -5.0f}, {0.0f, 5.0f}, 60.0f},          // 10 apart: 100, held to 60
        {{-320.0f, -240.0f}, {320.0f, 240.0f}, 2.0f},  // 800 apart: 1.25, raised to 2
        {{50.0f, 50.0f}, {50.0f, 50.0f}, 60.0f},       // one point: infinity
        {{100.0f, 0.0f}, {-100.0f, 0.0f}, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y);
        placeShips(c.p1, c.p2);
        drawFrame(qk::vec2i(800, 600));
        // Exact comparison works because the distances come out whole: 640 by 480 is 800, for
        // example.
        EXPECT_EQ(match->zoom, c.zoom);
        const vrVec2 centre = 0.5f * (c.p1 + c.p2);
        EXPECT_EQ(match->viewCentre, centre);
        EXPECT_EQ(match->viewportSize, qk::vec2i(800, 600));

        const Calls calls = drawn(fake);
        // Fatal, because the loop below indexes the first nine calls.
        ASSERT_GE(calls.size(), 9u);
        Log names;
        for (std::size_t i = 0; i < 9; ++i) names.push_back(calls[i].name);
        // The order matters. Translatef comes while the projection matrix is current, before the
        // switch to the model view, so the camera's shift is part of the projection. The
        // LoadIdentity issued after each shape then resets only the model view and leaves the
        // camera in place.
        EXPECT_EQ(names, (Log{"LoadIdentity", "MatrixMode", "LoadIdentity", "gluOrtho2D",
                              "Translatef", "MatrixMode", "Disable", "LoadIdentity", "Clear"}));
        EXPECT_EQ(calls[1].values[0].integer, GL_PROJECTION);
        EXPECT_EQ(calls[5].values[0].integer, GL_MODELVIEW);
        EXPECT_EQ(calls[6].values[0].integer, GL_DEPTH_TEST);
        EXPECT_EQ(calls[8].values[0].integer, GL_COLOR_BUFFER_BIT);
        // The viewport's pixels span 2 w / zoom by 2 h / zoom world units.
        const auto& ortho = calls[3].values;
        // The left edge is minus the width over the zoom: for 800 pixels and a zoom of 5 it is
        // -160, and the right edge is 160.
        EXPECT_FLOAT_EQ(static_cast<float>(ortho[0].real), -800.0f / c.zoom);
        EXPECT_FLOAT_EQ(static_cast<float>(ortho[1].real), 800.0f / c.zoom);
        EXPECT_FLOAT_EQ(static_cast<float>(ortho[2].real), -600.0f / c.zoom);
        EXPECT_FLOAT_EQ(static_cast<float>(ortho[3].real), 600.0f / c.zoom);
        const auto& shift = calls[4].values;
        // The world is moved by minus the midpoint, which brings that midpoint to the middle of
        // the view.
        EXPECT_EQ(static_cast<float>(shift[0].real), -centre.x);
        EXPECT_EQ(static_cast<float>(shift[1].real), -centre.y);
        EXPECT_EQ(shift[2].real, 0.0);
    }
    // At 800 by 600 and zoom 40 the view is 40 by 30 units.
    placeShips(vrVec2(-12.5f, 3.0f), vrVec2(12.5f, 3.0f));
    drawFrame();
    EXPECT_EQ(drawn(fake)[3].args, "(-20.00, 20.00, -15.00, 15.00)");
}

TEST_F(RenderTest, ANaNDistanceZoomsToSixty) {
    // Written straight into the transform, since placeShips goes through setTransform and requires
    // it to succeed. Every ordered comparison with NaN is false, so how the limits are compared
    // decides the outcome; it must be the upper one.
    match->ship1->body->transform.position = vrVec2(nan, 0.0f);
    drawFrame();
    EXPECT_EQ(match->zoom, 60.0f);
}

// Ten is the planet's one circle and the ships' nine polygons. The frame has two parts, split at
// the last Flush: the shapes before it, and the joint layer and world box after it.
TEST_F(RenderTest, AFreshMatchDrawsItsTenShapesAndTheWorldBoxOnly) {
    drawFrame();
    EXPECT_EQ(fake.count("Flush"), 10u);

    // Every shape is followed by LoadIdentity and Flush; the planet, the newest body, comes
    // first.
    const Calls calls = drawn(fake);
    // One past the last Flush, so the entry before it is that Flush and the one before that the
    // LoadIdentity checked below.
    const std::size_t shapesEnd = after(calls, "Flush");
    const std::vector<Primitive> shapes = primitives(calls, 0, shapesEnd);
    EXPECT_EQ(calls[shapesEnd - 2].name, "LoadIdentity");
    const std::vector<Primitive> fans = ofMode(shapes, GL_TRIANGLE_FAN);
    ASSERT_EQ(fans.size(), 10u);
    EXPECT_EQ(fans[0].vertices.size(), 25u) << "the planet";
    EXPECT_EQ(fans[0].colour, rgb(0.25f, 0.45f, 0.25f, 0.5f)) << "static";
    for (std::size_t i = 1; i < fans.size(); ++i) {
        EXPECT_EQ(fans[i].colour, rgb(0.45f, 0.45f, 0.45f, 0.5f)) << "a ship's polygon";
        EXPECT_GE(fans[i].vertices.size(), 4u);
    }
    const std::vector<Primitive> outlines = ofMode(shapes, GL_LINE_LOOP);
    ASSERT_EQ(outlines.size(), 10u);
    EXPECT_EQ(outlines[0].colour, rgb(0.5f, 0.9f, 0.5f));
    for (std::size_t i = 1; i < 10; ++i) EXPECT_EQ(outlines[i].colour, rgb(0.9f, 0.9f, 0.9f));
    EXPECT_EQ(ofMode(shapes, GL_LINES).size(), 1u) << "the planet's axis";
    // Ten fans, ten outlines and the one axis line; this total rules out a primitive of some other
    // mode.
    EXPECT_EQ(shapes.size(), 21u);

    // After the shapes: of the joint layer only its colour and line width, then the box.
    Log tail;
    // Compared as text with the arguments, so the corners of the world box are fixed too: 400 to
    // either side and 250 up and down. The joint colour and line width are set even when there are
    // no joints to draw.
    for (std::size_t i = shapesEnd; i < calls.size(); ++i) tail.push_back(calls[i].text());
    EXPECT_EQ(tail,
              (Log{"Color3f(0.00, 0.00, 1.00)", "LineWidth(1.00)", "Color3f(0.30, 0.90, 0.90)",
                   "Begin(2)", "Vertex2f(-400.00, -250.00)", "Vertex2f(400.00, -250.00)",
                   "Vertex2f(400.00, 250.00)", "Vertex2f(-400.00, 250.00)", "End()"}));
}

// One event object serves for both presses, and each call of onKey flips the display. White marks
// these boxes, as no other outline after the shapes uses it here.
TEST_F(RenderTest, SpaceAddsAWhiteBoxAroundEveryShapeAndTakesThemAway) {
    qk::lumera::KeyboardEvent space(qk::KeySym::space, true, ' ', 0);
    match->onKey(space);
    drawFrame();
    std::vector<Primitive> boxes;
    for (const Primitive& p : primitives(drawn(fake), after(drawn(fake), "Flush")))
        if (p.mode == GL_LINE_LOOP && p.colour == rgb(1, 1, 1)) boxes.push_back(p);
    ASSERT_EQ(boxes.size(), 10u);
    // Each is its shape's box.
    std::vector<bool> matched(boxes.size(), false);
    // Pairs each shape with one box. The matched flags keep two shapes from claiming the same box,
    // so ten shapes need ten separate ones.
    for (vrBody* b = match->world->bodyList(); b != nullptr; b = b->next) {
        for (vrShape* s = b->shapeList(); s != nullptr; s = s->next) {
            const vrAABB box = s->cachedAABB();
            bool found = false;
            for (std::size_t i = 0; i < boxes.size() && !found; ++i) {
                const std::vector<vrVec2>& v = boxes[i].vertices;
                ASSERT_EQ(v.size(), 4u);
                // Corner 0 is the lower bound and corner 2 the upper one; corners 1 and 3 are then
                // made up from their coordinates, which fixes the order of the outline.
                if (matched[i] || (v[0] - box.lowerBound).length() > 1e-3f ||
                    (v[2] - box.upperBound).length() > 1e-3f)
                    continue;
                EXPECT_EQ(v[1], vrVec2(v[2].x, v[0].y));
                EXPECT_EQ(v[3], vrVec2(v[0].x, v[2].y));
                matched[i] = found = true;
            }
            EXPECT_TRUE(found) << "no box around a shape of the body at " << b->position().x;
        }
    }

    match->onKey(space);
    drawFrame();
    // Looks through the whole frame, so white may not turn up among the shapes either.
    for (const Primitive& p : primitives(drawn(fake))) EXPECT_NE(p.colour, rgb(1, 1, 1));
}

TEST_F(RenderTest, BodiesTakeTheTablesColoursAndOtherGameObjectsAreNotDrawn) {
    // A game object that is not a Select: its body is passed over in the drawing, even when it is
    // static.
    class Other : public GameObject {};
    Select select1, select2, select3;
    Other other;
    struct Case {
        vrVec2 at;
        bool isStatic;
        bool sleeping;
        GameObject* object;
        bool drawn;
        Rgba outline;
    };
    // The boxes are 20 apart with a half size of 1, so none overlaps another, and the mean of four
    // corners tells which body a primitive belongs to.
    const Case cases[] = {
        {{100, 100}, false, false, &select1, true, rgb(0.0f, 0.5f, 1.0f)},
        {{120, 100}, true, false, nullptr, true, rgb(0.5f, 0.9f, 0.5f)},
        {{140, 100}, false, true, nullptr, true, rgb(0.5f, 0.5f, 0.9f)},
        {{160, 100}, false, false, &other, false, {}},
        {{180, 100}, false, false, nullptr, true, rgb(0.9f, 0.9f, 0.9f)},
        // Static comes before sleeping, and both before a Select.
        {{200, 100}, true, false, &select2, true, rgb(0.5f, 0.9f, 0.5f)},
        {{220, 100}, false, true, &select3, true, rgb(0.5f, 0.5f, 0.9f)},
        {{240, 100}, true, false, &other, false, {}},
    };
    for (const Case& c : cases) {
        vrBody* body = addBox(c.at, c.isStatic, c.object);
        ASSERT_EQ(body->isStatic, c.isStatic);
        if (c.sleeping) body->putToSleep();
    }
    drawFrame();
    // The Flush comes once for each shape, including the two whose bodies are not drawn: 10 + 8 =
    // 18.
    EXPECT_EQ(fake.count("Flush"), 10u + std::size(cases)) << "drawn or not";
    const std::vector<Primitive> ps = primitives(drawn(fake));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "body at " << c.at.x);
        std::vector<Primitive> mine;
        for (const Primitive& p : ps)
            if (p.vertices.size() == 4 && (meanOf(p.vertices) - c.at).length() < 1e-3f)
                mine.push_back(p);
        if (!c.drawn) {
            EXPECT_TRUE(mine.empty());
            continue;
        }
        // The fan and the outline, in that order; a box has no axis line.
        ASSERT_EQ(mine.size(), 2u);
        EXPECT_EQ(mine[0].mode, GLenum{GL_TRIANGLE_FAN});
        const Rgba& o = c.outline;
        // The fill is half of the outline's colour, at half alpha: a Select's (0, 0.5, 1) gives
        // (0, 0.25, 0.5).
        EXPECT_EQ(mine[0].colour, rgb(0.5f * o[0], 0.5f * o[1], 0.5f * o[2], 0.5f));
        EXPECT_EQ(mine[1].mode, GLenum{GL_LINE_LOOP});
        EXPECT_EQ(mine[1].colour, o);
    }
}

TEST_F(RenderTest, CoresAreDrawnInsideTheShapesWhenAsked) {
    settings.showCoreShapes = true;
    drawFrame();
    const std::vector<Primitive> ps = primitives(drawn(fake), 0);
    std::vector<Primitive> cores;
    for (const Primitive& p : ps)
        if (p.colour == rgb(0.9f, 0.6f, 0.6f)) cores.push_back(p);
    // One core for each shape of the fresh match, in the order the shapes are drawn, so the
    // planet's is first.
    ASSERT_EQ(cores.size(), 10u);
    // The planet's: radius 7 less 0.04, so 26 segments, without an axis line.
    EXPECT_EQ(cores[0].mode, GLenum{GL_LINE_STRIP});
    // 6.96 cuts to 6, and 6 + 20 = 26 segments need 27 points. An axis line to the centre would
    // make a 28th.
    ASSERT_EQ(cores[0].vertices.size(), 27u);
    for (vrVec2 v : cores[0].vertices) EXPECT_NEAR(v.length(), 6.96f, 1e-4f);
    // Each polygon's core vertices, placed by its body.
    std::size_t next = 1;
    // Ship 2 goes first because newer bodies are drawn first. The index next runs on through both
    // ships, so it stays in step with the drawn cores.
    for (const Ship* ship : {match->ship2.get(), match->ship1.get()}) {
        for (vrShape* s = ship->body->shapeList(); s != nullptr; s = s->next, ++next) {
            ASSERT_LT(next, cores.size());
            // The cast relies on the ships having polygons only. Core vertices are in the body's
            // frame, and mul moves them to where they are drawn.
            const auto& core = static_cast<const vrPolygon*>(s)->coreVertices();
            EXPECT_EQ(cores[next].mode, GLenum{GL_LINE_LOOP});
            ASSERT_EQ(cores[next].vertices.size(), core.size());
            for (std::size_t i = 0; i < core.size(); ++i)
                expectNear(cores[next].vertices[i], mul(ship->body->transform, core[i]));
        }
    }
}

TEST_F(RenderTest, PairsJoinTheCentresOfTheirProxiesBoxes) {
    settings.showPairs = true;
    // Ship against ship, so that their polygons' boxes overlap each other's too.
    placeShips(vrVec2(50.0f, 50.0f), vrVec2(51.0f, 50.5f));
    // Held by reference, so the count compared after the frame is the current one.
    const vrPairManager& pm = match->world->broadPhase->pairManager;
    // Without a pair the checks below would pass with nothing drawn.
    ASSERT_GT(pm.pairCount, 0);
    drawFrame();
    std::vector<Primitive> segments;
    for (const Primitive& p : primitives(drawn(fake)))
        if (p.colour == rgb(0.9f, 0.9f, 0.3f)) segments.push_back(p);
    ASSERT_EQ(segments.size(), static_cast<std::size_t>(pm.pairCount));
    // The centres are those of the shapes' boxes.
    std::vector<vrVec2> centres;
    for (vrBody* b = match->world->bodyList(); b != nullptr; b = b->next) {
        for (vrShape* s = b->shapeList(); s != nullptr; s = s->next) {
            const vrAABB box = s->cachedAABB();
            centres.push_back(0.5f * (box.lowerBound + box.upperBound));
        }
    }
    // Each end must be the centre of some shape's box; which two shapes make up a pair is left
    // open.
    for (const Primitive& p : segments) {
        ASSERT_EQ(p.mode, GLenum{GL_LINES});
        for (vrVec2 end : p.vertices) {
            const bool known = std::any_of(centres.begin(), centres.end(),
                                           [&](vrVec2 c) { return (c - end).length() < 1e-3f; });
            EXPECT_TRUE(known) << end.x << ", " << end.y;
        }
    }
}

// The circles of the joint and generator layers: radius 0.05, 20 segments.
bool isJointCircle(const Primitive& p, vrVec2 at) {
    // 20 segments make 21 points, the last repeating the first. It is left out of the mean, as it
    // would pull the mean towards itself by 0.05 / 21, about 0.0024, which is more than the
    // tolerance of 0.001.
    return p.mode == GL_LINE_STRIP && p.vertices.size() == 21u &&
           (meanOf(std::vector<vrVec2>(p.vertices.begin(), p.vertices.end() - 1)) - at).length() <
               1e-3f;
}

TEST_F(RenderTest, JointsShowTheirAnchorsAndLinks) {
    vrBody* a = match->ship1->body;
    vrBody* b = match->ship2->body;
    vrDistanceJointDef distance;
    distance.type = distanceJoint;
    distance.body1 = a;
    distance.body2 = b;
    distance.localAnchor1 = vrVec2(0.0f, 0.0f);
    distance.localAnchor2 = vrVec2(0.0f, 0.0f);
    // The present distance of the two origins, so the joint is created already at its rest length.
    distance.length = (a->position() - b->position()).length();
    distance.frequencyHz = 0.0f;
    distance.dampingRatio = 0.0f;
    vrRevoluteJointDef revolute;
    revolute.type = revoluteJoint;
    revolute.body1 = a;
    revolute.body2 = b;
    revolute.localAnchor1 = vrVec2(1.0f, 0.0f);
    // The world point of the first anchor, expressed in the second body's frame, so that both
    // anchors of the pin coincide.
    revolute.localAnchor2 = b->getLocalPoint(a->getWorldPoint(vrVec2(1.0f, 0.0f)));
    // The newest first: the revolute joint, then the distance joint.
    ASSERT_NE(match->world->createJoint(distance), nullptr);
    vrJoint* pin = match->world->createJoint(revolute);
    ASSERT_NE(pin, nullptr);
    ASSERT_EQ(match->world->jointList(), pin);

    drawFrame();
    const std::vector<Primitive> ps = primitives(drawn(fake), after(drawn(fake), "Flush"));
    // Everything after the last Flush, in drawing order. The indices below depend on the pin being
    // the newest joint and thus the first one drawn.
    ASSERT_EQ(ps.size(), 9u) << "five of the pin, three of the distance, the box";
    const vrVec2 pa = a->position(), pb = b->position(), anchor = pin->anchor1();
    EXPECT_TRUE(isJointCircle(ps[0], pa));
    EXPECT_TRUE(isJointCircle(ps[1], anchor));
    EXPECT_EQ(ps[2].mode, GLenum{GL_LINES});
    EXPECT_TRUE(isJointCircle(ps[3], pb));
    EXPECT_EQ(ps[4].mode, GLenum{GL_LINES});
    // drawLink starts at the rim of its second point, here the second body, so this vertex lies
    // 0.05 from pb towards the anchor.
    expectNear(ps[4].vertices[0], pb - 0.05f * ((pb - anchor) * (1.0f / (pb - anchor).length())));
    EXPECT_TRUE(isJointCircle(ps[5], pa));
    EXPECT_TRUE(isJointCircle(ps[6], pb));
    EXPECT_EQ(ps[7].mode, GLenum{GL_LINES});
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(ps[i].colour, rgb(0, 0, 1)) << i;
    EXPECT_EQ(ps[8].colour, rgb(0.3f, 0.9f, 0.9f));

    settings.showJoints = false;
    drawFrame();
    EXPECT_EQ(primitives(drawn(fake), after(drawn(fake), "Flush")).size(), 1u) << "the box alone";
    // With the joints off the layer is skipped as a whole, including the line width it sets when
    // it has no joints.
    EXPECT_EQ(fake.count("LineWidth"), 0u);
}

TEST_F(RenderTest, ForceGeneratorsAreDrawnWithTheJointsWhenAsked) {
    auto spring = std::make_shared<vrSpring1>();
    spring->body = match->ship1->body;
    spring->anchor = vrVec2(30.0f, 16.0f);
    auto bungee = std::make_shared<vrBungee1>();
    bungee->body = match->ship2->body;
    bungee->anchor = vrVec2(20.0f, 25.0f);
    auto buoyancy = std::make_shared<vrBuoyancy>();
    buoyancy->body = match->ship1->body;
    buoyancy->offset = -3.0f;
    // The three pointers are converted to the base type because a braced list in a for loop needs
    // one common element type.
    for (const auto& g :
         {std::shared_ptr<vrForceGenerator>(spring), std::shared_ptr<vrForceGenerator>(bungee),
          std::shared_ptr<vrForceGenerator>(buoyancy)})
        ASSERT_TRUE(match->world->addForce(g));

    drawFrame();
    EXPECT_EQ(primitives(drawn(fake), after(drawn(fake), "Flush")).size(), 1u) << "off at first";

    settings.showForceGenerators = true;
    drawFrame();
    const std::vector<Primitive> ps = primitives(drawn(fake), after(drawn(fake), "Flush"));
    // The spring from its anchor to the body, the bungee's two circles and link, the surface,
    // the box; the ships' attractors draw nothing.
    ASSERT_EQ(ps.size(), 6u);
    std::size_t springs = 0, circles = 0, links = 0, surfaces = 0;
    for (const Primitive& p : ps) {
        // Fifteen points is the spring of ten coils, from the anchor at the front to the body at
        // the back.
        if (p.mode == GL_LINE_STRIP && p.vertices.size() == 15u) {
            ++springs;
            EXPECT_EQ(p.vertices.front(), spring->anchor);
            EXPECT_EQ(p.vertices.back(), spring->body->position());
        } else if (isJointCircle(p, bungee->body->position()) || isJointCircle(p, bungee->anchor)) {
            ++circles;
            EXPECT_EQ(p.colour, rgb(0.5f, 0.5f, 0.0f));
        } else if (p.mode == GL_LINES && p.vertices.size() == 2u &&
                   p.vertices[0] == vrVec2(-50.0f, -3.0f)) {
            ++surfaces;
            EXPECT_EQ(p.vertices[1], vrVec2(50.0f, -3.0f));
            EXPECT_EQ(p.colour, rgb(0, 0, 1)) << "the joint colour, no distance joint seen";
        } else if (p.mode == GL_LINES) {
            ++links;
            EXPECT_EQ(p.colour, rgb(0.5f, 0.5f, 0.0f));
        }
    }
    EXPECT_EQ(springs, 1u);
    EXPECT_EQ(circles, 2u);
    EXPECT_EQ(links, 1u);
    EXPECT_EQ(surfaces, 1u);

    settings.showJoints = false;
    drawFrame();
    EXPECT_EQ(primitives(drawn(fake), after(drawn(fake), "Flush")).size(), 1u)
        << "generators need joints on";
}

// The failures strike at three stages: before any shape, inside a primitive, and after a shape. In
// each the error must leave draw as an exception that names the call where it was noticed.
TEST_F(RenderTest, AnOpenGLErrorLeavesTheDrawingThroughTheCheckedBinding) {
    struct Case {
        const char* failing;
        const char* message;
    };
    const Case cases[] = {
        {"Clear", "OpenGL error \"invalid operation\" in Clear(16384)"},
        // Between Begin and End nothing is checked: End reports it.
        {"Vertex2f", "OpenGL error \"invalid operation\" in End()"},
        {"Flush", "OpenGL error \"invalid operation\" in Flush()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        fake.clearFailures();
        fake.failOn(c.failing, GL_INVALID_OPERATION);
        try {
            // Calls draw directly, since the exception has to be caught here. ADD_FAILURE is
            // reached only if nothing is thrown.
            match->draw(qk::vec2i(800, 600), gl);
            ADD_FAILURE() << "no error";
        } catch (const qk::Exception& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Even after the exception the handle must be outside Begin and End, as the next case
        // draws with the same one.
        EXPECT_FALSE(handle.insideBeginEnd);
        // Drops the planned failure and any error still pending; otherwise the next case could
        // report this one's error.
        fake.clearFailures();
        (void)fake.takeError();
    }
}

}  // namespace
}  // namespace travane
