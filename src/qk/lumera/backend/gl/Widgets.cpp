/*
 * Ties the widget tree to a native window and its OpenGL context. A render event meets
 * TopLevelWindow twice: going down, the window lends its GL handle to the renderer and clears;
 * coming up, it flushes the recorded batches, takes the handle back, pumps native messages and
 * swaps buffers. GLViewport records a callback on the way down that runs inside that flush, while
 * the handle is still lent. Native input reaches the GUI's channel through a message hook, and
 * mouse handlers on the drag handle move the window.
 */
#include "qk/lumera/backend/gl/Widgets.hpp"

#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"
#include "qk/input/writer/Win32.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/Layout.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/lumera/widgets/WindowFrame.hpp"
#include "qk/zof/backend/native/Win32.hpp"

namespace qk::lumera {

namespace {

// The OpenGL renderer behind a render event; the headless frame driver's recording renderer
// (or any other) is refused by name rather than drawn into as if it were one.
Renderer& openGLRenderer(GuiRenderer* r, std::string_view who) {
    // Casting a null pointer gives null, so a missing renderer reaches the throw as well; there r
    // is tested before typeid dereferences it.
    if (auto* gl = dynamic_cast<Renderer*>(r)) return *gl;
    throwLumeraException("A {} draws only through the OpenGL renderer, not through {}", who,
                         r == nullptr ? std::string("no renderer") : dottedTypeName(typeid(*r)));
}

vec2i pixelSize(vec2 size) { return vec2i(truncatePixels(size.x), truncatePixels(size.y)); }

}  // namespace

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2, and clamps, so 3e9 gives 2147483647.
// Casting NaN or an out-of-range value to an integer is undefined, so those cases are settled
// before the cast.
std::int32_t truncatePixels(float v) noexcept {
    // NaN is the one value that does not equal itself.
    if (!(v == v)) return 0;
    const double t = std::trunc(static_cast<double>(v));
    // Compared as double because float cannot hold 2147483647 and would round it up to 2147483648.
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(t);
}

// TopLevelWindow ----------------------------------------------------------------------------

TopLevelWindow::TopLevelWindow() {
    // The widget needs a size before init, which creates the native window from windowWidth and
    // windowHeight.
    overrideSizeForFrame(minSize());
    window = std::make_unique<qk::zof::GLWindow>();
    layout(std::make_unique<BinLayout>());
}

TopLevelWindow::~TopLevelWindow() {
    // The native window sends its last messages while it is destroyed: none may reach a
    // writer or a widget that is already gone.
    if (window) {
        window->messageHook = nullptr;
        window->resizeHandler(nullptr);
    }
    // Destroyed here in the body, while the other members still exist.
    window.reset();
}

void TopLevelWindow::init() {
    Group::init();
    // The title and the decorations take effect at creation.
    window->title("Lumera test");
    window->decorations(false);
    window->width(static_cast<std::uint32_t>(windowWidth()));
    window->height(static_cast<std::uint32_t>(windowHeight()));
    window->create();
    // Set after create, so sizes reported during creation do not reach reshape.
    window->resizeHandler(
        [this](std::int32_t width, std::int32_t height) { reshape(width, height); });
    setupGL();
    inputWriter = std::make_unique<qk::Win32InputWriter>(&gui().inputChannel(), false);
    // The hook keeps a bare pointer to the writer that inputWriter owns. It must be cleared before
    // the writer goes, as the destructor does.
    window->messageHook = [writer = inputWriter.get()](qk::zof::HWND h, qk::zof::UINT m,
                                                       qk::zof::WPARAM w, qk::zof::LPARAM l,
                                                       qk::zof::LRESULT& result) {
        return writer->handle(h, m, w, l, result);
    };
}

TopLevelWindow& TopLevelWindow::applyPropsText(std::string_view text) {
    Group::applyPropsText(text);
    return *this;
}

// A non-zero result ends the walk: if Group's properties produce one, it is returned and this
// class's own list is not visited.
int TopLevelWindow::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = Group::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

// One list shared by all TopLevelWindow objects, made on the first call.
PropertyList& TopLevelWindow::properties() {
    static PropertyList list;
    return list;
}

void TopLevelWindow::registerProperties() {
    PropertyList& l = properties();
    // A filled list means an earlier call did the work; going on would add the same properties
    // again.
    if (!l.empty()) return;
    l.add(plainProperty<std::string, TopLevelWindow>(
        "text", [](TopLevelWindow& w) { return w.text(); },
        [](TopLevelWindow& w, std::string t) { w.text(t); }));
    l.add(plainProperty<vec2i, TopLevelWindow>(
        "rootPos", [](TopLevelWindow& w) { return w.rootPos(); },
        [](TopLevelWindow& w, vec2i p) { w.rootPos(p); }));
    l.add(plainProperty<bool, TopLevelWindow>(
        "showCursor", [](TopLevelWindow& w) { return w.showCursor(); },
        [](TopLevelWindow& w, bool s) { w.showCursor(s); }));
}

std::int32_t TopLevelWindow::windowWidth() const { return truncatePixels(size().x); }

std::int32_t TopLevelWindow::windowHeight() const { return truncatePixels(size().y); }

// Reports the new size and changes nothing. Size flows the other way, from widget to native
// window, in handleExpandLayout.
void TopLevelWindow::reshape(std::int32_t width, std::int32_t height) {
    qk::errorLine(qk::format("reshape [{} {}]", width, height));
}

void TopLevelWindow::setupGL() {
    qk::errorLine("setupGL");
    const auto w = static_cast<double>(window->width());
    const auto h = static_cast<double>(window->height());
    window->useHandle().run([w, h](qk::zof::GL gl) {
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        // Passing h as the bottom and 0 as the top puts the origin at the top left with y growing
        // downwards: in a 640 by 480 window, (640, 480) is the bottom right corner.
        gl.gluOrtho2D(0, w, h, 0);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    });
}

// Keeps a plain pointer, so the frame has to live as long as this window uses it.
void TopLevelWindow::setDragHandle(WindowFrame& frame) {
    dragHandle = &frame;
    attachDragHandle(frame.handle());
}

// The handlers hold the window weakly. A shared pointer stored in a widget of the window's own
// tree would keep the window alive through itself. Once the window is gone they just return true.
void TopLevelWindow::attachDragHandle(Widget& handle) {
    const std::weak_ptr<TopLevelWindow> self =
        std::static_pointer_cast<TopLevelWindow>(sharedWidget(*this));
    handle.addHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
        const std::shared_ptr<TopLevelWindow> w = self.lock();
        return w ? w->handleHandleButton(e) : true;
    });
    handle.addHandler<MouseMoveEvent>([self](MouseMoveEvent& e) {
        const std::shared_ptr<TopLevelWindow> w = self.lock();
        return w ? w->handleHandleMove(e) : true;
    });
}

