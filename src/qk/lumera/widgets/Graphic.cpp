#include "qk/lumera/widgets/Graphic.hpp"

#include "qk/lumera/GuiRenderer.hpp"

namespace qk::lumera {

Graphic& Graphic::renderOversize(vec2 v) {
    renderOversize_ = v;
    return *this;
}

Graphic& Graphic::renderOffset(vec2 v) {
    renderOffset_ = v;
    return *this;
}

void Graphic::render(GuiRenderer& r) {
    // Code may have taken the shape away: then there is nothing to draw.
    const Shape* s = shape();
    if (s == nullptr) return;
    r.resetDrawState();
    // The render pass sets the offset again for the next widget.
    r.translate(renderOffset_);
    r.shape(*s, size() + renderOversize_);
}

void Graphic::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<vec2, Graphic>(
        "renderOversize", [](Graphic& g) { return g.renderOversize(); },
        [](Graphic& g, vec2 v) { g.renderOversize(v); }));
    l.add(plainProperty<vec2, Graphic>(
        "renderOffset", [](Graphic& g) { return g.renderOffset(); },
        [](Graphic& g, vec2 v) { g.renderOffset(v); }));
}

}  // namespace qk::lumera
