/*
 * Expands one entry-point list into the table, the name array and the loader, which keeps their
 * order and names in step.
 */
#include "qk/zof/GLFunctionPtrs.hpp"

namespace qk::zof {

GLFunctionPtrs glTable;

const char* const glFunctionNames[glFunctionCount] = {
#define X(R, N, P, A) "gl" #N,
#include "qk/zof/GLFunctionList.inc"
#undef X
};

void loadGlFunctions(const GetProc& getProc) {
    // The last pointer stands for the whole table: if getProc raises midway it is still null, and
    // the next call asks for every name again.
    if (glTable.InterleavedArrays != nullptr) return;
#define X(R, N, P, A) glTable.N = reinterpret_cast<decltype(glTable.N)>(getProc("gl" #N));
#include "qk/zof/GLFunctionList.inc"
#undef X
}

void clearGlFunctions() { glTable = GLFunctionPtrs{}; }

}  // namespace qk::zof
