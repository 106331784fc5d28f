#include "qk/lumera/widgets/Label.hpp"

#include <cmath>
#include <utility>

#include "qk/lumera/GuiRenderer.hpp"

namespace qk::lumera {

namespace {

// Where a line of extent `content` starts in a box of extent `box` from `from`.
float aligned(float from, float box, float content, std::int32_t alignment) {
    switch (alignment) {
        case Label::Centre:
            return from + (box - content) * 0.5f;
        case Label::End:
            return from + (box - content);
        default:
            return from;
    }
}

}  // namespace

int textWidth(Font& font, std::string_view utf8) { return font.textWidth(utf8); }

Label::Label() : font_(&fontMngr().getFont(fontFace_, fontSize_)) {}

Label& Label::fontFace(std::string face) {
    // The font first: a face that cannot be loaded changes nothing.
    font_ = &fontMngr().getFont(face, fontSize_);
    fontFace_ = std::move(face);
    return *this;
}

Label& Label::fontSize(std::int32_t size) {
    font_ = &fontMngr().getFont(fontFace_, size);
    fontSize_ = size;
    return *this;
}

Label& Label::text(std::string t) {
    text_ = std::move(t);
    return *this;
}

void Label::font(Font* f) { font_ = f; }

vec2 Label::minSize() {
    if (font_ == nullptr) return vec2(0, 0);
    return vec2(static_cast<float>(textWidth(*font_, text_)),
                static_cast<float>(font_->lineSkip()));
}

void Label::render(GuiRenderer& r) {
    Widget::render(r);
    if (font_ == nullptr) return;
    // The text takes the style's colour, or the default one.
    r.resetDrawState();
    const vec2 m = minSize();
    const vec2 s = size();
    const vec2 p = globalOffset();
    // Window pixels: printing does not add the renderer's offset.
    vec2 at(std::trunc(aligned(p.x, s.x, m.x, halign_)),
            std::trunc(aligned(p.y, s.y, m.y, valign_)));
    font_->printClipped(text_, at);
}

std::string Label::dumpTree(std::string_view indent) {
    // A label has no children: the base gives one line, "<indent><class> o[..] s[..]".
    std::string line = Widget::dumpTree(indent);
    line.insert(indent.size() + fullClassName().size(), " = '" + text_ + "'");
    return line;
}

void Label::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<std::string, Label>(
        "text", [](Label& w) { return w.text(); },
        [](Label& w, std::string t) { w.text(std::move(t)); }));
    l.add(plainProperty<Font*, Label>(
        "font", [](Label& w) { return w.font(); }, [](Label& w, Font* f) { w.font(f); }));
    l.add(plainProperty<std::string, Label>(
        "fontFace", [](Label& w) { return w.fontFace(); },
        [](Label& w, std::string f) { w.fontFace(std::move(f)); }));
    l.add(plainProperty<std::int32_t, Label>(
        "fontSize", [](Label& w) { return w.fontSize(); },
        [](Label& w, std::int32_t s) { w.fontSize(s); }));
    l.add(plainProperty<std::int32_t, Label>(
        "halign", [](Label& w) { return w.halign(); },
        [](Label& w, std::int32_t a) { w.halign(a); }));
    l.add(plainProperty<std::int32_t, Label>(
        "valign", [](Label& w) { return w.valign(); },
        [](Label& w, std::int32_t a) { w.valign(a); }));
}

}  // namespace qk::lumera
