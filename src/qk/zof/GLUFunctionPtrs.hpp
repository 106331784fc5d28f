#pragma once
// The GLU pointer table: 51 entry points, from gluBuild1DMipmaps to gluUnProject.
#include "qk/zof/GLFunctionPtrs.hpp"

namespace qk::zof {

struct GLUFunctionPtrs {
#define X(R, N, P, A) R(*N) P = nullptr;
#include "qk/zof/GLUFunctionList.inc"
#undef X
};

inline constexpr int gluFunctionCount = 51;

extern GLUFunctionPtrs gluTable;
extern const char* const gluFunctionNames[gluFunctionCount];

// As loadGlFunctions, for the GLU table (its last pointer is gluUnProject).
void loadGluFunctions(const GetProc& getProc);
void clearGluFunctions();

}  // namespace qk::zof
