#pragma once
// The GUI context: the one object that runs the immediate-mode GUI. Program code opens a
// frame (begin), retrieves widgets by name or by call site inside name scopes, opens
// containers to retrieve their children, reads and writes properties by dotted path, and
// closes the frame (end); then it renders. The context keeps the retained widget tree built
// from the parsed configuration and, at the end of every frame, attaches the widgets used in
// it to their parents, runs the end-of-frame hooks, the three layout passes and the time
// update.
//
// It also owns the input channel with its reader, which turns the queued keyboard and mouse
// records into widget events at the start of the next frame, the focus chain, the table of
// global event handlers and the toolkit's virtual folder.
//
// Ownership: the context owns the tree (which owns the widgets), the configuration is the
// caller's and must outlive its use here. The input state kept from record to record and
// from frame to frame (hovered, pressed, the focus chains) holds shared references to its
// widgets, so that a rebuild of the tree that drops them leaves nothing dangling.
//
// There is one context for the program, gui(); tests make their own and install it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "qk/core/Clock.hpp"
#include "qk/input/Input.hpp"
#include "qk/lumera/Event.hpp"
#include "qk/lumera/Misc.hpp"
#include "qk/lumera/Vfs.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/WidgetTree.hpp"

namespace qk::lumera {

class GuiContext;
class GuiRenderer;

using WidgetRef = std::shared_ptr<IWidget>;
using WidgetList = std::vector<WidgetRef>;

// Turns input records into widget events: keyboard records go to the global handlers and
// along the focus chain, mouse records become moves, enters, leaves, presses, releases and
// clicks for the widgets under the cursor and those that hold a press.
class GuiInputReader : public qk::InputReader {
public:
    explicit GuiInputReader(GuiContext& context);

    // The bit of button b.
    virtual std::uint32_t typeMask(std::uint32_t b) const { return 1u << b; }
    virtual void handleKeyboard(const qk::KeyboardInput& record);
    // Delivers one move to every widget that was or is under the cursor or holds the last
    // press of a button, once each.
    virtual void collectTrackedWidgets(vec2 position, vec2 delta, vec2 globalPos);
    virtual void handleMouse(const qk::MouseInput& record);

    vec2 pos{0.0f, 0.0f};  // the position of the last move record, in window pixels
    GuiContext& outer;

private:
    void leaveAndEnter();
    void press(std::uint32_t b, std::uint32_t buttons);
    void release(std::uint32_t b, std::uint32_t buttons);
    void click(std::uint32_t b);
    // The press through the tree: containment decides, children front to back.
    bool pressVisit(IWidget& w, MouseButtonEvent& e);
};

class GuiContext {
public:
    // Retrievals and property access build their scoped names in a buffer of this size.
    static constexpr std::size_t nameBufferSize = 256;
    static constexpr std::uint32_t buttonCount = 7;

    using WidgetVisitor = std::function<int(IWidget&)>;
    using WidgetFilter = std::function<bool(IWidget&)>;

    // Frame times are read from timer, which must outlive the context.
    explicit GuiContext(qk::Clock& timer = qk::systemClock());
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;
    // Uninstalls itself when it is the program's.
    virtual ~GuiContext();

    // Frame -------------------------------------------------------------------------------

    // Delivers the pending input, then builds the tree anew for a configuration it has not
    // seen or starts a frame of the old one. No configuration raises LumeraException.
    virtual GuiContext& begin(const Config* cfg);
    GuiContext& begin(const Config& cfg) { return begin(&cfg); }
    // Attaches the used widgets, runs the end-of-frame hooks, the layout and the time update.
    // A name scope or container still open raises LumeraException naming it, after emptying
    // them, so that the next frame starts from the top.
    virtual GuiContext& end();
    virtual void render(GuiRenderer& r);
    virtual void enableRetained() { retained_ = true; }
    virtual void disableRetained() { retained_ = false; }
    bool retained() const noexcept { return retained_; }

    // Name scopes. A name starting with "." ignores the scope.
    virtual GuiContext& pushNameScope(std::string_view name);
    virtual void popNameScope();
    // The full name of name in the current scope, written into buffer; raises the buffer
    // error of qk::Memory::append when it does not fit.
    virtual std::string_view scopedName(std::string_view name, std::span<char> buffer);
    std::string_view scope() const noexcept { return scope_; }

    // Containers: the next unnamed retrievals go under the opened node, their widgets into
    // its widget's child container for subName. A widget without that container raises.
    virtual void openNode(WidgetTree& node, std::string_view subName);
    // openNode on the node of the last retrieval (the root right after begin).
    virtual void openCurrent(std::string_view subName);
    // The widget of the top-level node "overlay", where pop-ups go; raises without one.
    virtual IWidget& overlay();
    virtual void addToOverlay(IWidget& w) { overlay().addChild(w); }
    virtual void openOverlay();
    virtual void close();

    // The widget of node name (scoped), or of the call site's unnamed node; made through the
    // widget factory on first retrieval. A node holding a widget of another type raises.
    template <class T>
    T& retrieveWidget(std::string_view name = {}, std::int32_t index = -1,
                      std::source_location where = std::source_location::current()) {
        static_assert(std::is_base_of_v<Widget, T>, "widgets are retrieved");
        Widget& w = retrieveNode(name, WidgetId(where, typeid(T), index), typeid(T));
        if (T* t = dynamic_cast<T*>(&w)) return *t;
        wrongType(w, typeid(T));
    }

