#include "qk/image/Loader.hpp"

#include <fstream>
#include <system_error>
#include <utility>

namespace qk {

Folder::~Folder() = default;

DirectoryFolder::DirectoryFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::unique_ptr<std::istream> DirectoryFolder::openInput(std::string_view path) {
    const std::filesystem::path file = root_ / std::filesystem::path(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!*in) return nullptr;
    return in;
}

Loader::~Loader() = default;

}  // namespace qk
