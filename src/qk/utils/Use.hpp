#pragma once
// A small value holding one "use" operation: something that runs a function with a resource
// it lends for the call (an OpenGL context lends its GL value). Copy it freely; it does not
// own what it uses.
#include <functional>
#include <utility>

namespace qk {

template <class Arg>
class UseHandle {
public:
    using Fn = std::function<void(Arg)>;
    using UseFn = std::function<void(const Fn&)>;

    UseHandle() = default;
    explicit UseHandle(UseFn use) : use_(std::move(use)) {}

    // Runs f under the held use operation.
    void run(const Fn& f) const { use_(f); }
    explicit operator bool() const { return static_cast<bool>(use_); }

private:
    UseFn use_;
};

}  // namespace qk
