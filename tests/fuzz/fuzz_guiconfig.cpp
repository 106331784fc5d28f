// Feeds arbitrary bytes to the GUI configuration parser and document model: any text must
// give a Config, none, or one of the parser's errors; never a crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qk/core/Exception.hpp"
#include "qk/lumera/WidgetConfig.hpp"

namespace {

void readValues(const std::vector<qk::lumera::PropAssign>& props) {
    for (const auto& p : props) {
        try {
            qk::lumera::vec2FromConfigValue(p.value);
        } catch (const qk::lumera::ConfigValueException&) {
        }
        try {
            qk::lumera::floatFromConfigValue(p.value);
        } catch (const qk::lumera::ConfigValueException&) {
        }
        (void)p.value.toString();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        if (auto cfg = qk::lumera::parseConfigText(text, "fuzz.cfg")) {
            (void)qk::lumera::dumpConfig(*cfg);
            for (const auto& w : cfg->widgets) readValues(w->props);
        }
    } catch (const qk::Exception&) {
    }
    try {
        auto [props, children] = qk::lumera::parsePropBlock(text);
        readValues(props);
    } catch (const qk::Exception&) {
    }
    return 0;
}
