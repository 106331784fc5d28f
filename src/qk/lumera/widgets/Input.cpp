/*
 * Forwards a text field's properties to the input area inside it: each setter writes through a
 * PropertyLink and returns the field for chaining. registerProperties lists the same links for
 * access by name.
 */
#include "qk/lumera/widgets/Input.hpp"

#include <utility>

#include "qk/lumera/widgets/InputArea.hpp"

namespace qk::lumera {

PropertyList& Input::properties() {
    static PropertyList list;
    return list;
}

void Input::registerProperties() {
    PropertyList& l = properties();
    // A repeated call finds the list filled and adds nothing twice.
    if (!l.empty()) return;
    l.add(linkedProperty<std::string, Input>("text", &Input::text_));
    l.add(linkedProperty<Font*, Input>("font", &Input::font_));
    l.add(linkedProperty<std::string, Input>("fontFace", &Input::fontFace_));
    l.add(linkedProperty<std::int32_t, Input>("fontSize", &Input::fontSize_));
    l.add(linkedProperty<bool, Input>("hasFocus", &Input::hasFocus_, true));
}

void Input::init() {
    CustomWidgetT::init();
    // inputArea() dereferences this pointer unchecked, so it may be called only after this line
    // has run.
    inputArea_ = &takeSub<InputArea>("inputArea");
}

int Input::iterProperties(const PropertyVisitor& visitor) {
    // A nonzero result from the base ends the iteration and is passed on.
    if (const int r = CustomWidgetT::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

Input& Input::applyPropsText(std::string_view text) {
    CustomWidgetT::applyPropsText(text);
    return *this;
}

Input& Input::text(std::string t) {
    text_.set(*this, std::move(t));
    return *this;
}

Input& Input::font(Font* f) {
    font_.set(*this, f);
    return *this;
}

Input& Input::fontFace(std::string face) {
    fontFace_.set(*this, std::move(face));
    return *this;
}

Input& Input::fontSize(std::int32_t size) {
    fontSize_.set(*this, size);
    return *this;
}

}  // namespace qk::lumera
