/*
 * Keeps a tree of GUI widgets alive across frames and turns input records into widget events. A
 * frame runs begin, then retrievals that find or create nodes, then end, which attaches, lays out
 * and times the used widgets; render broadcasts a draw event to that result. Input is dispatched
 * inside begin, so its handlers meet the tree as the previous frame left it. The reader and the
 * context share the hover, press and focus lists, which hold strong references because handlers
 * may drop widgets. Walks and hit tests start from the top-level nodes used in the frame.
 */
#include "qk/lumera/Context.hpp"

#include <algorithm>
#include <cstdio>

#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/utils/Memory.hpp"
#include "qk/utils/data/ComboArray.hpp"

namespace qk::lumera {

namespace {

// Not owned. Null means that gui() falls back to the program-wide context.
GuiContext* installed = nullptr;

// The factory name of a widget class: the last component of its dotted class name.
std::string factoryName(const std::type_info& type) {
    // For "ui.Label" the last dot is at 2, so substr(3) gives "Label"; a name without a dot is
    // returned whole.
    const std::string dotted = dottedTypeName(type);
    const auto dot = dotted.rfind('.');
    return dot == std::string::npos ? dotted : dotted.substr(dot + 1);
}

// Compares addresses, so two widgets with the same content still count as different.
bool holds(const WidgetList& list, const IWidget* w) {
    return std::any_of(list.begin(), list.end(), [w](const WidgetRef& r) { return r.get() == w; });
}

// Delivers e to the first n receivers of list front to back (goingDown true) until one
// answers false, which sets stopped; then back to the first (goingDown false). The one that
// stopped the way down is on the way back when withStopper is set. By index, each receiver
// held while it runs: handlers may change what the lists hold.
template <class E>
void deliverDownAndUp(const WidgetList& list, std::size_t n, E& e, vec2 position,
                      bool withStopper) {
    // Counts the receivers that get the way back. With three receivers and the second answering
    // false, it stays 1 and only index 0 is revisited; with withStopper it becomes 2, and indices
    // 1 and 0 are.
    std::size_t end = 0;
    for (; end < n && end < list.size(); ++end) {
        const WidgetRef w = list[end];
        e.goingDown = true;
        // Worked out anew for each receiver and each direction, since a handler before it may have
        // moved widgets.
        e.pos = position - w->globalOffset();
        if (!w->handleEvent(e)) {
            e.stopped = true;
            if (withStopper) ++end;
            break;
        }
    }
    while (end-- > 0) {
        // A handler may have shortened the list since the way down; indices now past its end are
        // skipped.
        if (end >= list.size()) continue;
        const WidgetRef w = list[end];
        e.goingDown = false;
        e.pos = position - w->globalOffset();
        // On the way back a false answer marks the event but does not end the loop.
        if (!w->handleEvent(e)) e.stopped = true;
    }
}

}  // namespace

// The context ------------------------------------------------------------------------------

GuiContext::GuiContext(qk::Clock& timer) : timer_(&timer) {}

// Uninstalls itself, so that gui() cannot hand out a destroyed context. When another context is
// installed by now, that one stays.
GuiContext::~GuiContext() {
    if (installed == this) installed = nullptr;
}

// The fallback is made at the first call that finds nothing installed. Installing a context hides
// the fallback without destroying it, and its state is there again once null is installed.
GuiContext& gui() {
    if (installed != nullptr) return *installed;
    // Never destroyed: widgets may still be held by other caches while the program exits.
    static GuiContext* const program = new GuiContext();
    return *program;
}

// Hands back the previous context so that a caller can put it back later. Ownership stays with the
// caller, and the context must live as long as it is installed.
GuiContext* installGui(GuiContext* context) noexcept {
    GuiContext* before = installed;
    installed = context;
    return before;
}

// Frame ------------------------------------------------------------------------------------

GuiContext& GuiContext::begin(const Config* cfg) {
    // Checked before anything is changed, so a failed load leaves the context as it was.
    if (cfg == nullptr)
        throwLumeraException(
            "GuiContext.begin: there is no GUI configuration (the configuration file could not "
            "be loaded)");
    // A frame left by an error between begin and end must not shift this one.
    clearOpenState();
    // Must come before the tree is rebuilt or its frame begun: hit tests look only at nodes marked
    // used, and those marks belong to the frame that was last shown.
    inputChannel().dispatchAll();
    // Compared by address: changing the same Config object in place causes no rebuild. The pointer
    // is kept and read again by getWidgetTypeSpec, so the configuration must outlive its use here.
    if (cfg != config_) {
        const Config* before = config_;
        config_ = cfg;
        try {
            rebuildTree();
        } catch (...) {
            // Without this the next begin with the same cfg would take the other branch and go on
            // with a tree that was not built from it, or with none at all after a first failure.
            config_ = before;
            throw;
        }
    } else {
        // There is a root here: config_ equals a non-null cfg only after a rebuild that succeeded.
        root_->beginFrame();
    }
    // An unnamed retrieval outside containers starts from here; the root has no parent, so the new
    // node becomes a child of the root.
    currentNode_ = root_.get();
    // Lets the first time update measure from the first begin instead of from an unset counter.
    if (!clockStarted) {
        clock = timer_->counter();
        clockStarted = true;
    }
    return *this;
}

GuiContext& GuiContext::end() {
    // Unbalanced calls are reported before any attaching or layout. The open state is already
    // cleared when the exception leaves.
    if (!scopeLengths.empty() || !nodeStack.empty()) {
        const std::string open = clearOpenState();
        throwLumeraException(
            "GuiContext.end: {} still open at the end of the frame; every pushNameScope needs "
            "its popNameScope and every open its close",
            open);
    }
    // Attaching goes first: the hooks and layout events travel down through parents, so a widget
    // without one would be missed. The time update follows the layout.
    if (root_) attachUsedWidgets();
    callFrameEndHooks();
    doLayout();
    sendTimeUpdate();
    return *this;
}

// Resets what is open and describes it, giving an empty text when nothing was. Scope "a.b" from
// two pushes and one open node "list" give "the name scope 'a.b' (2 pushed) and 1 container
// ('list')".
std::string GuiContext::clearOpenState() {
    std::string open;
    if (!scopeLengths.empty())
        open = qk::format("the name scope '{}' ({} pushed)", scope_, scopeLengths.size());
    if (!nodeStack.empty()) {
        if (!open.empty()) open += " and ";
        open += qk::format("{} container{}", nodeStack.size(), nodeStack.size() == 1 ? "" : "s");
        for (std::size_t i = 0; i < nodeStack.size(); ++i) {
            const WidgetTree& n = *nodeStack[i];
            open += i == 0 ? " (" : ", ";
            open += n.name.empty() ? std::string("an unnamed node") : "'" + n.name + "'";
            if (!subNameStack[i].empty()) open += " at '" + subNameStack[i] + "'";
        }
        open += ")";
    }
    // The last three stacks run in parallel, one entry in each per open container, and have to be
    // changed together.
    scopeLengths.clear();
    scope_.clear();
    nodeStack.clear();
    containerStack.clear();
    subNameStack.clear();
    return open;
}

void GuiContext::render(GuiRenderer& r) {
    // Drawing starts unclipped, whatever clipping the previous use of the renderer left behind.
    r.resetClipping();
    RenderEvent e(r);
    broadcast(e);
}

// Name scopes ------------------------------------------------------------------------------

GuiContext& GuiContext::pushNameScope(std::string_view name) {
    // Remembers the length before the push, so that the pop can cut off dot and name together:
    // pushing "b" on "a" stores 1 and makes "a.b", and the pop resizes to 1.
    scopeLengths.push_back(static_cast<std::int32_t>(scope_.size()));
    if (!scope_.empty()) scope_ += '.';
    scope_ += name;
    return *this;
}

void GuiContext::popNameScope() {
    if (scopeLengths.empty())
        throwLumeraException("popNameScope: no name scope is pushed (the scope is '{}')", scope_);
    scope_.resize(static_cast<std::size_t>(scopeLengths.back()));
    scopeLengths.pop_back();
}

// A leading dot skips the scope: within "menu", "ok" becomes "menu.ok" while ".ok" becomes "ok".
// The text is built in the caller's buffer, so the view must not be kept longer than that buffer.
std::string_view GuiContext::scopedName(std::string_view name, std::span<char> buffer) {
    using Slice = std::span<const char>;
    std::span<char> space = buffer;
    std::span<char> result;
    if (!name.empty() && name.front() == '.')
        qk::Memory::append<char>({Slice(name.substr(1))}, space, result);
    else if (scope_.empty())
        qk::Memory::append<char>({Slice(name)}, space, result);
    else
        qk::Memory::append<char>({Slice(scope_), Slice(".", 1), Slice(name)}, space, result);
    return std::string_view(result.data(), result.size());
}

// Containers -------------------------------------------------------------------------------

void GuiContext::openNode(WidgetTree& node, std::string_view subName) {
    IWidget* w = node.widget();
    if (w == nullptr) throwLumeraException("open: the node '{}' has no widget to open", node.name);
    IWidget* container = w->getChildContainer(subName);
    if (container == nullptr)
        throwLumeraException("open: a {} has no child container '{}'", widgetClassName(*w),
                             subName);
    // Pushed only after both checks, so a failing open leaves the three stacks at equal length.
    nodeStack.push_back(&node);
    containerStack.push_back(container);
    subNameStack.emplace_back(subName);
}

void GuiContext::openCurrent(std::string_view subName) {
    // The node meant is the one last retrieved or last closed, or the root right after begin.
    if (currentNode_ == nullptr) throwLumeraException("openCurrent: no frame has begun");
    openNode(*currentNode_, subName);
}

IWidget& GuiContext::overlay() {
    if (!root_) throwLumeraException("overlay: there is no widget tree before the first begin");
    WidgetTree& node = root_->get("overlay");
    if (node.widget() == nullptr)
        throwLumeraException("overlay: the top-level node 'overlay' has no widget");
    return *node.widget();
}

void GuiContext::openOverlay() {
    // Called for its checks alone: a missing overlay widget is then reported in terms of the
    // overlay, not as a general open error.
    overlay();
    openNode(root_->get("overlay"), "");
}

void GuiContext::close() {
    if (nodeStack.empty()) throwLumeraException("close: no container is open");
    // The closed container becomes current again, so a following unnamed retrieval outside
    // containers creates its node beside the container, not inside it.
    currentNode_ = nodeStack.back();
    nodeStack.pop_back();
    containerStack.pop_back();
    subNameStack.pop_back();
}

// Retrieval --------------------------------------------------------------------------------

Widget& GuiContext::retrieveNode(std::string_view name, const WidgetId& id,
                                 const std::type_info& type) {
    if (!root_)
        throwLumeraException("retrieveWidget: no frame has begun, so there is no widget tree");
    // A name is looked up from the root, whatever container is open. An unnamed widget is found by
    // id, among the children of the innermost open node or, with none open, among the siblings of
    // the current node.
    WidgetTree* node = nullptr;
    if (!name.empty()) {
        char buffer[nameBufferSize];
        node = &root_->get(scopedName(name, buffer));
    } else if (containerStack.empty()) {
        // Right after begin the current node is the root itself and takes the child. The next call
        // then finds that child current and goes through its parent, so successive retrievals stay
        // on one level.
        WidgetTree& here = currentNode_->parent != nullptr ? *currentNode_->parent : *currentNode_;
        node = &here.getOrCreate(id);
    } else {
        node = &nodeStack.back()->getOrCreate(id);
    }
    currentNode_ = node;

    // The first retained retrieval goes through the normal path below, which marks and creates;
    // later ones return early and do not add the widget to the open container again.
    if (retained_) {
        // A retained node keeps its used mark; attaching it is left to the end of the frame.
        if (node->retained && node->widget() != nullptr) return *asWidget(node->widget());
        node->retained = true;
    }
    node->used = true;

    // Created once per node; later retrievals reuse the widget together with its state until the
    // tree is rebuilt.
    if (node->widget() == nullptr) {
        const std::string typeName = factoryName(type);
        std::printf("Creating widget: %.*s\n", static_cast<int>(typeName.size()), typeName.data());
        node->setWidget(createWidgetOfType(typeName));
    }
    Widget& w = *asWidget(node->widget());
    // Unnamed widgets join the open container at once, in call order. The sub-name is stored so
    // that attach can find the same container again. Named widgets are left to attach at the end
    // of the frame.
    if (name.empty() && !containerStack.empty()) {
        containerStack.back()->addChild(w);
        node->subName = subNameStack.back();
    }
    // The way back from widget to node, which wrongType uses to name the place in its message.
    w.treeNode = node;
    return w;
}

// Does not return. A widget that has no node is reported like one whose node has no name.
void GuiContext::wrongType(Widget& w, const std::type_info& wanted) const {
    const WidgetTree* node = w.treeNode;
    const std::string where = node == nullptr || node->name.empty() ? std::string("an unnamed node")
                                                                    : "'" + node->name + "'";
    throwLumeraException("retrieveWidget: the widget of {} is a {}, not a {}", where,
                         w.fullClassName(), dottedTypeName(wanted));
}

// Looks root_ up at the time of the call, so a locator stays usable after a rebuild and gives null
// before the first one. It captures the context and must not outlive it.
WidgetLocator GuiContext::locator() {
    return
        [this](std::string_view path) -> IWidget* { return root_ ? root_->find(path) : nullptr; };
}

// The tree ---------------------------------------------------------------------------------

int GuiContext::iterTopLevel(const WidgetVisitor& visitor) {
    // The first nonzero answer of the visitor ends the walk and is returned; 0 means that it ran
    // to the end.
    if (!root_) return 0;
    // By index: a visitor may retrieve widgets, which can add nodes to the root.
    for (std::size_t i = 0; i < root_->children.size(); ++i) {
        // Refers to the node and not to the list entry, so it stays good when the visitor makes
        // the list grow.
        WidgetTree& node = *root_->children[i];
        // A node not used in the frame is out of it, top-level or not.
        if (!node.used || node.widget() == nullptr) continue;
        if (const int r = visitor(*node.widget())) return r;
    }
    return 0;
}

// One event object goes to all the top-level widgets in turn, so what a handler writes into it is
// seen by the next. Answers are not used to stop the round.
void GuiContext::broadcast(Event& e) {
    iterTopLevel([&e](IWidget& w) {
        w.treeHandleEvent(e);
        return 0;
    });
}

void GuiContext::rebuildTree() {
    if (config_ == nullptr) throwLumeraException("rebuildTree: there is no configuration");
    // Built whole before it replaces the old tree: a configuration that fails leaves the old.
    std::unique_ptr<WidgetTree> fresh = buildWidgetTree(*config_);
    // These stacks point into the old tree and must be emptied before the assignment below
    // destroys it.
    nodeStack.clear();
    containerStack.clear();
    subNameStack.clear();
    currentNode_ = fresh.get();
    root_ = std::move(fresh);
}

// The first type of that name wins. loadGuiConfig puts the top document's types in front, so they
// take precedence over imported ones. The reference belongs to the configuration.
const WidgetTypeSpec& GuiContext::getWidgetTypeSpec(std::string_view name) {
    if (config_ != nullptr)
        for (const auto& type : config_->types)
            if (type && type->name == name) return *type;
    throw LumeraException(qk::format("Custom widget '{}' not defined in the config", name));
}

void GuiContext::attachUsedWidgets() {
    // The root has no parent to attach to, hence null; its children are attached to the root's
    // widget if it has one.
    if (root_) attach(nullptr, *root_);
}

void GuiContext::attach(IWidget* parent, WidgetTree& node) {
    IWidget* w = node.widget();
    // A widget that already has a parent stays where it is, such as one that retrieveNode added to
    // an open container.
    if (parent != nullptr && node.used && w != nullptr && !w->hasParent()) {
        IWidget* container = parent->getChildContainer(node.subName);
        if (container == nullptr)
            throwLumeraException(
                "Attaching the widget of {}: a {} has no child container '{}'",
                node.name.empty() ? std::string("an unnamed node") : "'" + node.name + "'",
                widgetClassName(*parent), node.subName);
        container->addChild(*w);
    }
    // An unused node cuts off everything below it. Below a used node without a widget, w is null,
    // so its direct children are not attached.
    if (!node.used) return;
    for (std::size_t i = 0; i < node.children.size(); ++i) attach(w, *node.children[i]);
}

// Visits whole widget trees without a filter, so children outside their parent's bounds get the
// hook too.
void GuiContext::callFrameEndHooks() {
    iterTopLevel([this](IWidget& top) {
        return walkDrawingOrder(top, [](IWidget& w) {
            w.onFrameEnd();
            return 0;
        });
    });
}

// Three broadcasts instead of one walk with three steps: each pass has gone through all used
// top-level trees before the next starts, so a later handler can rely on the earlier pass being
// complete.
void GuiContext::doLayout() {
    MinimizeLayoutEvent minimize;
    broadcast(minimize);
    ExpandLayoutEvent expand;
    broadcast(expand);
    CalcOffsetsEvent offsets;
    broadcast(offsets);
}

void GuiContext::sendTimeUpdate() {
    const std::uint64_t now = timer_->counter();
    // The time since the previous update, or since the first begin for the first one. Without a
    // started clock it is 0.
    const float seconds = clockStarted ? timer_->secondsBetween(clock, now) : 0.0f;
    // Set before the broadcast, so the time spent in the handlers counts towards the next update.
    clock = now;
    clockStarted = true;
    TimeUpdateEvent e(seconds);
    broadcast(e);
}

// Walks ------------------------------------------------------------------------------------

int GuiContext::walkDrawingOrder(IWidget& top, const WidgetVisitor& visit,
                                 const WidgetFilter& filter) {
    return walk(top, visit, filter, false);
}

int GuiContext::walkHitOrder(IWidget& top, const WidgetVisitor& visit, const WidgetFilter& filter) {
    return walk(top, visit, filter, true);
}

// Depth-first walk that stops at the first nonzero answer and returns it. A widget refused by the
// filter is left out with its whole subtree.
int GuiContext::walk(IWidget& w, const WidgetVisitor& visit, const WidgetFilter& filter,
                     bool hitOrder) {
    if (filter && !filter(w)) return 0;
    // Hit order is drawing order reversed: the widget on the other side of its children,
    // the children back to front.
    const bool widgetFirst = w.renderBeforeChildren() != hitOrder;
    // A widget that renders before its children gives true != false, so it comes first in drawing
    // order, and true != true, so it comes last in hit order.
    if (widgetFirst)
        if (const int r = visit(w)) return r;
    // Bundled so that the lambda captures a single pointer. It points into this stack frame, so
    // the visitor must not be kept beyond the call.
    struct Walk {
        GuiContext* self;
        const WidgetVisitor* visit;
        const WidgetFilter* filter;
        bool hitOrder;
    } state{this, &visit, &filter, hitOrder};
    const Walk* p = &state;
    const WidgetVisitor next = [p](IWidget& child) {
        return p->self->walk(child, *p->visit, *p->filter, p->hitOrder);
    };
    if (const int r = hitOrder ? forChildrenReversed(w, next) : w.iterChildren(next)) return r;
    return widgetFirst ? 0 : visit(w);
}

int GuiContext::forChildrenReversed(IWidget& w, const WidgetVisitor& f) {
    // One scratch list for every level: each takes the range after the levels above it and
    // gives it back when done, also when a visitor raises.
    const std::size_t start = childScratch.size();
    // The levels below have given their ranges back by the time this runs, so the resize only ever
    // shrinks the list.
    struct GiveBack {
        std::vector<IWidget*>& list;
        std::size_t size;
        ~GiveBack() { list.resize(size); }
    } giveBack{childScratch, start};
    std::vector<IWidget*>* scratch = &childScratch;
    // Collected first because iterChildren runs forwards only. These are plain pointers: a visitor
    // must not destroy siblings still to come.
    w.iterChildren([scratch](IWidget& c) {
        scratch->push_back(&c);
        return 0;
    });
    // By index, since a nested level may grow the list and move its storage. With start 2 and
    // three children it visits 4, 3 and 2; the size is read once, before the nested levels add
    // theirs.
    for (std::size_t i = childScratch.size(); i-- > start;)
        if (const int r = f(*childScratch[i])) return r;
    return 0;
}

// Fills out with the widgets under point, in hit order, from the first top-level tree that has a
// hit. The entries are strong references, so the widgets outlive being dropped from the tree.
void GuiContext::widgetsAt(vec2 point, WidgetList& out) {
    out.clear();
    // The lambdas below capture one pointer each, which std::function keeps without
    // allocating: a move of the mouse makes no garbage.
    struct Hit {
        GuiContext* self;
        WidgetList* out;
        vec2 point;
        WidgetFilter contains;
        WidgetVisitor append;
    } hit{this, &out, point, {}, {}};
    Hit* h = &hit;
    // A point outside a widget rules out its children as well, even those reaching beyond its
    // bounds.
    hit.contains = [h](IWidget& w) { return w.containsGlobal(h->point); };
    hit.append = [h](IWidget& w) {
        h->out->push_back(sharedWidget(w));
        return 0;
    };
    iterTopLevel([h](IWidget& top) {
        // The visitor never stops the walk, so its result says nothing; a filled list is what ends
        // the search.
        h->self->walkHitOrder(top, h->append, h->contains);
        return h->out->empty() ? 0 : 1;
    });
}

// Focus ------------------------------------------------------------------------------------

void GuiContext::requestFocus(IWidget& w) {
    // The old chain is kept for the comparison in sendFocusEvents. The new one runs from the
    // widget itself up to its outermost parent.
    previousFocusChain_ = focusChain_;
    focusChain_.clear();
    for (IWidget* p = &w; p != nullptr; p = p->parent()) focusChain_.push_back(sharedWidget(*p));
    sendFocusEvents();
}

void GuiContext::sendFocusEvents() {
    const WidgetList& before = previousFocusChain_;
    const WidgetList& now = focusChain_;
    const std::size_t longer = std::max(before.size(), now.size());
    std::size_t i = 0;
    // A place past the end counts as null, so chains of different length differ where the shorter
    // one stops.
    const auto at = [](const WidgetList& l, std::size_t k) {
        return k < l.size() ? l[k].get() : nullptr;
    };
    while (i < longer && at(before, i) == at(now, i)) ++i;
    if (i == longer) return;
    // Copies: a focus handler may move the focus again.
    const WidgetList losing(
        before.begin() + static_cast<std::ptrdiff_t>(std::min(i, before.size())), before.end());
    // The clamp covers a difference beyond the shorter chain: with two entries before and the same
    // two plus a third now, i is 2, losing is empty and gaining holds the third.
    const WidgetList gaining(now.begin() + static_cast<std::ptrdiff_t>(std::min(i, now.size())),
                             now.end());
    // All losses are sent before the first gain. A false answer ends its own round only, so the
    // gains still go out.
    for (const WidgetRef& w : losing) {
        LoseFocusEvent e;
        if (!w->handleEvent(e)) break;
    }
    for (const WidgetRef& w : gaining) {
        GainFocusEvent e;
        if (!w->handleEvent(e)) break;
    }
}

// Made at first use. Both members are set only when every step has worked, so a failure leaves
// them empty and the next call tries again.
qk::InputChannel& GuiContext::inputChannel() {
    if (!channel) {
        auto reader = std::make_unique<GuiInputReader>(*this);
        auto made = std::make_unique<qk::InputChannel>();
        made->addReader(*reader);
        inputReader = std::move(reader);
        channel = std::move(made);
    }
    return *channel;
}

// The virtual folder -----------------------------------------------------------------------

VirtualFolder& GuiContext::vfs() {
    // No endless recursion: setVfsRoot creates the folder before its mountDir comes back here.
    if (!vfsFolder) setVfsRoot(".");
    return *vfsFolder;
}

// Drops the mounts. The folder then exists, so vfs() does not mount "." by itself afterwards.
void GuiContext::resetVfs() { vfsFolder = std::make_unique<VirtualFolder>("lumera"); }

void GuiContext::setVfsRoot(std::string path) {
    resetVfs();
    mountDir(std::move(path));
}

// On a context whose folder was not made yet, vfs() mounts "." first and this directory comes in
// addition.
void GuiContext::mountDir(std::string path) { vfs().mountDir(std::move(path)); }

std::vector<std::uint8_t> GuiFolder::readAll(const std::string& name) {
    // Asks gui() at each call, so the folder follows whatever context is installed at that moment.
    return gui().vfs().readAll(name);
}

std::unique_ptr<std::istream> GuiFolder::openInput(std::string_view path) {
    return gui().vfs().openInput(path);
}

GuiFolder& guiFolder() {
    static GuiFolder folder;
    return folder;
}

// Input ------------------------------------------------------------------------------------

GuiInputReader::GuiInputReader(GuiContext& context) : outer(context) {
    // The handlers capture this, so the reader has to stay at its address; the context keeps it on
    // the heap.
    setHandler<qk::KeyboardInput>([this](const qk::KeyboardInput& r) { handleKeyboard(r); });
    setHandler<qk::MouseInput>([this](const qk::MouseInput& r) { handleMouse(r); });
}

void GuiInputReader::handleKeyboard(const qk::KeyboardInput& record) {
    const bool down = record.type == qk::KeyboardInput::Down;
    {
        // Global handlers get an event object of their own, so nothing they set in it reaches the
        // focus chain.
        KeyboardEvent e(record.keySym, down, record.unicode, record.modifiers);
        outer.dispatchGlobalEvent(e);
    }
    // Tested after the global round, whose handlers may have changed the focus.
    if (outer.focusChain_.empty()) return;
    // A copy: a key may move the focus (Tab) while it travels.
    const WidgetList chain = outer.focusChain_;
    KeyboardEvent e(record.keySym, down, record.unicode, record.modifiers);
    std::size_t stop = 0;
    for (; stop < chain.size(); ++stop) {
        // The chain starts at the focused widget, so going down here means from that widget
        // towards its parents.
        e.goingDown = true;
        if (!chain[stop]->handleEvent(e)) {
            e.stopped = true;
            break;
        }
    }
    // The receiver that stopped the key gets no way back.
    while (stop-- > 0) {
        // With three receivers and the second stopping the key, stop is 1 and only index 0 comes
        // here. Answers are not looked at on the way back.
        e.goingDown = false;
        chain[stop]->handleEvent(e);
    }
}

void GuiInputReader::handleMouse(const qk::MouseInput& record) {
    switch (record.type) {
        case qk::MouseInput::Move: {
            // Kept for the button records: press, release and click use the position of the last
            // move.
            pos =
                vec2(static_cast<float>(record.position.x), static_cast<float>(record.position.y));
            outer.mousePos_ = pos;
            // The order matters: hovered_ still holds the old list while the leave and enter
            // events are worked out and the move is delivered, so widgets just left get this move
            // as well.
            outer.widgetsAt(pos, outer.underCursor);
            leaveAndEnter();
            collectTrackedWidgets(
                pos, vec2(static_cast<float>(record.move.x), static_cast<float>(record.move.y)),
                vec2(static_cast<float>(record.global.x), static_cast<float>(record.global.y)));
            // hovered takes the new list; the old one's storage is the next move's scratch.
            outer.hovered_.swap(outer.underCursor);
            // Lets go of the references, so that the scratch list keeps no widget alive.
            outer.underCursor.clear();
            break;
        }
        case qk::MouseInput::Down:
            for (std::uint32_t b = 0; b < GuiContext::buttonCount; ++b) press(b, record.button);
            // Only after all presses are delivered do the hit lists become the pressed lists that
            // click compares at release. Buttons not in this record keep theirs.
            for (std::uint32_t b = 0; b < GuiContext::buttonCount; ++b) {
                if ((record.button & typeMask(b)) == 0) continue;
                outer.pressedWidgets_[b].swap(outer.buttonWidgets[b]);
                outer.buttonWidgets[b].clear();
            }
            break;
        case qk::MouseInput::Up:
            for (std::uint32_t b = 0; b < GuiContext::buttonCount; ++b) release(b, record.button);
            break;
        default:
            break;  // no other kind of mouse record exists
    }
}

void GuiInputReader::leaveAndEnter() {
    const WidgetList& before = outer.hovered_;
    const WidgetList& now = outer.underCursor;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const WidgetRef w = before[i];
        // Still under the cursor, so there is nothing to leave.
        if (holds(now, w.get())) continue;
        MouseLeaveEvent e;
        if (!w->handleEvent(e)) break;
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
        const WidgetRef w = now[i];
        // A widget that was hovered before gets no second enter event but is still asked to
        // filter, so it goes on hiding those behind it.
        MouseEnterEvent e;
        if (!holds(before, w.get()) && !w->handleEvent(e)) break;
        // A widget that filters (a menu) hides the ones behind it.
        if (w->filterEvent(e)) break;
    }
}

