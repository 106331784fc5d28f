#pragma once
// The gate in front of DevIL: which image files the loader hands to it at all.
//
// DevIL's decoders trust what a file declares, so a few bytes can make them crash, loop or
// allocate gigabytes. Before DevIL sees a file, its format is told by its first bytes and its
// header is read here: only BMP, TGA, PNG and JPEG are accepted (the formats styles and icons
// use; this DevIL build reads JPEG through libjpeg); the declared size must lie within
// maxImageSide on both axes; and a file must hold every byte that an uncompressed header
// declares, or for the run-length encodings of BMP and TGA, a run-length stream that stays
// inside the image and inside the file. PNG and JPEG data is checked by libpng and libjpeg.
#include <cstdint>
#include <span>

#include "qk/core/Exception.hpp"

namespace qk {

// A file the gate refuses; the message says why, in a user's words, without the path.
QK_DECLARE_EXCEPTION(ImageFileException, Exception, "qk.image.ImageHeader.ImageFileException");

enum class ImageFileFormat : std::uint8_t { BMP, TGA, PNG, JPEG };

// "BMP", "TGA", "PNG", "JPEG".
const char* imageFileFormatName(ImageFileFormat f) noexcept;

// The largest width and height accepted: 8192, the texture size of common OpenGL drivers.
// Its 32-bit image takes 256 MiB.
inline constexpr std::uint32_t maxImageSide = 8192;

struct ImageHeader {
    ImageFileFormat format;
    std::uint32_t width;
    std::uint32_t height;
};

// Tells the format of a whole file and checks it as above; raises ImageFileException for a
// file of another format (naming it where it is known, such as GIF), a malformed or
// unsupported header, a size above maxSide, or a file too short for what it declares.
ImageHeader readImageHeader(std::span<const std::uint8_t> file,
                            std::uint32_t maxSide = maxImageSide);

}  // namespace qk
