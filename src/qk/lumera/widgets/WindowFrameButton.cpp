#include "qk/lumera/widgets/WindowFrameButton.hpp"

#include <utility>

namespace qk::lumera {

WindowFrameButton& WindowFrameButton::addIcon(std::string icon) {
    addIcon_.set(*this, std::move(icon));
    return *this;
}

int WindowFrameButton::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = GenericButton::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

PropertyList& WindowFrameButton::properties() {
    static PropertyList list;
    return list;
}

void WindowFrameButton::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(linkedProperty<std::string, WindowFrameButton>("addIcon", &WindowFrameButton::addIcon_));
}

}  // namespace qk::lumera
