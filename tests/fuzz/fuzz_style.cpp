// Feeds arbitrary bytes to the style reader: any property text must give a style, or a
// configuration or style error; blending what was read must never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qk/core/Exception.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace {

void blendAll(const qk::lumera::Style& s) {
    qk::lumera::Style effective;
    for (float t : {0.0f, 0.25f, 0.5f, 0.9995f, 1.0f}) qk::lumera::blendStyle(effective, s, t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto [props, children] = qk::lumera::parsePropBlock(text);
        // The block itself as a style, and every block value as one ("style.hover = { ... }").
        try {
            blendAll(*qk::lumera::parseStyle(props));
        } catch (const qk::lumera::LumeraException&) {
        }
        for (const auto& p : props) {
            if (p.value.kind != qk::lumera::Value::Kind::Block) continue;
            try {
                blendAll(*qk::lumera::parseStyle(p.value.asBlock()));
            } catch (const qk::lumera::LumeraException&) {
            }
        }
    } catch (const qk::Exception&) {
    }
    return 0;
}
