#pragma once
// Small values the GUI's parts share. WidgetId is the key of a widget retrieved without a
// name: the retrieval's call site, the retrieval operation (one per widget type) and an
// integer of the caller's, so that one call site can address several widgets. The same key
// in the same container addresses the same tree node, and so the same widget, every frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <source_location>
#include <typeinfo>

namespace qk::lumera {

class WidgetId {
public:
    // The key of a retrieval of widget type T at the caller's place.
    template <class T>
    static WidgetId of(std::int32_t index = -1,
                       std::source_location where = std::source_location::current()) {
        return WidgetId(where, typeid(T), index);
    }

    WidgetId(std::source_location where, const std::type_info& retrieval, std::int32_t index)
        : file_(where.file_name()),
          line_(where.line()),
          column_(where.column()),
          retrieval_(&retrieval),
          index_(index) {}

    const char* file() const noexcept { return file_; }
    std::uint32_t line() const noexcept { return line_; }
    std::uint32_t column() const noexcept { return column_; }
    const std::type_info& retrieval() const noexcept { return *retrieval_; }
    std::int32_t index() const noexcept { return index_; }

    // The file is compared by its text: one file's name may be more than one literal.
    friend bool operator==(const WidgetId& a, const WidgetId& b) noexcept;

private:
    const char* file_;
    std::uint32_t line_;
    std::uint32_t column_;
    const std::type_info* retrieval_;
    std::int32_t index_;
};

struct WidgetIdHash {
    std::size_t operator()(const WidgetId& id) const noexcept;
};

}  // namespace qk::lumera

template <>
struct std::hash<qk::lumera::WidgetId> : qk::lumera::WidgetIdHash {};
