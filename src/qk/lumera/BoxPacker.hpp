#pragma once
// A shelf packer for the GUI's texture atlas. Blocks go side by side on shelves; shelves are
// stacked from the bottom of a square page upwards; a page is opened only when no existing one
// takes a block. Nothing is ever moved or freed.
#include <optional>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

// A block that no page can take (larger than a page, or of negative size).
QK_DECLARE_EXCEPTION(BoxPackerException, qk::Exception, "qk.lumera.BoxPacker.BoxPackerException");

struct PackerBlock {
    vec2i position;  // top-left corner on the page
    vec2i size;
    int pageIndex = 0;
};

struct PackerShelf {
    int x = 0;
    int y = 0;  // top row
    int width = 0;
    int height = 0;
    int used = 0;  // pixels taken from the left
    int pageIndex = 0;
    std::vector<PackerBlock> blocks;

    std::optional<PackerBlock> alloc(vec2i size);
};

// The height of a shelf opened for a block of height h: about 10% head-room, but never so
// much that the block would fill less than 70% of it.
int shelfHeight(int h);

class PackerPage {
public:
    PackerPage(vec2i pageSize, int index);
    virtual ~PackerPage() = default;
    PackerPage(PackerPage&&) = default;
    PackerPage& operator=(PackerPage&&) = default;

    // The first shelf that fits, else a new one.
    virtual std::optional<PackerBlock> getBlock(vec2i size);
    // A new shelf of size.y rows below the free space, or null when it does not fit. The
    // pointer is valid until the next shelf is opened.
    virtual PackerShelf* newShelf(vec2i size);

    int index;
    std::vector<PackerShelf> shelves;
    int width;
    int freeHeight;
};

class BoxPacker {
public:
    explicit BoxPacker(vec2i pageSize = vec2i(512, 512)) : pageSize_(pageSize) {}
    virtual ~BoxPacker() = default;

    // Places a block: the best-fitting shelf of any page when it is filled to at least 70%,
    // else a new shelf on the first page with room, else a new page. Raises
    // BoxPackerException for a block that no page can take, without opening one.
    virtual PackerBlock getBlock(vec2i size);
    // Opens the next page; the size is not used (pages are all pageSize).
    virtual PackerPage& newPage(vec2i size);
    virtual vec2i pageSize() const { return pageSize_; }

    std::vector<PackerPage> pages;

private:
    vec2i pageSize_;
};

}  // namespace qk::lumera
