/*
 * Fills the OpenGL and GLU tables with functions that do nothing, and restores the earlier
 * pointers on destruction.
 */
#include "qk/zof/testing/NoOpGL.hpp"

#include <type_traits>

#include "qk/zof/GLFunctionPtrs.hpp"
#include "qk/zof/GLUFunctionPtrs.hpp"

namespace qk::zof {

namespace {

// One function per entry-point type, answering a zero value of its result type.
template <class F>
struct NoOp;

// Taking the pointer type apart gives call() the exact signature of its table slot, so no cast is
// needed.
template <class R, class... P>
struct NoOp<R (*)(P...)> {
    static R call(P...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

}  // namespace

// The initialisers copy both tables on construction, which happens before the constructor's body
// overwrites them.
struct NoOpGL::SavedTables {
    GLFunctionPtrs gl = glTable;
    GLUFunctionPtrs glu = gluTable;
};

NoOpGL::NoOpGL() : saved_(std::make_unique<SavedTables>()) {
#define X(R, N, P, A) glTable.N = &NoOp<decltype(glTable.N)>::call;
#include "qk/zof/GLFunctionList.inc"
#undef X
#define X(R, N, P, A) gluTable.N = &NoOp<decltype(gluTable.N)>::call;
#include "qk/zof/GLUFunctionList.inc"
#undef X
}

NoOpGL::~NoOpGL() {
    glTable = saved_->gl;
    gluTable = saved_->glu;
}

}  // namespace qk::zof
