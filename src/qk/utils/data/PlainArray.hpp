#pragma once
// A growable array of plain data in a Memory buffer. It grows by reallocation, which the
// system does in place for large blocks (their pages are moved, not copied), so a long array
// is never held twice while it grows, as a std::vector is for the moment of each copy.
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "qk/utils/Memory.hpp"

namespace qk {

template <class T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>, "PlainArray holds plain data");

public:
    PlainArray() = default;
    PlainArray(const PlainArray&) = delete;
    PlainArray& operator=(const PlainArray&) = delete;
    PlainArray(PlainArray&& o) noexcept { swap(o); }
    PlainArray& operator=(PlainArray&& o) noexcept {
        if (this != &o) {
            PlainArray gone(std::move(*this));
            swap(o);
        }
        return *this;
    }
    ~PlainArray() { Memory::free(buffer_); }

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    T* data() noexcept { return buffer_.data(); }
    const T* data() const noexcept { return buffer_.data(); }
    T* begin() noexcept { return buffer_.data(); }
    T* end() noexcept { return buffer_.data() + count_; }
    const T* begin() const noexcept { return buffer_.data(); }
    const T* end() const noexcept { return buffer_.data() + count_; }
    T& operator[](std::size_t i) noexcept { return buffer_[i]; }
    const T& operator[](std::size_t i) const noexcept { return buffer_[i]; }
    T& back() noexcept { return buffer_[count_ - 1]; }
    const T& back() const noexcept { return buffer_[count_ - 1]; }

    void reserve(std::size_t n) {
        if (n > buffer_.size()) Memory::realloc(buffer_, n, false);
    }
    void push_back(const T& v) {
        if (count_ == buffer_.size()) reserve(buffer_.empty() ? 16 : buffer_.size() * 2);
        buffer_[count_++] = v;
    }
    void pop_back() noexcept { --count_; }
    template <class It>
    void append(It first, It last) {
        for (; first != last; ++first) push_back(*first);
    }
    // Shorter keeps the front; longer adds value-initialised elements.
    void resize(std::size_t n) {
        reserve(n);
        for (std::size_t i = count_; i < n; ++i) buffer_[i] = T{};
        count_ = n;
    }
    void clear() noexcept { count_ = 0; }
    void shrink_to_fit() {
        if (count_ < buffer_.size()) Memory::realloc(buffer_, count_, false);
    }
    void swap(PlainArray& o) noexcept {
        std::swap(buffer_, o.buffer_);
        std::swap(count_, o.count_);
    }

private:
    std::span<T> buffer_;
    std::size_t count_ = 0;
};

}  // namespace qk
