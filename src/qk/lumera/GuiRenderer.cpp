/*
 * Keeps the clip state: pushing saves the current clip unchanged, so a push, some narrowing calls
 * and a pop enclose one nested region.
 */
#include "qk/lumera/GuiRenderer.hpp"

namespace qk::lumera {

void GuiRenderer::clipRect(const Rect& r) {
    if (isNoClip(r)) return;
    // The first real rectangle replaces the no-clip one; later ones can only shrink the result.
    clip = isNoClip(clip) ? r : intersect(r, clip);
}

bool GuiRenderer::fullyClipped(vec2 position, vec2 size) const {
    if (isNoClip(clip)) return false;
    // An empty clip hides even a box that straddles it.
    if (clip.max.x - clip.min.x <= 0 || clip.max.y - clip.min.y <= 0) return true;
    const vec2 end = position + size;
    // Written so that any NaN makes the box count as clipped.
    const bool visible = clip.min.x < end.x && clip.max.x > position.x && clip.min.y < end.y &&
                         clip.max.y > position.y;
    return !visible;
}

void GuiRenderer::resetClipping() {
    clip = noClipRect;
    clipStack.clear();
}

void GuiRenderer::pushClipRect() { clipStack.push_back(clip); }

void GuiRenderer::popClipRect() {
    if (clipStack.empty()) {
        clip = noClipRect;
        return;
    }
    clip = clipStack.back();
    clipStack.pop_back();
}

}  // namespace qk::lumera