// A release ends the drag even when the pointer has left the handle, and whichever button it was;
// a press changes nothing.
bool TopLevelWindow::handleGlobalMouseButton(MouseButtonEvent& e) {
    if (e.pressed) return false;
    dragging = false;
    return true;
}

bool TopLevelWindow::handleHandleButton(MouseButtonEvent& e) {
    // Limiting this to the way down keeps one event from starting the drag twice.
    if (e.button() == 1 && e.goingDown) {
        dragging = e.pressed;
        // The table holds the window until the handler is done, whatever happens to the tree.
        gui().globalHandlers.add<MouseButtonEvent>(
            sharedWidget(*this),
            [this](MouseButtonEvent& g) { return handleGlobalMouseButton(g); });
    }
    return false;
}

// Before a drag, each move renews the offset from pointer to window corner; during one it stays
// fixed and the window follows. Window (100, 50) and pointer (130, 60) give (-30, -10), so a
// pointer dragged to (200, 90) puts the window at (170, 80).
bool TopLevelWindow::handleHandleMove(MouseMoveEvent& e) {
    // Global coordinates are needed here: a position relative to the window would shift as the
    // window itself moves.
    const vec2i pointer = pixelSize(e.globalPos);
    if (!dragging) grabOffset = window->position() - pointer;
    if (e.goingDown && dragging) {
        window->position(pointer + grabOffset);
        return false;
    }
    return true;
}

