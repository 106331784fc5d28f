#pragma once
// Small image files written by the tests themselves: TGA in its true-colour, grey and
// colour-mapped forms, BMP in 24 bits and with palettes (plain and run-length encoded), and
// PNG with stored (uncompressed) deflate data.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace imagetest {

// A pixel as red, green, blue, alpha.
struct Rgba {
    std::uint8_t r, g, b, a;
};

// Rows are given top row first. bits: 8 (grey from r), 16, 24 or 32. topDown picks the file's
// own origin.
inline std::vector<std::uint8_t> tga(int width, int height, const std::vector<Rgba>& topFirst,
                                     int bits, bool topDown = true) {
    std::vector<std::uint8_t> f(18, 0);
    f[2] = bits == 8 ? 3 : 2;
    f[12] = static_cast<std::uint8_t>(width & 0xFF);
    f[13] = static_cast<std::uint8_t>(width >> 8);
    f[14] = static_cast<std::uint8_t>(height & 0xFF);
    f[15] = static_cast<std::uint8_t>(height >> 8);
    f[16] = static_cast<std::uint8_t>(bits);
    f[17] = static_cast<std::uint8_t>((bits == 32 ? 8 : bits == 16 ? 1 : 0) | (topDown ? 0x20 : 0));
    for (int row = 0; row < height; ++row) {
        const int src = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const Rgba& p = topFirst[static_cast<std::size_t>(src * width + x)];
            switch (bits) {
                case 8:
                    f.push_back(p.r);
                    break;
                case 16: {
                    // A1R5G5B5, little-endian.
                    const unsigned v = (p.a ? 0x8000u : 0u) | ((p.r >> 3u) << 10u) |
                                       ((p.g >> 3u) << 5u) | (p.b >> 3u);
                    f.push_back(static_cast<std::uint8_t>(v & 0xFF));
                    f.push_back(static_cast<std::uint8_t>(v >> 8));
                    break;
                }
                case 24:
                    f.insert(f.end(), {p.b, p.g, p.r});
                    break;
                default:
                    f.insert(f.end(), {p.b, p.g, p.r, p.a});
                    break;
            }
        }
    }
    return f;
}

