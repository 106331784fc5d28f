#pragma once
// One line of text in a font chosen by face file and pixel size, aligned inside the box its
// parent's layout gives it. Its minimal size is its text's, so layouts make room for it.
// Composites use labels for their texts.
//
// The font comes from the program's font cache (fontMngr), which reads faces through the GUI
// context's virtual folder: a new label loads "verdana.ttf" at 13 pixels, so that face must be
// found there. The cache keeps its fonts for the program's life; a label only points at one.
#include <cstdint>
#include <string>
#include <string_view>

#include "qk/lumera/Font.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

// The width of a text as the font sets it: the pen after the last glyph, kerning included; an
// empty text measures 0.
int textWidth(Font& font, std::string_view utf8);

class Label : public WithProperties<Label, Widget> {
public:
    // Horizontal: 0 left, 1 centre, 2 right; vertical: 0 top, 1 centre, 2 bottom. Any other
    // value aligns as 0.
    enum Alignment : std::int32_t { Start = 0, Centre = 1, End = 2 };

    Label();

    std::string_view widgetTypeName() const override { return "Label"; }

    // Face and size each fetch the font again; a face the cache cannot load raises and leaves
    // the label as it was.
    virtual Label& fontFace(std::string face);
    virtual const std::string& fontFace() const { return fontFace_; }
    virtual Label& fontSize(std::int32_t size);
    virtual std::int32_t fontSize() const { return fontSize_; }
    virtual Label& text(std::string t);
    virtual const std::string& text() const { return text_; }
    virtual Font* font() const { return font_; }
    // The face and size keep their values.
    virtual void font(Font* f);
    virtual std::int32_t halign() const { return halign_; }
    virtual void halign(std::int32_t a) { halign_ = a; }
    virtual std::int32_t valign() const { return valign_; }
    virtual void valign(std::int32_t a) { valign_ = a; }

    // The text's width and one line's height.
    vec2 minSize() override;
    // The shape in its style, then the text, aligned by its minimal size.
    void render(GuiRenderer& r) override;
    // The widget's line with " = '<text>'" after the class name.
    std::string dumpTree(std::string_view indent) override;

    // Registers "text", "font", "fontFace", "fontSize", "halign" and "valign", read-write.
    static void registerProperties();

private:
    std::string fontFace_ = "verdana.ttf";
    std::int32_t fontSize_ = 13;
    std::string text_;
    Font* font_ = nullptr;
    std::int32_t halign_ = Start;
    std::int32_t valign_ = Start;
};

}  // namespace qk::lumera
