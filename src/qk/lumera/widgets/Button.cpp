/*
 * Registers the link member itself, so a definition can connect it, and writes text through that
 * same link.
 */
#include "qk/lumera/widgets/Button.hpp"

#include <utility>

namespace qk::lumera {

Button& Button::text(std::string t) {
    text_.set(*this, std::move(t));
    return *this;
}

void Button::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(linkedProperty<std::string, Button>("text", &Button::text_));
}

}  // namespace qk::lumera
