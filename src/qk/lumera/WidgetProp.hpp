#pragma once
// Setting widget properties from configuration values, and typed access to one widget's
// properties by name.
//
// The special assignment names of widget creation ("size", "shape", "layout", "style.") are
// the widget factory's; it hands every other name to assignProperty.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "qk/lumera/model/Core.hpp"

namespace qk::lumera {

// A configuration value that does not convert to a property's type: a text that is not the
// number or bool asked for, a number out of the target's range, or a value of a kind that
// no property takes (Block, Call, Complex without exactly two numbers).
QK_DECLARE_EXCEPTION(PropConversionException, PropertyException,
                     "qk.lumera.WidgetProp.PropConversionException");

// Converts v to p's type and sets it on holder through p's setter. False when v's kind has
// no conversion to that type (nothing is set); raises PropConversionException for a value
// that should convert but does not, PropertyException for a read-only property.
bool assignPropValue(const Property& p, IPropertySupport& holder, const Value& v);

// One ordinary assignment of a configuration on widget (the name may be dotted through
// named sub-widgets). A missing property writes "no prop '<name>'" to standard error and
// answers false; a read-only one raises PropertyException; otherwise assignPropValue.
bool assignProperty(IWidget& widget, const PropAssign& assign);

// Applies one assignment of a configuration entry. target is the widget's getSub(""): the
// widget itself, or a composite's children container; null means the widget.
// - "style.<state>": the style block is registered on target under the state name; the state
//   "normal" is also switched on.
// - "size": the widget's user size, from two numbers.
// - "shape": "Rectangle" (the one shape) on target.
// - "layout": a layout name (a new layout of that kind on target), a name and a block (the
//   same, then configured with the block), or a block (target's layout configured again).
// - any other name: assignProperty on the widget.
// True when applied; false when the widget has no property of that name or the value's kind
// does not convert to its type. Values that fit none of the forms above raise
// LumeraException naming the assignment.
bool applyPropAssign(IWidget& widget, IWidget* target, const PropAssign& assign);

// The dotted, namespace-qualified class name of a widget ("qk.lumera.Dummy").
std::string widgetClassName(IWidget& w);

namespace detail {

// The property name on w, raising "Unable to find property ..." when it has none.
std::pair<const Property*, IPropertySupport*> requireProperty(IWidget& w, std::string_view name);

}  // namespace detail

// Typed access on one widget. A missing property, another value type and (for writing) a
// read-only property raise PropertyException with the message the context's path access
// shows.
template <class T>
T getPropertyByName(IWidget& w, std::string_view name) {
    auto [p, holder] = detail::requireProperty(w, name);
    return p->boundGetter<T>(*holder)();
}

template <class T>
void setPropertyByName(IWidget& w, std::string_view name, T value) {
    auto [p, holder] = detail::requireProperty(w, name);
    p->requireType<T>();
    p->boundSetter<T> (*holder)(std::move(value));
}

// A property path split at its last ".": the widget path and the property name. A path
// without "." raises PropertyException "'<full>' is not a valid property".
std::pair<std::string_view, std::string_view> splitPropertyPath(std::string_view full);

// Finds a widget by its dotted path from the root of the widget tree (the GUI context hands in
// its tree's look-up); null when there is none.
using WidgetLocator = std::function<IWidget*(std::string_view widgetPath)>;

namespace detail {

IWidget& locatePropertyHolder(std::string_view widgetPath, const WidgetLocator& locate);

}  // namespace detail

// Typed access by an already scoped path ("main.frame.closeClicked"): the part before the
// last "." names the widget, the rest the property. A widget that is not found raises
// LumeraException "getProperty: could not locate widget '<widget path>'" (also when writing).
template <class T>
T getPropertyAtPath(std::string_view full, const WidgetLocator& locate) {
    const auto [widgetPath, name] = splitPropertyPath(full);
    return getPropertyByName<T>(detail::locatePropertyHolder(widgetPath, locate), name);
}

template <class T>
void setPropertyAtPath(std::string_view full, T value, const WidgetLocator& locate) {
    const auto [widgetPath, name] = splitPropertyPath(full);
    setPropertyByName<T>(detail::locatePropertyHolder(widgetPath, locate), name, std::move(value));
}

}  // namespace qk::lumera
