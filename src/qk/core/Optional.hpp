#pragma once
// A value with an is-set flag, unset at first.
#include <utility>

namespace qk {

template <class T>
class Optional {
public:
    Optional() = default;

    void set(T v) {
        value_ = std::move(v);
        isSet_ = true;
    }
    // Callers test isSet first; an unset Optional gives a default-made value, never garbage.
    const T& get() const { return value_; }
    bool isSet() const { return isSet_; }
    void unset() {
        value_ = T{};
        isSet_ = false;
    }

private:
    T value_{};
    bool isSet_ = false;
};

}  // namespace qk
