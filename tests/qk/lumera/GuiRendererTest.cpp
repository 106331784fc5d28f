/*
 * Checks the state a GuiRenderer keeps for its callers: the drawing offset, the clip rectangle
 * with its stack, and the test for a box that lies wholly outside the clip. The tests work on a
 * fresh RecordingRenderer and read the state back through its public calls. The last test turns to
 * the recording renderer itself: calls go in, the log is read after the flush, and code handed to
 * direct() runs only at that flush. Clip rectangles are held as two corners, while boxes to be
 * tested are passed as position and size.
 */
#include "qk/lumera/GuiRenderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

// The back-end-free part is under test; the recording renderer keeps it as it is.
using test::RecordingRenderer;

TEST(GuiRenderer, StartsUnclippedAtTheOrigin) {
    RecordingRenderer r;
    EXPECT_EQ(r.offset(), vec2(0, 0));
    EXPECT_TRUE(isNoClip(r.getClipRect()));
    EXPECT_EQ(r.clipDepth(), 0u);
}

TEST(GuiRenderer, OffsetAndColour) {
    RecordingRenderer r;
    r.offset(vec2(3, 4));
    // translate adds to the offset in place: (3, 4) + (1, -6) = (4, -2).
    r.translate(vec2(1, -6));
    EXPECT_EQ(r.offset(), vec2(4, -2));
    r.colorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(r.colour, vec4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(GuiRenderer, ClipRectNarrows) {
    RecordingRenderer r;
    r.clipRect(Rect(0, 0, 100, 100));
    EXPECT_EQ(r.getClipRect(), Rect(0, 0, 100, 100));
    // The intersection takes the larger minimum and the smaller maximum on each axis: x runs from
    // max(0, 50) to min(100, 200), y from max(0, -10) to min(100, 60).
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
    RecordingRenderer r;
    r.clipRect(Rect(0, 0, 10, 10));
    r.clipRect(Rect(20, 20, 30, 30));
    // Each Rect here only carries a pair of vectors for fullyClipped: min is the position and max
    // is the size. The second is therefore a box from -1e6 to 1e6 that covers both clips, and it
    // must still count as clipped because the clips share no area.
    for (const Rect& box : {Rect(0, 0, 10, 10), Rect(-1e6f, -1e6f, 2e6f, 2e6f), Rect(25, 25, 1, 1)})
        EXPECT_TRUE(r.fullyClipped(box.min, box.max)) << box.min.x;
}

TEST(GuiRenderer, FullyClippedCases) {
    // NaN fails every ordered comparison, so the two NaN rows pin down which way fullyClipped
    // falls when its comparisons cannot hold: the box counts as clipped.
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
    RecordingRenderer r;
    r.clipRect(Rect(10, 20, 110, 60));
    // Touching an edge of the clip is not enough to be visible. A box at x = 0 with width 10 ends
    // at 10, on min.x, and is clipped; at x = 1 it ends at 11 and is kept. Zero size alone does
    // not clip, as the empty box inside shows.
    for (const Case& c : cases) {
        EXPECT_EQ(r.fullyClipped(c.position, c.size), c.clipped) << c.what;
        // The offset is not part of the test.
        r.offset(vec2(1000, -1000));
        EXPECT_EQ(r.fullyClipped(c.position, c.size), c.clipped) << c.what << " with offset";
        // Back to zero, so that the first check of the next case runs without an offset.
        r.offset(vec2(0, 0));
    }
}

TEST(GuiRenderer, NothingIsClippedWithoutAClip) {
    RecordingRenderer r;
    EXPECT_FALSE(r.fullyClipped(vec2(0, 0), vec2(0, 0)));
    // A float of this size cannot hold the added 1, so the far edges equal the near ones; the
    // answer must still be "not clipped".
    EXPECT_FALSE(r.fullyClipped(vec2(-1e30f, 1e30f), vec2(1, 1)));
}

TEST(GuiRenderer, EmptyClipClipsEvenOverlappingBoxes) {
    RecordingRenderer r;
    r.setClipRect(Rect(10, 10, 10, 50));  // zero width
    // Comparing edges alone would keep this box, since 0 < 10 and 100 > 10. The zero width of the
    // clip has to decide.
    EXPECT_TRUE(r.fullyClipped(vec2(0, 0), vec2(100, 100)));
}

TEST(GuiRenderer, PushClipPopRestoresExactly) {
    RecordingRenderer r;
    r.clipRect(Rect(0.5f, 1.25f, 99.75f, 80));
    const Rect before = r.getClipRect();
    r.pushClipRect();
    r.clipRect(Rect(10, 10, 20, 20));
    r.pushClipRect();
    // This clip misses the current one entirely, so the pop cannot work (10, 10)-(20, 20) out from
    // what is left; it has to come from the stack.
    r.clipRect(Rect(100, 100, 200, 200));
    r.popClipRect();
    EXPECT_EQ(r.getClipRect(), Rect(10, 10, 20, 20));
    r.popClipRect();
    EXPECT_EQ(r.getClipRect(), before);
    EXPECT_EQ(r.clipDepth(), 0u);
}

TEST(GuiRenderer, ResetClippingEmptiesTheStack) {
    RecordingRenderer r;
    r.clipRect(Rect(0, 0, 5, 5));
    r.pushClipRect();
    r.pushClipRect();
    // Two saved clips are still on the stack here. The reset drops them together with the current
    // clip, so no pops are owed afterwards.
    r.resetClipping();
    EXPECT_TRUE(isNoClip(r.getClipRect()));
    EXPECT_EQ(r.clipDepth(), 0u);
}

TEST(GuiRenderer, UnpairedPopFallsBackToNoClip) {
    RecordingRenderer r;
    r.clipRect(Rect(0, 0, 5, 5));
    // With nothing saved, the pop gives up the (0, 0)-(5, 5) clip and the depth stays at 0.
    r.popClipRect();
    EXPECT_TRUE(isNoClip(r.getClipRect()));
    EXPECT_EQ(r.clipDepth(), 0u);
}

}  // namespace
}  // namespace qk::lumera

