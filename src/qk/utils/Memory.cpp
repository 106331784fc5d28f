/*
 * Keeps the running byte total that the buffer templates adjust by signed amounts, and raises
 * their two failures: exhausted memory and an overfull append.
 */
#include "qk/utils/Memory.hpp"

namespace qk::Memory {

namespace {
std::size_t held = 0;
}

namespace detail {

void count(std::ptrdiff_t bytes) noexcept {
    held = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(held) + bytes);
}

void outOfMemory(std::size_t) { throw std::bad_alloc(); }

void tooSmall(std::source_location where) {
    throw Exception("Preallocated buffer is too small in qk.utils.Memory.append", where);
}

}  // namespace detail

std::size_t bytesInUse() noexcept { return held; }

}  // namespace qk::Memory