    // Typed access by a scoped path: the part before the last "." names the widget.
    template <class T>
    T getProperty(std::string_view path) {
        char buffer[nameBufferSize];
        return getPropertyAtPath<T>(scopedName(path, buffer), locator());
    }
    template <class T>
    void setProperty(std::string_view path, T value) {
        char buffer[nameBufferSize];
        setPropertyAtPath<T>(scopedName(path, buffer), std::move(value), locator());
    }

    // The tree ----------------------------------------------------------------------------

    // Visits the widget of each used child node of the root, in order; stops at and returns
    // the first non-zero answer.
    virtual int iterTopLevel(const WidgetVisitor& visitor);
    // Delivers e through every top-level subtree in turn.
    virtual void broadcast(Event& e);
    virtual void rebuildTree();
    // The first definition of the configuration named name; raises LumeraException "Custom
    // widget '<name>' not defined in the config".
    virtual const WidgetTypeSpec& getWidgetTypeSpec(std::string_view name);
    virtual void attachUsedWidgets();
    virtual void callFrameEndHooks();
    virtual void doLayout();
    virtual void sendTimeUpdate();

    // Walks over top's subtree. Drawing order: a widget drawn before its children comes
    // before them, one drawn after them after them. Hit order is the exact reverse. A filter
    // that answers false skips the widget and its whole subtree; a visitor's non-zero answer
    // ends the walk and is returned.
    int walkDrawingOrder(IWidget& top, const WidgetVisitor& visit, const WidgetFilter& filter = {});
    int walkHitOrder(IWidget& top, const WidgetVisitor& visit, const WidgetFilter& filter = {});
    // The widgets at point, front to back, from the first top-level widget that has any.
    virtual void widgetsAt(vec2 point, WidgetList& out);

    const WidgetTree* root() const noexcept { return root_.get(); }
    WidgetTree* root() noexcept { return root_.get(); }
    const Config* config() const noexcept { return config_; }
    WidgetTree* currentNode() const noexcept { return currentNode_; }

    // Events and input ----------------------------------------------------------------------

    // Handlers not tied to one widget; a handler answers true when it is done.
    GlobalHandlerTable globalHandlers;
    virtual void dispatchGlobalEvent(Event& e) { globalHandlers.dispatch(e); }
    // Makes w and its ancestors the focus chain and sends the focus events.
    virtual void requestFocus(IWidget& w);
    virtual void sendFocusEvents();
    // The channel the window's input writer fills; made with its reader on first use.
    virtual qk::InputChannel& inputChannel();
    virtual vec2 mousePos() const { return mousePos_; }

    const WidgetList& focusChain() const noexcept { return focusChain_; }
    const WidgetList& previousFocusChain() const noexcept { return previousFocusChain_; }
    const WidgetList& hovered() const noexcept { return hovered_; }
    const WidgetList& pressedWidgets(std::uint32_t b) const { return pressedWidgets_.at(b); }

    // The virtual folder -------------------------------------------------------------------

    // The folder, with "." mounted when there is none yet.
    virtual VirtualFolder& vfs();
    // A new empty folder "lumera" in place of the old one.
    virtual void resetVfs();
    virtual void setVfsRoot(std::string path);
    virtual void mountDir(std::string path);

private:
    friend class GuiInputReader;

    Widget& retrieveNode(std::string_view name, const WidgetId& id, const std::type_info& type);
    [[noreturn]] void wrongType(Widget& w, const std::type_info& wanted) const;
    WidgetLocator locator();
    void attach(IWidget* parent, WidgetTree& node);
    // Empties the name scope and the open containers; what was open, for a message.
    std::string clearOpenState();
    int walk(IWidget& w, const WidgetVisitor& visit, const WidgetFilter& filter, bool hitOrder);
    // Calls f on w's children in reverse child order; stops at the first non-zero answer.
    int forChildrenReversed(IWidget& w, const WidgetVisitor& f);

    std::vector<std::int32_t> scopeLengths;
    std::string scope_;
    const Config* config_ = nullptr;
    std::unique_ptr<WidgetTree> root_;
    std::vector<std::string> subNameStack;
    std::vector<WidgetTree*> nodeStack;
    bool retained_ = false;
    std::vector<IWidget*> containerStack;
    WidgetTree* currentNode_ = nullptr;
    std::uint64_t clock = 0;
    bool clockStarted = false;
    std::array<WidgetList, buttonCount> pressedWidgets_;
    WidgetList hovered_;
    WidgetList previousFocusChain_;
    std::array<WidgetList, buttonCount> buttonWidgets;
    WidgetList underCursor;
    WidgetList focusChain_;
    std::unique_ptr<GuiInputReader> inputReader;
    std::unique_ptr<qk::InputChannel> channel;
    vec2 mousePos_;
    std::unique_ptr<VirtualFolder> vfsFolder;

    qk::Clock* timer_;
    // The children of the widgets being walked in hit order, a range per level.
    std::vector<IWidget*> childScratch;
};

// The program's context: the installed one, else one made on first call that lives until
// the program ends.
GuiContext& gui();
// Makes context the program's (null: the program's own again); answers the one before.
GuiContext* installGui(GuiContext* context) noexcept;

// A folder that reads through the program's context's folder as it stands at each read, for
// holders that outlive a resetVfs (the font manager, the renderer's image loader).
class GuiFolder final : public VfsFolder, public qk::Folder {
public:
    std::vector<std::uint8_t> readAll(const std::string& name) override;
    std::unique_ptr<std::istream> openInput(std::string_view path) override;
};
GuiFolder& guiFolder();

}  // namespace qk::lumera
