// Feeds arbitrary bytes to the configuration-file reader: it must either read a document or
// raise its own error, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qk/core/Exception.hpp"
#include "qk/utils/OldCfg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qk::CfgLoader loader;
    loader.keepUnknownDirectives = size > 0 && (data[0] & 1) != 0;
    try {
        loader.loadString(text);
        // Walk the document through the index, as its users do.
        const qk::CfgChunk& root = loader.getRoot();
        std::size_t seen = 0;
        root.index.forEach([&](std::string_view name, const qk::CfgPositions& p) {
            seen += root.count(name);
            for (std::int32_t pos : p.list())
                if (root.name(static_cast<std::size_t>(pos)) != name) __builtin_trap();
        });
        qk::CfgChunk kept = loader.releaseRoot();
        kept.shrink();
    } catch (const qk::Exception&) {
        if (!loader.getRoot().empty()) __builtin_trap();  // a failed load leaves nothing behind
    }
    return 0;
}
