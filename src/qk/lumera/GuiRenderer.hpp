#pragma once
// The drawing interface every widget draws through. It keeps what does not depend on the
// graphics back end: the translation added to positions, the clip rectangle and its stack.
#include <functional>
#include <vector>

#include "qk/lumera/Shape.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

class IconCache;
class Style;
class Texture;
class Widget;

class GuiRenderer {
public:
    using DirectFn = std::function<void(GuiRenderer&)>;

    virtual ~GuiRenderer() = default;

    virtual void offset(vec2 o) { offset_ = o; }
    virtual vec2 offset() const { return offset_; }
    virtual void translate(vec2 d) { offset_ += d; }
    virtual void colorRGBA(float r, float g, float b, float a) { color(vec4(r, g, b, a)); }
    // Narrows the clip to r; the no-clip rectangle leaves it as it is.
    virtual void clipRect(const Rect& r);
    // Whether the box from position to position + size (global coordinates, the offset is
    // not added) lies wholly outside the clip. Touching an edge counts as outside.
    virtual bool fullyClipped(vec2 position, vec2 size) const;
    virtual void resetClipping();
    virtual void pushClipRect();
    // Restores the last pushed clip. Unpaired, it falls back to no clipping.
    virtual void popClipRect();
    virtual Rect getClipRect() const { return clip; }
    virtual void setClipRect(const Rect& r) { clip = r; }

    virtual void color(vec4 c) = 0;
    virtual void shape(const Shape& s, vec2 size) = 0;
    virtual void point(vec2 p, float size) = 0;
    virtual void line(vec2 a, vec2 b, float width) = 0;
    virtual void rect(const Rect& r) = 0;
    // False lets the widget draw itself.
    virtual bool handleWidget(Widget& w) = 0;
    // Records drawing code to run, in drawing order, at the flush, under the current clip.
    virtual void direct(DirectFn fn) = 0;
    virtual void style(const Style* s) = 0;
    virtual void flush() = 0;
    virtual void resetDrawState() = 0;
    virtual void setTexture(Texture* t) = 0;
    virtual void disableTexturing() = 0;
    virtual void texCoord(vec2 tc) = 0;
    virtual void vertex(vec2 p) = 0;
    virtual IconCache& iconCache() = 0;

protected:
    vec2 offset_{0, 0};
    Rect clip;
    std::vector<Rect> clipStack;
};

}  // namespace qk::lumera