void GuiInputReader::collectTrackedWidgets(vec2 position, vec2 delta, vec2 globalPos) {
    // Plain pointers: the lists gathered here hold the widgets while the move is delivered.
    qk::ComboArray<IWidget*> receivers;
    const auto gather = [&receivers](const WidgetList& list) {
        for (const WidgetRef& w : list) receivers.append(w.get());
    };
    // Old and new hover lists cover leaving and entering; the pressed lists keep a drag going when
    // the cursor is outside the widget.
    gather(outer.hovered_);
    gather(outer.underCursor);
    for (const WidgetList& list : outer.pressedWidgets_) gather(list);
    for (const WidgetList& list : outer.buttonWidgets) gather(list);
    const std::span<IWidget*> all = receivers.data();
    // Sorting brings equal pointers together for unique, so a widget found in several lists gets
    // one move. Delivery therefore follows addresses, not tree order.
    std::sort(all.begin(), all.end());
    const auto distinct = std::unique(all.begin(), all.end());
    for (auto it = all.begin(); it != distinct; ++it) {
        MouseMoveEvent e(position - (*it)->globalOffset(), delta, globalPos);
        e.goingDown = true;
        (*it)->handleEvent(e);
    }
}

void GuiInputReader::press(std::uint32_t b, std::uint32_t buttons) {
    const std::uint32_t m = typeMask(b);
    {
        MouseButtonEvent e(pos, true, static_cast<std::int32_t>(m));
        outer.dispatchGlobalEvent(e);
    }
    if ((buttons & m) == 0) return;
    outer.widgetsAt(pos, outer.buttonWidgets[b]);
    // Button 0 also moves the focus, before the press itself is delivered. A press that hits
    // nothing leaves the chain empty, and the old one loses the focus.
    if (b == 0) {
        outer.previousFocusChain_ = outer.focusChain_;
        outer.focusChain_ = outer.buttonWidgets[0];
        outer.sendFocusEvents();
    }
    MouseButtonEvent e(pos, true, static_cast<std::int32_t>(m));
    // Unlike widgetsAt, this does not end at the first tree that is hit.
    outer.iterTopLevel([this, &e](IWidget& top) {
        pressVisit(top, e);
        return 0;  // every top-level widget has its turn
    });
}

