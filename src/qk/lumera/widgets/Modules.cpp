#include "qk/lumera/widgets/Modules.hpp"

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Angle.hpp"
#include "qk/lumera/widgets/Draggable.hpp"
#include "qk/lumera/widgets/Graphic.hpp"
#include "qk/lumera/widgets/Label.hpp"
#include "qk/lumera/widgets/SceneView.hpp"
#include "qk/lumera/widgets/Workspace.hpp"

namespace qk::lumera {

namespace {

// Graphics and text.
void registerBasicWidgets() {
    Graphic::registerProperties();
    registerWidgetType("Graphic", widgetCreator<Graphic>());
    Label::registerProperties();
    registerWidgetType("Label", widgetCreator<Label>());
}

// Workspaces and the panels dragged about in them.
void registerPanelWidgets() {
    Workspace::registerProperties();
    registerWidgetType("Workspace", widgetCreator<Workspace>());
    Draggable::registerProperties();
    registerWidgetType("Draggable", widgetCreator<Draggable>());
}

// The 3D scene view.
void registerSceneWidgets() { registerWidgetType("SceneView", widgetCreator<SceneView>()); }

// The angle dial.
void registerDialWidgets() {
    Angle::registerProperties();
    registerWidgetType("Angle", widgetCreator<Angle>());
}

}  // namespace

void registerWidgetLibrary() {
    registerBasicWidgets();
    registerPanelWidgets();
    registerSceneWidgets();
    registerDialWidgets();
}

}  // namespace qk::lumera
