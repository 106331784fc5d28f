#pragma once
// The widgets of the OpenGL back end: the top-level window, which stands for one native
// window with its OpenGL context, and the GL viewport, in which user code draws with OpenGL
// directly.
//
// A TopLevelWindow is the root of a GUI tree. It owns its GLWindow, created with the widget,
// and the input writer that turns the window's key and mouse messages into records on the
// GUI context's input channel. Every frame it sets the native size to its laid-out size, and
// every render pass of its tree runs between its two passes: on the way down it hands its
// OpenGL handle and pixel size to the OpenGL Renderer and clears; on the way up it flushes
// the renderer, resets OpenGL state, pumps the native messages and swaps buffers. A
// FramedTopLevelWindow is one built from its configuration definition, whose WindowFrame
// shows the title and drags the native window; the frame is an inner widget the composite
// owns, the window's dragHandle a plain pointer to it.
//
// A GLViewport records a user-drawing batch clipped to its rectangle; when the renderer
// flushes it, the viewport saves OpenGL's state, calls its handler with its pixel size and
// the OpenGL handle, and restores the state, also when the handler raises.
//
//   GLViewport& view = retrieveGLViewport("glview");
//   view.renderingHandler([](vec2i size, qk::zof::GL gl) { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Event.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"
#include "qk/zof/Common.hpp"

namespace qk {
class Win32InputWriter;
}

namespace qk::zof {
class GLWindow;
}

namespace qk::lumera {

class GuiRenderer;
class Renderer;
class WindowFrame;

// A size component in whole pixels, truncated toward zero; no number gives 0 and one beyond
// the 32-bit range its end.
std::int32_t truncatePixels(float v) noexcept;

class TopLevelWindow : public Group {
public:
    // The size becomes the minimal size and the layout a bin; init() creates the native
    // window at that size.
    TopLevelWindow();
    // Unhooks the writer and the resize handler before the native window goes.
    ~TopLevelWindow() override;

    std::string_view widgetTypeName() const override { return "TopLevelWindow"; }
    TopLevelWindow& applyPropsText(std::string_view text) override;
    int iterProperties(const PropertyVisitor& visitor) override;
    // The class's own properties, filled by registerProperties.
    static PropertyList& properties();
    // Run once from the toolkit's start-up; running it again changes nothing.
    static void registerProperties();

    // The laid-out size in whole pixels.
    virtual std::int32_t windowWidth() const;
    virtual std::int32_t windowHeight() const;
    // The native window's resize handler: one trace line, nothing else.
    virtual void reshape(std::int32_t width, std::int32_t height);
    // A window-pixel projection with y downwards, for the native window's size.
    virtual void setupGL();
    // The frame whose handle drags the native window: attachDragHandle on its handle.
    virtual void setDragHandle(WindowFrame& frame);
    // Enters the drag handlers in handle's handler table. The handlers hold the window
    // weakly, so a handle that outlives it stops dragging.
    virtual void attachDragHandle(Widget& handle);
    // Ends the drag at the next release of any button.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    virtual bool handleHandleButton(MouseButtonEvent& e);
    virtual bool handleHandleMove(MouseMoveEvent& e);

    // "text": the native title.
    virtual TopLevelWindow& text(const std::string& title);
    virtual std::string text() const;
    // "rootPos": the native window's position on the screen.
    virtual TopLevelWindow& rootPos(vec2i position);
    virtual vec2i rootPos() const;
    // "showCursor": the cursor over the window; the system is called only on a change.
    virtual TopLevelWindow& showCursor(bool show);
    virtual bool showCursor() const { return showCursor_; }

    vec2 minSize() override { return vec2(80, 60); }
    // The native window's size.
    vec2 desiredSize() override;
    // After the children are placed, the native size follows the laid-out one.
    bool handleExpandLayout(ExpandLayoutEvent& e) override;
    // Raises LumeraException for a renderer that is not the OpenGL one.
    bool handleRender(RenderEvent& e) override;

    std::unique_ptr<qk::zof::GLWindow> window;
    bool showCursor_ = true;  // the last value written to "showCursor"
    WindowFrame* dragHandle = nullptr;
    bool dragging = false;
    // The native position minus the pointer's screen position, taken while no drag runs.
    vec2i grabOffset{0, 0};

protected:
    // Creates the native window, sets up its projection and hooks the input writer in.
    void init() override;

    std::unique_ptr<qk::Win32InputWriter> inputWriter;
};

// A top-level window whose title bar is GUI: the native window has no decorations, and the
// WindowFrame that its definition exposes as "frame" shows the title and drags the window.
// The frame leaves the named sub-widgets (the window alone holds it, and the frame cycle
// does not empty it) but "frame" still reaches it in paths such as "frame.closeClicked".
//
// The frame's title governs the native title from the end of every frame. A close from the
// window manager reads as a click of the frame's close button, in the frame after the render
// that received it.
class FramedTopLevelWindow : public CustomWidgetT<TopLevelWindow> {
public:
    std::string_view widgetTypeName() const override { return "FramedTopLevelWindow"; }
    FramedTopLevelWindow& applyPropsText(std::string_view text) override;

    virtual WindowFrame& frame();
    IWidget* getDirectSub(std::string_view name) override;
    // The frame's title to the native one when they differ, then the base behaviour.
    void onFrameEnd() override;
    // The window's pass; on the way up, after the pump, a native close goes to the frame.
    bool handleRender(RenderEvent& e) override;

protected:
    // The composite's inner widgets, then the frame: a definition without a WindowFrame
    // "frame" raises LumeraException naming both.
    void init() override;
};

class GLViewport : public Widget {
public:
    // Called with the widget's size in whole pixels and the OpenGL handle of the window.
    using DrawingHandler = std::function<void(vec2i size, qk::zof::GL gl)>;

    std::string_view widgetTypeName() const override { return "GLViewport"; }
    GLViewport& applyPropsText(std::string_view text) override;

    // Replaces the handler.
    virtual GLViewport& renderingHandler(DrawingHandler h);
    // The recorded batch's body: the handler between beginUserGL and endUserGL.
    virtual void renderUser(GuiRenderer& r);
    // Saves both matrices and every attribute group, and leaves identity matrices, opaque
    // white and no texturing, blending or client arrays for the handler.
    virtual void beginUserGL(Renderer& r);
    virtual void endUserGL(Renderer& r);
    // Records the batch on the way down when there is a handler, the OpenGL renderer and at
    // least a pixel in each dimension. Draws nothing of its own.
    bool handleRender(RenderEvent& e) override;

    DrawingHandler handler;
};

// The viewport of node name in the current scope (with a name the index is not used), or of
// the caller's unnamed node with that index; created on first retrieval.
GLViewport& retrieveGLViewport(std::string_view name = {}, std::int32_t index = -1,
                               std::source_location where = std::source_location::current());

// Start-up: the window's properties, then the factories of the back end's widgets.
void registerGLWidgets();

}  // namespace qk::lumera
