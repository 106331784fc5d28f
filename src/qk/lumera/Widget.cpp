/*
 * Implements the behaviour widgets share: property look-up and linking, named sub-widgets,
 * geometry, event dispatch and style states. An event enters at treeHandleEvent, which calls
 * handleEvent on the way down, visits the children, and calls it again on the way up; goingDown
 * tells the two calls apart. The base handlers rely on that order: sizes are minimized upwards,
 * while expansion and offsets go downwards. Style operations reach the named sub-widgets first and
 * then the widget's own StyleStates, which blends when the style is read.
 */
#include "qk/lumera/Widget.hpp"

#include <typeinfo>

#include "qk/core/Format.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera {

namespace {

void appendVec(std::string& out, vec2 v) {
    out += '[';
    appendFloat(out, v.x);
    out += ", ";
    appendFloat(out, v.y);
    out += ']';
}

}  // namespace

Widget* asWidget(IWidget* w) noexcept { return dynamic_cast<Widget*>(w); }

// The lock fails for a widget that no shared pointer owns, such as one on the stack or one still
// in its constructor, and that becomes the error below.
std::shared_ptr<Widget> sharedWidget(IWidget& w) {
    Widget* widget = asWidget(&w);
    std::shared_ptr<Widget> shared = widget != nullptr ? widget->weak_from_this().lock() : nullptr;
    if (!shared)
        throwLumeraException(
            "A {} that the GUI keeps must be made with makeWidget: the GUI holds it by shared "
            "reference",
            dottedTypeName(typeid(w)));
    return shared;
}

Widget::Widget() {
    // Bound through the virtual table, so a subclass's override is the handler that runs.
    addHandler<MinimizeLayoutEvent>(
        [this](MinimizeLayoutEvent& e) { return handleMinimizeLayout(e); });
    addHandler<ExpandLayoutEvent>([this](ExpandLayoutEvent& e) { return handleExpandLayout(e); });
    addHandler<CalcOffsetsEvent>([this](CalcOffsetsEvent& e) { return handleCalcOffsets(e); });
    addHandler<RenderEvent>([this](RenderEvent& e) { return handleRender(e); });
    addHandler<TimeUpdateEvent>([this](TimeUpdateEvent& e) { return handleTimeUpdate(e); });
    shape(std::make_unique<Rectangle>());
}

Widget::~Widget() {
    // A widget kept alive elsewhere may outlive its parent and the reverse: whichever goes
    // first unlinks itself.
    if (parent_ != nullptr) parent_->removeChild(*this);
}

// Properties -------------------------------------------------------------------------------

int Widget::iterProperties(const PropertyVisitor&) { return 0; }

// Strips one name per level: "a.b.c" asks sub-widget a for "b.c", which asks b for "c". Both
// outputs are written just before success, so a failed look-up leaves the caller's values alone.
bool Widget::findProperty(std::string_view name, const Property*& property,
                          IPropertySupport*& holder) {
    if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        IWidget* w = getSub(name.substr(0, dot));
        return w != nullptr && w->findProperty(name.substr(dot + 1), property, holder);
    }
    const Property* found = nullptr;
    // The non-zero answer ends the walk at the first match. As WithProperties visits base classes
    // first, a base's property wins over a subclass's of the same name.
    iterProperties([&](const Property& p) {
        if (p.name != name) return 0;
        found = &p;
        return 1;
    });
    if (found == nullptr) return false;
    property = found;
    holder = this;
    return true;
}

// Makes a one-way link: name is pointed at otherName, whose own accessors get an empty binding and
// so stay as they were. The bound operations hold plain pointers to the other holder, which must
// therefore outlive their use.
void Widget::linkProperty(std::string_view name, IPropertySupport& other,
                          std::string_view otherName) {
    const Property* p1 = nullptr;
    const Property* p2 = nullptr;
    IPropertySupport* h1 = nullptr;
    IPropertySupport* h2 = nullptr;
    if (!findProperty(name, p1, h1))
        throwLumeraException("linkProperty: no property '{}' in a {}", name, fullClassName());
    if (!other.findProperty(otherName, p2, h2))
        throwLumeraException("linkProperty: no property '{}' to link '{}' to", otherName, name);
    if (!p1->getter || !p2->getter)
        throwLumeraException("linkProperty: '{}' or '{}' has no accessors", name, otherName);
    if (!(p1->type == p2->type))
        throwLumeraException("linkProperty: '{}' is a {} but '{}' is a {}", name, p1->type.name(),
                             otherName, p2->type.name());
    // A writable property cannot write through a read-only one; checked before binding
    // anything, so a refused link leaves no half.
    if (!p1->readOnly && (p2->readOnly || !p2->setter))
        throwLumeraException("linkProperty: '{}' is writable but '{}' is read-only", name,
                             otherName);
    // A plain property ignores the bindings; a linked one keeps them.
    p1->getter(*h1, p2->getter(*h2, std::any()));
    // The inner call answers a setter bound to the other holder, and the outer call stores it in
    // this property's link field. A read-only property has no setter to call, hence the test.
    if (!p1->readOnly) p1->setter(*h1, p2->setter(*h2, std::any()));
}

