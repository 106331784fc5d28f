#pragma once
// FreeType for the rest of the program: its types and the bound entry points.
#include "dynload/freetype/ftfuncs.hpp"
