#pragma once
// The plain button: a GenericButton whose "text" forwards to an inner widget's text, linked by
// its definition (text = prop(caption.text), for instance). A definition that links none
// leaves "text" unlinked: using it raises, naming the property and the button.
#include <string>
#include <string_view>

#include "qk/lumera/widgets/GenericButton.hpp"

namespace qk::lumera {

class Button : public WithProperties<Button, GenericButton> {
public:
    std::string_view widgetTypeName() const override { return "Button"; }

    virtual std::string text() const { return text_.get(*this); }
    virtual Button& text(std::string t);

    // Registers "text", linked.
    static void registerProperties();

private:
    PropertyLink<std::string> text_{"text"};
};

}  // namespace qk::lumera
