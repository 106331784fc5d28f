#pragma once
// A graphics back end for tests: it draws nothing and writes down every call it gets, in
// order. Like the OpenGL renderer it is the GuiRenderer, the FontRenderer and the
// TextureMngr of its own IconCache in one, so widget drawing, text and icon-cache uploads all
// land in the one log.
//
// Calls are recorded as plain values into vectors; a test that must show a warm path
// allocates nothing reserves them first. Beside the log it keeps the views tests read most:
// the emitted vertices with the state they were drawn in, the blend changes, the styles set,
// the textures made and the bytes uploaded into them.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qk/lumera/FontRenderer.hpp"
#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/IconCache.hpp"
#include "qk/lumera/Texture.hpp"

namespace qk::lumera::test {

// A texture the renderer made: its pixels, RGBA row after row, as made and as uploaded.
struct RecordedTexture final : Texture {
    vec2i size;
    vec4 fill;
    std::vector<std::uint8_t> pixels;
};

enum class Op : std::uint8_t {
    Offset,
    Translate,
    Color,
    Shape,
    Point,
    Line,
    Rect,
    HandleWidget,
    Direct,
    Style,
    Flush,
    ResetDrawState,
    SetTexture,
    DisableTexturing,
    TexCoord,
    Vertex,
    BlendMode,
    ClipRect,
    SetClipRect,
    PushClipRect,
    PopClipRect,
    ResetClipping,
    CreateTexture,
    UpdateTexture,
};

// The operation's name as the interfaces spell it ("pushClipRect").
const char* opName(Op op);

// One call. Each operation fills the fields it has; the others keep their defaults.
struct Call {
    Op op = Op::Flush;
    // The widget being drawn: the last one handed to handleWidget, null before any.
    const Widget* widget = nullptr;
    vec2 p{0, 0};            // offset, translation, shape size, point, line start, texCoord, vertex
    vec2 q{0, 0};            // line end
    vec4 color{0, 0, 0, 0};  // colour; the fill of a new texture
    float number = 0;        // point size, line width
    // rect's and clipRect's argument, the clip after a push, pop or reset, the clip a direct
    // call runs under.
    Rect rect;
    const void* object = nullptr;  // the shape, style, widget or texture concerned
    vec2i origin{0, 0};            // texture block corner
    vec2i size{0, 0};              // texture and texture block size
    BlendingMode blend = BlendingMode::Normal;
};

// A corner of a quad with the state it was emitted in.
struct EmittedVertex {
    vec2 position, texCoord;
    vec4 color;
    Texture* texture;
    BlendingMode blend;
};

struct Upload {
    Texture* texture;
    vec2i origin, size;
    std::vector<std::uint8_t> bytes;
};

class RecordingRenderer final : public GuiRenderer, public FontRenderer, public TextureMngr {
public:
    RecordingRenderer();
    RecordingRenderer(const RecordingRenderer&) = delete;
    RecordingRenderer& operator=(const RecordingRenderer&) = delete;

    // GuiRenderer: the state it keeps stays its own; every change is logged.
    void offset(vec2 o) override;
    vec2 offset() const override { return GuiRenderer::offset(); }
    void translate(vec2 d) override;
    void clipRect(const Rect& r) override;
    void resetClipping() override;
    void pushClipRect() override;
    void popClipRect() override;
    void setClipRect(const Rect& r) override;

    void color(vec4 c) override;
    void shape(const Shape& s, vec2 size) override;
    void point(vec2 p, float size) override;
    void line(vec2 a, vec2 b, float width) override;
    void rect(const Rect& r) override;
    // Answers true for the widgets in claimed.
    bool handleWidget(Widget& w) override;
    // Kept with the clip of the moment and run by flush, in order, under that clip.
    void direct(DirectFn fn) override;
    void style(const Style* s) override;
    void flush() override;
    // No texture, the current style's colour (white without one), normal blending.
    void resetDrawState() override;
    void setTexture(Texture* t) override;
    void disableTexturing() override;
    void texCoord(vec2 tc) override;
    void vertex(vec2 p) override;
    IconCache& iconCache() override { return cache; }

    // FontRenderer.
    void setBlendMode(BlendingMode mode) override;

    // TextureMngr: the textures are the renderer's; uploads also write their pixels.
    Texture* createTexture(vec2i size, vec4 fill) override;
    void updateTexture(Texture* texture, vec2i origin, vec2i size,
                       const std::uint8_t* rgba) override;

    std::size_t clipDepth() const { return clipStack.size(); }
    // One line for a call: its name and arguments, textures by their index in textures.
    std::string describe(const Call& c) const;
    // The calls of one operation, in order.
    std::vector<Call> callsOf(Op op) const;
    // Empties the log and its views; textures, the icon cache and the state stay.
    void clearLog();

    std::vector<Call> calls;
    std::vector<EmittedVertex> vertices;
    std::vector<BlendingMode> blendChanges;
    std::vector<const Style*> styles;
    std::vector<std::unique_ptr<RecordedTexture>> textures;
    std::vector<Upload> uploads;
    // Widgets whose drawing the renderer takes over (handleWidget answers true).
    std::vector<const Widget*> claimed;

    // The current vertex state.
    Texture* texture = nullptr;
    BlendingMode blend = BlendingMode::Normal;
    vec2 tcoord{0, 0};
    vec4 colour{1, 1, 1, 1};
    const Style* currentStyle = nullptr;
    const Widget* drawing = nullptr;

    IconCache cache;

private:
    Call& log(Op op);

    std::vector<std::pair<DirectFn, Rect>> pending;
};

// Makes a font renderer the current one for a scope.
class CurrentFontRenderer {
public:
    explicit CurrentFontRenderer(FontRenderer* r) : previous_(currentFontRenderer()) {
        setCurrentFontRenderer(r);
    }
    ~CurrentFontRenderer() { setCurrentFontRenderer(previous_); }
    CurrentFontRenderer(const CurrentFontRenderer&) = delete;
    CurrentFontRenderer& operator=(const CurrentFontRenderer&) = delete;

private:
    FontRenderer* previous_;
};

}  // namespace qk::lumera::test