// Carries the press down to the children and back. False tells the caller to skip the remaining
// siblings; a widget that does not contain the point answers true, so the search goes on.
bool GuiInputReader::pressVisit(IWidget& target, MouseButtonEvent& e) {
    if (!target.containsGlobal(pos)) return true;
    const WidgetRef w = sharedWidget(target);
    e.goingDown = true;
    e.pos = pos - w->globalOffset();
    if (!w->handleEvent(e)) {
        e.stopped = true;
        return false;
    }
    // Weak references: a handler may drop a widget that is still to be visited.
    std::vector<std::weak_ptr<Widget>> children;
    // Gathered after the widget's own handler has run, so children it added or removed are taken
    // into account.
    w->iterChildren([&children](IWidget& c) {
        children.push_back(asWidget(&c)->weak_from_this());
        return 0;
    });
    // The last child drawn is asked first. A child that stops the press ends this loop, yet the
    // parent still gets its way back below.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const std::shared_ptr<Widget> child = it->lock();
        if (child && !pressVisit(*child, e)) break;
    }
    e.goingDown = false;
    // Set again because the children have overwritten the position with their own.
    e.pos = pos - w->globalOffset();
    if (!w->handleEvent(e)) {
        e.stopped = true;
        return false;
    }
    return true;
}

