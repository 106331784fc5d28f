/*
 * Stands in for a drawing renderer: each operation updates the state it concerns and appends a
 * Call to one log, which tests read directly, filter with callsOf or turn into text with describe.
 * Clipping and offsets are left to the GuiRenderer base, while textures are kept as byte arrays in
 * memory. Direct drawing functions wait in pending until flush runs them, and vertices store the
 * drawing state of their moment.
 */
#include "support/lumera/RecordingRenderer.hpp"

#include <algorithm>
#include <stdexcept>

#include "qk/core/Format.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera::test {

namespace {

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5, so 128. The negated test also sends
// NaN to 0, which a plain c <= 0 would let through to the cast.
std::uint8_t toByte(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

std::string text(vec2 v) {
    std::string out = "[";
    appendFloat(out, v.x);
    out += ", ";
    appendFloat(out, v.y);
    out += ']';
    return out;
}

std::string text(vec4 v) {
    std::string out = "[";
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += ", ";
        appendFloat(out, v[i]);
    }
    out += ']';
    return out;
}

std::string text(vec2i v) { return qk::format("[{}, {}]", v.x, v.y); }

std::string text(const Rect& r) {
    return isNoClip(r) ? std::string("no clip") : text(r.min) + " " + text(r.max);
}

}  // namespace

const char* opName(Op op) {
    switch (op) {
        case Op::Offset:
            return "offset";
        case Op::Translate:
            return "translate";
        case Op::Color:
            return "color";
        case Op::Shape:
            return "shape";
        case Op::Point:
            return "point";
        case Op::Line:
            return "line";
        case Op::Rect:
            return "rect";
        case Op::HandleWidget:
            return "handleWidget";
        case Op::Direct:
            return "direct";
        case Op::Style:
            return "style";
        case Op::Flush:
            return "flush";
        case Op::ResetDrawState:
            return "resetDrawState";
        case Op::SetTexture:
            return "setTexture";
        case Op::DisableTexturing:
            return "disableTexturing";
        case Op::TexCoord:
            return "texCoord";
        case Op::Vertex:
            return "vertex";
        case Op::BlendMode:
            return "setBlendMode";
        case Op::ClipRect:
            return "clipRect";
        case Op::SetClipRect:
            return "setClipRect";
        case Op::PushClipRect:
            return "pushClipRect";
        case Op::PopClipRect:
            return "popClipRect";
        case Op::ResetClipping:
            return "resetClipping";
        case Op::CreateTexture:
            return "createTexture";
        case Op::UpdateTexture:
            return "updateTexture";
    }
    return "?";
}

// Makes this object the texture manager of the cache, so that textures made through it land in the
// textures list and the log.
RecordingRenderer::RecordingRenderer() { cache.textureMngr = this; }

// Callers fill in the fields their operation uses through the returned reference, and should do so
// before anything else is logged, since a growing log may move its entries. The widget is the one
// last passed to handleWidget.
Call& RecordingRenderer::log(Op op) {
    Call& c = calls.emplace_back();
    c.op = op;
    c.widget = drawing;
    return c;
}

void RecordingRenderer::offset(vec2 o) {
    GuiRenderer::offset(o);
    log(Op::Offset).p = o;
}

void RecordingRenderer::translate(vec2 d) {
    GuiRenderer::translate(d);
    log(Op::Translate).p = d;
}

void RecordingRenderer::clipRect(const Rect& r) {
    GuiRenderer::clipRect(r);
    log(Op::ClipRect).rect = r;
}

void RecordingRenderer::resetClipping() {
    GuiRenderer::resetClipping();
    // Logged after the base call, so the entry holds the clip now in force; push and pop do the
    // same, whereas clipRect and setClipRect log their argument.
    log(Op::ResetClipping).rect = clip;
}

void RecordingRenderer::pushClipRect() {
    GuiRenderer::pushClipRect();
    log(Op::PushClipRect).rect = clip;
}

void RecordingRenderer::popClipRect() {
    GuiRenderer::popClipRect();
    log(Op::PopClipRect).rect = clip;
}

void RecordingRenderer::setClipRect(const Rect& r) {
    GuiRenderer::setClipRect(r);
    log(Op::SetClipRect).rect = r;
}