namespace qk::lumera {
namespace {

using test::Call;

// The test support every drawing test reads: each call in order, direct code at the flush.
TEST(RecordingRenderer, LogsEveryCallInOrderAndRunsDirectCodeAtTheFlush) {
    RecordingRenderer r;
    Rect seenClip;
    r.offset(vec2(1, 2));
    r.translate(vec2(1, 1));
    r.colorRGBA(1, 0, 0, 1);
    r.pushClipRect();
    r.clipRect(Rect(0, 0, 10, 10));
    // The entry is logged here, but the lambda runs inside flush(), after the popClipRect below.
    // It must see the clip of this moment, (0, 0)-(10, 10), all the same. seenClip is captured by
    // reference and so has to live until the flush.
    r.direct([&](GuiRenderer& g) {
        seenClip = g.getClipRect();
        g.point(vec2(3, 3), 2);
    });
    r.popClipRect();
    vec2i origin, end;
    vec2 tcMin, tcMax;
    ::testing::internal::CaptureStderr();  // the new cache page's line
    Texture* page = r.iconCache().get(vec2i(1, 2), origin, end, tcMin, tcMax);
    ::testing::internal::GetCapturedStderr();
    // One pixel wide and two high at four bytes a pixel: bytes 1 to 4 are the first row, 5 to 8
    // the second.
    const std::uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    r.iconCache().updateTexture(page, origin, vec2i(1, 2), px);
    r.setTexture(page);
    r.texCoord(tcMin);
    r.vertex(vec2(5, 6));
    r.setBlendMode(BlendingMode::SubpixelText);
    r.resetDrawState();
    r.flush();

    std::vector<std::string> lines;
    for (const Call& c : r.calls) lines.push_back(r.describe(c));
    // The texture coordinate logged is 510 / 512 = 0.996, which two decimals show as 1.00.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "offset [1.00, 2.00]", "translate [1.00, 1.00]", "color [1.00, 0.00, 0.00, 1.00]",
                  "pushClipRect no clip", "clipRect [0.00, 0.00] [10.00, 10.00]",
                  "direct [0.00, 0.00] [10.00, 10.00]", "popClipRect no clip",
                  "createTexture texture 0 [512, 512] [0.00, 0.00, 0.00, 0.00]",
                  "updateTexture texture 0 [0, 510] [1, 2]", "setTexture texture 0",
                  "texCoord [0.00, 1.00]", "vertex [5.00, 6.00]", "setBlendMode 1",
                  "resetDrawState", "flush",
                  "point [3.00, 3.00] 2.00",  // the direct code, under its own clip
              }));
    EXPECT_EQ(seenClip, Rect(0, 0, 10, 10));
    EXPECT_TRUE(isNoClip(r.getClipRect()));
    // The upload reached the texture's pixels; the vertex carries the state it was drawn in.
    const auto& pixels = r.textures[0]->pixels;
    // Row 510, column 0 holds the first byte of the upload. The next check reads the last byte one
    // row further on, so the pair shows that rows lie 512 pixels apart.
    EXPECT_EQ(pixels[(510 * 512) * 4], 1);
    EXPECT_EQ(pixels[(511 * 512) * 4 + 3], 8);
    ASSERT_EQ(r.vertices.size(), 1u);
    EXPECT_EQ(r.vertices[0].texture, page);
    EXPECT_EQ(r.vertices[0].color, vec4(1, 0, 0, 1));
    // The reset draw state: no texture, white without a style, normal blending.
    EXPECT_EQ(r.texture, nullptr);
    EXPECT_EQ(r.colour, vec4(1, 1, 1, 1));
    EXPECT_EQ(r.blend, BlendingMode::Normal);
    // Starting at x = 511 with width 2, the upload would end at 513, past the 512 wide texture.
    EXPECT_THROW(r.updateTexture(page, vec2i(511, 0), vec2i(2, 1), px), std::out_of_range);
}

}  // namespace
}  // namespace qk::lumera
