// Feeds arbitrary bytes to the font loader as a face file, through FreeType: any file must
// give a font that measures and rasterises text, or a font error; never a crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/core/Startup.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/Modules.hpp"
#include "qk/lumera/Vfs.hpp"

namespace {

// A folder with one file: the input.
class InputFolder final : public qk::lumera::VfsFolder {
public:
    std::vector<std::uint8_t> readAll(const std::string&) override { return bytes; }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        qk::lumera::addLumeraModules(qk::startup());
        qk::startup().initAll();
        qk::lumera::startFreeType();
        return true;
    }();
    (void)started;
    InputFolder folder;
    folder.bytes.assign(data, data + size);
    try {
        qk::lumera::Font font(folder, "fuzz.ttf", 13);
        // Characters below and above 128, one the face may lack, and kerning pairs.
        (void)font.textWidth("AVAWTo fi 0123 ,.;");
        (void)font.textWidth(U"\u00e9\u00df\u4e2d\U0001F600");
        font.antialiasing = qk::lumera::FontAntialiasing::Grayscale;
        (void)font.textWidth("Mg");
    } catch (const qk::Exception&) {
    }
    return 0;
}
