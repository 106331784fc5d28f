#pragma once
// Start-up of the widget library: every widget kind it adds to the widget factory, with its
// properties, in one list, after the toolkit core's own kinds.
#include "qk/core/Startup.hpp"

namespace qk::lumera {

void addWidgetModules(qk::Startup& s);

}  // namespace qk::lumera
