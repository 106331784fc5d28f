#include "qk/lumera/Misc.hpp"

#include <cstring>
#include <initializer_list>

namespace qk::lumera {

bool operator==(const WidgetId& a, const WidgetId& b) noexcept {
    return a.line_ == b.line_ && a.column_ == b.column_ && a.index_ == b.index_ &&
           *a.retrieval_ == *b.retrieval_ &&
           (a.file_ == b.file_ || std::strcmp(a.file_, b.file_) == 0);
}

std::size_t WidgetIdHash::operator()(const WidgetId& id) const noexcept {
    // The file's text is left out, so that equal keys hash alike whatever literal they hold.
    std::size_t h = id.retrieval().hash_code();
    for (const std::size_t part :
         {std::size_t{id.line()}, std::size_t{id.column()},
          static_cast<std::size_t>(static_cast<std::uint32_t>(id.index()))})
        h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace qk::lumera
