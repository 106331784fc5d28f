#pragma once
// Small image files written by the tests themselves: uncompressed TGA in its true-colour and
// grey forms.
#include <unistd.h>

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
