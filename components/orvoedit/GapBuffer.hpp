#pragma once
// A sequence with a movable gap: edits next to the previous one cost only the bytes they add or
// remove, which is how typing behaves. Elements are trivially copyable.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace orvo {

template <class T>
class GapBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t size() const noexcept { return data_.size() - gapLength_; }
    bool empty() const noexcept { return size() == 0; }

    T operator[](std::size_t i) const noexcept {
        return i < gapStart_ ? data_[i] : data_[i + gapLength_];
    }
    T& at(std::size_t i) noexcept { return i < gapStart_ ? data_[i] : data_[i + gapLength_]; }

    void insert(std::size_t pos, const T* values, std::size_t n) {
        if (n == 0) return;
        openGap(pos, n);
        std::memcpy(data_.data() + gapStart_, values, n * sizeof(T));
        gapStart_ += n;
        gapLength_ -= n;
    }

    void insertFill(std::size_t pos, std::size_t n, T value) {
        if (n == 0) return;
        openGap(pos, n);
        std::fill_n(data_.data() + gapStart_, n, value);
        gapStart_ += n;
        gapLength_ -= n;
    }

    void erase(std::size_t pos, std::size_t n) {
        if (n == 0) return;
        moveGap(pos);
        gapLength_ += n;
    }

    // Makes room for n more elements, so that inserting them cannot fail.
    void reserve(std::size_t n) {
        if (gapLength_ < n) openGap(gapStart_, n);
    }

    void clear() noexcept {
        gapStart_ = 0;
        gapLength_ = data_.size();
    }

    // Copies n elements from pos on into out, across the gap.
    void copyOut(std::size_t pos, std::size_t n, T* out) const noexcept {
        if (n == 0) return;
        if (pos + n <= gapStart_) {
            std::memcpy(out, data_.data() + pos, n * sizeof(T));
        } else if (pos >= gapStart_) {
            std::memcpy(out, data_.data() + pos + gapLength_, n * sizeof(T));
        } else {
            const std::size_t before = gapStart_ - pos;
            std::memcpy(out, data_.data() + pos, before * sizeof(T));
            std::memcpy(out + before, data_.data() + gapStart_ + gapLength_,
                        (n - before) * sizeof(T));
        }
    }

    // Overwrites n elements from pos on.
    void write(std::size_t pos, const T* values, std::size_t n) noexcept {
        for (std::size_t i = 0; i < n; ++i) at(pos + i) = values[i];
    }

private:
    void moveGap(std::size_t pos) noexcept {
        if (pos < gapStart_) {
            const std::size_t n = gapStart_ - pos;
            std::memmove(data_.data() + pos + gapLength_, data_.data() + pos, n * sizeof(T));
        } else if (pos > gapStart_) {
            const std::size_t n = pos - gapStart_;
            std::memmove(data_.data() + gapStart_, data_.data() + gapStart_ + gapLength_,
                         n * sizeof(T));
        }
        gapStart_ = pos;
    }

    // Moves the gap to pos and makes it hold at least n elements; growth is geometric so that
    // a long run of inserts reallocates rarely.
    void openGap(std::size_t pos, std::size_t n) {
        if (gapLength_ < n) {
            const std::size_t used = size();
            const std::size_t gap = std::max(n, used / 4 + 64);
            std::vector<T> grown(used + gap);
            copyOut(0, pos, grown.data());
            copyOut(pos, used - pos, grown.data() + pos + gap);
            data_.swap(grown);
            gapStart_ = pos;
            gapLength_ = gap;
            return;
        }
        moveGap(pos);
    }

    std::vector<T> data_;
    std::size_t gapStart_ = 0;
    std::size_t gapLength_ = 0;
};

}  // namespace orvo
