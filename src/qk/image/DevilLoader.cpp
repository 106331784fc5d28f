/*
 * Turns a file's bytes into an Image in stages that can each refuse: fetch the bytes, check their
 * header, look them up among recent failures, then decode them with DevIL. A refusal from the
 * header check or the decoder travels as ImageFileException up to load, which logs it and returns
 * null, while unexpected errors pass through to the caller. DevIL calls act on the currently bound
 * image, so the binding must last for the whole of decode, and its properties must be read again
 * after each conversion.
 */
#include "qk/image/DevilLoader.hpp"

#include <algorithm>
#include <limits>

#include "dynload/devil/il.hpp"
#include "qk/core/File.hpp"
#include "qk/core/Format.hpp"
#include "qk/utils/log/Log.hpp"

namespace qk {

namespace il = dynload::devil;

namespace {

// A folder's stream read to its end, but never past the image limit: a stream without end
// (a device behind some folder) is refused like a file that is too large.
std::vector<std::uint8_t> readAll(std::istream& in, std::string_view path) {
    const std::uint64_t limit = fileSizeLimit(FileKind::Image);
    std::vector<std::uint8_t> bytes;
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the fail bit, yet its bytes count, so they
        // are appended before the loop tests the stream again. A stream of 20000 bytes gives
        // 16384, then 3616.
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Tested after every chunk, so memory use passes the limit by at most one buffer. A stream
        // of exactly the limit is accepted.
        if (bytes.size() > limit)
            throw FileException(format("Cannot read file '{}': more than the {} bytes allowed for "
                                       "an image file",
                                       path, limit),
                                FileFailure::TooLarge);
    }
    // Reaching the end sets the eof and fail bits as a matter of course; only the bad bit marks a
    // real read error.
    if (in.bad()) throw FileException(format("Cannot read file '{}': the stream failed", path));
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
    // A copy would delete the same DevIL image twice.
    BoundImage(const BoundImage&) = delete;
    BoundImage& operator=(const BoundImage&) = delete;
};

ILenum ilType(ImageFileFormat f) {
    switch (f) {
        case ImageFileFormat::BMP:
            return IL_BMP;
        case ImageFileFormat::TGA:
            return IL_TGA;
        case ImageFileFormat::PNG:
            return IL_PNG;
        case ImageFileFormat::JPEG:
            return IL_JPG;
    }
    return IL_TYPE_UNKNOWN;
}

// FNV-1a over the bytes: tells a file seen before from one that changed.
std::uint64_t digestOf(std::span<const std::uint8_t> bytes) {
    // The multiplication wraps at 64 bits by design. Two different files could still share a
    // digest, which is why load compares the size as well.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// What DevIL holds for the bound image, as it says.
struct Bound {
    ILint width, height, depth, bytesPerPixel;
    ILenum format, type;

    static Bound read() {
        return {il::ilGetInteger(IL_IMAGE_WIDTH),
                il::ilGetInteger(IL_IMAGE_HEIGHT),
                il::ilGetInteger(IL_IMAGE_DEPTH),
                il::ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL),
                static_cast<ILenum>(il::ilGetInteger(IL_IMAGE_FORMAT)),
                static_cast<ILenum>(il::ilGetInteger(IL_IMAGE_TYPE))};
    }
    // The pixel count used for scanning and copying comes from the header, so DevIL's dimensions
    // must agree with it exactly, with a single depth slice.
    bool matches(const ImageHeader& h) const {
        return width == static_cast<ILint>(h.width) && height == static_cast<ILint>(h.height) &&
               depth == 1;
    }
};

}  // namespace

DevilLoader::DevilLoader() {
    // The function pointer is null until DevIL has been loaded, so it doubles as the "already
    // started" flag: later loaders skip both steps. The library must be loaded before ilInit can
    // be called through it.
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
    try {
        return readWholeFile(std::string(path), FileKind::Image);
    } catch (const FileException& e) {
        // Only a missing file becomes none. Other failures keep their exception, so load can tell
        // a refusal from a read error.
        if (e.failure() == FileFailure::Missing) return std::nullopt;
        throw;
    }
}

