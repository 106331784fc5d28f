/*
 * Builds and searches the tree of nodes that hold the GUI's widgets. Installing a widget runs the
 * node's configuration entry over it first, then links widget and node both ways. Adding a named
 * child registers it in the table of a namespace node, and the dotted look-ups walk those tables
 * one part at a time; unnamed children are reached by WidgetId or through their parent. At the
 * start of a frame the used marks are cleared down the tree, and dump shows the nodes marked again
 * since.
 */
#include "qk/lumera/WidgetTree.hpp"

#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera {

// name is declared before namespace_ and so initialised first: the test reads the stored name, not
// the moved-from argument.
WidgetTree::WidgetTree(std::string n, WidgetTree* p)
    : name(std::move(n)),
      parent(p),
      namespace_(!name.empty() || p == nullptr ? this : p->namespace_) {}

WidgetTree::~WidgetTree() {
    // The widget may have been linked to another node since; that newer link must stay.
    if (widget_ && widget_->treeNode == this) widget_->treeNode = nullptr;
}

IWidget* WidgetTree::widget() const { return widget_.get(); }

void WidgetTree::setWidget(std::shared_ptr<Widget> w) {
    // Setting the same widget again skips the configuration, so values changed since then are not
    // overwritten. All of this runs before widget_ changes: if an assignment raises, the old
    // widget stays in place.
    if (w && w != widget_ && spec) {
        for (const PropAssign& a : spec->props) applyPropAssign(*w, w->getSub(""), a);
        for (const auto& [blockName, block] : spec->extraSpecs) {
            IWidget* s = w->getSub(blockName);
            if (s == nullptr)
                throwLumeraException("Sub-widget block '@{}' of '{}': a {} has no such sub-widget",
                                     blockName, name, w->fullClassName());
            for (const PropAssign& a : block.props) applyPropAssign(*s, s->getSub(""), a);
        }
        w->layoutAttribs(spec->layoutAttribs);
    }
    // The old widget is unlinked while widget_ still holds it, since the move below may destroy
    // it.
    if (widget_ && widget_ != w && widget_->treeNode == this) widget_->treeNode = nullptr;
    widget_ = std::move(w);
    // Linked here, not at retrieval: a widget built from the configuration is in the tree
    // (and can open itself) before anything retrieves it.
    if (widget_) widget_->treeNode = this;
}

// With "main" registered but no "frame" in its table, "main.frame.ok" ends as getSub("frame.ok")
// on main's widget.
IWidget* WidgetTree::find(std::string_view dotted) {
    WidgetTree* node = this;
    std::string_view rest = dotted;
    for (;;) {
        const auto dot = rest.find('.');
        // Without a dot, substr(0, npos) is the whole rest, so the last part needs no case of its
        // own.
        const auto it = node->names.find(rest.substr(0, dot));
        if (it == node->names.end()) {
            // The rest of the path may go on into the widget's named sub-widgets.
            return node->widget_ ? node->widget_->getSub(rest) : nullptr;
        }
        node = it->second;
        if (dot == std::string_view::npos) return node->widget();
        rest = rest.substr(dot + 1);
    }
}

// Unlike find, this never turns to a widget's sub-widgets: every part must be a registered node.
WidgetTree& WidgetTree::get(std::string_view dotted) {
    WidgetTree* node = this;
    std::string_view rest = dotted;
    for (;;) {
        const auto dot = rest.find('.');
        const std::string_view part = rest.substr(0, dot);
        const auto it = node->names.find(part);
        if (it == node->names.end())
            throwLumeraException("The name '{}' was not found in the '{}' namespace", part,
                                 node->name);
        node = it->second;
        if (dot == std::string_view::npos) return *node;
        rest = rest.substr(dot + 1);
    }
}

WidgetTree& WidgetTree::getOrCreate(const WidgetId& id) {
    if (const auto it = anonymous.find(id); it != anonymous.end()) return *it->second;
    // The map keeps a plain pointer; it stays valid as children grows, because the nodes
    // themselves do not move.
    children.push_back(std::make_unique<WidgetTree>("", this));
    WidgetTree& node = *children.back();
    anonymous.emplace(id, &node);
    return node;
}

WidgetTree& WidgetTree::root() {
    WidgetTree* node = this;
    while (node->parent != nullptr) node = node->parent;
    return *node;
}

WidgetTree& WidgetTree::add(std::unique_ptr<WidgetTree> child) {
    if (!child || child->parent != this)
        throwLumeraException("WidgetTree.add: the node '{}' was made for another parent",
                             child ? child->name : std::string());
    children.push_back(std::move(child));
    WidgetTree& node = *children.back();
    const std::string_view n = node.name;
    if (n.empty()) return node;  // reached only through its parent

    WidgetTree* space = namespace_;
    std::string_view key = n;
    // ".ok" registers "ok" at the root; ".main.ok" registers "ok" in the namespace of the root's
    // node "main", which must already exist or get raises.
    if (n.front() == '.') {
        const std::string_view afterDot = n.substr(1);
        const auto dot = afterDot.find('.');
        if (dot == std::string_view::npos) {
            space = &root();
            key = afterDot;
        } else {
            space = root().get(afterDot.substr(0, dot)).namespace_;
            key = afterDot.substr(dot + 1);
        }
    }
    // Tested first because emplace would silently keep the old entry.
    if (space->names.find(key) != space->names.end())
        throwLumeraException("The name '{}' already exists in the '{}' namespace", key,
                             space->name);
    space->names.emplace(std::string(key), &node);
    return node;
}

WidgetTree& WidgetTree::newChild(std::shared_ptr<Widget> w) {
    auto node = std::make_unique<WidgetTree>("", this);
    // A widget that was linked to another node now points to this one.
    node->setWidget(std::move(w));
    return add(std::move(node));
}

void WidgetTree::beginFrame() {
    if (widget_) widget_->removeChildren();
    // A retained node keeps its mark as it was; it is not set here.
    if (!retained) used = false;
    for (const auto& child : children) child->beginFrame();
}

std::string WidgetTree::dump(std::string_view indent) const {
    if (!used) return {};
    std::string out;
    if (widget_) {
        out = indent;
        if (retained) out += "retained ";
        out += widget_->fullClassName();
    }
    const std::string childIndent = std::string(indent) + "  ";
    // A used node without a widget still shows its children: dump("") then starts with a line
    // break, followed by the child indented two blanks.
    for (const auto& child : children) {
        const std::string d = child->dump(childIndent);
        if (d.empty()) continue;
        out += '\n';
        out += d;
    }
    return out;
}

}  // namespace qk::lumera
