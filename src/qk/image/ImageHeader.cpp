#include "qk/image/ImageHeader.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "qk/core/Format.hpp"

namespace qk {

namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void refuse(std::string reason) { throw ImageFileException(std::move(reason)); }

std::uint32_t le16(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t le32(Bytes b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t be16(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 8 | static_cast<std::uint32_t>(b[at + 1]);
}
std::uint32_t be32(Bytes b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

bool startsWith(Bytes b, std::string_view prefix) {
    return b.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), b.begin(),
                      [](char c, std::uint8_t u) { return static_cast<std::uint8_t>(c) == u; });
}

void checkSize(const char* kind, std::uint64_t width, std::uint64_t height, std::uint32_t maxSide) {
    if (width == 0 || height == 0)
        refuse(format("{} header declares an empty image ({} x {})", kind, width, height));
    if (width > maxSide || height > maxSide)
        refuse(format("{} header declares {} x {} pixels, more than the {} x {} accepted", kind,
                      width, height, maxSide, maxSide));
}

[[noreturn]] void tooShort(const char* kind, std::uint64_t need, std::size_t have) {
    refuse(format("{} file is too short: its header declares {} bytes, the file holds {}", kind,
                  need, have));
}

// ---- PNG: the first chunk is IHDR; libpng checks everything after it.

ImageHeader png(Bytes b, std::uint32_t maxSide) {
    if (b.size() < 8 + 8 + 13 + 4) tooShort("PNG", 8 + 8 + 13 + 4, b.size());
    if (be32(b, 8) != 13 || !startsWith(b.subspan(12), "IHDR"))
        refuse("PNG file does not start with its IHDR chunk");
    const std::uint32_t width = be32(b, 16);
    const std::uint32_t height = be32(b, 20);
    const unsigned depth = b[24];
    const unsigned colour = b[25];
    bool valid;
    switch (colour) {
        case 0:  // grey
            valid = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 3:  // palette
            valid = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            break;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            valid = depth == 8 || depth == 16;
            break;
        default:
            valid = false;
    }
    if (!valid) refuse(format("PNG colour type {} with {} bits is not valid", colour, depth));
    if (b[26] != 0 || b[27] != 0 || b[28] > 1)
        refuse("PNG header names an unknown compression, filter or interlace method");
    checkSize("PNG", width, height, maxSide);
    // Every chunk must lie inside the file up to IEND: given a chunk that claims more than the
    // file holds, DevIL's reader feeds libpng nothing, for ever.
    bool pixels = false;
    for (std::size_t at = 8;;) {
        if (at + 12 > b.size()) refuse("PNG file ends before its IEND chunk");
        const std::uint64_t length = be32(b, at);
        if (length > 0x7FFFFFFF || at + 12 + length > b.size())
            refuse(format("PNG chunk at byte {} claims {} bytes, more than the file holds", at,
                          length));
        if (startsWith(b.subspan(at + 4), "IEND")) break;
        if (startsWith(b.subspan(at + 4), "IDAT")) pixels = true;
        at += 12 + static_cast<std::size_t>(length);
    }
    if (!pixels) refuse("PNG file has no image data");
    return {ImageFileFormat::PNG, width, height};
}

// ---- JPEG: every segment up to the end marker; libjpeg checks what the segments hold.

// The entropy-coded data after a start of scan runs to the next marker that is neither a
// stuffed 0xFF 0x00 nor a restart marker; returns where that marker's 0xFF lies.
std::size_t jpegScanEnd(Bytes b, std::size_t at) {
    while (at + 1 < b.size()) {
        if (b[at] != 0xFF) {
            ++at;
            continue;
        }
        const unsigned next = b[at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            at += 2;
        else if (next == 0xFF)
            ++at;  // a fill byte before a marker
        else
            return at;
    }
    refuse("JPEG file ends before its end marker");
}

ImageHeader jpeg(Bytes b, std::uint32_t maxSide) {
    // A file that ends early is refused: DevIL's source gives libjpeg no end of data, so a
    // segment or scan that runs past the end would be read for ever.
    std::optional<ImageHeader> header;
    bool scan = false;
    for (std::size_t at = 2;;) {
        // Markers may be preceded by any number of fill bytes 0xFF.
        if (at >= b.size()) refuse("JPEG file ends before its end marker");
        if (b[at] != 0xFF) refuse(format("JPEG file holds no marker at byte {}", at));
        while (at < b.size() && b[at] == 0xFF) ++at;
        if (at >= b.size()) refuse("JPEG file ends before its end marker");
        const unsigned marker = b[at++];
        if (marker == 0xD9) {
            if (!header) refuse("JPEG file has no frame header");
            if (!scan) refuse("JPEG file has no image data");
            return *header;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD8 || marker == 0x00)
            refuse(format("JPEG file holds a stray marker at byte {}", at - 1));
        if (at + 2 > b.size()) refuse("JPEG file ends before its end marker");
        const std::size_t length = be16(b, at);
        if (length < 2 || at + length > b.size())
            refuse(format("JPEG segment at byte {} runs past the end of the file", at - 2));
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (marker == 0xDA) {
            if (!header) refuse("JPEG scan comes before its frame header");
            scan = true;
            at = jpegScanEnd(b, at + length);
            continue;
        }
        if (!frame) {
            at += length;
            continue;
        }
        if (header) refuse("JPEG file holds more than one frame");
        // Baseline, extended and progressive frames, Huffman or arithmetic coded: what
        // libjpeg decodes. Lossless and hierarchical frames it does not.
        if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2 && marker != 0xC9 && marker != 0xCA)
            refuse(format("JPEG frame type {} (lossless or hierarchical) is not supported",
                          marker - 0xC0));
        if (length < 8) refuse("JPEG frame header is too short");
        const unsigned precision = b[at + 2];
        const std::uint32_t height = be16(b, at + 3);
        const std::uint32_t width = be16(b, at + 5);
        const unsigned components = b[at + 7];
        if (length < 8 + 3 * static_cast<std::size_t>(components))
            refuse("JPEG frame header is too short for its components");
        if (precision != 8)
            refuse(format("JPEG with {} bits per sample is not supported", precision));
        if (components != 1 && components != 3)
            refuse(
                format("JPEG with {} colour components is not supported (1 or 3 are)", components));
        checkSize("JPEG", width, height, maxSide);
        header = ImageHeader{ImageFileFormat::JPEG, width, height};
        at += length;
    }
}

// ---- BMP: Windows bitmaps with the 40-byte header, the only one DevIL reads.

// Walks a run-length stream of 8 or 4 bits per pixel: every run and every absolute block must
// stay inside its row and the image, and the stream must reach its end-of-bitmap code inside
// the file.
void bmpRunLengths(Bytes b, std::size_t at, std::uint32_t width, std::uint32_t height,
                   unsigned bits) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    const auto need = [&](std::size_t n) {
        if (at + n > b.size()) refuse("BMP run-length data ends before its end-of-bitmap code");
    };
    const auto advance = [&](std::uint64_t n) {
        if (y >= height || x + n > width) refuse("BMP run-length data writes outside the image");
        x += n;
    };
    for (;;) {
        need(2);
        const unsigned count = b[at];
        const unsigned code = b[at + 1];
        at += 2;
        if (count > 0) {
            advance(count);
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            return;
        } else if (code == 2) {  // move right and up
            need(2);
            const unsigned dx = b[at];
            const unsigned dy = b[at + 1];
            at += 2;
            y += dy;
            if (dx > 0) advance(dx);
            if (y > height) refuse("BMP run-length data moves outside the image");
        } else {  // an absolute block of `code` pixels, padded to two bytes
            std::size_t bytes = bits == 8 ? code : (code + 1) / 2;
            bytes += bytes & 1;
            need(bytes);
            advance(code);
            at += bytes;
        }
    }
}

ImageHeader bmp(Bytes b, std::uint32_t maxSide) {
    constexpr std::size_t fileHeader = 14;
    if (b.size() < fileHeader + 4) tooShort("BMP", fileHeader + 4, b.size());
    const std::uint32_t dataAt = le32(b, 10);
    const std::uint32_t headerSize = le32(b, 14);
    if (headerSize != 40)
        refuse(
            format("BMP with a {}-byte header is not supported (the 40-byte one is)", headerSize));
    if (b.size() < fileHeader + headerSize) tooShort("BMP", fileHeader + headerSize, b.size());
    const auto width = static_cast<std::int32_t>(le32(b, 18));
    const auto rawHeight = static_cast<std::int32_t>(le32(b, 22));
    const std::uint32_t planes = le16(b, 26);
    const std::uint32_t bits = le16(b, 28);
    const std::uint32_t compression = le32(b, 30);
    const std::uint32_t coloursUsed = le32(b, 46);
    if (width <= 0 || rawHeight == 0)
        refuse(format("BMP header declares an empty or negative size ({} x {})", width, rawHeight));
    const auto height = static_cast<std::uint64_t>(
        rawHeight < 0 ? -static_cast<std::int64_t>(rawHeight) : rawHeight);
    checkSize("BMP", static_cast<std::uint64_t>(width), height, maxSide);
    if (planes != 1) refuse(format("BMP header declares {} planes", planes));

    bool valid;
    switch (compression) {
        case 0:  // uncompressed
            valid = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
            break;
        case 1:  // RLE8
            valid = bits == 8;
            break;
        case 2:  // RLE4
            valid = bits == 4;
            break;
        case 3:  // bit fields
            valid = bits == 16 || bits == 32;
            break;
        default:
            valid = false;
    }
    if (!valid)
        refuse(format("BMP with {} bits per pixel and compression {} is not supported", bits,
                      compression));
    const bool runLengths = compression == 1 || compression == 2;
    if (runLengths && rawHeight < 0) refuse("BMP run-length data cannot be stored top down");

    std::uint64_t tablesEnd = fileHeader + headerSize + (compression == 3 ? 12 : 0);
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (coloursUsed > most)
            refuse(format("BMP palette of {} colours for {} bits per pixel", coloursUsed, bits));
        // DevIL reads the whole palette of 1 and 4 bits, whatever the header says is used.
        if (bits < 8 && coloursUsed != 0 && coloursUsed != most)
            refuse(
                format("BMP of {} bits with a palette of {} colours is not supported (only "
                       "one of all {})",
                       bits, coloursUsed, most));
        tablesEnd += 4ull * (coloursUsed ? coloursUsed : most);
    }
    if (tablesEnd > b.size()) tooShort("BMP", tablesEnd, b.size());
    if (dataAt < tablesEnd || dataAt > b.size())
        refuse(
            format("BMP pixel data offset {} lies outside the file or inside its header", dataAt));