std::shared_ptr<Image> DevilLoader::load(std::string_view path, const ImageRequest* request) {
    // Checked before any file is touched, because decode treats every value other than RGBA and
    // RGB as luminance and would silently give grey for an unknown one.
    if (request && request->imageFormat != ImageFormat::Luminance &&
        request->imageFormat != ImageFormat::RGB && request->imageFormat != ImageFormat::RGBA)
        throw Exception(format("Unknown image format {} requested for {}",
                               static_cast<int>(request->imageFormat), path));
    // DevIL applies the chosen origin only while IL_ORIGIN_SET is enabled, and does so as it
    // loads, so both calls must come before decode. They give the bottom row first, as ImagePlane
    // promises.
    il::ilEnable(IL_ORIGIN_SET);
    il::ilOriginFunc(IL_ORIGIN_LOWER_LEFT);

    const auto refused = [&](std::string_view reason) -> std::shared_ptr<Image> {
        imageDebug.warn("Cannot load image {}", [&] { return format("{}: {}", path, reason); });
        return nullptr;
    };

    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = openFile(path);
    } catch (const FileException& e) {
        // A file of the wrong kind or size is refused like a broken one; a read that failed
        // is an error of its own.
        if (e.failure() != FileFailure::NotRegular && e.failure() != FileFailure::TooLarge) throw;
        return refused(e.message());
    }
    // A missing file returns null without a warning here, unlike a refused one.
    if (!bytes) return nullptr;

    ImageHeader header;
    try {
        header = readImageHeader(*bytes, maxSide_);
    } catch (const ImageFileException& e) {
        return refused(e.message());
    }

    // The digest covers the content, not the path: a repaired file gets a new digest and is
    // decoded again, while a copy of a broken one under another name is refused at once.
    const std::uint64_t digest = digestOf(*bytes);
    // An empty reason marks a slot not yet used. Header refusals never get this far, so the table
    // holds decode failures only.
    for (const Failure& f : failures_)
        if (!f.reason.empty() && f.digest == digest && f.size == bytes->size())
            return refused(f.reason);
    try {
        return decode(path, *bytes, header, request);
    } catch (const ImageFileException& e) {
        // The table is a ring: after slot 31 the index returns to 0, so the 33rd failure replaces
        // the first.
        failures_[nextFailure_] = Failure{digest, bytes->size(), e.message()};
        nextFailure_ = (nextFailure_ + 1) % failures_.size();
        return refused(e.message());
    }
}

