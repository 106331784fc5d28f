#pragma once
// The match as it is made: a Korrin that also draws its physics world with OpenGL. draw is the
// drawing handler of the GUI viewport: once per frame it frames the two ships, clears the
// viewport and draws every body's shapes in outline over a half-transparent fill, then the
// layers the settings ask for (joints, springs and buoyancy, broad-phase pairs, proxy boxes)
// and always the world box. The picture is this view of the world; there are no sprites.
//
// Every OpenGL call goes through the checked binding of the GL value given; each Begin ... End
// runs through withBeginEnd, so no error state is read in between. Primitives that take no
// colour draw in the current one. The drawing leaves matrices and attributes changed: the
// viewport saves and restores them around it.
#include <span>

#include "qk/qal/core/LinearAlgebra.hpp"
#include "qk/zof/Common.hpp"
#include "travane/korrin.hpp"

namespace travane {

using qk::zof::GL;

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

class Render : public Korrin {
public:
    // The match's whole set-up: the listeners, then init.
    explicit Render(Settings& settings_);

    // An outline of trunc(radius) + 20 segments, at most 32, starting at angle (0 when angle
    // is NaN); filled first as a fan when asked. With an angle, a radius line to it closes the
    // outline.
    virtual void drawCircle(GL gl, vrVec2 centre, float radius, bool filled, float angle);
    // 25 segments: a half-transparent fill at half the colour, the outline, and a radius line
    // along axis.
    virtual void drawSolidCircle(GL gl, vrVec2 centre, float radius, vrVec2 axis, Colour colour);
    virtual void drawPolygon(GL gl, std::span<const vrVec2> vertices, Colour colour);
    // A half-transparent fill at half the colour, then the outline.
    virtual void drawSolidPolygon(GL gl, std::span<const vrVec2> vertices, Colour colour);
    virtual void drawPoint(GL gl, vrVec2 point, float size, Colour colour);
    virtual void drawSegment(GL gl, vrVec2 p1, vrVec2 p2, Colour colour);
    // The line between the rims of circles of radius r1 at p1 and r2 at p2; nothing for equal
    // points.
    virtual void drawLink(GL gl, vrVec2 p1, float r1, vrVec2 p2, float r2);
    // The transform's axes, 0.4 long: x red, y green.
    virtual void drawXForm(GL gl, const varnel::vrTransform& xf);
    // A zig-zag from p1 to p2, half a unit to either side of the axis.
    virtual void drawSpring(GL gl, vrVec2 p1, vrVec2 p2, int coils);
    // A circle, polygon or edge placed by T, with its core in the core colour when asked.
    virtual void drawShape(GL gl, const varnel::vrShape& shape, const varnel::vrTransform& T,
                           Colour colour, bool core);
    // The viewport's drawing handler, given its size in pixels. The camera looks at the
    // ships' midpoint with a zoom of 1000 / their distance held to [2, 60] (NaN and infinity
    // give 60): one world unit is zoom / 2 pixels.
    virtual void draw(qk::vec2i size, GL gl);
};

}  // namespace travane
