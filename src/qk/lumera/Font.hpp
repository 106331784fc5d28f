#pragma once
// Text as textured quads. A Font opens its face with FreeType from the whole file held in
// memory, renders glyphs on demand into RGBA bitmaps with sub-pixel anti-aliasing and a filter
// of its own, places each glyph once in the icon cache and draws text through the current
// font renderer, one quad per glyph. FontMngr keeps one Font per face file and pixel size.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

struct FT_FaceRec_;

namespace dynload {
struct GenericLoader;
}

namespace qk::lumera {

class IconCache;
class Texture;
class VfsFolder;
class DiskFolder;

// FreeType could not start, or could not open or size a face; the message names the file.
QK_DECLARE_EXCEPTION(FontException, LumeraException, "qk.lumera.Font.FontException");

enum class FontAntialiasing : std::int32_t {
    Monochrome = 0,
    Grayscale = 1,
    SubpixelRgb = 2,
    SubpixelBgr = 3
};

enum class LCDFilter : std::int32_t {
    Library = 0,  // FreeType's default LCD filter
    Builtin = 1,  // FreeType's filtering off, ours instead
    NoFilter = 2,
};

struct Glyph {
    vec2 tcMin, tcMax;  // box in the cache page; NaN until uploaded
    Texture* texture = nullptr;
    const IconCache* cache = nullptr;  // the cache holding texture, which may go before the font
    int width = 0, height = 0;
    int bearingX = 0,
        bearingY = 0;  // bitmap's left column from the pen, top row above the baseline
    int advanceX = 0, advanceY = 0;
    std::uint32_t index = 0;           // FreeType glyph index
    std::vector<std::uint8_t> pixels;  // RGBA, top row first; released after the upload
};

// The view printClipped measures against when the current renderer does not know the size of
// the window it draws into.
inline int viewWidth = 800;
inline int viewHeight = 600;

class Font {
public:
    enum class PrintResult : std::int32_t {
        Printed = 0,
        RightOfView = 1,
        BelowView = 3,
        AboveView = 4
    };

    // Called with the character's index in the text (its first byte for UTF-8), the
    // character, the pen position relative to the start, and the glyph.
    using GlyphSink = std::function<void(std::size_t index, char32_t c, vec2i pen, Glyph& g)>;

    // Reads the whole file through the folder and opens its first face at a pixel size.
    // FreeType must have been started (FontMngr does it).
    Font(VfsFolder& folder, const std::string& face, int size);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    virtual int size() const { return size_; }
    virtual int lineSkip() const { return height + extraSpacing; }
    virtual int ascender() const { return ascender_; }
    virtual int descender() const { return descender_; }
    // Extra line spacing as a fraction of the size.
    virtual void setLineSpacing(float factor);
    // Normal blending and one degenerate quad, which ends the sub-pixel text state.
    virtual void emitBlendReset();
    // False, and the library's filter assumed, when FreeType has no LCD filter entry point.
    virtual bool setLcdFilter(LCDFilter f);

    // The glyph record of a character with its FreeType index, loaded on first use; -1 when
    // FreeType cannot load it (it is tried again next time).
    int glyph(char32_t c, std::uint32_t ftIndex);

    void iterGlyphs(std::string_view utf8, const GlyphSink& sink);
    void iterGlyphs(std::u32string_view text, const GlyphSink& sink);
    // The pen position after the last glyph.
    int textWidth(std::string_view utf8);
    int textWidth(std::u32string_view text);

    // Draws text with its top-left corner at position (window pixels; the baseline is size
    // pixels further down), in the renderer's current colour.
    void print(vec2 position, std::string_view utf8);
    void print(vec2 position, std::u32string_view text);
    // Prints unless the line lies outside the view (the current renderer's window), then moves
    // position down one line.
    PrintResult printClipped(std::string_view utf8, vec2& position);
    PrintResult printClipped(std::u32string_view text, vec2& position);

    int height = 0;
    int extraSpacing = 0;
    LCDFilter lcdFilter = LCDFilter::Builtin;
    FT_FaceRec_* face = nullptr;
    std::vector<std::uint8_t> fileData;  // must outlive the face
    std::map<char32_t, int> glyphMap;    // characters from 128 on
    std::array<int, 128> directGlyphs;
    std::vector<Glyph> glyphs;
    FontAntialiasing antialiasing = FontAntialiasing::SubpixelRgb;

private:
    // The iteration with the sink inlined, so that measuring and printing cached glyphs
    // allocate nothing.
    template <class Next, class Sink>
    void iterate(Next next, Sink&& sink);
    template <class Sink>
    void forEachGlyph(std::string_view text, Sink&& sink);
    template <class Sink>
    void forEachGlyph(std::u32string_view text, Sink&& sink);
    template <class Text>
    int widthOf(Text text);
    template <class Text>
    void printText(vec2 position, Text text);
    int loadGlyph(std::uint32_t index);
    // The glyph's bitmap as FreeType renders it now, cropped; false when it cannot load.
    bool render(Glyph& g);
    void rasterize(Glyph& g);
    void monochromeSpill(Glyph& g);
    void upload(Glyph& g);

