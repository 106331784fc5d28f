#include "qk/lumera/Vfs.hpp"

#include <filesystem>
#include <streambuf>
#include <system_error>

#include "qk/core/File.hpp"
#include "qk/core/Format.hpp"

namespace qk::lumera {

namespace {

// The whole of a file that exists; raises qk::FileException naming it.
std::vector<std::uint8_t> readBytes(const std::string& file) {
    const std::string bytes = qk::readFile(file);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

class BytesStream final : public std::istream {
public:
    explicit BytesStream(std::vector<std::uint8_t> bytes)
        : std::istream(nullptr), buffer_(std::move(bytes)) {
        rdbuf(&buffer_);
    }

private:
    struct Buffer final : std::streambuf {
        explicit Buffer(std::vector<std::uint8_t> b) : bytes(std::move(b)) {
            char* p = reinterpret_cast<char*>(bytes.data());
            setg(p, p, p + bytes.size());
        }
        std::vector<std::uint8_t> bytes;
    } buffer_;
};

}  // namespace

std::unique_ptr<std::istream> streamOverBytes(std::vector<std::uint8_t> bytes) {
    return std::make_unique<BytesStream>(std::move(bytes));
}

std::vector<std::uint8_t> DiskFolder::readAll(const std::string& name) {
    const std::string path = !name.empty() && name.front() == '/' ? name : root_ + "/" + name;
    return readBytes(path);
}

void VirtualFolder::mountDir(std::string dir) { mounts_.push_back(std::move(dir)); }

std::string VirtualFolder::find(std::string_view path) const {
    if (path.empty()) return {};
    for (const std::string& dir : mounts_) {
        const std::filesystem::path file = std::filesystem::path(dir) / std::filesystem::path(path);
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) return file.string();
    }
    return {};
}

std::unique_ptr<std::istream> VirtualFolder::openConfig(std::string_view path) {
    const std::string file = find(path);
    if (file.empty()) return nullptr;
    return streamOverBytes(readBytes(file));
}

std::vector<std::uint8_t> VirtualFolder::readAll(const std::string& name) {
    const std::string file = find(name);
    if (file.empty())
        throw qk::FileException(qk::format(
            "Cannot open file '{}' in the folder '{}': No such file or directory", name, name_));
    return readBytes(file);
}

std::unique_ptr<std::istream> VirtualFolder::openInput(std::string_view path) {
    const std::string file = find(path);
    if (file.empty()) return nullptr;
    return streamOverBytes(readBytes(file));
}

}  // namespace qk::lumera