// The title lives in the native window, and the getter reads it back from there, so the two cannot
// drift apart.
TopLevelWindow& TopLevelWindow::text(const std::string& title) {
    window->title(title);
    return *this;
}

std::string TopLevelWindow::text() const { return window->title(); }

TopLevelWindow& TopLevelWindow::rootPos(vec2i position) {
    window->position(position);
    return *this;
}

vec2i TopLevelWindow::rootPos() const { return window->position(); }

TopLevelWindow& TopLevelWindow::showCursor(bool show) {
    window->showCursor(show);
    showCursor_ = show;
    return *this;
}

vec2 TopLevelWindow::desiredSize() {
    return vec2(static_cast<float>(window->width()), static_cast<float>(window->height()));
}

// On the way up, after Group has done its part, the native window is brought to the widget's size
// in whole pixels.
bool TopLevelWindow::handleExpandLayout(ExpandLayoutEvent& e) {
    const bool result = Group::handleExpandLayout(e);
    if (e.goingDown) return result;
    const std::int32_t w = windowWidth();
    const std::int32_t h = windowHeight();
    // The test keeps an unchanged layout from touching the window. Widening to 64 bits makes the
    // comparison with a signed value exact.
    if (static_cast<std::int64_t>(window->width()) != w) {
        qk::errorLine("Width changed");
        window->width(static_cast<std::uint32_t>(w));
    }
    if (static_cast<std::int64_t>(window->height()) != h) {
        qk::errorLine("Height changed");
        window->height(static_cast<std::uint32_t>(h));
    }
    return result;
}

bool TopLevelWindow::handleRender(RenderEvent& e) {
    Renderer& r = openGLRenderer(e.renderer, "TopLevelWindow");
    const qk::zof::GL gl = window->getGL();
    if (e.goingDown) {
        r.gl = gl;
        r.viewportSize = vec2i(windowWidth(), windowHeight());
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // On the way up this has to precede the flush, so that whatever the group still records is
    // drawn in the same frame.
    Group::handleRender(e);
    if (e.goingDown) return true;

    try {
        r.flush();
    } catch (...) {
        // The handle is this window's: the renderer must not keep it past the pass.
        r.gl = qk::zof::GL{};
        throw;
    }
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);
    // The handle is taken back before the pump and the swap, because the renderer holds none
    // outside a render pass.
    r.gl = qk::zof::GL{};
    window->afterUse();
    // The pump: the input writer fills the channel that the next frame's begin drains.
    window->update();
    window->swapBuffers();
    return false;
}

// FramedTopLevelWindow ----------------------------------------------------------------------

void FramedTopLevelWindow::init() {
    CustomWidgetT::init();
    setDragHandle(takeSub<WindowFrame>("frame"));
}

FramedTopLevelWindow& FramedTopLevelWindow::applyPropsText(std::string_view text) {
    CustomWidgetT::applyPropsText(text);
    return *this;
}

// Needs a drag handle to be set, as init does; before that the pointer has nothing to refer to.
WindowFrame& FramedTopLevelWindow::frame() { return *dragHandle; }

// The frame was taken out by init, so its name is answered from the kept pointer.
IWidget* FramedTopLevelWindow::getDirectSub(std::string_view name) {
    if (name == "frame") return dragHandle;
    return CustomWidgetT::getDirectSub(name);
}

// The title flows from the frame to the window. One set directly on the window lasts until the end
// of the frame, when a differing frame title replaces it. The comparison avoids setting the same
// title again.
void FramedTopLevelWindow::onFrameEnd() {
    if (dragHandle != nullptr) {
        std::string title = dragHandle->text();
        if (title != text()) text(title);
    }
    CustomWidgetT::onFrameEnd();
}

