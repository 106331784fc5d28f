/*
 * Builds the inner widgets of a composite from its configuration definition and wires them to it.
 * Items run in source order: widget entries are created recursively and entered by name in a tree
 * that lives only for the build, while directives look their paths up in that tree. A directive
 * therefore finds only widgets whose entries stand before it. What lasts is what the composite
 * holds afterwards: the attached widgets, its registered sub-widgets and its property links.
 * Errors are raised as LumeraException with the definition's place in front.
 */
#include "qk/lumera/CustomWidget.hpp"

#include <algorithm>
#include <cstdio>

#include "qk/core/Format.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/WidgetProp.hpp"

namespace qk::lumera {

namespace {

// "test.cfg(3:8): the definition of 'Button'", or without the place for one made by code.
std::string definitionPlace(const WidgetTypeSpec& def) {
    std::string out = def.source;
    if (!out.empty()) out += ": ";
    out += qk::format("the definition of '{}'", def.name);
    return out;
}

// Messages raised here start with definitionPlace(def), which instantiateWidgetDef tests for
// before it adds a prefix. Both must keep using the same text, or the place appears twice.
[[noreturn]] void definitionError(const WidgetTypeSpec& def, std::string_view what) {
    throwLumeraException("{}: {}", definitionPlace(def), what);
}

// How an inner widget entry is named in messages: by its name, else by its type.
std::string entryName(const WidgetSpec& spec) {
    return spec.name.empty() ? qk::format("the unnamed {}", spec.typeName)
                             : qk::format("'{}' ({})", spec.name, spec.typeName);
}

// The container that children under subName go into; a widget without one cannot take the
// entries nested in spec.
IWidget& childContainer(const WidgetTypeSpec& def, IWidget& w, const WidgetSpec& spec,
                        std::string_view subName) {
    if (IWidget* c = w.getChildContainer(subName)) return *c;
    if (subName.empty())
        definitionError(def, qk::format("the inner widget {} holds inner widgets, but a {} has "
                                        "no container for them (a composite needs children = "
                                        "sub(...) in its definition)",
                                        entryName(spec), widgetClassName(w)));
    definitionError(def, qk::format("the inner widget {} has no sub-widget '{}' for the block "
                                    "@{}",
                                    entryName(spec), subName, subName));
}

// The dotted path a directive names, its first argument.
std::string_view directivePath(const WidgetTypeSpec& def, std::string_view property,
                               std::string_view function, const std::vector<Value>& args) {
    // The emptiness test must come first, since front() on an empty vector is undefined. Arguments
    // after the first are ignored.
    if (args.empty() || args.front().kind != Value::Kind::String)
        definitionError(def, qk::format("{} = {}(...): write the path of an inner widget, as "
                                        "{} = {}(box.caption)",
                                        property, function, property, function));
    return args.front().asString();
}

}  // namespace

namespace detail {

void missingPart(std::string_view composite, std::string_view part) {
    throwLumeraException(
        "Custom widget '{}' has no part '{}': its definition must expose one with {} = "
        "sub(<inner widget>);",
        composite, part, part);
}

// typeid is applied to a reference to a polymorphic object, so the message names the widget's
// actual class, not IWidget.
void mistypedPart(std::string_view composite, std::string_view part, const IWidget& found,
                  const std::type_info& wanted) {
    throwLumeraException("Custom widget '{}': the part '{}' is a {}, not a {}", composite, part,
                         dottedTypeName(typeid(found)), dottedTypeName(wanted));
}

}  // namespace detail

void instantiateWidgetDef(const WidgetTypeSpec& def, ICustomWidget& owner) {
    // The definitions being built, outermost first: one that holds itself, directly or
    // through others, would recurse without end.
    static std::vector<const WidgetTypeSpec*> building;
    // Definitions are compared by address. If A holds a B and B holds an A, the second A finds
    // building = [A, B], and the message ends in "A > B > A".
    if (const auto at = std::find(building.begin(), building.end(), &def); at != building.end()) {
        std::string chain;
        for (auto it = at; it != building.end(); ++it) chain += (*it)->name + " > ";
        throwLumeraException("{} holds itself ({}{})", definitionPlace(def), chain, def.name);
    }
    building.push_back(&def);
    // Popping in a destructor also covers exceptions. An entry left behind would make the next use
    // of this definition look like one that holds itself.
    struct Pop {
        ~Pop() { building.pop_back(); }
    } pop;

    NameTree root;
    IWidget& self = owner.widget();
    for (const WidgetTypeSpec::Item& item : def.items) {
        try {
            if (item.kind == 1) {
                if (item.widget)
                    createSubWidget(def, owner, *item.widget, owner.definitionRoot(), root);
            } else if (item.prop.value.kind == Value::Kind::Call) {
                const FuncCallValue& call = item.prop.value.asCall();
                // Every call value goes this way, so one that is neither sub nor prop is dropped
                // there and never set as a plain property.
                applyDefDirective(def, owner, root, item.prop.name, call.name, call.args);
            } else {
                // The definition's own settings are the composite's, its layout and styles
                // included.
                applyPropAssign(self, &self, item.prop);
            }
        } catch (const LumeraException& e) {
            // Ours name the definition already; the others learn where they happened.
            if (e.message().starts_with(definitionPlace(def))) throw;
            // When building an inner composite fails, its message starts with the inner
            // definition's place, so each enclosing definition adds its own in front, outermost
            // first. The original throw location is kept.
            throw LumeraException(qk::format("{}: {}", definitionPlace(def), e.message()),
                                  e.where());
        }
    }
}

IWidget& createSubWidget(const WidgetTypeSpec& def, ICustomWidget& owner, const WidgetSpec& spec,
                         IWidget& parent, NameTree& node) {
    if (!spec.createNew)
        definitionError(def, qk::format("the inner widget '{}' creates nothing: write new "
                                        "<type> {}",
                                        spec.name, spec.name));
    // The mapped name, not the one written in the entry, is what gets printed, checked and
    // created.
    const std::string type = owner.mapTypeName(spec.typeName);
    std::printf("Creating widget: %.*s\n", static_cast<int>(type.size()), type.data());
    if (!isWidgetTypeRegistered(type))
        definitionError(
            def, qk::format("no widget type '{}' for the inner widget {}", type, entryName(spec)));
    std::shared_ptr<Widget> made = createWidgetOfType(type);
    Widget& w = *made;
    // Ownership passes to the composite before the widget is linked to its parent by plain
    // pointer. The reference w stays valid because moving the shared pointer does not move the
    // widget.
    owner.attach(std::move(made));
    parent.addChild(w);

    // Without a name, the nested entries go straight into the caller's node: an unnamed widget
    // inside "box" that holds "ok" leaves it reachable as box.ok.
    NameTree* inner = &node;
    if (!spec.name.empty()) {
        auto entry = std::make_unique<NameTree>();
        entry->widget = &w;
        // The raw pointer survives the move into the map because the node itself stays where it is
        // on the heap.
        inner = entry.get();
        // A later entry of the same name at the same level replaces the earlier one.
        node.subTrees.insert_or_assign(spec.name, std::move(entry));
    }
    w.layoutAttribs(spec.layoutAttribs);

    if (!spec.children.empty()) {
        IWidget& container = childContainer(def, w, spec, "");
        for (const WidgetSpecPtr& child : spec.children)
            if (child) createSubWidget(def, owner, *child, container, *inner);
    }
    for (const PropAssign& a : spec.props) applyPropAssign(w, w.getSub(""), a);
    // "@" blocks in name order.
    for (const auto& [subName, block] : spec.extraSpecs) {
        if (!block.children.empty()) {
            IWidget& container = childContainer(def, w, spec, subName);
            for (const WidgetSpecPtr& child : block.children)
                if (child) createSubWidget(def, owner, *child, container, *inner);
        }
        // A block that only nests widgets needs a child container but no sub-widget of that name,
        // so the lookup below is left out for it.
        if (block.props.empty()) continue;
        IWidget* s = w.getSub(subName);
        if (s == nullptr)
            definitionError(def, qk::format("the inner widget {} has no sub-widget '{}' for "
                                            "the block @{}",
                                            entryName(spec), subName, subName));
        for (const PropAssign& a : block.props) applyPropAssign(*s, s->getSub(""), a);
    }
    return w;
}

// For "box.caption" the loop steps into the node of "box" and answers "caption" with that node. A
// path without a dot answers itself with the root. The last component is not looked up, because it
// may be a widget or a property. The returned view points into path, whose text must outlive it.
std::pair<std::string_view, NameTree*> resolveSubWidgetPath(std::string_view path, NameTree& root) {
    NameTree* node = &root;
    std::string_view rest = path;
    for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        const std::string_view part = rest.substr(0, dot);
        const auto it = node->subTrees.find(part);
        if (it == node->subTrees.end())
            throwLumeraException("the path {} names no inner widget '{}'", path, part);
        node = it->second.get();
        rest = rest.substr(dot + 1);
    }
    return {rest, node};
}

