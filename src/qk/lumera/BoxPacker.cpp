/*
 * Places blocks in order of preference: on the tightest shelf, on a new shelf of an open page, on
 * a new page. Every placement ends in PackerShelf::alloc, which moves the shelf's `used` mark.
 * Shelf pointers point into vectors, so they are used at once, before another shelf or page is
 * added.
 */
#include "qk/lumera/BoxPacker.hpp"

#include <cmath>

#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"

namespace qk::lumera {

std::optional<PackerBlock> PackerShelf::alloc(vec2i size) {
    // The free width, not the whole width: a block must not run past the page edge.
    if (width - used < size.x || height < size.y) return std::nullopt;
    PackerBlock b{vec2i(x + used, y), size, pageIndex};
    blocks.push_back(b);
    used += size.x;
    return b;
}

// Examples: 20 gives 22 and 100 gives 110.
int shelfHeight(int h) {
    if (h <= 0) return 0;
    int n = static_cast<int>(std::nearbyint(1.1f * static_cast<float>(h)));
    while (n > 1 && static_cast<float>(h) / static_cast<float>(n) < 0.7f) --n;
    return n;
}

PackerPage::PackerPage(vec2i pageSize, int aindex)
    : index(aindex), width(pageSize.x), freeHeight(pageSize.y) {}

std::optional<PackerBlock> PackerPage::getBlock(vec2i size) {
    for (PackerShelf& s : shelves)
        if (s.height >= size.y && s.width - s.used >= size.x) return s.alloc(size);
    PackerShelf* s = newShelf(vec2i(size.x, shelfHeight(size.y)));
    if (!s) return std::nullopt;
    return s->alloc(size);
}

PackerShelf* PackerPage::newShelf(vec2i size) {
    const int height = size.y;
    if (freeHeight < height) return nullptr;
    // On an empty 512-row page a shelf of 110 rows starts at y = 402 and leaves 402 rows free.
    shelves.push_back(PackerShelf{0, freeHeight - height, width, height, 0, index, {}});
    freeHeight -= height;
    return &shelves.back();
}

PackerBlock BoxPacker::getBlock(vec2i size) {
    // The shelf with its head-room must fit: on 512-row pages a block 500 high needs 550 rows and
    // is refused.
    if (size.x < 0 || size.y < 0 || size.x > pageSize_.x || shelfHeight(size.y) > pageSize_.y)
        throw BoxPackerException(
            qk::format("Cannot place a block of {} pixels on pages of {}", size, pageSize_));

    PackerShelf* best = nullptr;
    float bestFit = 0;
    for (PackerPage& page : pages)
        for (PackerShelf& s : page.shelves) {
            if (s.height < size.y || s.width - s.used < size.x) continue;
            const float fit = static_cast<float>(size.y) / static_cast<float>(s.height);
            // The strict comparison keeps the earlier shelf on a tie. A block of zero height never
            // passes it, so it gets a new shelf.
            if (fit > bestFit) {
                bestFit = fit;
                best = &s;
            }
        }
    // A block 10 high goes on a shelf of 14 (0.71) but not on one of 15 (0.67).
    if (best && bestFit >= 0.7f) return *best->alloc(size);

    const int h = shelfHeight(size.y);
    for (PackerPage& page : pages)
        if (PackerShelf* s = page.newShelf(vec2i(size.x, h))) return *s->alloc(size);

    if (auto b = newPage(size).getBlock(size)) return *b;
    // Unreachable after the size check above.
    throw BoxPackerException(qk::format("A fresh page did not take a block of {}", size));
}

PackerPage& BoxPacker::newPage(vec2i) {
    const int n = static_cast<int>(pages.size());
    qk::errorLine(qk::format("BoxPacker: Creating a new cache page: {}", n));
    pages.emplace_back(pageSize_, n);
    return pages.back();
}

}  // namespace qk::lumera
