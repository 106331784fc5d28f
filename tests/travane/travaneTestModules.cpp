/*
 * Hands the test program's startup object to the game's module registration.
 */
#include "support/TestModules.hpp"
#include "travane/utilities.hpp"

void qkAddTestModules(qk::Startup& s) { travane::addGameModules(s); }
