#include "qk/lumera/widgets/Modules.hpp"

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Check.hpp"
#include "qk/lumera/widgets/Input.hpp"
#include "qk/lumera/widgets/InputArea.hpp"
#include "qk/lumera/widgets/TickBox.hpp"
#include "qk/lumera/widgets/XCheck.hpp"

namespace qk::lumera {

namespace {

// Each kind's properties before its factory entry, kinds in the order of their modules.
void registerWidgetLibrary() {
    // Check boxes.
    TickBox::registerProperties();
    registerWidgetType("TickBox", widgetCreator<TickBox>());
    Check::registerProperties();
    registerWidgetType("Check", widgetCreator<Check>());
    XCheck::registerProperties();
    registerWidgetType("XCheck", widgetCreator<XCheck>());
    // Text input.
    InputArea::registerProperties();
    registerWidgetType("InputArea", widgetCreator<InputArea>());
    Input::registerProperties();
    registerWidgetType("Input", widgetCreator<Input>());
}

}  // namespace

void addWidgetModules(qk::Startup& s) { s.add("qk.lumera.widgets", &registerWidgetLibrary); }

}  // namespace qk::lumera
