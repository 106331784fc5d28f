#pragma once
// The multi-line source-code editor. Text, styling, scrolling, caret and selection all live in
// the outside editing component (qk/lumera/Orvo.hpp); the widget sets it up with a dark colour
// scheme and the D lexer, turns keyboard, mouse, focus and time events into its calls, and
// lets it paint itself through the GUI renderer while the widget is drawn. There is no native
// window: the component draws only through the surface callbacks.
//
// LumeraEditor and LumeraSurface are the host objects the component calls back into. The
// binding owns them (the component keeps pointers to them until the library is unloaded): an
// editor stays in the live editor list for the rest of the program, and a surface the
// component releases goes back to the pool, to be handed out again, never freed.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "qk/core/Clock.hpp"
#include "qk/lumera/Orvo.hpp"
#include "qk/lumera/Shape.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/widgets/KeyRepeat.hpp"

namespace qk::lumera {

class Font;

class LumeraEditor : public OrvoEditor {
public:
    // A new editor with its component editor, buffered drawing off and UTF-8 set; the binding
    // keeps it. The component must be loaded.
    static LumeraEditor& create();

    OrvoRect clientRectangle() override { return OrvoRect{0, 0, clientWidth, clientHeight}; }
    void setMouseCapture(bool captured) override { mouseCaptured = captured; }
    bool hasMouseCapture() override { return mouseCaptured; }

    // Appends to, or removes from, the live editor list; removal clears the links.
    virtual void linkInstance();
    virtual void unlinkInstance();

    static LumeraEditor* first() noexcept;
    static LumeraEditor* last() noexcept;
    // The class-wide lock: it guards both live lists.
    static std::recursive_mutex& classLock() noexcept { return liveListLock(); }

    LumeraEditor* prev = nullptr;
    LumeraEditor* next = nullptr;
    bool mouseCaptured = false;
    std::int32_t clientWidth = 0;  // written by the widget before each paint
    std::int32_t clientHeight = 0;

protected:
    LumeraEditor();
};

class LumeraSurface final : public OrvoSurface {
public:
    // The first pooled surface with its fields reset, or a new one; linked, with a component
    // surface when withNative.
    static LumeraSurface* allocate(bool withNative);
    // The free surfaces, first to be handed out first.
    static LumeraSurface* poolHead() noexcept;
    static std::recursive_mutex& classLock() noexcept;

    void createNativeSurface() override;
    void release() override;
    virtual void returnToPool();

    void fillRectangle(OrvoRect rect, OrvoColour colour) override;
    void alphaRectangle(OrvoRect rect, OrvoColour fill, std::int32_t fillAlpha) override;
    void drawTextOpaque(OrvoRect rect, std::int32_t baselineY, const char* text,
                        std::int32_t length, OrvoColour fore, OrvoColour back) override;
    void drawTextTransparent(OrvoRect rect, std::int32_t baselineY, const char* text,
                             std::int32_t length, OrvoColour fore) override;
    void measureWidths(const char* text, std::int32_t length, std::int32_t* positions) override;
    std::int32_t textWidth(const char* text, std::int32_t length) override;
    // Ascent is the ascender less the descent, descent minus the descender, and height the
    // ascender: a line is height + descent tall, its baseline height below its top.
    std::int32_t ascent() override;
    std::int32_t descent() override;
    std::int32_t height() override;
    void setClip(OrvoRect rect) override;

    // 0xRRGGBB as red, green, blue in 0 .. 1.
    static void colourToRgb(OrvoColour c, float& r, float& g, float& b) noexcept;
    static vec4 colourOf(OrvoColour c, float alpha = 1.0f) noexcept;
    // The editor font, whatever the component asked for: "verdana.ttf" at 11 pixels.
    static Font& fontForSize();
    LumeraSurface* poolNext = nullptr;
    Rect clipRect = noClipRect;

private:
    LumeraSurface();
    // Runs action with the renderer's clip narrowed to clipRect, restored after.
    template <class F>
    void withClip(GuiRenderer& r, F&& action);
    // Back to the values of a new surface, for reuse from the pool.
    void reset() noexcept;
    void printAt(GuiRenderer& r, OrvoRect rect, std::int32_t baselineY, const char* text,
                 std::int32_t length);
};

class CodeEditor : public Widget {
public:
    static constexpr std::uint32_t noCharacter = 0xFFFF;

    // Loads and binds the component (raising the loader's error when that fails), creates the
    // editor and its surface and sets them up. Time stamps of mouse events count from here on
    // clock, which must outlive the widget.
    explicit CodeEditor(qk::Clock& clock = qk::systemClock());

    CodeEditor& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "CodeEditor"; }
    void render(GuiRenderer& r) override;
    // On the way up: the component's tick and the key repeat, then the style time.
    bool handleTimeUpdate(TimeUpdateEvent& e) override;

    // The four text operations.
    virtual void insertText(std::int32_t position, std::string_view text);
    virtual void setText(std::string_view text);
    virtual std::string getText();
    // Line numbers count from 0.
    virtual void gotoLine(std::int32_t line);

    virtual void setupStyles();
    // The component's key code of a key symbol, 0 for keys it does not map.
    virtual std::int32_t translateKey(const RepeatKey& key);
    // One key's work, a press or a repeat: the component's command for the fourteen mapped
    // keys, else the key's character as UTF-8, a byte at a time.
    virtual void keyDown(const RepeatKey& key);

    virtual bool handleKeyboard(KeyboardEvent& e);
    virtual bool handleMouseButton(MouseButtonEvent& e);
    virtual bool handleMouseMove(MouseMoveEvent& e);
    virtual bool handleGainFocus(GainFocusEvent& e);
    virtual bool handleLoseFocus(LoseFocusEvent& e);
    virtual void tick(float dt);

    // Milliseconds since the widget was made, as the component's time stamps count.
    std::uint32_t timeStamp() const;
    // The lock held around painting.
    static std::recursive_mutex& classLock() noexcept;

    LumeraEditor* editor = nullptr;
    LumeraSurface* surface = nullptr;
    std::uint64_t clockStart = 0;
    KeyRepeat repeat;
    // Whether the global handler that brings releases outside the widget is installed.
    bool releaseHandlerInstalled = false;

protected:
    // Handlers, then the styles (a virtual call, so not from the constructor).
    void init() override;

private:
    // Sends text as a zero-terminated copy; nothing when the copy cannot be made.
    void sendText(std::uint32_t message, std::uintptr_t wParam, std::string_view text);
    void installReleaseHandler();
    // The left release the global handler saw; true when it went to the component.
    bool handleGlobalRelease(MouseButtonEvent& e);

    qk::Clock* clock_;
};

}  // namespace qk::lumera
