#pragma once
// Start-up of the widget library: every widget kind it offers is registered here with the
// widget factory, with its properties, so that one list shows every kind a configuration may
// name. Run from the toolkit's start-up (addLumeraModules), after the core's widgets.
namespace qk::lumera {

// Registers the library's widget kinds and their properties; running it again changes
// nothing.
void registerWidgetLibrary();

}  // namespace qk::lumera
