#pragma once
// The OpenGL 1.1 pointer table: one pointer per entry point, in the header's order, from
// glClearIndex to glInterleavedArrays. Filled once by loadOpenGL (or by a test's fake).
#include <functional>

#include "qk/zof/GLTypes.hpp"

namespace qk::zof {

struct GLFunctionPtrs {
#define X(R, N, P, A) R(*N) P = nullptr;
#include "qk/zof/GLFunctionList.inc"
#undef X
};

inline constexpr int glFunctionCount = 336;

// The process-wide table; written only under the load lock.
extern GLFunctionPtrs glTable;

// The entry points' names as looked up ("glClearIndex", ...), in table order.
extern const char* const glFunctionNames[glFunctionCount];

using GetProc = std::function<void*(const char* name)>;

// Fills the table by asking getProc for each name in order; returns at once, asking nothing,
// when the last pointer is already set. getProc raises for a missing name.
void loadGlFunctions(const GetProc& getProc);

// Clears every pointer, so that the next load binds afresh.
void clearGlFunctions();

}  // namespace qk::zof
