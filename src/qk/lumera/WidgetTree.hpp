#pragma once
// The retained widget tree: it keeps every widget of the GUI from frame to frame. A node holds
// at most one widget, the configuration entry it was built from and its child nodes, in the
// order they were added, with two flags for the frame cycle: used (the widget takes part in
// this frame) and retained (the node stays used without being retrieved again).
//
// Names are resolved through namespaces: a named node (and the root) is a namespace in which
// the named nodes below it are registered, so that names need be unique only there. Unnamed
// nodes, made for widgets retrieved by call site, are found by their WidgetId under their
// parent.
//
// Ownership: a node owns its child nodes and its widget (shared: lists kept across frames may
// hold the widget too); parent, namespace and the name tables point into the tree.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qk/lumera/Misc.hpp"
#include "qk/lumera/WidgetConfig.hpp"

namespace qk::lumera {

class IWidget;
class Widget;

class WidgetTree {
public:
    // The node is a namespace of its own when it has a name or no parent; otherwise it
    // shares its parent's.
    WidgetTree(std::string name, WidgetTree* parent);
    WidgetTree(const WidgetTree&) = delete;
    WidgetTree& operator=(const WidgetTree&) = delete;
    // Clears its widget's link to the node, for a widget that outlives the tree.
    virtual ~WidgetTree();

    virtual IWidget* widget() const;
    // Applies the node's configuration entry to a new widget (its assignments, those of its
    // sub-widget blocks, its layout attributes), then makes it the node's widget and links
    // it back to the node. A sub-widget block the widget does not have raises.
    virtual void setWidget(std::shared_ptr<Widget> w);
    // The widget of a dotted name; where a part is not registered, the rest goes to the
    // named sub-widgets of the widget found so far. Null when nothing is found.
    virtual IWidget* find(std::string_view name);
    // The node of a dotted name, each part in the namespace of the one before; raises
    // LumeraException "The name '<part>' was not found in the '<namespace>' namespace".
    virtual WidgetTree& get(std::string_view name);
    // The unnamed child node of this key, made and appended when there is none.
    virtual WidgetTree& getOrCreate(const WidgetId& id);
    virtual WidgetTree& root();
    // Appends child (whose parent must be this node) and registers its name: ".key" in the
    // root's namespace, ".ns.rest" as rest in the namespace of the node ns from the root,
    // any other name in this node's namespace. A taken key raises LumeraException "The name
    // '<key>' already exists in the '<namespace>' namespace", the child staying appended.
    virtual WidgetTree& add(std::unique_ptr<WidgetTree> child);
    // A new unnamed child node holding w.
    virtual WidgetTree& newChild(std::shared_ptr<Widget> w);
    // At the start of every frame: every widget loses its children, and every node that is
    // not retained its used mark.
    virtual void beginFrame();

    // The used part of the tree: each node with a widget on a line of its own ("retained "
    // and the widget's class), its children after it, indented two blanks more. A node that
    // is not used gives the empty text, and so does one whose subtree shows nothing.
    std::string dump(std::string_view indent) const;
    std::string toString() const { return dump(""); }

    std::string name;  // from the configuration entry, may start with "."; empty when unnamed
    bool retained = false;
    bool used = false;
    // The sub-name under which the widget is attached to the parent node's widget.
    std::string subName;
    WidgetTree* parent;
    // The node whose names table receives the names of this node's named children.
    WidgetTree* namespace_;
    std::vector<std::unique_ptr<WidgetTree>> children;
    std::map<std::string, WidgetTree*, std::less<>> names;
    std::unordered_map<WidgetId, WidgetTree*> anonymous;
    WidgetSpecPtr spec;

private:
    std::shared_ptr<Widget> widget_;
};

}  // namespace qk::lumera
