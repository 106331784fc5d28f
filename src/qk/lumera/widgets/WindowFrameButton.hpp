#pragma once
// The button kind of a window frame's minimize, maximize and close buttons: a GenericButton
// whose "addIcon", the name of the symbol it shows, forwards to an inner widget's property
// that its definition links (addIcon = prop(symbol.text), for instance). Unlinked, using it
// raises, naming the property and the button.
#include <string>
#include <string_view>

#include "qk/lumera/widgets/GenericButton.hpp"

namespace qk::lumera {

class WindowFrameButton : public WithProperties<WindowFrameButton, GenericButton> {
public:
    std::string_view widgetTypeName() const override { return "WindowFrameButton"; }

    virtual std::string addIcon() const { return addIcon_.get(*this); }
    virtual WindowFrameButton& addIcon(std::string icon);

    // Registers "addIcon", linked.
    static void registerProperties();

private:
    PropertyLink<std::string> addIcon_{"addIcon"};
};

}  // namespace qk::lumera
