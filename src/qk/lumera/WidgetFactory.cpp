/*
 * Keeps one process-wide table from type names to creator functions and turns a parsed
 * configuration into a tree of nodes. buildWidgetTree makes the root and hands each top-level
 * entry to createWidget, which calls itself for nested entries, parents before children. Creators
 * have to be registered before a tree is built, because an entry marked createNew looks its type
 * up at once and an absent name throws.
 */
#include "qk/lumera/WidgetFactory.hpp"

#include <cstdio>

#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera {

namespace {

// The local static is built on first use, so a registration that runs during static initialization
// still finds a live map. std::less<> lets find take a string_view without making a string.
std::map<std::string, WidgetCreator, std::less<>>& registry() {
    static std::map<std::string, WidgetCreator, std::less<>> creators;
    return creators;
}

}  // namespace

void registerWidgetType(std::string name, WidgetCreator creator) {
    registry().insert_or_assign(std::move(name), std::move(creator));
}

bool isWidgetTypeRegistered(std::string_view name) {
    return registry().find(name) != registry().end();
}

std::shared_ptr<Widget> createWidgetOfType(std::string_view typeName) {
    const auto it = registry().find(typeName);
    // An empty std::function under a known name is refused like an unknown name, since calling it
    // would throw std::bad_function_call.
    if (it == registry().end() || !it->second)
        throwLumeraException("Unknown widget type '{}': no widget of that name is registered",
                             typeName);
    std::shared_ptr<Widget> w = it->second();
    if (!w) throwLumeraException("The creator of the widget type '{}' made nothing", typeName);
    return w;
}

std::unique_ptr<WidgetTree> buildWidgetTree(const Config& cfg) {
    auto root = std::make_unique<WidgetTree>("", nullptr);
    root->used = true;
    root->retained = true;
    for (const WidgetSpecPtr& entry : cfg.widgets) createWidget(entry, *root, "");
    return root;
}

WidgetTree& createWidget(const WidgetSpecPtr& spec, WidgetTree& parent, std::string_view subName) {
    auto made = std::make_unique<WidgetTree>(spec->name, &parent);
    made->subName = subName;
    WidgetTree& node = parent.add(std::move(made));
    node.spec = spec;
    if (spec->createNew) {
        node.used = true;
        node.retained = true;
        std::printf("Creating widget: %.*s\n", static_cast<int>(spec->typeName.size()),
                    spec->typeName.data());
        // Tested here as well so that the message can name the entry, which createWidgetOfType
        // does not know.
        if (!isWidgetTypeRegistered(spec->typeName))
            throwLumeraException("Unknown widget type '{}' for the entry '{}'", spec->typeName,
                                 spec->name);
        node.setWidget(createWidgetOfType(spec->typeName));
    }
    for (const WidgetSpecPtr& child : spec->children) createWidget(child, node, "");
    // The map yields its blocks in name order, not in source order, and each block's name becomes
    // the subName of its children.
    for (const auto& [blockName, block] : spec->extraSpecs)
        for (const WidgetSpecPtr& child : block.children) createWidget(child, node, blockName);
    return node;
}

}  // namespace qk::lumera
