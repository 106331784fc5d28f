#pragma once
// Loaded images: plain byte planes of 8, 24 or 32 bits per pixel, bottom row first, ready for
// texture upload.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk {

enum class ImageFormat : std::int32_t {
    Luminance = 0,  // one byte per pixel
    RGB = 1,        // red, green, blue
    RGBA = 2,       // red, green, blue, alpha
};

enum class DataFormat : std::int32_t {
    UByte = 0,  // unsigned 8-bit components, the only kind produced
};

// Bytes per pixel of a format.
constexpr int bytesPerPixel(ImageFormat f) noexcept {
    return f == ImageFormat::Luminance ? 1 : f == ImageFormat::RGB ? 3 : 4;
}

// What a caller asks a loader for.
struct ImageRequest {
    ImageFormat imageFormat = ImageFormat::RGBA;
    DataFormat dataFormat = DataFormat::UByte;  // only tells cache entries apart

    bool operator==(const ImageRequest&) const = default;
};

class ImagePlane {
public:
    // A plane of the given size whose pixel buffer of `bytes` bytes is zero-filled.
    ImagePlane(std::string path, std::int32_t width, std::int32_t height, std::size_t bytes);
    virtual ~ImagePlane();
    ImagePlane(const ImagePlane&) = delete;
    ImagePlane& operator=(const ImagePlane&) = delete;

    // A plane with its own copy of the pixels and the same other fields.
    virtual std::unique_ptr<ImagePlane> clone() const;
    virtual vec2i size() const;

    // Rows packed without gaps, the bottom row first; held through the counting memory.
    std::span<std::uint8_t> data;
    std::string path;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 1;
    bool opaque = true;
};

class Image {
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // An image whose planes are clones of these, with the same formats.
    virtual std::unique_ptr<Image> clone() const;

    std::vector<std::unique_ptr<ImagePlane>> planes;
    ImageFormat imageFormat = ImageFormat::RGBA;
    DataFormat dataFormat = DataFormat::UByte;
};

}  // namespace qk
