#include "qk/lumera/widgets/Modules.hpp"

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Draggable.hpp"
#include "qk/lumera/widgets/Workspace.hpp"

namespace qk::lumera {

namespace {

// Workspaces and the panels dragged about in them.
void registerPanelWidgets() {
    Workspace::registerProperties();
    registerWidgetType("Workspace", widgetCreator<Workspace>());
    Draggable::registerProperties();
    registerWidgetType("Draggable", widgetCreator<Draggable>());
}

}  // namespace

void registerWidgetLibrary() { registerPanelWidgets(); }

}  // namespace qk::lumera
