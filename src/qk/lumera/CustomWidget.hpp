#pragma once
// Composite widgets: a class that adds behaviour (handlers, state, forwarding properties) to a
// tree of inner widgets described in the GUI configuration by a "widget" definition named
// after the class's type. CustomWidgetT is the base of every such class; when an instance is
// made it finds its definition in the GUI context's configuration and builds the inner widgets
// from it, item by item in source order:
// - an inner widget entry creates that widget (and, recursively, what it nests), adds it to
//   the composite and attaches it, so that every style state change reaches it;
// - name = sub(path) exposes the inner widget at path as the composite's named sub-widget
//   name ("children" is the container that the configuration's own children of the composite
//   go into; the class code takes the others with takeSub);
// - name = prop(path.property) links the composite's property name to that inner property;
// - any other assignment sets a property of the composite itself.
// Paths are the dotted names of the named inner widgets; an unnamed inner widget adds no
// level, its named widgets belong to the nearest named one above it.
//
// Ownership: a composite owns its inner widgets (attached, shared references as makeWidget
// gives them); the parent, child and sub-widget links to them are plain pointers.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetConfig.hpp"

namespace qk::lumera {

// What the building of a definition needs of its composite. It is a side interface beside
// IWidget, not derived from it: widget() is the composite as the rest of the GUI sees it.
class ICustomWidget {
public:
    virtual ~ICustomWidget() = default;

    virtual IWidget& widget() = 0;
    // The widget into which the definition's top-level inner widgets are added.
    virtual IWidget& definitionRoot() = 0;
    // Keeps w among the inner widgets (the composite owns it from then on).
    virtual void attach(std::shared_ptr<Widget> w) = 0;
    // The type to create for the type name an inner widget entry gives.
    virtual std::string mapTypeName(std::string_view typeName) = 0;
};

// The named inner widgets of one instantiation, by name, as dotted paths walk them.
struct NameTree {
    std::map<std::string, std::unique_ptr<NameTree>, std::less<>> subTrees;
    IWidget* widget = nullptr;  // null for the root
};

// Builds the inner widgets of def into owner, item by item in order. Errors name the
// definition (and where it stands) and the entry or directive at fault.
void instantiateWidgetDef(const WidgetTypeSpec& def, ICustomWidget& owner);

// One inner widget entry and everything it nests: created by its mapped type name (after
// the line "Creating widget: <type>" on standard output), attached to owner, added to parent,
// entered under its name in node when it has one; then its children, its assignments and its
// "@" blocks. def names the definition in errors.
IWidget& createSubWidget(const WidgetTypeSpec& def, ICustomWidget& owner, const WidgetSpec& spec,
                         IWidget& parent, NameTree& node);

// A directive of def, the assignment property = function(args): "sub" registers the inner
// widget at the path args[0] as owner's sub-widget property, "prop" links owner's property
// to the inner property at the path; other functions are ignored.
void applyDefDirective(const WidgetTypeSpec& def, ICustomWidget& owner, NameTree& root,
                       std::string_view property, std::string_view function,
                       const std::vector<Value>& args);

// Walks path through root: every component but the last names a node below the one before.
// Answers the last component and the node reached; a component naming no node raises
// LumeraException naming it.
std::pair<std::string_view, NameTree*> resolveSubWidgetPath(std::string_view path, NameTree& root);

namespace detail {

[[noreturn]] void missingPart(std::string_view composite, std::string_view part);
[[noreturn]] void mistypedPart(std::string_view composite, std::string_view part,
                               const IWidget& found, const std::type_info& wanted);

}  // namespace detail

// The base of a composite widget over a container class. Base must be a Widget class that
// holds children (its addChild keeps them: Group, TopLevelWindow), default-constructible, whose
// init() the composite's runs first. Nothing else of Base is used.
//
// The inner widgets are built in init(), after Base's, so that a subclass's typeSpecName and
// mapTypeName are the ones asked; a subclass's init runs this one first and then takes its
// parts (takeSub) and enters its handlers.
template <class Base>
class CustomWidgetT : public Base, public ICustomWidget {
    static_assert(std::is_base_of_v<Widget, Base>, "a composite is built over a widget class");

public:
    IWidget& widget() final { return *this; }
    IWidget& definitionRoot() override { return *this; }
    void attach(std::shared_ptr<Widget> w) override { attached_.push_back(std::move(w)); }
    std::string mapTypeName(std::string_view typeName) override { return std::string(typeName); }
    // The definition to build; by default the one named after the widget's type.
    virtual std::string typeSpecName() { return std::string(this->widgetTypeName()); }

    // The empty name answers the "children" entry itself (or null), so the configuration's
    // and the frame's children of a composite go there, not among its inner widgets.
    IWidget* getDirectSub(std::string_view name) override {
        if (name.empty()) return this->subWidgetEntry("children");
        return Base::getDirectSub(name);
    }
    // Only the named sub-widgets lose their children: the inner widgets stay.
    IWidget& removeChildren() override { return Widget::removeChildren(); }
    // A state change reaches every inner widget, however deep, in creation order.
    void propagateEnableStyle(std::string_view name) override {
        for (const std::shared_ptr<Widget>& w : attached_) w->enableStyle(name);
    }
    void propagateDisableStyle(std::string_view name) override {
        for (const std::shared_ptr<Widget>& w : attached_) w->disableStyle(name);
    }

    // Every inner widget, nested ones included, in creation order.
    const std::vector<std::shared_ptr<Widget>>& attached() const noexcept { return attached_; }

protected:
    void init() override {
        Base::init();
        instantiateWidgetDef(gui().getWidgetTypeSpec(typeSpecName()), *this);
    }

    // Takes the part that the definition exposed as name: the sub-widget entry itself (not
    // a composite entry's children container), which must be a T; the name is removed, so
    // the part is the class's alone. A missing or mistyped part raises LumeraException
    // naming the composite and the part.
    template <class T>
    T& takeSub(std::string_view name) {
        T& part = requireSub<T>(name);
        this->removeSub(name);
        return part;
    }
    // The same part left in the table of named sub-widgets: still reachable by name, and
    // emptied with the others by the frame's clearing.
    template <class T>
    T& requireSub(std::string_view name) {
        IWidget* w = this->subWidgetEntry(name);
        if (w == nullptr) detail::missingPart(this->widgetTypeName(), name);
        T* part = dynamic_cast<T*>(w);
        if (part == nullptr) detail::mistypedPart(this->widgetTypeName(), name, *w, typeid(T));
        return *part;
    }

private:
    std::vector<std::shared_ptr<Widget>> attached_;
};

}  // namespace qk::lumera
