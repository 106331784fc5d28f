#pragma once
// Buffers on the C heap, outside any automatic management, with a count of the bytes held.
// A buffer is a std::span (length in elements, pointer); its owner frees it with free().
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>

#include "qk/core/Exception.hpp"

namespace qk::Memory {

namespace detail {
void count(std::ptrdiff_t bytes) noexcept;
[[noreturn]] void outOfMemory(std::size_t bytes);
[[noreturn]] void tooSmall(std::source_location where);
}  // namespace detail

// Bytes currently held by alloc and realloc (growth through appendOne included).
std::size_t bytesInUse() noexcept;

namespace detail {
// n elements of T in bytes; a count whose size does not fit a size_t fails like malloc.
template <class T>
std::size_t bytesOf(std::size_t n) {
    if (n > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T)) outOfMemory(n);
    return n * sizeof(T);
}
}  // namespace detail

template <class T>
void alloc(std::span<T>& buf, std::size_t n, bool fill) {
    static_assert(std::is_trivially_copyable_v<T>, "Memory buffers hold plain data");
    T* p = nullptr;
    if (n > 0) {
        const std::size_t bytes = detail::bytesOf<T>(n);
        p = static_cast<T*>(std::malloc(bytes));
        if (!p) detail::outOfMemory(bytes);
        if (fill) std::memset(static_cast<void*>(p), 0, bytes);
        detail::count(static_cast<std::ptrdiff_t>(bytes));
    }
    buf = std::span<T>(p, n);
}

template <class T>
void free(std::span<T>& buf) noexcept {
    if (buf.data()) {
        detail::count(-static_cast<std::ptrdiff_t>(buf.size() * sizeof(T)));
        std::free(static_cast<void*>(buf.data()));
    }
    buf = std::span<T>();
}

template <class T>
void realloc(std::span<T>& buf, std::size_t n, bool fill) {
    static_assert(std::is_trivially_copyable_v<T>, "Memory buffers hold plain data");
    if (n == 0) {
        free(buf);
        return;
    }
    if (!buf.data()) {
        alloc(buf, n, fill);
        return;
    }
    const std::size_t old = buf.size();
    const std::size_t bytes = detail::bytesOf<T>(n);
    T* p = static_cast<T*>(std::realloc(static_cast<void*>(buf.data()), bytes));
    if (!p) detail::outOfMemory(bytes);
    if (fill && n > old) std::memset(static_cast<void*>(p + old), 0, (n - old) * sizeof(T));
    detail::count(static_cast<std::ptrdiff_t>(n * sizeof(T)) -
                  static_cast<std::ptrdiff_t>(old * sizeof(T)));
    buf = std::span<T>(p, n);
}

// Copies the slices one after another to the front of `space`, shortening it, and extends
// `result` over what was copied. A slice that does not fit raises; the slices before it
// stay copied.
template <class T>
void append(std::initializer_list<std::span<const std::type_identity_t<T>>> slices,
            std::span<T>& space, std::span<T>& result,
            std::source_location where = std::source_location::current()) {
    for (const auto& slice : slices) {
        if (slice.size() > space.size()) detail::tooSmall(where);
        if (!slice.empty()) std::memcpy(space.data(), slice.data(), slice.size() * sizeof(T));
        if (result.empty()) result = std::span<T>(space.data(), 0);
        result = std::span<T>(result.data(), result.size() + slice.size());
        space = space.subspan(slice.size());
    }
}

// Appends one element. With a count: at index count, doubling the buffer (or making it 4
// long) when full. Without: the buffer grows by exactly one.
template <class T>
void appendOne(std::span<T>& buf, const T& value, std::size_t& count) {
    while (count >= buf.size()) realloc(buf, buf.empty() ? 4 : buf.size() * 2, false);
    buf[count++] = value;
}

template <class T>
void appendOne(std::span<T>& buf, const T& value) {
    realloc(buf, buf.size() + 1, false);
    buf[buf.size() - 1] = value;
}

}  // namespace qk::Memory
