#pragma once
// Reads images of any format DevIL understands.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "qk/image/Loader.hpp"

namespace qk {

class DevilLoader : public Loader {
public:
    // Loads and starts DevIL the first time; its load errors propagate.
    DevilLoader();

    void useVfs(Folder* folder) override;
    // Null for a missing file and for one DevIL cannot decode or convert.
    std::shared_ptr<Image> load(std::string_view path, const ImageRequest* request) override;
    // The file's bytes, or none when there is no such file. A read that fails raises an error
    // naming the file.
    virtual std::optional<std::vector<std::uint8_t>> openFile(std::string_view path);

private:
    Folder* folder_ = nullptr;
};

}  // namespace qk
