#pragma once
// The base of every element of the GUI: tree link, flags, parent, named sub-widgets, shape and
// geometry, layout strategy and per-child layout attributes, event handler table, and the
// widget's style states with their fades.
//
// How every widget class is made, held and registered:
// - Two-phase construction. A constructor only sets fields: a virtual call there reaches the
//   class under construction, not the final one. What needs the final class (a composite
//   finding its definition by its type name, for instance) goes into init(), which
//   makeWidget() calls once the object is complete; a subclass's init calls its base's first.
//   Factory creators, composites and tests create widgets through makeWidget().
// - Ownership. makeWidget() answers a shared pointer. Widget tree nodes own their widgets and
//   composites own their inner widgets; parent, children, sub-widget entries and treeNode are
//   plain pointers. Lists kept from frame to frame (the input state: pressed, hovered, the
//   focus chain) hold shared references, which a widget hands out for itself
//   (shared_from_this), so that a widget dropped from the tree stays valid while they hold it.
//   Global handlers bound to a widget (a button's press, the window drag, the menus) outlive
//   a rebuild of the tree too: install them with the widget as their owner
//   (globalHandlers.add<E>(shared_from_this(), handler)), and the global table holds a shared
//   reference to the widget until the handler is done. A widget leaves its parent's child list
//   when it is destroyed, and a container clears its children's parent when it is destroyed,
//   so no plain link outlives what it points to.
//   A widget owns its shape, its layout, its layout attribute cache and its effective style;
//   registered styles are shared with whoever parsed them.
// - Explicit registration. Per-class property lists, layouts (registerLayoutTypes) and widget
//   factories are each filled once from their module's start-up function (qk::Startup,
//   addLumeraModules); nothing registers itself from a static initialiser.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qk/lumera/Event.hpp"
#include "qk/lumera/ILayout.hpp"
#include "qk/lumera/Shape.hpp"
#include "qk/lumera/StyleStates.hpp"
#include "qk/lumera/model/Core.hpp"

namespace qk::lumera {

class GuiRenderer;
class Widget;
class WidgetTree;

// The Widget behind an interface; null stays null.
Widget* asWidget(IWidget* w) noexcept;
// A shared reference to a widget made by makeWidget, for lists kept beyond one call; one
// made otherwise raises LumeraException naming its class.
std::shared_ptr<Widget> sharedWidget(IWidget& w);

class Widget : public IWidget, public std::enable_shared_from_this<Widget> {
public:
    using Handler = std::function<bool(Event&)>;

    Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    // Leaves the parent's child list.
    ~Widget() override;

    // The retained tree's node holding this widget; set when the widget is retrieved.
    WidgetTree* treeNode = nullptr;
    // The parent layout's parsed form of layoutAttribs; emptied whenever the text is set.
    std::unique_ptr<LayoutAttribs> layoutAttribsCache;

    // Properties.
    int iterProperties(const PropertyVisitor& visitor) override;
    void linkProperty(std::string_view name, IPropertySupport& other,
                      std::string_view otherName) override;
    bool findProperty(std::string_view name, const Property*& property,
                      IPropertySupport*& holder) override;
    // Parses text as a block of property assignments and applies each, in order, as a
    // configuration entry's are; widget entries in the text raise.
    virtual Widget& applyPropsText(std::string_view text);
    virtual std::string_view widgetTypeName() const { return "Widget"; }

    // Flags and parent.
    bool widgetEnabled() const override { return widgetEnabled_; }
    IWidget& widgetEnabled(bool enabled) override;
    virtual Widget& widgetVisible(bool visible);
    virtual bool widgetVisible() const { return widgetVisible_; }
    IWidget* parent() const override;
    IWidget& parent(IWidget* p) override;
    bool hasParent() const final { return parent() != nullptr; }

    // Children and named sub-widgets.
    bool renderBeforeChildren() const override { return true; }
    int iterChildren(const ChildVisitor& visitor) override;
    void onFrameEnd() override { frameCompleted = true; }
    virtual IWidget* getDirectSub(std::string_view name);
    void registerSub(std::string_view name, IWidget* w) override;
    IWidget& removeChildren() override;
    // Only containers hold children: the base ignores removal and refuses additions.
    void removeChild(IWidget& w) override;
    virtual Widget& removeTreeChildren();
    void addChild(IWidget& w) override;
    virtual bool hasChild(IWidget& w);
    virtual std::string dumpTree(std::string_view indent);
    // Makes this widget's node, through its child container for subName, the GUI context's
    // current container (GuiContext::openNode).
    virtual Widget& open(std::string_view subName);
    // open(""), the action, then the context's close, also when the action raises.
    virtual Widget& openWith(const std::function<void()>& action);
    IWidget* getChildContainer(std::string_view name) override;
    virtual Rect childClipRect() const { return noClipRect; }
    IWidget* getSub(std::string_view path) final;