void GuiInputReader::release(std::uint32_t b, std::uint32_t buttons) {
    const std::uint32_t m = typeMask(b);
    {
        MouseButtonEvent e(pos, false, static_cast<std::int32_t>(m));
        outer.dispatchGlobalEvent(e);
    }
    if ((buttons & m) == 0) return;
    WidgetList& list = outer.buttonWidgets[b];
    // Taken at the current position, so it may differ from what was pressed; click compares the
    // two.
    outer.widgetsAt(pos, list);
    MouseButtonEvent e(pos, false, static_cast<std::int32_t>(m));
    deliverDownAndUp(list, list.size(), e, pos, true);
    // Needs the release list still filled, so the clearing comes after it.
    click(b);
    list.clear();
}

void GuiInputReader::click(std::uint32_t b) {
    const std::uint32_t m = typeMask(b);
    const WidgetList& pressed = outer.pressedWidgets_[b];
    const WidgetList& released = outer.buttonWidgets[b];
    // The length of the common front part: pressed {a, b, c} and released {a, b} give 2. A
    // different front widget gives 0, and then no widget gets the click.
    std::size_t n = 0;
    while (n < pressed.size() && n < released.size() && pressed[n] == released[n]) ++n;
    {
        // Global handlers are told even when n is 0.
        ClickEvent e(pos, static_cast<std::int32_t>(m));
        outer.dispatchGlobalEvent(e);
    }
    ClickEvent e(pos, static_cast<std::int32_t>(m));
    // The widget that stops a click gets no way back, unlike the one that stops a release.
    deliverDownAndUp(pressed, n, e, pos, false);
}

}  // namespace qk::lumera
