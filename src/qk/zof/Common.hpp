#pragma once
// The value handed to every OpenGL call (`GL`), the per-context state behind it
// (`GLHandle`), and the checked call that every operation goes through.
//
//   GL gl = handle.toGL();
//   gl.MatrixMode(GL_PROJECTION);   // glMatrixMode, then glGetError; an error raises
//                                   // qk::Exception: OpenGL error "..." in MatrixMode(5889)
//
// Operations are named after the entry point without "gl" (GLU ones keep their name:
// gl.gluOrtho2D). Between Begin and End (withBeginEnd) no error state is read: the check
// after End reports what went wrong in between.
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "qk/core/Format.hpp"
#include "qk/zof/Exceptions.hpp"
#include "qk/zof/GLFunctionPtrs.hpp"
#include "qk/zof/GLUFunctionPtrs.hpp"

namespace qk::zof {

class GLHandle;
struct GL;

// Calls the entry point, then, unless the handle is between Begin and End, reads glGetError
// once; an error raises with the call's name and arguments. Returns the entry point's result.
template <class R, class... P>
R checkedCall(GL gl, const char* name, R (*entry)(P...), std::type_identity_t<P>... args);

// Two pointer-sized words, copied by value: the context's handle and a word kept null.
struct GL {
    GLHandle* handle = nullptr;
    void* unused = nullptr;

#define QK_ZOF_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define X(R, N, P, A) \
    R N P const { return checkedCall(*this, #N, glTable.N QK_ZOF_COMMA_ARGS A); }
#include "qk/zof/GLFunctionList.inc"
#undef X
#define X(R, N, P, A) \
    R N P const { return checkedCall(*this, #N, gluTable.N QK_ZOF_COMMA_ARGS A); }
#include "qk/zof/GLUFunctionList.inc"
#undef X
#undef QK_ZOF_COMMA_ARGS
};

// The state of one context as the binding sees it. A window makes one at its first
// creation and keeps it for its whole life, so re-creation keeps the loaded extensions.
class GLHandle {
public:
    GLHandle() = default;
    GLHandle(const GLHandle&) = delete;
    GLHandle& operator=(const GLHandle&) = delete;

    GL toGL() { return GL{this, nullptr}; }

    // Taken while an extension's entry points are loaded for this context.
    std::recursive_mutex& lock() { return lock_; }

    // True between Begin and End: checked calls then skip glGetError.
    bool insideBeginEnd = false;
    // Per extension id: that extension's entry points for this context. Empty: not loaded
    // yet; a null first pointer: not supported.
    std::vector<std::vector<void*>> extensions;
    // Per extension id: how many extension scopes use it right now. Same length as
    // `extensions`.
    std::vector<std::int32_t> extensionUses;

private:
    std::recursive_mutex lock_;
};

namespace detail {

void appendArgument(std::string& out, const void* pointer);
void appendArgumentError(std::string& out);
std::string glErrorText(GLenum error);

template <class T>
void appendArgument(std::string& out, const T& value) {
    if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
        appendArgument(out, reinterpret_cast<const void*>(value));
    } else if constexpr (std::is_constructible_v<FormatArg, const T&>) {
        formatTo(out, "{}", value);
    } else {
        appendArgumentError(out);
    }
}

// Built only once an error was found: the argument text and the error text.
template <class... P>
[[noreturn, gnu::noinline, gnu::cold]] void raiseGlError(const char* name, GLenum error,
                                                         const P&... args) {
    std::string text = "(";
    bool first = true;
    [[maybe_unused]] const auto one = [&](const auto& a) {
        if (!first) text += ", ";
        first = false;
        try {
            appendArgument(text, a);
        } catch (...) {
            appendArgumentError(text);
        }
    };
    (one(args), ...);
    text += ')';
    throwGlError(name, glErrorText(error), text);
}

}  // namespace detail

template <class R, class... P>
inline R checkedCall(GL gl, const char* name, R (*entry)(P...), std::type_identity_t<P>... args) {
    if constexpr (std::is_void_v<R>) {
        entry(args...);
        if (gl.handle == nullptr || !gl.handle->insideBeginEnd) [[likely]] {
            const GLenum error = glTable.GetError();
            if (error != 0) [[unlikely]]
                detail::raiseGlError(name, error, args...);
        }
    } else {
        R result = entry(args...);
        if (gl.handle == nullptr || !gl.handle->insideBeginEnd) [[likely]] {
            const GLenum error = glTable.GetError();
            if (error != 0) [[unlikely]]
                detail::raiseGlError(name, error, args...);
        }
        return result;
    }
}

}  // namespace qk::zof
