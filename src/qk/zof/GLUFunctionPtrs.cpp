/*
 * Expands the GLU list into its table, names and loader; names are looked up as listed, with no
 * prefix added.
 */
#include "qk/zof/GLUFunctionPtrs.hpp"

namespace qk::zof {

GLUFunctionPtrs gluTable;

const char* const gluFunctionNames[gluFunctionCount] = {
#define X(R, N, P, A) #N,
#include "qk/zof/GLUFunctionList.inc"
#undef X
};

void loadGluFunctions(const GetProc& getProc) {
    // gluUnProject is filled last, so a load that raised midway is repeated in full.
    if (gluTable.gluUnProject != nullptr) return;
#define X(R, N, P, A) gluTable.N = reinterpret_cast<decltype(gluTable.N)>(getProc(#N));
#include "qk/zof/GLUFunctionList.inc"
#undef X
}

void clearGluFunctions() { gluTable = GLUFunctionPtrs{}; }

}  // namespace qk::zof
