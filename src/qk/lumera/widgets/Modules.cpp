#include "qk/lumera/widgets/Modules.hpp"

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Graphic.hpp"
#include "qk/lumera/widgets/Label.hpp"

namespace qk::lumera {

namespace {

// Graphics and text.
void registerBasicWidgets() {
    Graphic::registerProperties();
    registerWidgetType("Graphic", widgetCreator<Graphic>());
    Label::registerProperties();
    registerWidgetType("Label", widgetCreator<Label>());
}

}  // namespace

void registerWidgetLibrary() { registerBasicWidgets(); }

}  // namespace qk::lumera