// Widget entries are refused before the first assignment is applied, so such a text changes
// nothing. Assignments run in text order, and one that raises leaves the earlier ones in force.
Widget& Widget::applyPropsText(std::string_view text) {
    const auto [props, entries] = parsePropBlock(text);
    if (!entries.empty()) {
        const WidgetSpec& e = *entries.front();
        throwLumeraException(
            "applyPropsText: the text for a {} holds the widget entry '{}'; only assignments "
            "can be applied to a widget",
            fullClassName(), e.name.empty() ? e.typeName : e.name);
    }
    for (const PropAssign& a : props) applyPropAssign(*this, getSub(""), a);
    return *this;
}

// Flags and parent --------------------------------------------------------------------------

IWidget& Widget::widgetEnabled(bool enabled) {
    widgetEnabled_ = enabled;
    return *this;
}

Widget& Widget::widgetVisible(bool visible) {
    widgetVisible_ = visible;
    return *this;
}

IWidget* Widget::parent() const { return parent_; }

// Sets the back pointer alone and does not touch the parent's children. Something that is not a
// Widget is stored as null, as if there were no parent.
IWidget& Widget::parent(IWidget* p) {
    parent_ = asWidget(p);
    return *this;
}

// Children and named sub-widgets ------------------------------------------------------------

int Widget::iterChildren(const ChildVisitor&) { return 0; }

bool Widget::hasChild(IWidget& w) {
    return iterChildren([&](IWidget& c) { return &c == &w ? 1 : 0; }) != 0;
}

void Widget::addChild(IWidget&) {
    throwLumeraException("addChild: a {} cannot hold children", fullClassName());
}

// Does nothing rather than raise, because the destructor calls it on whatever parent is set.
void Widget::removeChild(IWidget&) {}

IWidget& Widget::removeChildren() {
    removeTreeChildren();
    return *this;
}

// The base class has no children of its own, so the request goes to the named sub-widgets, which
// may hold some. Null entries are skipped.
Widget& Widget::removeTreeChildren() {
    for (auto& [name, w] : subWidgets)
        if (w != nullptr) w->removeChildren();
    return *this;
}

// A second registration under the same name replaces the first. The map keeps a plain pointer, so
// a widget that goes away must be taken out with removeSub.
void Widget::registerSub(std::string_view name, IWidget* w) {
    subWidgets.insert_or_assign(std::string(name), w);
}

// Answers the registered widget itself, where getDirectSub goes on to ask it for its container.
IWidget* Widget::subWidgetEntry(std::string_view name) const {
    const auto it = subWidgets.find(name);
    return it == subWidgets.end() ? nullptr : it->second;
}

void Widget::removeSub(std::string_view name) {
    if (const auto it = subWidgets.find(name); it != subWidgets.end()) subWidgets.erase(it);
}

IWidget* Widget::getDirectSub(std::string_view name) {
    if (name.empty() || name == "this") return this;
    const auto it = subWidgets.find(name);
    if (it == subWidgets.end() || it->second == nullptr) return nullptr;
    // A composite answers its children container here.
    return it->second->getSub("");
}

// Each step consumes the text up to the first dot. An empty part means the widget itself here, so
// "a..b" finds the same widget as "a.b" unless an override answers otherwise.
IWidget* Widget::getSub(std::string_view path) {
    const auto dot = path.find('.');
    if (dot == std::string_view::npos) return getDirectSub(path);
    IWidget* w = getDirectSub(path.substr(0, dot));
    return w == nullptr ? nullptr : w->getSub(path.substr(dot + 1));
}

IWidget* Widget::getChildContainer(std::string_view name) { return getSub(name); }

// Writes one line per widget, with "o" before the offset in the parent and "s" before the size,
// and indents each level by two more spaces.
std::string Widget::dumpTree(std::string_view indent) {
    std::string out(indent);
    out += fullClassName();
    out += " o";
    appendVec(out, parentOffset_);
    out += " s";
    appendVec(out, size_);
    const std::string childIndent = std::string(indent) + "  ";
    iterChildren([&](IWidget& c) {
        out += '\n';
        if (Widget* w = asWidget(&c)) out += w->dumpTree(childIndent);
        return 0;
    });
    return out;
}

