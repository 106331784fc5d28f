#pragma once
// Scoped OpenGL helpers, each making sure its closing call happens also when the function
// raises, and the extension scope that runs a function only where a context supports every
// extension it names.
//
//   withBeginEnd(gl, GL_LINES, [&] { gl.Vertex2f(0, 0); gl.Vertex2f(1, 1); });
//   StateSet states(gl);
//   states.add(GL_BLEND, true).add(GL_DEPTH_TEST, false);
//   withStates(states, [&] { ... });
//   ExtensionScope({wglArbPixelFormatId}, gl).run([&] { ... });
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "qk/zof/Common.hpp"

namespace qk::zof {

// Begin(mode), f, End. In between, checked calls read no error state (the function should
// issue only vertex-level calls); End's check reports any error raised since Begin. When f
// raises, End still runs and f's error is the one that passes on. The GL value must carry a
// handle (it raises otherwise).
template <class F>
void withBeginEnd(GL gl, GLenum mode, F&& f);

// PushMatrix, f, PopMatrix (also when f raises).
template <class F>
void withPushedMatrix(GL gl, F&& f);

// Up to 16 (capability, enable) pairs and the GL value to call with.
struct StateSet {
    static constexpr std::size_t capacity = 16;
    struct Slot {
        GLenum capability = 0;
        bool enable = false;
    };

    explicit StateSet(GL g) : gl(g) {}
    // Raises when the set is full.
    StateSet& add(GLenum capability, bool enable);

    std::array<Slot, capacity> slots{};
    GL gl;
    std::uint8_t used = 0;
};

// Enables or disables each capability as asked, runs f, then applies the opposite of each
// requested state (also when f raises). What was set before is not restored.
template <class F>
void withStates(const StateSet& set, F&& f);

// Per extension id, the function that tells whether the context of a GL value supports it.
// Extensions register theirs at start-up (registerExtensionCheck).
using ExtensionCheck = bool (*)(GL gl);
std::vector<ExtensionCheck>& extensionChecks();
void registerExtensionCheck(std::uint16_t id, ExtensionCheck check);

// The check every extension shares: whether the context of gl supports extension id, loading
// its entry points into the context's handle on first use (under the handle's lock, tested
// before and after taking it). The loader returns the entry-point array, a null first
// pointer meaning "not supported"; when it raises, nothing is stored and the next check
// loads again.
using ExtensionLoader = std::vector<void*> (*)(GL gl);
bool checkExtension(GL gl, std::uint16_t id, ExtensionLoader loader);

// Runs a function only when the context supports every named extension (at most 30),
// counting the extensions' uses on the context while it runs.
class ExtensionScope {
public:
    static constexpr std::size_t maxExtensions = 30;

    // Asks each id's check in order; the first "no" marks the scope unsupported and the
    // remaining ids are not asked. Raises for more than 30 ids or an unregistered id.
    ExtensionScope(std::span<const std::uint16_t> ids, GL gl);
    ExtensionScope(std::initializer_list<std::uint16_t> ids, GL gl)
        : ExtensionScope(std::span<const std::uint16_t>(ids.begin(), ids.size()), gl) {}

    bool supported() const { return supported_; }

    // False, running nothing, when unsupported; otherwise raises the use counts, runs f and
    // lowers them again (also when f raises), and returns true.
    template <class F>
    bool run(F&& f);

private:
    void enter();
    void leave() noexcept;

    GLHandle* handle_ = nullptr;
    std::array<std::uint16_t, maxExtensions> ids_{};
    std::uint16_t count_ = 0;
    bool supported_ = false;
};

// ---- implementation

namespace detail {
void applyStates(const StateSet& set, bool opposite);
[[noreturn]] void throwNoHandle(const char* what);
}  // namespace detail

template <class F>
void withBeginEnd(GL gl, GLenum mode, F&& f) {
    if (gl.handle == nullptr) detail::throwNoHandle("withBeginEnd");
    gl.handle->insideBeginEnd = true;
    try {
        gl.Begin(mode);
        f();
    } catch (...) {
        gl.handle->insideBeginEnd = false;
        try {
            gl.End();
        } catch (...) {
            // The function's own error is the one worth reporting; End's read has cleared
            // the error state either way.
        }
        throw;
    }
    gl.handle->insideBeginEnd = false;
    gl.End();
}

template <class F>
void withPushedMatrix(GL gl, F&& f) {
    gl.PushMatrix();
    try {
        f();
    } catch (...) {
        try {
            gl.PopMatrix();
        } catch (...) {
        }
        throw;
    }
    gl.PopMatrix();
}

template <class F>
void withStates(const StateSet& set, F&& f) {
    detail::applyStates(set, false);
    try {
        f();
    } catch (...) {
        try {
            detail::applyStates(set, true);
        } catch (...) {
        }
        throw;
    }
    detail::applyStates(set, true);
}

template <class F>
bool ExtensionScope::run(F&& f) {
    if (!supported_) return false;
    enter();
    struct Leave {
        ExtensionScope* scope;
        ~Leave() { scope->leave(); }
    } guard{this};
    f();
    return true;
}

}  // namespace qk::zof