    // Shape and geometry.
    IWidget& shape(std::unique_ptr<Shape> s) override;
    Shape* shape() const override { return shape_.get(); }
    IWidget& overrideSizeForFrame(vec2 v) override;
    vec2 size() const override { return size_; }
    IWidget& userSize(vec2 v) override;
    vec2 userSize() const override { return userSize_; }
    IWidget& parentOffset(vec2 v) override;
    vec2 parentOffset() const override { return parentOffset_; }
    IWidget& globalOffset(vec2 v) override;
    vec2 globalOffset() const override { return globalOffset_; }
    virtual void onSizeChanged() {}
    virtual vec2 minSize() { return vec2(0, 0); }
    vec2 desiredSize() override;
    bool containsGlobal(vec2 point) const override;

    // Layout.
    IWidget& layout(std::unique_ptr<ILayout> l) override;
    ILayout* layout() const override { return layout_.get(); }
    IWidget& layoutAttribs(std::string text) override;
    const std::string& layoutAttribs() const override { return layoutAttribs_; }

    // The handlers every widget answers.
    virtual bool handleMinimizeLayout(MinimizeLayoutEvent& e);
    virtual bool handleExpandLayout(ExpandLayoutEvent& e);
    virtual bool handleCalcOffsets(CalcOffsetsEvent& e);
    // Pushes and narrows the clip on the way down, pops it on the way up. Overrides answer
    // true on the way down while the widget is visible: false would skip the way up, and so
    // the pop, leaving the clip narrowed for the rest of the pass.
    virtual bool handleRender(RenderEvent& e);
    virtual void render(GuiRenderer& r);

    // Events.
    bool handleEvent(Event& e) override;
    bool treeHandleEvent(Event& e) override;
    bool filterEvent(Event&) override { return false; }

    // Appends a handler for events of class cls (and of classes derived from it that have
    // no handlers of their own). Handlers added during a delivery run from the next one.
    void addHandler(const EventClass& cls, Handler h);
    template <class E, class F>
    void addHandler(F&& f) {
        addHandler(E::eventClassInfo,
                   Handler([fn = std::forward<F>(f)](Event& e) { return fn(static_cast<E&>(e)); }));
    }
    // The number of handlers entered for exactly this class.
    std::size_t handlerCount(const EventClass& cls) const;

    // Style states.
    virtual void propagateEnableStyle(std::string_view name);
    virtual void propagateDisableStyle(std::string_view name);
    // The effective style, blended again when time has passed since the last blend.
    const Style& style() override;
    virtual bool styleUpToDate() const;
    virtual Widget& advanceStyleTime(float dt);
    void registerStyle(std::string_view name, std::shared_ptr<const Style> s) override;
    void enableStyle(std::string_view name) override;
    void disableStyle(std::string_view name) override;
    // The first record of the registered style that is not fading out.
    virtual bool findActiveStyle(std::string_view name, TStyle*& record);
    virtual bool handleTimeUpdate(TimeUpdateEvent& e);
    const std::vector<TStyle>& styleRecords() const { return styleStates.records(); }

    virtual bool hasCompletedFrame() const { return frameCompleted; }
    // Makes this widget and its ancestors the GUI context's focus chain.
    virtual Widget& grabFocus();

    // The dotted, namespace-qualified name of the object's class.
    std::string fullClassName() const;
    // The dump with an empty indent.
    std::string toString() { return dumpTree(""); }

protected:
    // The second phase of construction, run by makeWidget() on the complete object: virtual
    // calls made here reach the final class. The base does nothing.
    virtual void init() {}

    // The effective style, brought up to date, for a widget that puts components of its own
    // into it (an icon its image); a blend that starts afresh drops them again.
    Style& styleToChange() { return styleStates.styleToChange(); }

    // The entry of name in the named sub-widgets as it is stored, null when there is none.
    // Unlike getDirectSub it does not descend into a composite entry's children container.
    IWidget* subWidgetEntry(std::string_view name) const;
    // Removes the entry of name; a missing one changes nothing.
    void removeSub(std::string_view name);

private:
    template <class T, class... A>
    friend std::shared_ptr<T> makeWidget(A&&... args);

    struct HandlerEntry {
        const EventClass* cls;
        // Each handler has its own allocation, so that a handler may add handlers (and so
        // grow this list) while it runs.
        std::vector<std::unique_ptr<Handler>> list;
    };

    bool widgetEnabled_ = true;
    bool widgetVisible_ = true;
    Widget* parent_ = nullptr;
    std::map<std::string, IWidget*, std::less<>> subWidgets;
    std::unique_ptr<Shape> shape_;
    vec2 size_{0, 0};
    vec2 userSize_{0, 0};
    vec2 parentOffset_{0, 0};
    vec2 globalOffset_{0, 0};
    std::unique_ptr<ILayout> layout_;
    std::string layoutAttribs_;
    std::vector<HandlerEntry> handlers;
    StyleStates styleStates;  // registered styles, their records and the effective style
    bool frameCompleted = false;
};

// Creates a widget: constructs it, then runs its init(). Every widget is made this way.
template <class T, class... A>
std::shared_ptr<T> makeWidget(A&&... args) {
    static_assert(std::is_base_of_v<Widget, T>, "makeWidget makes widgets");
    std::shared_ptr<T> w = std::make_shared<T>(std::forward<A>(args)...);
    static_cast<Widget&>(*w).init();
    return w;
}

// A widget with no behaviour of its own.
class Dummy : public Widget {
public:
    Dummy& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "Dummy"; }
};

}  // namespace qk::lumera
