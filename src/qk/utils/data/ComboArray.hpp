#pragma once
// An array that keeps its first 32 elements inside itself; the 33rd moves them all to a
// Memory buffer of 64 elements, which doubles whenever it fills.
#include <cstddef>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "qk/utils/Memory.hpp"

namespace qk {

template <class T>
class ComboArray {
    static_assert(std::is_trivially_copyable_v<T>, "ComboArray holds plain data");

public:
    static constexpr std::size_t inlineCapacity = 32;

    ComboArray() = default;
    ComboArray(const ComboArray& o) { appendAll(o.data()); }
    ComboArray& operator=(const ComboArray& o) {
        if (this != &o) {
            clear();
            appendAll(o.data());
        }
        return *this;
    }
    ComboArray(ComboArray&& o) noexcept { take(o); }
    ComboArray& operator=(ComboArray&& o) noexcept {
        if (this != &o) {
            clear();
            take(o);
        }
        return *this;
    }
    ~ComboArray() { clear(); }

    void append(const T& v) {
        if (count_ < inlineCapacity) {
            inline_[count_++] = v;
        } else if (heap_.empty()) {
            Memory::alloc(heap_, 2 * inlineCapacity, false);
            for (std::size_t i = 0; i < inlineCapacity; ++i) heap_[i] = inline_[i];
            heap_[count_++] = v;
        } else {
            Memory::appendOne(heap_, v, count_);
        }
    }

    void appendAll(std::span<const T> items) {
        for (const T& v : items) append(v);
    }
    void appendAll(std::initializer_list<T> items) {
        appendAll(std::span<const T>(items.begin(), items.size()));
    }

    // The elements in order of appending.
    std::span<T> data() { return {heap_.empty() ? inline_ : heap_.data(), count_}; }
    std::span<const T> data() const { return {heap_.empty() ? inline_ : heap_.data(), count_}; }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // 32 while inline, else the heap buffer's length.
    std::size_t capacity() const { return heap_.empty() ? inlineCapacity : heap_.size(); }
    bool isInline() const { return heap_.empty(); }

    // Empties the array, releasing a heap buffer; it is inline again.
    void clear() {
        Memory::free(heap_);
        count_ = 0;
    }

private:
    void take(ComboArray& o) noexcept {
        count_ = o.count_;
        if (o.heap_.empty()) {
            for (std::size_t i = 0; i < count_; ++i) inline_[i] = o.inline_[i];
        } else {
            heap_ = o.heap_;
            o.heap_ = {};
        }
        o.count_ = 0;
    }

    T inline_[inlineCapacity];
    std::span<T> heap_;      // empty while inline
    std::size_t count_ = 0;  // elements held, inline or on the heap
};

}  // namespace qk