    if (runLengths) {
        bmpRunLengths(b, dataAt, static_cast<std::uint32_t>(width),
                      static_cast<std::uint32_t>(height), bits);
    } else {
        const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        const std::uint64_t end = dataAt + row * height;
        if (end > b.size()) tooShort("BMP", end, b.size());
    }
    return {ImageFileFormat::BMP, static_cast<std::uint32_t>(width),
            static_cast<std::uint32_t>(height)};
}

// ---- TGA: no signature, so its header must make sense as a whole.

bool looksLikeTga(Bytes b) {
    if (b.size() < 18) return false;
    const unsigned mapType = b[1];
    const unsigned type = b[2];
    return mapType <= 1 &&
           (type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11);
}

ImageHeader tga(Bytes b, std::uint32_t maxSide) {
    const unsigned idLength = b[0];
    const unsigned mapType = b[1];
    const unsigned type = b[2];
    const std::uint32_t mapFirst = le16(b, 3);
    const std::uint32_t mapLength = le16(b, 5);
    const unsigned mapBits = b[7];
    const std::uint32_t width = le16(b, 12);
    const std::uint32_t height = le16(b, 14);
    const unsigned bits = b[16];
    const unsigned descriptor = b[17];
    const unsigned kind = type & 7;  // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length

    checkSize("TGA", width, height, maxSide);
    if (kind == 1) {
        // DevIL reads 24- and 32-bit maps of up to 256 entries from entry 0 only; it
        // misreads other maps.
        if (mapType != 1) refuse("TGA colour-mapped image without a colour map");
        if (bits != 8) refuse(format("TGA colour-mapped image with {}-bit indices", bits));
        if (mapBits != 24 && mapBits != 32)
            refuse(format("TGA colour map of {} bits is not supported (24 or 32 are)", mapBits));
        if (mapFirst != 0 || mapLength == 0 || mapLength > 256)
            refuse(format("TGA colour map of entries {} to {} is not supported", mapFirst,
                          static_cast<long>(mapFirst) + mapLength - 1));
    } else {
        if (mapType != 0) refuse("TGA image without indices carries a colour map");
        if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
            refuse(format("TGA true-colour image with {} bits per pixel", bits));
        if (kind == 3 && bits != 8) refuse(format("TGA grey image with {} bits per pixel", bits));
    }
    if ((descriptor & 0xC0) != 0) refuse("TGA interleaved rows are not supported");

    const std::uint64_t pixelSize = (bits + 7) / 8;
    std::uint64_t at = 18 + idLength + (mapType ? mapLength * ((mapBits + 7) / 8) : 0);
    if (at > b.size()) tooShort("TGA", at, b.size());
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    if (type < 8) {
        if (at + pixels * pixelSize > b.size()) tooShort("TGA", at + pixels * pixelSize, b.size());
    } else {
        // Packets: a count byte, then one pixel repeated or that many literal pixels. They
        // must give exactly width x height pixels within the file.
        for (std::uint64_t done = 0; done < pixels;) {
            if (at >= b.size()) refuse("TGA run-length data ends before the image is complete");
            const unsigned head = b[at++];
            const std::uint64_t count = (head & 0x7F) + 1u;
            const std::uint64_t bytes = head & 0x80 ? pixelSize : count * pixelSize;
            if (at + bytes > b.size())
                refuse("TGA run-length data ends before the image is complete");
            if (done + count > pixels) refuse("TGA run-length data runs past the image");
            at += bytes;
            done += count;
        }
    }
    return {ImageFileFormat::TGA, width, height};
}

