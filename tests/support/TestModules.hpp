#pragma once
#include "qk/core/Startup.hpp"

// Adds the modules a test executable starts before its tests (see TestMain.cpp).
void qkAddTestModules(qk::Startup& s);
