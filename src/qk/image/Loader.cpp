/*
 * Reads image files below a root directory whole into memory and hands each out as a stream that
 * owns its bytes, so it stays usable after the folder is gone.
 */
#include "qk/image/Loader.hpp"

#include <streambuf>
#include <utility>
#include <vector>

#include "qk/core/File.hpp"

namespace qk {

namespace {

// An input stream over bytes it owns.
class BytesStream final : public std::istream {
public:
    explicit BytesStream(std::vector<std::uint8_t> bytes)
        : std::istream(nullptr), buffer_(std::move(bytes)) {
        // The istream base is built before buffer_, so it starts with no buffer; attaching one
        // here also clears the bad state that the null buffer set.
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

Folder::~Folder() = default;

DirectoryFolder::DirectoryFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::unique_ptr<std::istream> DirectoryFolder::openInput(std::string_view path) {
    const std::filesystem::path file = root_ / std::filesystem::path(path);
    try {
        return std::make_unique<BytesStream>(readWholeFile(file.string(), FileKind::Image));
    } catch (const FileException& e) {
        // Only a missing file becomes null; other read failures reach the caller.
        if (e.failure() == FileFailure::Missing) return nullptr;
        throw;
    }
}

Loader::~Loader() = default;

}  // namespace qk
