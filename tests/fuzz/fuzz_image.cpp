// Feeds arbitrary bytes to the image loader, through its checks into DevIL: any file must give
// an image whose plane holds exactly width x height pixels, or none; never a crash, hang, leak
// or a read past what DevIL holds.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "dynload/devil/il.hpp"
#include "qk/core/Exception.hpp"
#include "qk/core/Startup.hpp"
#include "qk/image/CachedLoader.hpp"
#include "qk/image/DevilLoader.hpp"

// DevIL leaks inside itself on some failures (the row table of a PNG whose data libpng
// rejects); the loader's failure memory keeps a repeated failure from leaking again, but the
// first one is DevIL's. Those leaks pass; DevIL stays mapped to the end so that the report
// can tell its frames from ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libIL.so\n"; }

namespace {

// A folder with one file: the input.
class InputFolder final : public qk::Folder {
public:
    std::unique_ptr<std::istream> openInput(std::string_view) override {
        return std::make_unique<std::istringstream>(bytes);
    }
    std::string bytes;
};

InputFolder folder;

qk::DevilLoader& loader() {
    static qk::DevilLoader* l = [] {
        qk::addImageModules(qk::startup());
        qk::startup().initAll();
        auto* made = new qk::DevilLoader();
        made->useVfs(&folder);
        // The checks are the same at any size; a smaller limit keeps each run small
        // enough for the fuzzer's memory limit.
        made->maxSide(1024);
        ::dlopen(dynload::devil::DevIL.lib->name().c_str(), RTLD_NOW | RTLD_NOLOAD);
        return made;
    }();
    return *l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qk::DevilLoader& l = loader();
    folder.bytes.assign(reinterpret_cast<const char*>(data), size);
    // Each length takes another of the four ways of asking.
    const qk::ImageRequest requests[] = {
        {qk::ImageFormat::Luminance}, {qk::ImageFormat::RGB}, {qk::ImageFormat::RGBA}};
    const qk::ImageRequest* request = size % 4 == 3 ? nullptr : &requests[size % 4];
    try {
        if (auto image = l.load("fuzz.img", request)) {
            const qk::ImagePlane& p = *image->planes.at(0);
            const auto want = static_cast<std::size_t>(p.width) *
                              static_cast<std::size_t>(p.height) *
                              static_cast<std::size_t>(qk::bytesPerPixel(image->imageFormat));
            if (p.width <= 0 || p.height <= 0 || p.data.size() != want) __builtin_trap();
            unsigned sum = 0;
            for (std::uint8_t b : p.data) sum += b;  // every byte must be readable
            if (sum == 1u << 31) __builtin_trap();
        }
    } catch (const qk::Exception&) {
    }
    return 0;
}
