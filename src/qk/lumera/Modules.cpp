#include "qk/lumera/Modules.hpp"

#include "qk/lumera/Font.hpp"
#include "qk/lumera/Layout.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/backend/gl/Widgets.hpp"
#include "qk/lumera/widgets/Button.hpp"
#include "qk/lumera/widgets/GenericButton.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/HBox.hpp"
#include "qk/lumera/widgets/Modules.hpp"
#include "qk/lumera/widgets/VBox.hpp"
#include "qk/lumera/widgets/WindowFrame.hpp"
#include "qk/lumera/widgets/WindowFrameButton.hpp"
#include "qk/zof/Modules.hpp"

namespace qk::lumera {

namespace {

// Every widget kind of the toolkit's core that the factory knows, with its properties.
void registerCoreWidgets() {
    HBox::registerProperties();
    VBox::registerProperties();
    registerWidgetType("Dummy", widgetCreator<Dummy>());
    registerWidgetType("Group", widgetCreator<Group>());
    registerWidgetType("HBox", widgetCreator<HBox>());
    registerWidgetType("VBox", widgetCreator<VBox>());
    // Composites: each is built from the configuration's definition of its name.
    GenericButton::registerProperties();
    Button::registerProperties();
    WindowFrame::registerProperties();
    WindowFrameButton::registerProperties();
    registerWidgetType("GenericButton", widgetCreator<GenericButton>());
    registerWidgetType("Button", widgetCreator<Button>());
    registerWidgetType("WindowFrame", widgetCreator<WindowFrame>());
    registerWidgetType("WindowFrameButton", widgetCreator<WindowFrameButton>());
}

}  // namespace

void addLumeraModules(qk::Startup& s) {
    // The platform's start-up includes FreeType's loader record, which fonts need on first use.
    qk::addPlatformModules(s);
    s.add("qk.lumera.Layout", &registerLayoutTypes);
    s.add("qk.lumera.WidgetFactory", &registerCoreWidgets);
    s.add("qk.lumera.backend.gl.Widgets", &registerGLWidgets);
    // The program's fonts go before FreeType is unloaded: a face is closed through it.
    s.add("qk.lumera.Font", nullptr, [] { fontMngr().clear(); });
    s.add("qk.lumera.widgets", &registerWidgetLibrary);
}

}  // namespace qk::lumera
