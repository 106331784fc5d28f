#pragma once
// Reads BMP, TGA, PNG and JPEG images through DevIL.
//
// DevIL only ever sees files that have passed readImageHeader (qk/image/ImageHeader.hpp), and
// is told their format. A colour-indexed image becomes RGB, or RGBA when its palette has
// alpha, before anything else, so palette files keep their colours. What DevIL reports after
// decoding and after the conversion is checked against the header before a byte is copied.
// Every refusal gives none and a warning naming the file in the "ImageDebug" log.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qk/image/ImageHeader.hpp"
#include "qk/image/Loader.hpp"

namespace qk {

class DevilLoader : public Loader {
public:
    // Loads and starts DevIL the first time; its load errors propagate.
    DevilLoader();

    void useVfs(Folder* folder) override;
    // None for a missing file and for one that is refused or that DevIL cannot decode or
    // convert. A file that cannot be read for another reason (permissions, an I/O error)
    // raises the file layer's error.
    std::shared_ptr<Image> load(std::string_view path, const ImageRequest* request) override;
    // The file's bytes, or none when there is no such file. Read whole, through the folder or
    // through qk::readWholeFile as an image file: what is no regular file or is larger than
    // the image limit raises FileException naming it.
    virtual std::optional<std::vector<std::uint8_t>> openFile(std::string_view path);

    // Width and height above this are refused before decoding (maxImageSide by default).
    void maxSide(std::uint32_t side) { maxSide_ = side; }

private:
    // Raises ImageFileException when DevIL fails on the bytes or reports what they are not.
    std::shared_ptr<Image> decode(std::string_view path, std::span<const std::uint8_t> bytes,
                                  const ImageHeader& header, const ImageRequest* request);

    Folder* folder_ = nullptr;
    std::uint32_t maxSide_ = maxImageSide;
    // The last files DevIL failed on, by a digest of their bytes, with the reason: the same
    // bytes asked for again (a broken style image, every frame) are refused at once instead
    // of going through DevIL's decoder each time.
    struct Failure {
        std::uint64_t digest = 0;
        std::size_t size = 0;
        std::string reason;
    };
    std::array<Failure, 32> failures_;
    std::size_t nextFailure_ = 0;
};

}  // namespace qk
