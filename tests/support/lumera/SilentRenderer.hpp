#pragma once
// A GUI renderer that draws nothing, for tests that need one but watch something else: a
// subclass overrides what it watches.
#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/IconCache.hpp"

namespace qk::lumera::test {

class SilentRenderer : public GuiRenderer {
public:
    void color(vec4) override {}
    void shape(const Shape&, vec2) override {}
    void point(vec2, float) override {}
    void line(vec2, vec2, float) override {}
    void rect(const Rect&) override {}
    bool handleWidget(Widget&) override { return false; }
    void direct(DirectFn) override {}
    void style(const Style*) override {}
    void flush() override {}
    void resetDrawState() override {}
    void setTexture(Texture*) override {}
    void disableTexturing() override {}
    void texCoord(vec2) override {}
    void vertex(vec2) override {}
    IconCache& iconCache() override { return cache; }

    IconCache cache;  // without a texture manager: nothing is placed in it
};

}  // namespace qk::lumera::test