void RecordingRenderer::color(vec4 c) {
    colour = c;
    log(Op::Color).color = c;
}

void RecordingRenderer::shape(const Shape& s, vec2 size) {
    Call& c = log(Op::Shape);
    c.object = &s;
    c.p = size;
}

void RecordingRenderer::point(vec2 p, float size) {
    Call& c = log(Op::Point);
    c.p = p;
    c.number = size;
}

void RecordingRenderer::line(vec2 a, vec2 b, float width) {
    Call& c = log(Op::Line);
    c.p = a;
    c.q = b;
    c.number = width;
}

void RecordingRenderer::rect(const Rect& r) { log(Op::Rect).rect = r; }

bool RecordingRenderer::handleWidget(Widget& w) {
    // Set before logging, so that this entry and those that follow name w as their widget.
    drawing = &w;
    log(Op::HandleWidget).object = &w;
    // True only for widgets the test has put into claimed.
    return std::find(claimed.begin(), claimed.end(), &w) != claimed.end();
}

void RecordingRenderer::direct(DirectFn fn) {
    log(Op::Direct).rect = clip;
    // The clip is stored with the function, because it may have changed by the time flush runs it.
    pending.emplace_back(std::move(fn), clip);
}

void RecordingRenderer::style(const Style* s) {
    currentStyle = s;
    styles.push_back(s);
    log(Op::Style).object = s;
}

void RecordingRenderer::flush() {
    log(Op::Flush);
    // Taken out first: drawing code may record more, which waits for the next flush.
    std::vector<std::pair<DirectFn, Rect>> run;
    // Emptying pending before the loop also keeps a function that calls direct from growing the
    // list being walked.
    run.swap(pending);
    const Rect saved = clip;
    for (auto& [fn, at] : run) {
        // Each function sees the clip that held when it was queued; the clip from before the flush
        // returns after the last one.
        clip = at;
        if (fn) fn(*this);
    }
    clip = saved;
}

void RecordingRenderer::resetDrawState() {
    texture = nullptr;
    blend = BlendingMode::Normal;
    // The colour falls back to the current style's own when it has one set, otherwise to opaque
    // white. The style and the texture coordinate stay as they are.
    colour = currentStyle != nullptr && currentStyle->color.isSet() ? currentStyle->color.get()
                                                                    : vec4(1, 1, 1, 1);
    log(Op::ResetDrawState);
}

void RecordingRenderer::setTexture(Texture* t) {
    texture = t;
    log(Op::SetTexture).object = t;
}

void RecordingRenderer::disableTexturing() {
    texture = nullptr;
    log(Op::DisableTexturing);
}

void RecordingRenderer::texCoord(vec2 tc) {
    tcoord = tc;
    log(Op::TexCoord).p = tc;
}

void RecordingRenderer::vertex(vec2 p) {
    // Copies the current coordinate, colour, texture and blend mode, so later state changes do not
    // touch vertices already recorded.
    vertices.push_back({p, tcoord, colour, texture, blend});
    log(Op::Vertex).p = p;
}

void RecordingRenderer::setBlendMode(BlendingMode mode) {
    blend = mode;
    blendChanges.push_back(mode);
    log(Op::BlendMode).blend = mode;
}

