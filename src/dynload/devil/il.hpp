#pragma once
// DevIL for the rest of the program: its types and the bound entry points.
#include "dynload/devil/ilfuncs.hpp"