bool FramedTopLevelWindow::handleRender(RenderEvent& e) {
    const bool result = CustomWidgetT::handleRender(e);
    // Checked on the way up, after the base call. The request is passed to the frame and then
    // cleared, so one close request sets the flag once.
    if (!e.goingDown && dragHandle != nullptr && window->closeRequested()) {
        // As a click would: true while the next frame runs, cleared at its end.
        dragHandle->nativeCloseRequested = true;
        window->clearCloseRequest();
    }
    return result;
}

// GLViewport --------------------------------------------------------------------------------

GLViewport& GLViewport::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

GLViewport& GLViewport::renderingHandler(DrawingHandler h) {
    handler = std::move(h);
    return *this;
}

// Draws nothing itself: it records a direct batch that calls renderUser when the renderer flushes.
// Under any other kind of renderer it quietly records nothing, where TopLevelWindow would raise.
bool GLViewport::handleRender(RenderEvent& e) {
    if (!widgetVisible()) return false;
    // A size under a pixel would reach the handler as 0, and a projection over a range of
    // 0 is an OpenGL error: such a viewport records nothing.
    const vec2i pixels = pixelSize(size());
    if (e.goingDown && handler && dynamic_cast<Renderer*>(e.renderer) != nullptr && pixels.x > 0 &&
        pixels.y > 0) {
        GuiRenderer& r = *e.renderer;
        // The batch may outlive the viewport (a flush that raised keeps its batches).
        const std::weak_ptr<GLViewport> self =
            std::static_pointer_cast<GLViewport>(sharedWidget(*this));
        r.pushClipRect();
        // A batch takes the clip in force when it is started, so the viewport's rectangle is set
        // before direct and popped after it.
        r.clipRect(Rect(globalOffset(), globalOffset() + size()));
        r.direct([self](GuiRenderer& batchRenderer) {
            if (const std::shared_ptr<GLViewport> v = self.lock()) v->renderUser(batchRenderer);
        });
        r.popClipRect();
    }
    return true;
}

// Runs during the flush, not the tree walk. The handler and size are read at that moment, so a
// handler replaced since recording is the one called, and an emptied one is skipped.
void GLViewport::renderUser(GuiRenderer& r) {
    Renderer& gr = openGLRenderer(&r, "GLViewport");
    beginUserGL(gr);
    try {
        if (handler) handler(pixelSize(size()), gr.gl);
    } catch (...) {
        // Both ways out restore the state; otherwise later batches would be drawn with the
        // handler's matrices and switches.
        endUserGL(gr);
        throw;
    }
    endUserGL(gr);
}

// Gives the handler identity matrices, white as the colour, and texturing and blending off.
// Matrices are pushed apart from the attributes because PushAttrib does not save their contents.
void GLViewport::beginUserGL(Renderer& r) {
    const qk::zof::GL gl = r.gl;
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.PushAttrib(0xFFFFF);
    // Client array switches are not covered by PushAttrib, so PopAttrib will not turn them back
    // on; code drawing with arrays afterwards must enable them itself.
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_BLEND);
    gl.Color3f(1, 1, 1);
}

// Undoes beginUserGL in reverse. PopMatrix works on the stack of the current mode, so the mode is
// set before each pop; a handler must balance its own pushes and pops. Modelview is left current,
// as setupGL leaves it.
void GLViewport::endUserGL(Renderer& r) {
    const qk::zof::GL gl = r.gl;
    gl.PopAttrib();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
}

GLViewport& retrieveGLViewport(std::string_view name, std::int32_t index,
                               std::source_location where) {
    return gui().retrieveWidget<GLViewport>(name, index, where);
}

// Start-up ----------------------------------------------------------------------------------

void registerGLWidgets() {
    TopLevelWindow::registerProperties();
    registerWidgetType("TopLevelWindow", widgetCreator<TopLevelWindow>());
    registerWidgetType("FramedTopLevelWindow", widgetCreator<FramedTopLevelWindow>());
    registerWidgetType("GLViewport", widgetCreator<GLViewport>());
}

}  // namespace qk::lumera
