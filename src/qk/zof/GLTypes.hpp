#pragma once
// OpenGL and GLU types and constants, from the system headers. Only the types and constants
// are used: every entry point is reached through the binding's tables, never by link.
#include <GL/gl.h>
#include <GL/glu.h>