inline void putLE(std::vector<std::uint8_t>& f, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 24-bit BMP, rows stored bottom row first, padded to four bytes.
inline std::vector<std::uint8_t> bmp24(int width, int height, const std::vector<Rgba>& topFirst) {
    const std::uint32_t row = static_cast<std::uint32_t>(width * 3 + 3) & ~3u;
    const std::uint32_t pixels = row * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> f{'B', 'M'};
    putLE(f, 54 + pixels, 4);
    putLE(f, 0, 4);
    putLE(f, 54, 4);
    putLE(f, 40, 4);
    putLE(f, static_cast<std::uint32_t>(width), 4);
    putLE(f, static_cast<std::uint32_t>(height), 4);
    putLE(f, 1, 2);
    putLE(f, 24, 2);
    putLE(f, 0, 4);
    putLE(f, pixels, 4);
    putLE(f, 2835, 4);
    putLE(f, 2835, 4);
    putLE(f, 0, 4);
    putLE(f, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        std::uint32_t n = 0;
        for (int x = 0; x < width; ++x, n += 3) {
            const Rgba& p = topFirst[static_cast<std::size_t>(y * width + x)];
            f.insert(f.end(), {p.b, p.g, p.r});
        }
        for (; n < row; ++n) f.push_back(0);
    }
    return f;
}

inline void putBE(std::vector<std::uint8_t>& f, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A colour-mapped TGA: indices top row first into a map of 24 bits (alpha ignored) or 32;
// rle writes one run-length packet per pixel.
inline std::vector<std::uint8_t> tgaMapped(int width, int height, const std::vector<Rgba>& map,
                                           int mapBits, const std::vector<std::uint8_t>& indices,
                                           bool rle = false) {
    std::vector<std::uint8_t> f{0, 1, static_cast<std::uint8_t>(rle ? 9 : 1)};
    putLE(f, 0, 2);
    putLE(f, static_cast<std::uint32_t>(map.size()), 2);
    f.push_back(static_cast<std::uint8_t>(mapBits));
    putLE(f, 0, 4);
    putLE(f, static_cast<std::uint32_t>(width), 2);
    putLE(f, static_cast<std::uint32_t>(height), 2);
    f.push_back(8);
    f.push_back(0x20);  // top row first
    for (const Rgba& c : map) {
        f.insert(f.end(), {c.b, c.g, c.r});
        if (mapBits == 32) f.push_back(c.a);
    }
    for (std::uint8_t i : indices) {
        if (rle) f.push_back(0x80);  // a run of one
        f.push_back(i);
    }
    return f;
}

// A BMP of 1, 4 or 8 bits per pixel over a palette (its fourth byte is reserved, not alpha);
// indices top row first. rle (4 and 8 bits) encodes each pixel as a run of one, each row
// ending with an end-of-line code and the image with end-of-bitmap. coloursUsed 0 writes the
// whole palette the depth allows, padded with black.
inline std::vector<std::uint8_t> bmpIndexed(int width, int height, int bits,
                                            const std::vector<Rgba>& palette,
                                            const std::vector<std::uint8_t>& indices,
                                            bool rle = false, std::uint32_t coloursUsed = 0) {
    std::vector<std::uint8_t> data;
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = indices.data() + static_cast<std::size_t>(y * width);
        if (rle) {
            for (int x = 0; x < width; ++x)
                data.insert(data.end(),
                            {1, static_cast<std::uint8_t>(bits == 4 ? row[x] << 4 : row[x])});
            data.insert(data.end(), {0, 0});
            continue;
        }
        std::vector<std::uint8_t> packed((static_cast<std::size_t>(width * bits) + 31) / 32 * 4);
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            packed[static_cast<std::size_t>(bit / 8)] |=
                static_cast<std::uint8_t>(row[x] << (8 - bits - bit % 8));
        }
        data.insert(data.end(), packed.begin(), packed.end());
    }
    if (rle) data.insert(data.end(), {0, 1});
    const std::uint32_t entries = coloursUsed ? coloursUsed : 1u << bits;
    const std::uint32_t offset = 54 + 4 * entries;
    std::vector<std::uint8_t> f{'B', 'M'};
    putLE(f, offset + static_cast<std::uint32_t>(data.size()), 4);
    putLE(f, 0, 4);
    putLE(f, offset, 4);
    putLE(f, 40, 4);
    putLE(f, static_cast<std::uint32_t>(width), 4);
    putLE(f, static_cast<std::uint32_t>(height), 4);
    putLE(f, 1, 2);
    putLE(f, static_cast<std::uint32_t>(bits), 2);
    putLE(f, rle ? (bits == 8 ? 1 : 2) : 0, 4);
    putLE(f, static_cast<std::uint32_t>(data.size()), 4);
    putLE(f, 2835, 4);
    putLE(f, 2835, 4);
    putLE(f, coloursUsed, 4);
    putLE(f, 0, 4);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const Rgba c = i < palette.size() ? palette[i] : Rgba{0, 0, 0, 0};
        f.insert(f.end(), {c.b, c.g, c.r, 0});
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// One PNG chunk: length, type, data and CRC.
inline void pngChunk(std::vector<std::uint8_t>& f, const char* type,
                     const std::vector<std::uint8_t>& data) {
    putBE(f, static_cast<std::uint32_t>(data.size()), 4);
    const std::size_t start = f.size();
    f.insert(f.end(), type, type + 4);
    f.insert(f.end(), data.begin(), data.end());
    putBE(f, crc32(f.data() + start, f.size() - start), 4);
}

// A zlib stream of stored blocks. broken spoils the first block's length check.
inline std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw,
                                            bool broken = false) {
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        putLE(z, static_cast<std::uint32_t>(n), 2);
        putLE(z, static_cast<std::uint32_t>(~n & 0xFFFF) ^ (broken && at == 0 ? 1u : 0u), 2);
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBE(z, b << 16 | a, 4);
    return z;
}

// A PNG of the given colour type and depth; rows top first, each without its filter byte.
// extra chunks (PLTE, tRNS) go between the header and the data.
inline std::vector<std::uint8_t> png(int width, int height, int colourType, int depth,
                                     const std::vector<std::vector<std::uint8_t>>& rows,
                                     const std::vector<std::uint8_t>& extra = {},
                                     bool brokenData = false) {
    std::vector<std::uint8_t> f{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBE(header, static_cast<std::uint32_t>(width), 4);
    putBE(header, static_cast<std::uint32_t>(height), 4);
    header.insert(header.end(), {static_cast<std::uint8_t>(depth),
                                 static_cast<std::uint8_t>(colourType), 0, 0, 0});
    pngChunk(f, "IHDR", header);
    f.insert(f.end(), extra.begin(), extra.end());
    std::vector<std::uint8_t> raw;
    for (const auto& r : rows) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), r.begin(), r.end());
    }
    pngChunk(f, "IDAT", zlibStored(raw, brokenData));
    pngChunk(f, "IEND", {});
    return f;
}

// A palette chunk and, when any colour is not opaque, its transparency chunk.
inline std::vector<std::uint8_t> pngPalette(const std::vector<Rgba>& colours) {
    std::vector<std::uint8_t> plte, trns, out;
    bool alpha = false;
    for (const Rgba& c : colours) {
        plte.insert(plte.end(), {c.r, c.g, c.b});
        trns.push_back(c.a);
        alpha = alpha || c.a != 0xFF;
    }
    pngChunk(out, "PLTE", plte);
    if (alpha) pngChunk(out, "tRNS", trns);
    return out;
}

// A fresh folder under the temporary directory, removed with its files.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qk_image_test_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes the bytes to name and returns the file's full path.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace imagetest
