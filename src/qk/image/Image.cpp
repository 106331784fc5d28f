/*
 * Manages pixel buffers and deep copies: each plane allocates its buffer when constructed and
 * frees it when destroyed, and cloning an image clones its planes one by one.
 */
#include "qk/image/Image.hpp"

#include <algorithm>
#include <utility>

#include "qk/utils/Memory.hpp"

namespace qk {

ImagePlane::ImagePlane(std::string p, std::int32_t w, std::int32_t h, std::size_t bytes)
    : path(std::move(p)), width(w), height(h) {
    Memory::alloc(data, bytes, true);
}

ImagePlane::~ImagePlane() { Memory::free(data); }

std::unique_ptr<ImagePlane> ImagePlane::clone() const {
    auto copy = std::make_unique<ImagePlane>(path, width, height, data.size());
    std::copy(data.begin(), data.end(), copy->data.begin());
    // The constructor takes neither depth nor opaque, so both are carried over by hand; a new
    // field would need the same.
    copy->depth = depth;
    copy->opaque = opaque;
    return copy;
}

vec2i ImagePlane::size() const { return vec2i(width, height); }

Image::~Image() = default;

std::unique_ptr<Image> Image::clone() const {
    auto copy = std::make_unique<Image>();
    copy->planes.reserve(planes.size());
    for (const auto& p : planes) copy->planes.push_back(p->clone());
    copy->imageFormat = imageFormat;
    copy->dataFormat = dataFormat;
    return copy;
}

}  // namespace qk