// Formats DevIL would try that this loader refuses, named by their first bytes.
const char* knownOther(Bytes b) {
    if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a")) return "GIF";
    if (startsWith(b, "icns")) return "ICNS";
    if (startsWith(b, {"II*\0", 4}) || startsWith(b, {"MM\0*", 4})) return "TIFF";
    if (startsWith(b, "DDS ")) return "DDS";
    if (startsWith(b, "8BPS")) return "PSD";
    if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return "PNM";
    if (startsWith(b, "\x8aMNG")) return "MNG";
    return nullptr;
}

}  // namespace

const char* imageFileFormatName(ImageFileFormat f) noexcept {
    switch (f) {
        case ImageFileFormat::BMP:
            return "BMP";
        case ImageFileFormat::TGA:
            return "TGA";
        case ImageFileFormat::PNG:
            return "PNG";
        case ImageFileFormat::JPEG:
            return "JPEG";
    }
    return "?";
}

ImageHeader readImageHeader(std::span<const std::uint8_t> file, std::uint32_t maxSide) {
    if (startsWith(file, "\x89PNG\r\n\x1a\n")) return png(file, maxSide);
    if (startsWith(file, "\xFF\xD8\xFF")) return jpeg(file, maxSide);
    if (startsWith(file, "BM")) return bmp(file, maxSide);
    if (const char* other = knownOther(file))
        refuse(format("{} images are not supported (BMP, TGA, PNG and JPEG are)", other));
    if (looksLikeTga(file)) return tga(file, maxSide);
    if (file.empty()) refuse("the file is empty");
    refuse("not an image of a supported format (BMP, TGA, PNG or JPEG)");
}

}  // namespace qk
