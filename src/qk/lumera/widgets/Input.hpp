#pragma once
// The framed single-line text field: a composite whose definition "Input" wraps a text input
// area in whatever decoration it draws, exposes the area as the sub-widget "inputArea", and
// links the five properties below to the area's properties of the same names. The class takes
// the area and re-exports those properties; it neither stores nor checks their values.
//
// A property the definition did not link raises PropertyException naming it when it is read
// or written; a definition without an "inputArea", or with another kind of widget there,
// raises LumeraException naming it when the field is made.
#include <cstdint>
#include <string>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class Font;
class InputArea;

class Input : public CustomWidgetT<Group> {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    Input& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "Input"; }

    virtual InputArea& inputArea() { return *inputArea_; }
    virtual std::string text() const { return text_.get(*this); }
    virtual Input& text(std::string t);
    virtual Font* font() const { return font_.get(*this); }
    virtual Input& font(Font* f);
    virtual std::string fontFace() const { return fontFace_.get(*this); }
    virtual Input& fontFace(std::string face);
    virtual std::int32_t fontSize() const { return fontSize_.get(*this); }
    virtual Input& fontSize(std::int32_t size);
    virtual bool hasFocus() const { return hasFocus_.get(*this); }

    // The class's own properties, filled once by the widget library's start-up.
    static PropertyList& properties();
    static void registerProperties();

protected:
    // The definition's widgets, then the area taken from them.
    void init() override;

private:
    InputArea* inputArea_ = nullptr;
    PropertyLink<std::string> text_{"text"};
    PropertyLink<Font*> font_{"font"};
    PropertyLink<std::string> fontFace_{"fontFace"};
    PropertyLink<std::int32_t> fontSize_{"fontSize"};
    PropertyLink<bool> hasFocus_{"hasFocus"};
};

}  // namespace qk::lumera
