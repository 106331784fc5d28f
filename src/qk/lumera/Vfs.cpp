#include "qk/lumera/Vfs.hpp"

#include "qk/core/File.hpp"

namespace qk::lumera {

std::vector<std::uint8_t> DiskFolder::readAll(const std::string& name) {
    const std::string path = !name.empty() && name.front() == '/' ? name : root_ + "/" + name;
    return qk::readWholeFile(path, qk::FileKind::Font);
}

}  // namespace qk::lumera
