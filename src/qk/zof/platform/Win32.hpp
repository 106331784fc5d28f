#pragma once
// The platform's side of the OpenGL binding: the library names, the folders searched, and
// the WGL table (which the window layer serves by name: the OpenGL library has no wgl*).
#include <string>
#include <vector>

#include "qk/platform/win32/Win32.hpp"
#include "qk/zof/GLFunctionPtrs.hpp"

namespace qk::zof {

// Candidate names of the OpenGL and GLU libraries (glob patterns) and the folders searched,
// in order. Filled once by the module's start-up: {"libGL.so.1"}, {"libGLU.so.1"}, and the
// folder of the running program followed by "" (the system loader's own search).
std::vector<std::string>& glLibraryNames();
std::vector<std::string>& gluLibraryNames();
std::vector<std::string>& searchPaths();

// The folder holding the running executable, "" when it cannot be told.
std::string programFolder();

// The start-up initialiser: appends the names and paths to the (empty) lists.
void initLibraryNames();

// WGL entry points; the window calls them straight through the table, unchecked.
struct WGLFunctionPtrs {
#define X(R, N, P, A) R(*N) P = nullptr;
#include "qk/zof/platform/WGLFunctionList.inc"
#undef X
};
inline constexpr int wglFunctionCount = 19;
extern WGLFunctionPtrs wglTable;
extern const char* const wglFunctionNames[wglFunctionCount];

// As loadGlFunctions, for the WGL table (its last pointer is wglUseFontOutlinesW).
void loadWglFunctions(const GetProc& getProc);
void clearWglFunctions();

// wglGetProcAddress through the WGL table (unchecked), for the context current on this
// thread; null when the table is not filled or the name is unknown.
void* wglProcAddress(const char* name);

// The window layer's own WGL function of that name, null when it has none.
void* windowLayerWglProc(const char* name);

}  // namespace qk::zof
