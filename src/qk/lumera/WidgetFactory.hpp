#pragma once
// Widgets by type name, and the retained widget tree built from a configuration.
//
// The registry maps each widget type name (a widget's widgetTypeName) to a creator; every
// widget module fills it once from its start-up function, and it is only read afterwards.
// buildWidgetTree turns a parsed configuration into tree nodes in their namespaces, creating
// the widgets of the entries written with "new" and applying their assignments.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "qk/lumera/WidgetTree.hpp"

namespace qk::lumera {

// Makes a new widget of one type.
using WidgetCreator = std::function<std::shared_ptr<Widget>()>;

// The creator of type T: makeWidget<T>() with its constructor without arguments.
template <class T>
WidgetCreator widgetCreator() {
    return [] { return std::shared_ptr<Widget>(makeWidget<T>()); };
}

// Stores creator under name, replacing an earlier one.
void registerWidgetType(std::string name, WidgetCreator creator);
// Whether name (matched exactly) is registered.
bool isWidgetTypeRegistered(std::string_view name);
// A new widget of the registered type; an unknown name raises LumeraException naming it.
std::shared_ptr<Widget> createWidgetOfType(std::string_view typeName);

// "a" to "z" become "A" to "Z"; every other character stays.
constexpr char toUpperAscii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char32_t toUpperAscii(char32_t c) noexcept {
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

// The whole tree of a configuration: a root, used and retained, with the node of every
// top-level entry under it.
std::unique_ptr<WidgetTree> buildWidgetTree(const Config& cfg);

// Adds the node of one entry under parent (its widgets attached under subName) and, in turn,
// the nodes of its child entries and of the entries of its sub-widget blocks. An entry
// written with "new" gets its widget now, after the line "Creating widget: <type>" on
// standard output; the others get theirs when first retrieved.
WidgetTree& createWidget(const WidgetSpecPtr& spec, WidgetTree& parent, std::string_view subName);

}  // namespace qk::lumera
