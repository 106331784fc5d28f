/*
 * Writes the icon name through the button's property link and publishes that link as a property
 * once, so repeated registration adds nothing.
 */
#include "qk/lumera/widgets/WindowFrameButton.hpp"

#include <utility>

namespace qk::lumera {

WindowFrameButton& WindowFrameButton::addIcon(std::string icon) {
    addIcon_.set(*this, std::move(icon));
    return *this;
}

void WindowFrameButton::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(linkedProperty<std::string, WindowFrameButton>("addIcon", &WindowFrameButton::addIcon_));
}

}  // namespace qk::lumera