    std::string name_;
    int size_ = 0;
    int ascender_ = 0;
    int descender_ = 0;
};

using PrintResult = Font::PrintResult;

struct FontKey {
    std::string face;
    int size = 0;

    // By size, then by face.
    friend bool operator<(const FontKey& a, const FontKey& b) {
        if (a.size != b.size) return a.size < b.size;
        return a.face < b.face;
    }
    friend bool operator==(const FontKey&, const FontKey&) = default;
    std::size_t hash() const noexcept {
        return std::hash<std::string>{}(face) + static_cast<std::size_t>(size);
    }
};

class FontMngr {
public:
    // Reads faces through folder; without one, from the working directory.
    explicit FontMngr(VfsFolder* folder = nullptr);
    ~FontMngr();

    // The cached font, made on first request. Starts FreeType on first use.
    Font& getFont(const std::string& face, int size);
    void useVfs(VfsFolder* folder);
    // Drops every cached font, while FreeType is still loaded (the module's finaliser).
    void clear();
    // Forgets every glyph placed in a cache that is going away; such glyphs render again and
    // go into the next cache they are drawn with.
    void forgetGlyphsIn(const IconCache& cache) noexcept;

private:
    friend void forgetGlyphsInAny(const IconCache& cache) noexcept;
    std::unique_ptr<DiskFolder> disk_;
    VfsFolder* folder_;
    std::map<FontKey, std::unique_ptr<Font>> cache_;
    FontMngr* nextLive_ = nullptr;  // the managers alive, for forgetGlyphsInAny
};

// The program's font manager, made on first use; it reads faces through the GUI context's
// virtual folder (gui().vfs()).
FontMngr& fontMngr();

// forgetGlyphsIn on every font manager alive; an icon cache calls it as it goes.
void forgetGlyphsInAny(const IconCache& cache) noexcept;

// Loads FreeType and initialises it, once.
void startFreeType();
// Loads the FreeType library of a loader record (the program's unless given) and binds it.
// Entry points the fonts never call may be missing; a missing one they call raises
// SharedLibProcLoadException naming it. Does nothing once loaded.
void loadFreeType();
void loadFreeType(dynload::GenericLoader& record);
// The missing-entry rule of that load: true (acceptable) for all but the entry points the
// fonts call, of which only FT_Library_SetLcdFilter is optional.
bool fontsCanDoWithout(std::string_view libName, std::string_view procName);

// The rasteriser's work on bytes, apart from FreeType.
namespace detail {

// A rendered bitmap as FreeType hands it over: rows of pitch bytes, the top row first for a
// positive pitch and last for a negative one. The width counts the bitmap's own units:
// pixels, or sub-pixels for the LCD modes.
struct Coverage {
    const std::uint8_t* buffer = nullptr;
    int width = 0;
    int rows = 0;
    int pitch = 0;

    const std::uint8_t* row(int y) const {
        const int from = pitch >= 0 ? y : rows - 1 - y;
        return buffer + static_cast<std::ptrdiff_t>(from) * (pitch >= 0 ? pitch : -pitch);
    }
};

// Fills the glyph's bitmap, size and bearings from a bitmap rendered in mode whose top-left
// pixel lies at (left, top) from the pen. The built-in filter (builtinFilter, sub-pixel modes
// only) adds a spill column on each side.
void convertBitmap(Glyph& g, const Coverage& bm, int left, int top, FontAntialiasing mode,
                   bool builtinFilter);
// Sharpens a filtered glyph with its monochrome rendering: a quarter of full coverage where
// that has ink one column to the left, inside the spill columns; then every pixel is boosted.
void addMonochromeSpill(Glyph& g, const Coverage& mono);
// Cuts the bitmap to the box of pixels with any colour (alpha does not count), moving the
// bearings with it. A glyph without ink keeps its bitmap.
void cropToInk(Glyph& g);
// The glyph drawn for a character the face lacks: a framed box with a block in its middle,
// size pixels square.
Glyph boxGlyph(int size);
// Scales the three colour bytes by k, no further than the largest reaching 255.
void boostPixel(std::uint8_t* rgb, float k) noexcept;
// One sub-pixel of the built-in LCD filter from the five coverage bytes centred on it;
// at most 191, leaving head-room for the monochrome sharpening.
std::uint8_t lcdFilterValue(float t0, float t1, float t2, float t3, float t4) noexcept;

}  // namespace detail

}  // namespace qk::lumera
