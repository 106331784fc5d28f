#pragma once
// A ring of elements kept in blocks of 128, with a table of block pointers that doubles when
// full. Blocks are allocated on first use and kept until the deque goes, so once it has seen
// its largest backlog, pushing and taking allocate nothing.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "qk/ext/coll/share.hpp"

namespace coll {

template <class E>
class Deque {
public:
    static constexpr std::size_t blockShift = 7;
    static constexpr std::size_t blockSize = std::size_t{1} << blockShift;
    static constexpr std::size_t blockMask = blockSize - 1;

    Deque() = default;
    Deque(const Deque&) = delete;
    Deque& operator=(const Deque&) = delete;
    Deque(Deque&&) noexcept = default;
    Deque& operator=(Deque&&) noexcept = default;

    std::size_t length() const noexcept { return length_; }
    bool empty() const noexcept { return length_ == 0; }
    // Slots on the ring: 128 per table entry.
    std::size_t capacity() const noexcept { return table_.size() * blockSize; }
    std::size_t tableSize() const noexcept { return table_.size(); }
    // The ring position of the first element.
    std::size_t head() const noexcept { return head_; }

    void pushBack(const E& x) {
        reserveOneMore();
        const std::size_t pos = (head_ + length_) % capacity();
        slot(pos) = x;
        ++length_;
    }

    // A copy of the first element.
    E front() {
        if (length_ == 0) throw IndexOutOfBoundsException();
        return slot(head_);
    }

    // Removes and returns the first element; its slot goes back to E's initial value.
    E takeFront() {
        if (length_ == 0) throw IndexOutOfBoundsException();
        E& s = slot(head_);
        E x = std::move(s);
        s = E{};
        head_ = head_ + 1 == capacity() ? 0 : head_ + 1;
        --length_;
        return x;
    }

    // The i-th element from the front, for inspection.
    const E& at(std::size_t i) {
        if (i >= length_) throw IndexOutOfBoundsException();
        return slot((head_ + i) % capacity());
    }

private:
    using Block = std::unique_ptr<E[]>;

    E& slot(std::size_t pos) {
        Block& b = table_[pos >> blockShift];
        if (!b) {
            b = std::make_unique<E[]>(blockSize);  // every slot at E's initial value
        }
        return b[pos & blockMask];
    }

    void reserveOneMore() {
        const std::size_t needed = ((length_ + 1) >> blockShift) + 1;
        const std::size_t oldEntries = table_.size();
        if (oldEntries > needed) return;
        const std::size_t oldCapacity = capacity();
        const std::size_t newEntries = 2 * needed;
        table_.resize(newEntries);
        if (head_ + length_ > oldCapacity) {
            // The elements wrap: move the blocks from the head's to the old end up, so that
            // the head part stays in front of the wrapped part.
            const std::size_t grow = newEntries - oldEntries;
            const std::size_t headBlock = head_ >> blockShift;
            std::move_backward(table_.begin() + static_cast<std::ptrdiff_t>(headBlock),
                               table_.begin() + static_cast<std::ptrdiff_t>(oldEntries),
                               table_.end());
            // move_backward left the vacated entries empty (moved-from unique_ptrs).
            head_ += grow * blockSize;
        }
    }

    std::vector<Block> table_;
    std::size_t head_ = 0;
    std::size_t length_ = 0;
};

}  // namespace coll