Texture* RecordingRenderer::createTexture(vec2i size, vec4 fill) {
    auto t = std::make_unique<RecordedTexture>();
    t->size = size;
    t->fill = fill;
    const std::uint8_t px[4] = {toByte(fill.x), toByte(fill.y), toByte(fill.z), toByte(fill.w)};
    t->pixels.reserve(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    // One copy of the four bytes per pixel, rows without padding: a 2 by 3 texture holds 24 bytes.
    for (int i = 0; i < size.x * size.y; ++i) t->pixels.insert(t->pixels.end(), px, px + 4);
    // The list owns the texture through a pointer, so the address handed out stays valid as more
    // are added.
    textures.push_back(std::move(t));
    Call& c = log(Op::CreateTexture);
    c.object = textures.back().get();
    c.size = size;
    c.color = fill;
    return textures.back().get();
}

void RecordingRenderer::updateTexture(Texture* target, vec2i origin, vec2i size,
                                      const std::uint8_t* rgba) {
    // Gives null for a texture of another class; the search then rejects a RecordedTexture that
    // belongs to another renderer. Both checks come before any recording, so a refused update
    // leaves no trace.
    auto* t = dynamic_cast<RecordedTexture*>(target);
    const auto mine = std::find_if(textures.begin(), textures.end(),
                                   [t](const auto& own) { return own.get() == t; });
    if (t == nullptr || mine == textures.end())
        throw std::invalid_argument("updateTexture: not a texture of this renderer");
    // A block may touch the far edge: x 6 with width 2 fits a texture 8 wide, x 7 does not.
    if (origin.x < 0 || origin.y < 0 || size.x < 0 || size.y < 0 || origin.x + size.x > t->size.x ||
        origin.y + size.y > t->size.y)
        throw std::out_of_range("updateTexture: the block leaves the texture");
    const auto n = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4;
    // The bytes are copied, so the caller may reuse its buffer after the call.
    uploads.push_back({target, origin, size, std::vector<std::uint8_t>(rgba, rgba + n)});
    // Source rows are packed to the block's width, target rows to the texture's. For a 3 by 2
    // block at (2, 1) in a texture 8 wide, row 0 goes from byte 0 to (1 * 8 + 2) * 4 = 40, and row
    // 1 from byte 12 to 72.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) * 4,
                    static_cast<std::size_t>(size.x) * 4,
                    t->pixels.begin() +
                        ((static_cast<std::ptrdiff_t>(origin.y) + y) * t->size.x + origin.x) * 4);
    Call& c = log(Op::UpdateTexture);
    c.object = target;
    c.origin = origin;
    c.size = size;
}

std::string RecordingRenderer::describe(const Call& c) const {
    // Textures are named by their place in creation order, which is the same in every run, unlike
    // their addresses.
    const auto textureName = [this](const void* t) -> std::string {
        if (t == nullptr) return "none";
        for (std::size_t i = 0; i < textures.size(); ++i)
            if (textures[i].get() == t) return qk::format("texture {}", i);
        return "a foreign texture";
    };
    std::string out = opName(c.op);
    switch (c.op) {
        case Op::Offset:
        case Op::Translate:
        case Op::Shape:
        case Op::TexCoord:
        case Op::Vertex:
            out += " " + text(c.p);
            break;
        case Op::Point:
            out += " " + text(c.p) + " " + qk::format("{}", c.number);
            break;
        case Op::Line:
            out += " " + text(c.p) + " " + text(c.q) + " " + qk::format("{}", c.number);
            break;
        case Op::Color:
            out += " " + text(c.color);
            break;
        case Op::Rect:
        case Op::ClipRect:
        case Op::SetClipRect:
        case Op::PushClipRect:
        case Op::PopClipRect:
        case Op::ResetClipping:
        case Op::Direct:
            out += " " + text(c.rect);
            break;
        case Op::Style:
            // Says only whether there was a style; a test that needs to know which one compares
            // the call's object or the styles list.
            out += c.object != nullptr ? " set" : " none";
            break;
        case Op::SetTexture:
            out += " " + textureName(c.object);
            break;
        case Op::BlendMode:
            out += qk::format(" {}", static_cast<int>(c.blend));
            break;
        case Op::CreateTexture:
            out += " " + textureName(c.object) + " " + text(c.size) + " " + text(c.color);
            break;
        case Op::UpdateTexture:
            out += " " + textureName(c.object) + " " + text(c.origin) + " " + text(c.size);
            break;
        // The name alone; the widget has to be read from the call itself.
        case Op::HandleWidget:
        case Op::Flush:
        case Op::ResetDrawState:
        case Op::DisableTexturing:
            break;
    }
    return out;
}

// Returns copies in log order, which remain after clearLog.
std::vector<Call> RecordingRenderer::callsOf(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

// Empties only what was recorded. Textures stay, so their numbers in describe go on counting, and
// so do the drawing state, the current widget and the functions still waiting for a flush.
void RecordingRenderer::clearLog() {
    calls.clear();
    vertices.clear();
    blendChanges.clear();
    styles.clear();
    uploads.clear();
}

}  // namespace qk::lumera::test