Widget& Widget::open(std::string_view subName) {
    if (treeNode == nullptr)
        throwLumeraException("open: the {} is not in the widget tree", fullClassName());
    gui().openNode(*treeNode, subName);
    return *this;
}

// Closes the node on both ways out, so an action that throws cannot leave it open for whatever is
// built next. The open call stays outside the try: if it fails, there is nothing to close.
Widget& Widget::openWith(const std::function<void()>& action) {
    open("");
    try {
        if (action) action();
    } catch (...) {
        gui().close();
        throw;
    }
    gui().close();
    return *this;
}

Widget& Widget::grabFocus() {
    gui().requestFocus(*this);
    return *this;
}

std::string Widget::fullClassName() const { return dottedTypeName(typeid(*this)); }

// Shape and geometry ------------------------------------------------------------------------

IWidget& Widget::shape(std::unique_ptr<Shape> s) {
    shape_ = std::move(s);
    return *this;
}

IWidget& Widget::overrideSizeForFrame(vec2 v) {
    const vec2 old = size_;
    // Stored before the hook runs, so onSizeChanged sees the new size.
    size_ = v;
    // NaN compares unequal, so a size with a NaN always counts as changed.
    if (v.x != old.x || v.y != old.y) onSizeChanged();
    return *this;
}

IWidget& Widget::userSize(vec2 v) {
    userSize_ = v;
    return *this;
}

IWidget& Widget::parentOffset(vec2 v) {
    parentOffset_ = v;
    return *this;
}

IWidget& Widget::globalOffset(vec2 v) {
    globalOffset_ = v;
    return *this;
}

// Decided per axis: with a minimum of 80, a user size of 50 gives 80 and one of 100 stays 100.
vec2 Widget::desiredSize() {
    const vec2 m = minSize();
    const auto pick = [](float user, float min) {
        // The user's size wins unless it is smaller; a NaN on either side keeps it too.
        return user >= min || user != user || min != min ? user : min;
    };
    return vec2(pick(userSize_.x, m.x), pick(userSize_.y, m.y));
}

bool Widget::containsGlobal(vec2 point) const {
    // The shape works from its own corner at (0, 0), so the point is shifted first: (15, 25) with
    // an offset of (10, 20) is tested as (5, 5). Without a shape the same half-open box is tested
    // in global coordinates.
    if (shape_) return shape_->contains(size_, point - globalOffset_);
    return globalOffset_.x <= point.x && point.x < globalOffset_.x + size_.x &&
           globalOffset_.y <= point.y && point.y < globalOffset_.y + size_.y;
}

// Layout ------------------------------------------------------------------------------------

IWidget& Widget::layout(std::unique_ptr<ILayout> l) {
    layout_ = std::move(l);
    return *this;
}

IWidget& Widget::layoutAttribs(std::string text) {
    layoutAttribs_ = std::move(text);
    // The cache belongs to the old text and must go with it.
    layoutAttribsCache.reset();
    return *this;
}

// Base handlers -----------------------------------------------------------------------------

bool Widget::handleMinimizeLayout(MinimizeLayoutEvent& e) {
    // Children are done before their parent.
    if (!e.goingDown && layout_) layout_->minimize(*this);
    return true;
}

bool Widget::handleExpandLayout(ExpandLayoutEvent& e) {
    // A parent places its children before they place theirs.
    if (e.goingDown && layout_) layout_->expand(*this);
    return true;
}

bool Widget::handleCalcOffsets(CalcOffsetsEvent& e) {
    // The parent's global offset has to be settled first, which the downward pass ensures: a
    // parent at (10, 20) and an offset of (5, 5) give (15, 25). Without a parent the widget sits
    // at (0, 0), whatever its parentOffset.
    if (e.goingDown) globalOffset_ = parent_ ? parent_->globalOffset_ + parentOffset_ : vec2(0, 0);
    return true;
}

bool Widget::handleRender(RenderEvent& e) {
    // On the way down, false makes treeHandleEvent return at once, so a hidden widget hides its
    // children too and no clip rectangle is pushed.
    if (!widgetVisible_) return false;
    GuiRenderer& r = *e.renderer;
    if (e.goingDown) {
        // Stays in force while the children draw; the upward call pops it.
        r.pushClipRect();
        r.clipRect(childClipRect());
    }
    // Picks one of the two passes for drawing: downwards puts the widget behind its children,
    // upwards puts it over them. A fully clipped widget skips its own drawing, but the clip stack
    // is still kept in step.
    if (e.goingDown == renderBeforeChildren() && !r.fullyClipped(globalOffset_, size_)) {
        r.style(&style());
        r.offset(globalOffset_);
        // When the renderer answers true it has dealt with the widget, and its own render is
        // skipped.
        if (!r.handleWidget(*this)) render(r);
    }
    if (!e.goingDown) r.popClipRect();
    return true;
}

