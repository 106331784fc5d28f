#include "qk/lumera/GuiRenderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace qk::lumera {
namespace {

// Only the back-end-free part is under test; the drawing slots record nothing but colour.
class BareRenderer final : public GuiRenderer {
public:
    void color(vec4 c) override { lastColor = c; }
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
    IconCache& iconCache() override { throw std::logic_error("no icon cache"); }

    std::size_t stackDepth() const { return clipStack.size(); }
    vec4 lastColor;
};

TEST(GuiRenderer, StartsUnclippedAtTheOrigin) {
    BareRenderer r;
    EXPECT_EQ(r.offset(), vec2(0, 0));
    EXPECT_TRUE(isNoClip(r.getClipRect()));
    EXPECT_EQ(r.stackDepth(), 0u);
}

TEST(GuiRenderer, OffsetAndColour) {
    BareRenderer r;
    r.offset(vec2(3, 4));
    r.translate(vec2(1, -6));
    EXPECT_EQ(r.offset(), vec2(4, -2));
    r.colorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(r.lastColor, vec4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(GuiRenderer, ClipRectNarrows) {
    BareRenderer r;
    r.clipRect(Rect(0, 0, 100, 100));
    EXPECT_EQ(r.getClipRect(), Rect(0, 0, 100, 100));
    r.clipRect(Rect(50, -10, 200, 60));
    EXPECT_EQ(r.getClipRect(), Rect(50, 0, 100, 60));
    // The no-clip rectangle leaves the clip alone.
    r.clipRect(noClipRect);
    EXPECT_EQ(r.getClipRect(), Rect(50, 0, 100, 60));
    // setClipRect replaces without intersecting.
    r.setClipRect(Rect(500, 500, 600, 600));
    EXPECT_EQ(r.getClipRect(), Rect(500, 500, 600, 600));
}

TEST(GuiRenderer, DisjointClipsClipEverything) {
    BareRenderer r;
    r.clipRect(Rect(0, 0, 10, 10));
    r.clipRect(Rect(20, 20, 30, 30));
    for (const Rect& box : {Rect(0, 0, 10, 10), Rect(-1e6f, -1e6f, 2e6f, 2e6f), Rect(25, 25, 1, 1)})
        EXPECT_TRUE(r.fullyClipped(box.min, box.max)) << box.min.x;
}

TEST(GuiRenderer, FullyClippedCases) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        vec2 position, size;
        bool clipped;
    };
    // Clip (10, 20)-(110, 60).
    const Case cases[] = {
        {"inside", {20, 30}, {10, 10}, false},
        {"overlapping the corner", {0, 10}, {11, 11}, false},
        {"right edge on min.x", {0, 30}, {10, 10}, true},
        {"one unit further right", {1, 30}, {10, 10}, false},
        {"left edge on max.x", {110, 30}, {10, 10}, true},
        {"bottom edge on min.y", {20, 10}, {10, 10}, true},
        {"top edge on max.y", {20, 60}, {10, 10}, true},
        {"wholly right", {200, 30}, {10, 10}, true},
        {"empty box inside", {20, 30}, {0, 0}, false},
        {"NaN position", {nan, 30}, {10, 10}, true},
        {"NaN size", {20, 30}, {10, nan}, true},
    };
    BareRenderer r;
    r.clipRect(Rect(10, 20, 110, 60));
    for (const Case& c : cases) {
        EXPECT_EQ(r.fullyClipped(c.position, c.size), c.clipped) << c.what;
        // The offset is not part of the test.
        r.offset(vec2(1000, -1000));
        EXPECT_EQ(r.fullyClipped(c.position, c.size), c.clipped) << c.what << " with offset";
        r.offset(vec2(0, 0));
    }
}

TEST(GuiRenderer, NothingIsClippedWithoutAClip) {
    BareRenderer r;
    EXPECT_FALSE(r.fullyClipped(vec2(0, 0), vec2(0, 0)));
    EXPECT_FALSE(r.fullyClipped(vec2(-1e30f, 1e30f), vec2(1, 1)));
}

TEST(GuiRenderer, EmptyClipClipsEvenOverlappingBoxes) {
    BareRenderer r;
    r.setClipRect(Rect(10, 10, 10, 50));  // zero width
    EXPECT_TRUE(r.fullyClipped(vec2(0, 0), vec2(100, 100)));
}

TEST(GuiRenderer, PushClipPopRestoresExactly) {
    BareRenderer r;
    r.clipRect(Rect(0.5f, 1.25f, 99.75f, 80));
    const Rect before = r.getClipRect();
    r.pushClipRect();
    r.clipRect(Rect(10, 10, 20, 20));
    r.pushClipRect();
    r.clipRect(Rect(100, 100, 200, 200));
    r.popClipRect();
    EXPECT_EQ(r.getClipRect(), Rect(10, 10, 20, 20));
    r.popClipRect();
    EXPECT_EQ(r.getClipRect(), before);
    EXPECT_EQ(r.stackDepth(), 0u);
}

TEST(GuiRenderer, ResetClippingEmptiesTheStack) {
    BareRenderer r;
    r.clipRect(Rect(0, 0, 5, 5));
    r.pushClipRect();
    r.pushClipRect();
    r.resetClipping();
    EXPECT_TRUE(isNoClip(r.getClipRect()));
    EXPECT_EQ(r.stackDepth(), 0u);
}

TEST(GuiRenderer, UnpairedPopFallsBackToNoClip) {
    BareRenderer r;
    r.clipRect(Rect(0, 0, 5, 5));
    r.popClipRect();
    EXPECT_TRUE(isNoClip(r.getClipRect()));
    EXPECT_EQ(r.stackDepth(), 0u);
}

}  // namespace
}  // namespace qk::lumera
