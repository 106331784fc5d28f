#include "qk/image/DevilLoader.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "dynload/devil/il.hpp"
#include "qk/core/Format.hpp"

namespace qk {

namespace il = dynload::devil;

namespace {

QK_DECLARE_EXCEPTION(ImageReadException, Exception, "qk.image.DevilLoader.ImageReadException");

std::vector<std::uint8_t> readAll(std::istream& in, std::string_view path) {
    std::vector<std::uint8_t> bytes;
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    if (in.bad()) throw ImageReadException(format("Cannot read image file {}", path));
    return bytes;
}

// Deletes the bound DevIL image on every way out of a load.
struct BoundImage {
    ILuint id = 0;
    BoundImage() {
        il::ilGenImages(1, &id);
        il::ilBindImage(id);
    }
    ~BoundImage() { il::ilDeleteImages(1, &id); }
    BoundImage(const BoundImage&) = delete;
    BoundImage& operator=(const BoundImage&) = delete;
};

}  // namespace

DevilLoader::DevilLoader() {
    if (!il::ilInit) {
        il::DevIL.load();
        il::ilInit();
    }
}

void DevilLoader::useVfs(Folder* folder) { folder_ = folder; }

std::optional<std::vector<std::uint8_t>> DevilLoader::openFile(std::string_view path) {
    if (folder_) {
        std::unique_ptr<std::istream> in = folder_->openInput(path);
        if (!in) return std::nullopt;
        return readAll(*in, path);  // the stream closes on the way out, also on an error
    }
    const std::filesystem::path file{path};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ImageReadException(format("Cannot open image file {}", path));
    return readAll(in, path);
}

std::shared_ptr<Image> DevilLoader::load(std::string_view path, const ImageRequest* request) {
    il::ilEnable(IL_ORIGIN_SET);
    il::ilOriginFunc(IL_ORIGIN_LOWER_LEFT);

    std::optional<std::vector<std::uint8_t>> bytes = openFile(path);
    if (!bytes || bytes->size() > std::numeric_limits<ILuint>::max()) return nullptr;

    BoundImage bound;
    // After a failed load the bound image keeps whatever the decoder got to (a width, no
    // pixels): an undecodable file must not become an image.
    const bool loaded =
        il::ilLoadL(IL_TYPE_UNKNOWN, bytes->data(), static_cast<ILuint>(bytes->size())) != IL_FALSE;
    bytes.reset();
    if (!loaded) return nullptr;

    const ILint width = il::ilGetInteger(IL_IMAGE_WIDTH);
    const ILint height = il::ilGetInteger(IL_IMAGE_HEIGHT);
    ILint bits = il::ilGetInteger(IL_IMAGE_BITS_PER_PIXEL);
    if (width <= 0 || height <= 0) return nullptr;

    if (request) {
        switch (request->imageFormat) {
            case ImageFormat::Luminance:
                bits = 8;
                break;
            case ImageFormat::RGB:
                bits = 24;
                break;
            case ImageFormat::RGBA:
                bits = 32;
                break;
            default:
                throw Exception(format("Unknown image format {} requested for {}",
                                       static_cast<int>(request->imageFormat), path));
        }
    }

    ImageFormat imageFormat;
    ILenum ilFormat;
    if (bits == 32) {
        imageFormat = ImageFormat::RGBA;
        ilFormat = IL_RGBA;
    } else if (bits == 8) {
        imageFormat = ImageFormat::Luminance;
        ilFormat = IL_LUMINANCE;
    } else {
        imageFormat = ImageFormat::RGB;
        ilFormat = IL_RGB;
        bits = 24;
    }
    if (il::ilConvertImage(ilFormat, IL_UNSIGNED_BYTE) == IL_FALSE) return nullptr;
    const ILubyte* pixels = il::ilGetData();
    if (!pixels) return nullptr;

    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                             static_cast<std::size_t>(bits / 8);
    // Never read past what DevIL holds; anything short stays zero.
    const ILint held = il::ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    const std::size_t copied = std::min(size, held > 0 ? static_cast<std::size_t>(held) : 0);

    auto plane = std::make_unique<ImagePlane>(std::string(path), width, height, size);
    std::copy(pixels, pixels + copied, plane->data.begin());
    if (bits == 32)
        plane->opaque = std::all_of(plane->data.begin(), plane->data.end(),
                                    [](std::uint8_t b) { return b == 0xFF; });

    auto image = std::make_shared<Image>();
    image->planes.push_back(std::move(plane));
    image->imageFormat = imageFormat;
    image->dataFormat = DataFormat::UByte;
    return image;
}

}  // namespace qk