void Widget::render(GuiRenderer& r) {
    if (shape_) {
        r.resetDrawState();
        r.shape(*shape_, size_);
    }
}

bool Widget::handleTimeUpdate(TimeUpdateEvent& e) {
    // Both passes carry the same seconds, so counting one of them keeps fades from running at
    // double speed.
    if (!e.goingDown) advanceStyleTime(e.seconds);
    return true;
}

// Events ------------------------------------------------------------------------------------

void Widget::addHandler(const EventClass& cls, Handler h) {
    // Held by pointer so that the handler keeps its address when the list grows, even while it is
    // running.
    auto h2 = std::make_unique<Handler>(std::move(h));
    for (HandlerEntry& entry : handlers)
        if (entry.cls == &cls) {
            entry.list.push_back(std::move(h2));
            return;
        }
    handlers.push_back(HandlerEntry{&cls, {}});
    handlers.back().list.push_back(std::move(h2));
}

std::size_t Widget::handlerCount(const EventClass& cls) const {
    for (const HandlerEntry& entry : handlers)
        if (entry.cls == &cls) return entry.list.size();
    return 0;
}

// Looks from the event's own class towards its bases. A handler for a derived event class
// therefore hides the ones registered for its base, while handlers of the same class add up and
// run in order of registration.
bool Widget::handleEvent(Event& e) {
    for (const EventClass* cls = &e.eventClass(); cls != nullptr; cls = cls->base) {
        std::size_t index = 0;
        while (index < handlers.size() && handlers[index].cls != cls) ++index;
        if (index == handlers.size()) continue;
        // Only the nearest class with an entry answers. Indices, not references: a handler
        // may add handlers, which can move the entries and grow the list.
        bool result = true;
        // Fixed before the loop, so a handler added during this event first runs for the next one.
        const std::size_t count = handlers[index].list.size();
        for (std::size_t i = 0; i < count; ++i) {
            Handler* h = handlers[index].list[i].get();
            // A false answer is remembered without ending the loop, so the later handlers still
            // see the event.
            if (!(*h)(e)) result = false;
        }
        return result;
    }
    // With no handler the event passes through, and the walk goes on to the children.
    return true;
}

bool Widget::treeHandleEvent(Event& e) {
    e.goingDown = true;
    if (!handleEvent(e)) return false;
    bool stopped = false;
    iterChildren([&](IWidget& c) {
        // Set again for each child, since the previous child's walk left it false.
        e.goingDown = true;
        // A child that stops the event does not keep it from its siblings.
        if (!c.treeHandleEvent(e)) stopped = true;
        return 0;
    });
    e.goingDown = false;
    // handleEvent comes first in the condition, so the upward call is made even when a child
    // stopped the event; the answer is still false then.
    return handleEvent(e) && !stopped;
}

// Style states ------------------------------------------------------------------------------

void Widget::propagateEnableStyle(std::string_view name) {
    for (auto& [sub, w] : subWidgets)
        if (w != nullptr) w->enableStyle(name);
}

void Widget::propagateDisableStyle(std::string_view name) {
    for (auto& [sub, w] : subWidgets)
        if (w != nullptr) w->disableStyle(name);
}

const Style& Widget::style() { return styleStates.style(); }

bool Widget::styleUpToDate() const { return styleStates.styleUpToDate(); }

Widget& Widget::advanceStyleTime(float dt) {
    styleStates.advanceStyleTime(dt);
    return *this;
}

void Widget::registerStyle(std::string_view name, std::shared_ptr<const Style> s) {
    styleStates.registerStyle(std::string(name), std::move(s));
}

// The sub-widgets get the name even when this widget has no style registered under it, as a
// composite may leave the look to its parts.
void Widget::enableStyle(std::string_view name) {
    propagateEnableStyle(name);
    styleStates.enableStyle(name);
}

void Widget::disableStyle(std::string_view name) {
    propagateDisableStyle(name);
    styleStates.disableStyle(name);
}

// On a miss, record becomes null. The pointer leads into the vector of records, so enabling a
// style or reading one that needs a blend can invalidate it.
bool Widget::findActiveStyle(std::string_view name, TStyle*& record) {
    record = styleStates.findActiveStyle(name);
    return record != nullptr;
}

// Dummy -------------------------------------------------------------------------------------

Dummy& Dummy::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

}  // namespace qk::lumera