std::shared_ptr<Image> DevilLoader::decode(std::string_view path,
                                           std::span<const std::uint8_t> bytes,
                                           const ImageHeader& header, const ImageRequest* request) {
    const char* kind = imageFileFormatName(header.format);
    const auto fail = [](std::string what) { throw ImageFileException(std::move(what)); };
    // ilLoadL takes the length as an ILuint, and the cast below would cut off a larger size.
    if (bytes.size() > std::numeric_limits<ILuint>::max()) fail("the file is too large");

    // Created before the first call that needs a bound image. Since fail throws, the destructor is
    // what releases the image on each early exit below.
    BoundImage bound;
    if (il::ilLoadL(ilType(header.format), bytes.data(), static_cast<ILuint>(bytes.size())) ==
        IL_FALSE)
        fail(format("DevIL cannot decode this {} file", kind));

    Bound held = Bound::read();
    if (!held.matches(header))
        fail(format("DevIL decoded {} x {} x {} pixels from a {} header of {} x {}", held.width,
                    held.height, held.depth, kind, header.width, header.height));
    // One factor is widened before multiplying, so the product is formed in std::size_t rather
    // than in 32 bits.
    const auto pixels = static_cast<std::size_t>(header.width) * header.height;

    // Colour-indexed images become what their palette holds before anything else; DevIL
    // cannot turn indices into grey, and an index past the palette would read beyond it.
    if (held.format == IL_COLOUR_INDEX) {
        const auto palette = static_cast<ILenum>(il::ilGetInteger(IL_PALETTE_TYPE));
        const ILint colours = il::ilGetInteger(IL_PALETTE_NUM_COLS);
        const bool alpha = palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32;
        const bool known = alpha || palette == IL_PAL_RGB24 || palette == IL_PAL_RGB32 ||
                           palette == IL_PAL_BGR24 || palette == IL_PAL_BGR32;
        const ILubyte* indices = il::ilGetData();
        // One unsigned byte per pixel is required because the scan below reads exactly `pixels`
        // bytes as indices.
        if (!known || colours <= 0 || held.bytesPerPixel != 1 || held.type != IL_UNSIGNED_BYTE ||
            !indices)
            fail(format("DevIL gave this {} file a palette it cannot use", kind));
        // Valid indices run from 0 to colours - 1: with 16 colours, 15 passes and 16 is refused.
        const ILubyte* past =
            std::find_if(indices, indices + pixels, [&](ILubyte i) { return i >= colours; });
        if (past != indices + pixels)
            fail(format("a pixel uses colour {} of a palette of {}", *past, colours));
        if (il::ilConvertImage(alpha ? IL_RGBA : IL_RGB, IL_UNSIGNED_BYTE) == IL_FALSE)
            fail("DevIL cannot turn its palette into colours");
        // The format and pixel size have changed. Without this second read, an indexed image
        // loaded without a request would still count as 8 bits and turn grey; now it counts as 24
        // or 32 bits and keeps its colours.
        held = Bound::read();
    }

    ImageFormat imageFormat;
    if (request) {
        imageFormat = request->imageFormat;
    } else {
        // Without a request the file's own depth decides: 32 bits RGBA, 8 bits grey, any
        // other (16, 24, 48, ...) RGB.
        const ILint bits = held.bytesPerPixel * 8;
        imageFormat = bits == 32  ? ImageFormat::RGBA
                      : bits == 8 ? ImageFormat::Luminance
                                  : ImageFormat::RGB;
    }
    const ILenum ilFormat = imageFormat == ImageFormat::RGBA  ? IL_RGBA
                            : imageFormat == ImageFormat::RGB ? IL_RGB
                                                              : IL_LUMINANCE;
    if (il::ilConvertImage(ilFormat, IL_UNSIGNED_BYTE) == IL_FALSE)
        fail(format("DevIL cannot convert this {} file", kind));

    // Copy only what the converted image is known to hold: its own size, format and type,
    // never DevIL's count of bytes.
    held = Bound::read();
    const int bpp = bytesPerPixel(imageFormat);
    const ILubyte* data = il::ilGetData();
    // These checks together establish that the buffer holds width x height pixels of bpp bytes,
    // which the copy below relies on.
    if (!held.matches(header) || held.format != ilFormat || held.type != IL_UNSIGNED_BYTE ||
        held.bytesPerPixel != bpp || !data)
        fail(format("DevIL converted this {} file into something else", kind));

    // For 640 x 480 in RGB: 307200 pixels * 3 = 921600 bytes. The plane is allocated with this
    // same size, so the copy fills it exactly.
    const std::size_t size = pixels * static_cast<std::size_t>(bpp);
    auto plane =
        std::make_unique<ImagePlane>(std::string(path), static_cast<std::int32_t>(header.width),
                                     static_cast<std::int32_t>(header.height), size);
    std::copy(data, data + size, plane->data.begin());
    if (bpp == 4)
        plane->opaque = std::all_of(plane->data.begin(), plane->data.end(),
                                    [](std::uint8_t b) { return b == 0xFF; });

    auto image = std::make_shared<Image>();
    image->planes.push_back(std::move(plane));
    image->imageFormat = imageFormat;
    image->dataFormat = DataFormat::UByte;
    return image;
}

}  // namespace qk
