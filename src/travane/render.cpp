/*
 * Draws the match's physics world with OpenGL. Each frame draw derives the camera from the two
 * ships, loads it into the projection matrix, then walks the world's bodies, joints, force
 * generators, pairs and proxies and passes world coordinates to the small drawing methods. Some of
 * those set a colour and others use the current one, so the order of calls decides what colour
 * appears. init must have run before draw, which uses both ships and the world without testing for
 * null.
 */
#include "travane/render.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "qk/zof/GLWrap.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/forces/vrBungee1.hpp"
#include "varnel/dynamics/forces/vrBungee2.hpp"
#include "varnel/dynamics/forces/vrBuoyancy.hpp"
#include "varnel/dynamics/forces/vrSpring1.hpp"
#include "varnel/dynamics/forces/vrSpring2.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"

namespace travane {

using namespace varnel;
using qk::zof::withBeginEnd;

namespace {

constexpr float twoPi = static_cast<float>(2.0L * pi);

constexpr Colour staticColour{0.5f, 0.9f, 0.5f};
constexpr Colour sleepingColour{0.5f, 0.5f, 0.9f};
constexpr Colour selectColour{0.0f, 0.5f, 1.0f};
constexpr Colour bodyColour{0.9f, 0.9f, 0.9f};
constexpr Colour coreColour{0.9f, 0.6f, 0.6f};
constexpr Colour jointStartColour{0.0f, 0.0f, 1.0f};
constexpr Colour distanceJointColour{0.5f, 0.5f, 0.0f};
constexpr Colour bungeeColour{0.5f, 0.5f, 0.0f};
constexpr Colour pairColour{0.9f, 0.9f, 0.3f};
constexpr Colour worldBoxColour{0.3f, 0.9f, 0.9f};
constexpr Colour proxyColour{1.0f, 1.0f, 1.0f};

// Every link and joint circle of the joint and generator layers.
constexpr float jointRadius = 0.05f;

void vertex(GL gl, vrVec2 p) { gl.Vertex2f(p.x, p.y); }

// The outline that ring issues, filled as a fan at half the colour and half alpha, then drawn
// opaque as a loop.
template <class Ring>
void fillAndOutline(GL gl, Colour colour, const Ring& ring) {
    // ring runs twice and must issue the same vertices both times. Blending is on for the fill
    // alone: a 0.9 channel is sent as 0.45 at alpha 0.5, so it adds 0.225 to half of what lies
    // beneath. The fan pivots on the ring's first vertex, which fills a convex outline exactly.
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4f(0.5f * colour.r, 0.5f * colour.g, 0.5f * colour.b, 0.5f);
    withBeginEnd(gl, GL_TRIANGLE_FAN, ring);
    gl.Disable(GL_BLEND);
    gl.Color4f(colour.r, colour.g, colour.b, 1.0f);
    withBeginEnd(gl, GL_LINE_LOOP, ring);
}

// trunc(radius) + 20, at most 32, worked out in float so that no radius (NaN, huge, negative)
// makes the conversion undefined; NaN gives 32, and there is always at least one segment.
int circleSegments(float radius) {
    // A radius of 0.05 gives 20, 7.5 gives 27, and 12 or more gives 32; -30 gives -10, which the
    // last test raises to 1.
    float n = std::trunc(radius) + 20.0f;
    n = n < 32.0f ? n : 32.0f;
    n = n > 1.0f ? n : 1.0f;
    return static_cast<int>(n);
}

// The shapes' colour for a body: static, then sleeping, then a Select; none for a body whose
// user data is some other game object, which is not drawn.
std::optional<Colour> shapeColour(const vrBody& body) {
    // User data is an untyped pointer, so this holds only while whatever is stored there is a
    // GameObject*. Its virtual destructor is what lets dynamic_cast tell a Select apart.
    const GameObject* object = gameObjectOf(body);
    const bool selected = object != nullptr && dynamic_cast<const Select*>(object) != nullptr;
    // Tested before isStatic, so a static body carrying another game object stays undrawn too.
    if (object != nullptr && !selected) return std::nullopt;
    if (body.isStatic) return staticColour;
    if (body.isSleeping()) return sleepingColour;
    if (selected) return selectColour;
    return bodyColour;
}

std::array<vrVec2, 4> corners(const vrAABB& box) {
    return {vrVec2(box.lowerBound.x, box.lowerBound.y), vrVec2(box.upperBound.x, box.lowerBound.y),
            vrVec2(box.upperBound.x, box.upperBound.y), vrVec2(box.lowerBound.x, box.upperBound.y)};
}

// A proxy's box in world coordinates, from its quantised bounds.
vrAABB proxyBox(const vrBroadPhase& bp, const vrProxy& proxy) {
    // A proxy holds indices into the per-axis bounds tables, not coordinates. The value found
    // there is divided by the axis's factor and shifted by the world box's lower corner: with a
    // factor of 80 and an origin of -400, 40000 becomes 500 - 400 = 100.
    const vrVec2 q = bp.quantizationFactor;
    const vrVec2 origin = bp.worldAABB.lowerBound;
    const auto coordinate = [&](int axis, std::int32_t bound) {
        const float value = static_cast<float>(bp.bounds[axis][bound].value);
        return value / (axis == 0 ? q.x : q.y) + (axis == 0 ? origin.x : origin.y);
    };
    return vrAABB(vrVec2(coordinate(0, proxy.lowerBounds[0]), coordinate(1, proxy.lowerBounds[1])),
                  vrVec2(coordinate(0, proxy.upperBounds[0]), coordinate(1, proxy.upperBounds[1])));
}

vrVec2 centreOf(const vrAABB& box) { return 0.5f * (box.lowerBound + box.upperBound); }

}  // namespace

// The base constructor has made the listeners by now, and init hands them to the world. A virtual
// call in a constructor stops at this class, so an init overridden further down would not run
// here.
Render::Render(Settings& settings_) : Korrin(settings_) { init(); }

void Render::drawCircle(GL gl, vrVec2 centre, float radius, bool filled, float angle) {
    const int n = circleSegments(radius);
    const float step = twoPi / static_cast<float>(n);
    const bool hasAngle = !std::isnan(angle);
    const float start = hasAngle ? angle : 0.0f;
    const auto ring = [&] {
        // k runs to n inclusive, so the first rim point is repeated to close the strip: 20
        // segments send 21 points. Taking theta from k instead of adding up steps keeps rounding
        // errors from building up.
        for (int k = 0; k <= n; ++k) {
            const float theta = start + static_cast<float>(k) * step;
            vertex(gl, centre + radius * vrVec2(std::cos(theta), std::sin(theta)));
        }
    };
    if (filled) {
        withBeginEnd(gl, GL_TRIANGLE_FAN, [&] {
            vertex(gl, centre);
            ring();
        });
    }
    withBeginEnd(gl, GL_LINE_STRIP, [&] {
        ring();
        // The strip is back at the start angle here, so one more vertex draws the radius line.
        if (hasAngle) vertex(gl, centre);
    });
}

void Render::drawSolidCircle(GL gl, vrVec2 centre, float radius, vrVec2 axis, Colour colour) {
    constexpr int segments = 25;
    const float step = twoPi / static_cast<float>(segments);
    fillAndOutline(gl, colour, [&] {
        // Reset inside the lambda, since fillAndOutline runs it twice. The first point is not
        // repeated: the loop closes itself, and a fan from a rim point covers the 25 sides with 23
        // triangles.
        float theta = 0.0f;
        for (int k = 0; k < segments; ++k) {
            vertex(gl, centre + radius * vrVec2(std::cos(theta), std::sin(theta)));
            theta += step;
        }
    });
    withBeginEnd(gl, GL_LINES, [&] {
        vertex(gl, centre);
        vertex(gl, centre + radius * axis);
    });
}

void Render::drawPolygon(GL gl, std::span<const vrVec2> vertices, Colour colour) {
    gl.Color3f(colour.r, colour.g, colour.b);
    withBeginEnd(gl, GL_LINE_LOOP, [&] {
        for (vrVec2 v : vertices) vertex(gl, v);
    });
}

void Render::drawSolidPolygon(GL gl, std::span<const vrVec2> vertices, Colour colour) {
    fillAndOutline(gl, colour, [&] {
        for (vrVec2 v : vertices) vertex(gl, v);
    });
}

void Render::drawPoint(GL gl, vrVec2 point, float size, Colour colour) {
    gl.Color3f(colour.r, colour.g, colour.b);
    gl.PointSize(size);
    withBeginEnd(gl, GL_POINTS, [&] { vertex(gl, point); });
    gl.PointSize(1.0f);
}

void Render::drawSegment(GL gl, vrVec2 p1, vrVec2 p2, Colour colour) {
    gl.Color3f(colour.r, colour.g, colour.b);
    withBeginEnd(gl, GL_LINES, [&] {
        vertex(gl, p1);
        vertex(gl, p2);
    });
}

void Render::drawLink(GL gl, vrVec2 p1, float r1, vrVec2 p2, float r2) {
    const vrVec2 d = p2 - p1;
    const float length = d.length();
    // Equal points have no direction, and dividing by the zero length would give coordinates that
    // are not finite.
    if (length == 0.0f) return;
    const vrVec2 u = d * (1.0f / length);
    withBeginEnd(gl, GL_LINES, [&] {
        // From (0, 0) to (1, 0) with both radii 0.05 the line runs from x = 0.95 to x = 0.05. When
        // the points are nearer than r1 + r2, the two ends pass each other.
        vertex(gl, p2 - r2 * u);
        vertex(gl, p1 + r1 * u);
    });
}

void Render::drawXForm(GL gl, const vrTransform& xf) {
    const vrVec2 p = xf.position;
    withBeginEnd(gl, GL_LINES, [&] {
        gl.Color3f(1.0f, 0.0f, 0.0f);
        vertex(gl, p);
        vertex(gl, p + 0.4f * xf.R.col1);
        gl.Color3f(0.0f, 1.0f, 0.0f);
        vertex(gl, p);
        vertex(gl, p + 0.4f * xf.R.col2);
    });
}

void Render::drawSpring(GL gl, vrVec2 p1, vrVec2 p2, int coils) {
    // coils must be 0 or more; -1 would make the next division one by zero.
    const int n = coils + 1;
    const vrVec2 d = p2 - p1;
    const vrVec2 step = d * (1.0f / static_cast<float>(n));
    const vrVec2 a = 0.8f * step;
    // The factor n cancels the division in step, so c is a tenth of d, a straight lead at each
    // end, and n moves of a fill the 80% between. For d = (11, 0) and 10 coils, n is 11, step is
    // 1, a is 0.8 and c is 1.1.
    const vrVec2 c = 0.1f * step * static_cast<float>(n);
    vrVec2 perp(-d.y, d.x);
    perp.normalize();
    withBeginEnd(gl, GL_LINE_STRIP, [&] {
        vertex(gl, p1);
        vrVec2 q = p1 + c;
        vertex(gl, q);
        // Half a move along and half a unit aside; each later vertex then crosses the axis by a
        // whole perp. In the example x runs 1.5, 2.3 and on to 9.5 while y alternates between 0.5
        // and -0.5, and the lead-out starts at 9.9.
        q = q + 0.5f * perp + 0.5f * a;
        for (int i = 0; i < n; ++i) {
            vertex(gl, q);
            q = q + a;
            q = i % 2 == 0 ? q - perp : q + perp;
        }
        vertex(gl, p2 - c);
        vertex(gl, p2);
    });
}

void Render::drawShape(GL gl, const vrShape& shape, const vrTransform& T, Colour colour,
                       bool core) {
    // The tag decides the static_cast, so a shape's type() must agree with its class. A kind not
    // listed draws nothing.
    switch (shape.type()) {
        case circleShape: {
            const auto& circle = static_cast<const vrCircle&>(shape);
            const vrVec2 centre = mul(T, circle.localPosition());
            // col1 is the body's rotated x axis, so the radius line shows how far the body has
            // turned.
            drawSolidCircle(gl, centre, circle.radius(), T.R.col1, colour);
            if (core) {
                gl.Color3f(coreColour.r, coreColour.g, coreColour.b);
                drawCircle(gl, centre, circle.radius() - 0.04f, false,
                           std::numeric_limits<float>::quiet_NaN());
            }
            break;
        }
        case polygonShape: {
            const auto& polygon = static_cast<const vrPolygon&>(shape);
            // worldVertices are already placed and go out as they are; the core vertices are local
            // and need T first.
            drawSolidPolygon(gl, polygon.worldVertices(), colour);
            if (core) {
                std::vector<vrVec2> placed;
                placed.reserve(polygon.coreVertices().size());
                for (vrVec2 v : polygon.coreVertices()) placed.push_back(mul(T, v));
                drawPolygon(gl, placed, coreColour);
            }
            break;
        }
        case edgeShape: {
            const auto& edge = static_cast<const vrEdge&>(shape);
            drawSegment(gl, mul(T, edge.vertex1()), mul(T, edge.vertex2()), colour);
            if (core)
                drawSegment(gl, mul(T, edge.coreVertex1()), mul(T, edge.coreVertex2()), coreColour);
            break;
        }
        default:
            break;
    }
}

void Render::draw(qk::vec2i size, GL gl) {
    // The camera: the ships' midpoint, closer the nearer they are. Written as comparisons so
    // that a NaN or infinite zoom (ships at one point) takes the upper limit.
    const vrVec2 p1 = ship1->body->position();
    const vrVec2 p2 = ship2->body->position();
    // Ships 100 apart give 10; 10 apart give 100, held to 60; 1000 apart give 1, raised to 2.
    float z = 1000.0f / (p1 - p2).length();
    z = z < 60.0f ? z : 60.0f;
    zoom = z > 2.0f ? z : 2.0f;
    viewCentre = p1 - (p1 - p2) * 0.5f;
    viewportSize = size;

    // The whole pixel width over zoom serves as half the visible width: 800 pixels at zoom 10 show
    // -80 to 80 around the centre, so a unit covers 5 pixels.
    const float halfWidth = static_cast<float>(size.x) / zoom;
    const float halfHeight = static_cast<float>(size.y) / zoom;
    gl.LoadIdentity();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.gluOrtho2D(-halfWidth, halfWidth, -halfHeight, halfHeight);
    // The camera offset sits in the projection, so the modelview matrix can stay identity and
    // vertices are given in world coordinates. It follows gluOrtho2D because the transform
    // multiplied in last acts on a vertex first: viewCentre moves to the origin, then the range is
    // scaled.
    gl.Translatef(-viewCentre.x, -viewCentre.y, 0.0f);
    gl.MatrixMode(GL_MODELVIEW);
    gl.Disable(GL_DEPTH_TEST);
    gl.LoadIdentity();
    // Confined to the viewport by the scissor box the GUI renderer set.
    gl.Clear(GL_COLOR_BUFFER_BIT);

    if (settings.showShapes) {
        for (vrBody* body = world->bodyList(); body != nullptr; body = body->next) {
            for (vrShape* shape = body->shapeList(); shape != nullptr; shape = shape->next) {
                if (const std::optional<Colour> colour = shapeColour(*body))
                    drawShape(gl, *shape, body->transform, *colour, settings.showCoreShapes);
                gl.LoadIdentity();
                gl.Flush();
            }
        }
    }

    if (settings.showJoints) {
        gl.Color3f(jointStartColour.r, jointStartColour.g, jointStartColour.b);
        gl.LineWidth(1.0f);
        Colour jointColour = jointStartColour;
        const auto circle = [&](vrVec2 at) {
            drawCircle(gl, at, jointRadius, false, std::numeric_limits<float>::quiet_NaN());
        };
        const auto link = [&](vrVec2 from, vrVec2 to) {
            drawLink(gl, from, jointRadius, to, jointRadius);
        };
        for (vrJoint* joint = world->jointList(); joint != nullptr; joint = joint->next) {
            if (dynamic_cast<vrDistanceJoint*>(joint) != nullptr) {
                jointColour = distanceJointColour;
                circle(joint->anchor1());
                circle(joint->anchor2());
                link(joint->anchor1(), joint->anchor2());
            } else if (auto* pulley = dynamic_cast<vrPulleyJoint*>(joint)) {
                const vrVec2 ground1 = pulley->groundAnchor1();
                const vrVec2 ground2 = pulley->groundAnchor2();
                circle(joint->anchor1());
                circle(ground1);
                link(joint->anchor1(), ground1);
                drawSegment(gl, ground1, ground2, jointColour);
                circle(ground2);
                circle(joint->anchor2());
                link(ground2, joint->anchor2());
            } else if (dynamic_cast<vrRevoluteJoint*>(joint) != nullptr ||
                       dynamic_cast<vrPrismaticJoint*>(joint) != nullptr ||
                       dynamic_cast<vrLineJoint*>(joint) != nullptr) {
                // Both lines meet at anchor1; anchor2 is not drawn. A body whose origin lies on
                // the anchor gets its circle but no line, since drawLink skips equal points.
                const vrVec2 b1 = joint->body1()->position();
                const vrVec2 b2 = joint->body2()->position();
                circle(b1);
                circle(joint->anchor1());
                link(b1, joint->anchor1());
                circle(b2);
                link(joint->anchor1(), b2);
            }
        }

        if (settings.showForceGenerators) {
            for (vrForceGenerator* generator : world->forces()) {
                // Bungees before springs: each is a kind of spring.
                if (auto* bungee = dynamic_cast<vrBungee1*>(generator)) {
                    gl.Color3f(bungeeColour.r, bungeeColour.g, bungeeColour.b);
                    circle(bungee->body->position());
                    circle(bungee->anchor);
                    link(bungee->body->position(), bungee->anchor);
                } else if (auto* spring = dynamic_cast<vrSpring1*>(generator)) {
                    drawSpring(gl, spring->anchor, spring->body->position(), 10);
                } else if (auto* bungee2 = dynamic_cast<vrBungee2*>(generator)) {
                    gl.Color3f(bungeeColour.r, bungeeColour.g, bungeeColour.b);
                    circle(bungee2->body->position());
                    circle(bungee2->body2->position());
                    link(bungee2->body->position(), bungee2->body2->position());
                } else if (auto* spring2 = dynamic_cast<vrSpring2*>(generator)) {
                    drawSpring(gl, spring2->body2->position(), spring2->body->position(), 10);
                } else if (auto* buoyancy = dynamic_cast<vrBuoyancy*>(generator)) {
                    const float h = buoyancy->offset;
                    drawSegment(gl, vrVec2(-50.0f, h), vrVec2(50.0f, h), jointColour);
                }
            }
        }
    }

    vrBroadPhase& bp = *world->broadPhase;
    if (settings.showPairs) {
        const vrPairManager& pm = bp.pairManager;
        const auto pairTableSize = static_cast<std::int32_t>(pm.pairs.size());
        // A bucket holds the index of its first pair and each pair the index of the next. A chain
        // ends at the first index outside the table, so a negative head draws nothing.
        for (std::int32_t head : pm.hashTable) {
            for (std::int32_t i = head; i >= 0 && i < pairTableSize; i = pm.pairs[i].next) {
                const vrPair& pair = pm.pairs[i];
                const vrProxy* proxy1 = bp.getProxy(pair.proxyId1);
                const vrProxy* proxy2 = bp.getProxy(pair.proxyId2);
                if (proxy1 == nullptr || proxy2 == nullptr) continue;
                drawSegment(gl, centreOf(proxyBox(bp, *proxy1)), centreOf(proxyBox(bp, *proxy2)),
                            pairColour);
            }
        }
    }

    // The array corners returns lives until the end of this statement, so the span drawPolygon
    // takes of it stays valid for the call.
    drawPolygon(gl, corners(bp.worldAABB), worldBoxColour);

    if (settings.showProxyBounds) {
        for (const vrProxy& proxy : bp.proxyPool) {
            if (proxy.isValid()) drawPolygon(gl, corners(proxyBox(bp, proxy)), proxyColour);
        }
    }
}

}  // namespace travane