void applyDefDirective(const WidgetTypeSpec& def, ICustomWidget& owner, NameTree& root,
                       std::string_view property, std::string_view function,
                       const std::vector<Value>& args) {
    const bool sub = function == "sub";
    // Leaves before the arguments are checked, so an ignored function raises nothing even with an
    // empty argument list.
    if (!sub && function != "prop") return;
    const std::string_view path = directivePath(def, property, function, args);
    std::pair<std::string_view, NameTree*> found;
    try {
        found = resolveSubWidgetPath(path, root);
    } catch (const LumeraException& e) {
        // Adds the directive to the bare path error. The result already begins with the
        // definition's place, so instantiateWidgetDef passes it on unchanged.
        definitionError(def, qk::format("{} = {}({}): {}", property, function, path, e.message()));
    }
    const auto [last, node] = found;
    if (sub) {
        // sub(box.caption) looks for "caption" among the widgets named below "box", whereas
        // prop(box.caption) takes it as a property of "box" itself.
        const auto it = node->subTrees.find(last);
        if (it == node->subTrees.end())
            definitionError(
                def, qk::format("{} = sub({}): there is no inner widget '{}' {}", property, path,
                                last, node == &root ? "at the top of the definition" : "there"));
        owner.widget().registerSub(property, it->second->widget);
        return;
    }
    // Only the root has no widget, so this catches a path without a dot, such as prop(caption).
    if (node->widget == nullptr)
        definitionError(def, qk::format("{} = prop({}): the path names no inner widget; write "
                                        "prop(<inner widget>.{})",
                                        property, path, last));
    owner.widget().linkProperty(property, *node->widget, last);
}

}  // namespace qk::lumera
