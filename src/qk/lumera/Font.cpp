/*
 * Runs text through one loop, iterate, which takes characters in turn, applies kerning, finds or
 * renders the glyph record and hands it with its pen position to a sink; measuring and drawing
 * differ in that sink. A record starts with pixels and no texture; the first draw uploads and
 * frees the pixels, and a cache that goes away clears the texture, so the next draw renders again.
 * The fonts share one FreeType library, so startFreeType must succeed before a Font is built. A
 * face has a single glyph slot which the next load overwrites, so its bitmap is converted before
 * anything else is loaded.
 */
#include "qk/lumera/Font.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dynload/freetype/ft.hpp"
#include "qk/core/Format.hpp"
#include "qk/lumera/Config.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/FontRenderer.hpp"
#include "qk/lumera/IconCache.hpp"
#include "qk/lumera/Vfs.hpp"

namespace qk::lumera {

namespace ft = dynload::freetype;

namespace {

// Null until startFreeType has succeeded, which the Font constructor tests. Settings made on it,
// such as the LCD filter, hold for the faces of every font.
FT_Library library = nullptr;

// 26.6 fixed point to pixels, rounding toward minus infinity.
int floorPixels(FT_Pos v) { return static_cast<int>(v >= 0 ? v / 64 : -((-v + 63) / 64)); }

// Both sub-pixel orders render in the same LCD mode; convertBitmap swaps the outer bytes for BGR
// afterwards.
FT_Render_Mode renderMode(FontAntialiasing a) {
    switch (a) {
        case FontAntialiasing::Monochrome:
            return FT_RENDER_MODE_MONO;
        case FontAntialiasing::Grayscale:
            return FT_RENDER_MODE_NORMAL;
        case FontAntialiasing::SubpixelRgb:
        case FontAntialiasing::SubpixelBgr:
            break;
    }
    return FT_RENDER_MODE_LCD;
}

bool isSubpixel(FontAntialiasing a) {
    return a == FontAntialiasing::SubpixelRgb || a == FontAntialiasing::SubpixelBgr;
}

// The limits are tested before the cast because converting a float outside the byte's range is
// undefined.
std::uint8_t clampRound(float v) {
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(std::nearbyint(v));
}

// Loads a glyph and takes (and drops) a copy of it, which is how a load is confirmed.
bool loadChecked(FT_Face face, std::uint32_t index, FT_Int32 flags) {
    // The load leaves its result in face->glyph, replacing what the slot held. Callers go on to
    // render from that slot, so the copy below serves only as the check.
    if (ft::FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_Glyph copy = nullptr;
    const FT_Error err = ft::FT_Get_Glyph(face->glyph, &copy);
    if (copy) ft::FT_Done_Glyph(copy);
    return err == 0;
}

// A glyph far larger than its font (a broken or hostile face) would cost its area in memory
// and time several times over; one more than 16 times the size (at least 256 pixels) across
// cannot render.
bool renderable(FT_GlyphSlot slot, int size) {
    // Starts from the metrics, in 26.6 units, and takes the control box instead for an outline:
    // that box holds all control points, so it is never smaller than the ink. Its entry point is
    // tested because fontsCanDoWithout lets it be missing.
    FT_BBox box{0, 0, slot->metrics.width, slot->metrics.height};
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && ft::FT_Outline_Get_CBox)
        ft::FT_Outline_Get_CBox(&slot->outline, &box);
    // In 26.6 units too: size 12 counts as 16, giving 16 * 16 = 256 pixels or 16384 units; size 40
    // gives 640 pixels or 40960 units.
    const FT_Pos limit = static_cast<FT_Pos>(std::max(size, 16)) * 16 * 64;
    return box.xMax - box.xMin <= limit && box.yMax - box.yMin <= limit;
}

// A view without a copy: it is good only until the face's slot is loaded or rendered again.
detail::Coverage coverageOf(const FT_Bitmap& bm) {
    return detail::Coverage{bm.buffer, static_cast<int>(bm.width), static_cast<int>(bm.rows),
                            bm.pitch};
}

}  // namespace

namespace detail {

// One factor for the three bytes keeps the hue. With k = 1.2, (100, 200, 50) becomes (120, 240,
// 60); (250, 125, 0) is held to 255 / 250 = 1.02 and becomes (255, 127, 0).
void boostPixel(std::uint8_t* rgb, float k) noexcept {
    const int largest = std::max({rgb[0], rgb[1], rgb[2]});
    // Black stays black, and would divide by zero below.
    if (largest == 0) return;
    const double factor = std::min(static_cast<double>(k), 255.0 / largest);
    // The nudge keeps products that are whole numbers in exact arithmetic from truncating
    // one below.
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<std::uint8_t>(std::min(255.0, rgb[i] * factor + 1e-9));
}

// The five weights sum to 1, so full coverage gives 0.55 + 0.2 = 0.75 of 255, rounded to 191. A
// single lit sub-pixel of 255 gives 101 at its own place, 34 beside it and 11 two away.
std::uint8_t lcdFilterValue(float t0, float t1, float t2, float t3, float t4) noexcept {
    const float v =
        0.55f * (0.08f * t0 + 0.24f * t1 + 0.36f * t2 + 0.24f * t3 + 0.08f * t4) + 0.2f * t2;
    return clampRound(v);
}

// bm must have the layout that mode implies, since rows are read by mode alone; rasterize compares
// the pixel mode before calling.
void convertBitmap(Glyph& g, const Coverage& bm, int left, int top, FontAntialiasing mode,
                   bool builtinFilter) {
    const bool subpixel = isSubpixel(mode);
    const bool builtin = subpixel && builtinFilter;
    g.bearingX = left;
    g.bearingY = top;
    // An LCD bitmap counts three sub-pixels to a pixel: a width of 30 is 10 pixels, or 12 once the
    // spill columns are added.
    int w = subpixel ? bm.width / 3 : bm.width;
    const int h = bm.rows;
    if (builtin) {
        // One spill column on each side for the filter's reach.
        w += 2;
        // The added left column would push the ink one pixel right; moving the bearing left keeps
        // it in place.
        g.bearingX -= 1;
    }
    g.width = w;
    g.height = h;
    // Drops whatever pixels the glyph held. The casts come before the products so that these are
    // not computed in int.
    g.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);

    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = bm.row(y);
        // The coverage byte k of the row, 0 outside the bitmap.
        const auto t = [&](int k) -> float {
            // The test is needed for the filter, which reaches from byte -5 in the left spill
            // column to bm.width + 4 in the right one.
            return k >= 0 && k < bm.width ? static_cast<float>(row[k]) : 0.0f;
        };
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &g.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[3] = 255;
            switch (mode) {
                case FontAntialiasing::Monochrome: {
                    // One bit per pixel, highest bit first: x = 10 is bit 5 of byte 1.
                    const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                    p[0] = p[1] = p[2] = set ? 255 : 0;
                    break;
                }
                case FontAntialiasing::Grayscale:
                    p[0] = p[1] = p[2] = row[x];
                    boostPixel(p, 1.2f);
                    break;
                case FontAntialiasing::SubpixelRgb:
                case FontAntialiasing::SubpixelBgr:
                    if (builtin) {
                        // Output pixel x is centred on sub-pixels 3x - 3 .. 3x - 1: the spill
                        // column shifts the bitmap one pixel right.
                        for (int s = 0; s < 3; ++s) {
                            // x = 1 gives c = 0, 1, 2, the bitmap's first pixel. x = 0 gives -3,
                            // -2, -1, which lie outside and get light only from the filter's reach
                            // into bytes 0 and 1.
                            const int c = 3 * x + s - 3;
                            p[s] = lcdFilterValue(t(c - 2), t(c - 1), t(c), t(c + 1), t(c + 2));
                        }
                    } else {
                        for (int s = 0; s < 3; ++s) p[s] = row[3 * x + s];
                        boostPixel(p, 1.2f);
                    }
                    // Comes last because the filter needs the sub-pixels in their left-to-right
                    // order; the swap only changes which colour byte carries which result.
                    if (mode == FontAntialiasing::SubpixelBgr) std::swap(p[0], p[2]);
                    break;
            }
        }
    }
}

void addMonochromeSpill(Glyph& g, const Coverage& mono) {
    const int w = g.width;
    const auto inked = [&](int x, int y) {
        // The monochrome bitmap is a separate rendering and may be smaller than the filtered one,
        // so positions outside it count as blank.
        if (x < 0 || y < 0 || x >= mono.width || y >= mono.rows) return false;
        return ((mono.row(y)[x / 8] >> (7 - x % 8)) & 1) != 0;
    };
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &g.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            // Column x here is column x - 1 of the monochrome bitmap, because column 0 is the
            // spill. Ink adds 255 / 4 = 63, which on the filter's largest value, 191, makes 254
            // and still fits a byte.
            const int v = x != 0 && x + 1 < w && inked(x - 1, y) ? 255 : 0;
            for (int s = 0; s < 3; ++s)
                p[s] = static_cast<std::uint8_t>(std::min(255, p[s] + v / 4));
            // Every pixel is boosted on purpose, those without monochrome ink (v = 0) too:
            // the whole filtered glyph is brightened by a tenth, not only its sharpened core.
            boostPixel(p, 1.1f);
        }
}

void cropToInk(Glyph& g) {
    // The box starts inside out, so the first inked pixel sets all four sides and x1 stays -1 when
    // there is none.
    int x0 = g.width, x1 = -1, y0 = g.height, y1 = -1;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const std::uint8_t* p = &g.pixels[(static_cast<std::size_t>(y) * g.width + x) * 4];
            if (p[0] | p[1] | p[2]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    if (x1 < 0) return;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w == g.width && h == g.height) return;
    std::vector<std::uint8_t> box(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::copy_n(&g.pixels[(static_cast<std::size_t>(y + y0) * g.width + x0) * 4],
                    static_cast<std::size_t>(w) * 4, &box[static_cast<std::size_t>(y) * w * 4]);
    g.pixels = std::move(box);
    g.width = w;
    g.height = h;
    // bearingX counts to the right and bearingY upward, hence the opposite signs: bearings (-1,
    // 12) with one empty column and two empty rows cut become (0, 10). The advance is left alone,
    // so spacing does not change.
    g.bearingX += x0;
    g.bearingY -= y0;
}

// For s = 12 the frame runs along rows and columns 1 and 10, and the block covers 4 to 8; the
// outermost ring stays transparent. Sizes 1 and 2 have no room for a frame and give a blank
// square. With bearingY = s the box stands on the baseline.
Glyph boxGlyph(int s) {
    Glyph g;
    g.index = 0;
    g.width = g.height = s;
    g.bearingX = 0;
    g.bearingY = s;
    g.advanceX = s;
    g.advanceY = 0;
    g.pixels.assign(static_cast<std::size_t>(s) * static_cast<std::size_t>(s) * 4, 0);
    for (int y = 1; y <= s - 2; ++y)
        for (int x = 1; x <= s - 2; ++x) {
            const bool frame = y == 1 || y == s - 2 || x == 1 || x == s - 2;
            const bool centre = s / 3 <= x && x <= 2 * s / 3 && s / 3 <= y && y <= 2 * s / 3;
            if (frame || centre)
                std::fill_n(g.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * s + x) * 4, 4,
                            255);
        }
    return g;
}

}  // namespace detail

bool fontsCanDoWithout(std::string_view, std::string_view procName) {
    // Everything the fonts call; FT_Done_Face runs when a font goes. FT_Library_SetLcdFilter
    // is left out: without it fonts fall back to the library's own filter.
    static constexpr std::array<std::string_view, 11> called{
        "FT_Init_FreeType",  "FT_Open_Face",   "FT_Set_Pixel_Sizes", "FT_MulFix",
        "FT_Get_Char_Index", "FT_Get_Kerning", "FT_Load_Glyph",      "FT_Get_Glyph",
        "FT_Render_Glyph",   "FT_Done_Glyph",  "FT_Done_Face"};
    // A name absent from the list is one the loader may leave unbound, whichever library it
    // belongs to.
    return std::find(called.begin(), called.end(), procName) == called.end();
}

void loadFreeType(dynload::GenericLoader& record) {
    // Must be a named object declared before the load: a temporary would be gone by the time
    // record.load() runs.
    dynload::MissingProcScope onlyUncalled(&fontsCanDoWithout);
    record.load();
}

void loadFreeType() { loadFreeType(ft::FreeType); }

void startFreeType() {
    // getFont calls this for each request, so a repeat has to cost nothing.
    if (library) return;
    loadFreeType();
    // Kept in a local so that a failed start leaves library null and the next call tries again.
    FT_Library lib = nullptr;
    if (const FT_Error err = ft::FT_Init_FreeType(&lib); err != 0 || !lib)
        throw FontException(qk::format("FreeType failed to start (error {})", err));
    library = lib;
}

Font::Font(VfsFolder& folder, const std::string& faceName, int asize) : name_(faceName) {
    // -1 marks a character not looked up yet; left unset, the array would hold arbitrary indices
    // that glyph takes for records.
    directGlyphs.fill(-1);
    if (!library) throw FontException(qk::format("FreeType is not started to open '{}'", faceName));
    // FreeType takes the size unsigned: a negative one would become a huge face.
    if (asize < 1)
        throw FontException(qk::format("Cannot set the font '{}' to {} pixels", faceName, asize));
    // FreeType reads a memory face from this buffer for as long as the face is open, without
    // copying it, so fileData must not be changed or resized afterwards.
    fileData = folder.readAll(faceName);

    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY | FT_OPEN_PARAMS;
    args.memory_base = fileData.data();
    args.memory_size = static_cast<FT_Long>(fileData.size());
    FT_Face f = nullptr;
    if (const FT_Error err = ft::FT_Open_Face(library, &args, 0, &f); err != 0 || !f)
        throw FontException(qk::format(
            "Cannot open the font '{}': not a face FreeType reads (error {})", faceName, err));
    face = f;
    // A width of 0 makes FreeType use the height for both.
    if (const FT_Error err = ft::FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(asize));
        err != 0) {
        // The destructor does not run when a constructor throws, so the face is closed here by
        // hand.
        ft::FT_Done_Face(face);
        face = nullptr;
        throw FontException(
            qk::format("Cannot set the font '{}' to {} pixels (error {})", faceName, asize, err));
    }
    size_ = asize;
    // face->height is in font units, and y_scale, a 16.16 factor, turns it into 26.6 pixels: 2400
    // units at a scale of one half give 1200, and 1200 / 64 is cut to 18.
    height = static_cast<int>(ft::FT_MulFix(face->height, face->size->metrics.y_scale) / 64);
    // Reads size_, so it has to follow that assignment.
    setLineSpacing(0);
    ascender_ = static_cast<int>(face->size->metrics.ascender / 64);
    descender_ = static_cast<int>(face->size->metrics.descender / 64);
}

Font::~Font() {
    // Runs before the members are destroyed, so fileData is still there while the face closes.
    if (face && ft::FT_Done_Face) ft::FT_Done_Face(face);
}

void Font::setLineSpacing(float factor) {
    // Size 16 with a factor of 0.1 gives 1.6, rounded to 2 pixels; a negative factor tightens the
    // lines.
    extraSpacing = static_cast<int>(std::nearbyint(static_cast<float>(size_) * factor));
}

void Font::emitBlendReset() {
    FontRenderer& r = requireFontRenderer();
    r.setBlendMode(BlendingMode::NormalReset);
    for (int i = 0; i < 4; ++i) r.vertex(vec2(0, 0));
}

bool Font::setLcdFilter(LCDFilter f) {
    if (!ft::FT_Library_SetLcdFilter) {
        lcdFilter = LCDFilter::Library;
        return false;
    }
    // The setting belongs to the library, not to a face. Builtin and NoFilter both turn FreeType's
    // filter off; they part later, in rasterize. Glyphs already rendered keep their look.
    ft::FT_Library_SetLcdFilter(
        library, f == LCDFilter::Library ? FT_LCD_FILTER_DEFAULT : FT_LCD_FILTER_NONE);
    lcdFilter = f;
    return true;
}

int Font::glyph(char32_t c, std::uint32_t ftIndex) {
    // Characters below 128 skip the map lookup. On a hit ftIndex is not looked at, so it must be
    // the index this face gives for c.
    if (c < 128) {
        if (directGlyphs[c] != -1) return directGlyphs[c];
    } else if (const auto it = glyphMap.find(c); it != glyphMap.end()) {
        return it->second;
    }
    const int g = loadGlyph(ftIndex);
    if (g >= 0) {
        if (c < 128)
            directGlyphs[c] = g;
        else
            glyphMap.emplace(c, g);
    }
    return g;
}

int Font::loadGlyph(std::uint32_t index) {
    // Searches by glyph index, so characters that share a glyph share a record; glyph calls this
    // only for a character it has not stored, which keeps the linear search rare. It also finds
    // the box again, so one record serves all characters the face lacks.
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].index == index) return static_cast<int>(i);

    if (index == 0) {
        // The face has no glyph for the character.
        glyphs.push_back(detail::boxGlyph(size_));
        return static_cast<int>(glyphs.size() - 1);
    }

    Glyph g;
    g.index = index;
    // Nothing is appended on failure. Records are only ever added at the end, so the indices
    // handed out stay valid even when the vector moves its contents.
    if (!render(g)) return -1;
    glyphs.push_back(std::move(g));
    return static_cast<int>(glyphs.size() - 1);
}

bool Font::render(Glyph& g) {
    // Reached from upload, when the box has to be drawn again for a new cache; loadGlyph makes the
    // first one itself.
    if (g.index == 0) {
        g = detail::boxGlyph(size_);
        return true;
    }
    // FreeType keeps the hinting target in the load flags from bit 16 up, as the render mode's
    // number, so loading and rendering agree.
    const auto loadTarget = static_cast<FT_Int32>(renderMode(antialiasing)) << 16;
    // False only for a glyph that does not load. One that loads but cannot render still succeeds,
    // with an empty bitmap and its advance.
    if (!loadChecked(face, g.index, loadTarget)) return false;
    rasterize(g);
    detail::cropToInk(g);
    return true;
}

void Font::rasterize(Glyph& g) {
    // Another font may have set the library's filter since, so it is set again before each
    // rendering.
    setLcdFilter(lcdFilter);
    FT_GlyphSlot slot = face->glyph;
    // Taken before the early returns, so a glyph without a bitmap still moves the pen, and before
    // monochromeSpill loads the slot anew. An advance of 650 units becomes 10 pixels.
    g.advanceX = floorPixels(slot->advance.x);
    g.advanceY = floorPixels(slot->advance.y);
    if (!renderable(slot, size_) || ft::FT_Render_Glyph(slot, renderMode(antialiasing)) != 0)
        return;
    // A glyph that comes as a bitmap (a bitmap face, an embedded strike) keeps its own pixel
    // mode whatever the render mode: read as another, it would run past its buffer. It is a
    // glyph that cannot render.
    const unsigned char wanted = antialiasing == FontAntialiasing::Monochrome  ? FT_PIXEL_MODE_MONO
                                 : antialiasing == FontAntialiasing::Grayscale ? FT_PIXEL_MODE_GRAY
                                                                               : FT_PIXEL_MODE_LCD;
    if (slot->bitmap.pixel_mode != wanted) return;
    // After setLcdFilter: without FreeType's filter entry point the library's filter is used.
    const bool builtin = isSubpixel(antialiasing) && lcdFilter == LCDFilter::Builtin;
    // Copies out of the slot, which the monochrome load on the next step overwrites.
    detail::convertBitmap(g, coverageOf(slot->bitmap), slot->bitmap_left, slot->bitmap_top,
                          antialiasing, builtin);
    if (builtin) monochromeSpill(g);
}

void Font::monochromeSpill(Glyph& g) {
    // The sharpening is optional: if the glyph cannot be loaded or rendered this way, it keeps its
    // filtered pixels.
    if (!loadChecked(face, g.index, FT_LOAD_TARGET_MONO)) return;
    FT_GlyphSlot slot = face->glyph;
    if (!renderable(slot, size_) || ft::FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    detail::addMonochromeSpill(g, coverageOf(slot->bitmap));
}

// next stores a character and its offset in the text and returns false at the end; sink receives
// the glyph at the pen position after kerning.
template <class Next, class Sink>
void Font::iterate(Next next, Sink&& sink) {
    const bool kerning = FT_HAS_KERNING(face);
    int pen = 0;
    FT_UInt previous = 0;
    std::size_t at = 0;
    char32_t c = 0;
    while (next(at, c)) {
        const FT_UInt i = ft::FT_Get_Char_Index(face, c);
        // Index 0 means no glyph in the face, or no character yet, so there is no pair to kern. A
        // failed lookup just leaves the pen where it is.
        if (kerning && previous != 0 && i != 0) {
            FT_Vector delta{0, 0};
            if (ft::FT_Get_Kerning(face, previous, i, FT_KERNING_DEFAULT, &delta) == 0)
                pen += floorPixels(delta.x);
        }
        const int g = glyph(c, i);
        // A glyph that will not load reaches no sink and adds no advance; previous stays at the
        // last one shown.
        if (g < 0) continue;
        Glyph& rec = glyphs[static_cast<std::size_t>(g)];
        sink(at, c, vec2i(pen, 0), rec);
        // The sink may have loaded glyphs and moved the records.
        pen += glyphs[static_cast<std::size_t>(g)].advanceX;
        previous = i;
    }
}

template <class Sink>
void Font::forEachGlyph(std::string_view text, Sink&& sink) {
    std::size_t pos = 0;
    iterate(
        [&](std::size_t& at, char32_t& c) {
            if (pos >= text.size()) return false;
            at = pos;
            try {
                c = decodeUtf8(text, pos);
            } catch (const Utf8Exception&) {
                // A malformed sequence yields one replacement character and gives up a single
                // byte, so the loop moves on wherever decoding stopped. A stray byte between two
                // ASCII letters gives three characters, at offsets 0, 1 and 2.
                c = U'\uFFFD';
                pos = at + 1;
            }
            return true;
        },
        sink);
}

template <class Sink>
void Font::forEachGlyph(std::u32string_view text, Sink&& sink) {
    std::size_t pos = 0;
    iterate(
        [&](std::size_t& at, char32_t& c) {
            if (pos >= text.size()) return false;
            at = pos;
            c = text[pos++];
            return true;
        },
        sink);
}

void Font::iterGlyphs(std::string_view text, const GlyphSink& sink) { forEachGlyph(text, sink); }
void Font::iterGlyphs(std::u32string_view text, const GlyphSink& sink) { forEachGlyph(text, sink); }

template <class Text>
int Font::widthOf(Text text) {
    int w = 0;
    // Overwritten for each glyph, so the last one decides; empty text gives 0. Measuring may
    // render new glyphs but uploads none, so it needs no font renderer.
    forEachGlyph(text, [&](std::size_t, char32_t, vec2i pen, Glyph& g) { w = pen.x + g.advanceX; });
    return w;
}

int Font::textWidth(std::string_view text) { return widthOf(text); }
int Font::textWidth(std::u32string_view text) { return widthOf(text); }

void Font::upload(Glyph& g) {
    IconCache& cache = requireFontRenderer().iconCache();
    // A glyph without area, such as a space, also has no pixels, and the size test keeps it from
    // being rendered again here.
    if (g.pixels.empty() && g.width > 0 && g.height > 0) {
        // Its pixels went with an earlier upload into a cache that is gone.
        Glyph fresh;
        fresh.index = g.index;
        // The record keeps its size and bearings, so only a rendering of the same size can replace
        // the lost pixels; otherwise it stays without a texture.
        if (!render(fresh) || fresh.width != g.width || fresh.height != g.height) return;
        g.pixels = std::move(fresh.pixels);
    }
    vec2i origin, end;
    const vec2i sz(g.width, g.height);
    g.texture = cache.get(sz, origin, end, g.tcMin, g.tcMax);
    // Remembered so that forgetGlyphsIn can tell which records lose their texture with this cache.
    g.cache = &cache;
    cache.updateTexture(g.texture, origin, sz, g.pixels.data());
    g.pixels.clear();
    g.pixels.shrink_to_fit();
}

template <class Text>
void Font::printText(vec2 position, Text text) {
    // Leaves before the blend mode is touched.
    if (text.empty()) return;
    FontRenderer& r = requireFontRenderer();
    const float baseline = position.y + static_cast<float>(size_);
    r.setBlendMode(BlendingMode::SubpixelText);
    forEachGlyph(text, [&](std::size_t, char32_t, vec2i pen, Glyph& g) {
        if (!g.texture) upload(g);
        // At position (100, 50) with size 16 the baseline is y = 66; a pen of 20 and bearings (1,
        // 12) put the glyph's corner at (121, 54).
        const vec2 p(position.x + static_cast<float>(pen.x + g.bearingX),
                     baseline - static_cast<float>(g.bearingY));
        const auto w = static_cast<float>(g.width), h = static_cast<float>(g.height);
        r.setTexture(g.texture);
        // Corners go bottom left, bottom right, top right, top left, each texture coordinate ahead
        // of its vertex. tcMin.y belongs to the top row.
        r.texCoord(vec2(g.tcMin.x, g.tcMax.y));
        r.vertex(vec2(p.x, p.y + h));
        r.texCoord(vec2(g.tcMax.x, g.tcMax.y));
        r.vertex(vec2(p.x + w, p.y + h));
        r.texCoord(vec2(g.tcMax.x, g.tcMin.y));
        r.vertex(vec2(p.x + w, p.y));
        r.texCoord(vec2(g.tcMin.x, g.tcMin.y));
        r.vertex(p);
    });
    r.setBlendMode(BlendingMode::Normal);
}

void Font::print(vec2 position, std::string_view text) { printText(position, text); }
void Font::print(vec2 position, std::u32string_view text) { printText(position, text); }

namespace {

// The window the current renderer draws into; the fixed view when it does not know one.
vec2i viewLimits() {
    const FontRenderer* r = currentFontRenderer();
    const vec2i window = r ? r->windowSize() : vec2i(0, 0);
    if (window.x > 0 && window.y > 0) return window;
    return vec2i(viewWidth, viewHeight);
}

template <class Text>
PrintResult clippedPrint(Font& f, Text text, vec2& position) {
    const vec2i view = viewLimits();
    // The vertical tests come first, so a line both below and right of the view reports BelowView.
    // The edges themselves still print: with a height of 600 and size 16, y = 600 and y = -16 are
    // drawn, 601 and -17 are not. Text starting left of the view is drawn too.
    PrintResult result = PrintResult::Printed;
    if (position.y > static_cast<float>(view.y))
        result = PrintResult::BelowView;
    else if (position.y + static_cast<float>(f.size()) < 0)
        result = PrintResult::AboveView;
    else if (position.x > static_cast<float>(view.x))
        result = PrintResult::RightOfView;
    else
        f.print(position, text);
    // Moves on for clipped lines as well, so a caller can print line after line with the same
    // position.
    position.y += static_cast<float>(f.lineSkip());
    return result;
}
}  // namespace

PrintResult Font::printClipped(std::string_view text, vec2& position) {
    return clippedPrint(*this, text, position);
}
PrintResult Font::printClipped(std::u32string_view text, vec2& position) {
    return clippedPrint(*this, text, position);
}

namespace {
// A plain pointer rather than a container: a cache may go during the program's end, after any
// object with a destructor of this file.
FontMngr* liveManagers = nullptr;
}  // namespace

FontMngr::FontMngr(VfsFolder* folder) : folder_(folder) {
    if (!folder_) {
        disk_ = std::make_unique<DiskFolder>();
        folder_ = disk_.get();
    }
    nextLive_ = liveManagers;
    liveManagers = this;
}

FontMngr::~FontMngr() {
    // Walks the links rather than the managers, so the first entry is unhooked like the others.
    for (FontMngr** p = &liveManagers; *p; p = &(*p)->nextLive_)
        if (*p == this) {
            *p = nextLive_;
            break;
        }
}

void FontMngr::forgetGlyphsIn(const IconCache& cache) noexcept {
    for (auto& [key, font] : cache_)
        for (Glyph& g : font->glyphs)
            if (g.cache == &cache) {
                // A null texture makes the next print call upload, which finds the pixels gone and
                // renders them again.
                g.cache = nullptr;
                g.texture = nullptr;
            }
}

void forgetGlyphsInAny(const IconCache& cache) noexcept {
    for (FontMngr* m = liveManagers; m; m = m->nextLive_) m->forgetGlyphsIn(cache);
}

void FontMngr::useVfs(VfsFolder* folder) {
    if (folder) {
        // The folder is not owned and must outlive its use here. Fonts already cached stay as they
        // are; only faces opened later come from it.
        folder_ = folder;
        return;
    }
    if (!disk_) disk_ = std::make_unique<DiskFolder>();
    folder_ = disk_.get();
}

// References returned by getFont dangle after this.
void FontMngr::clear() { cache_.clear(); }

Font& FontMngr::getFont(const std::string& face, int size) {
    startFreeType();
    FontKey key{face, size};
    if (const auto it = cache_.find(key); it != cache_.end()) return *it->second;
    // A face that fails to open throws here, before the map is touched, so a later request tries
    // again.
    auto font = std::make_unique<Font>(*folder_, face, size);
    // Taken before the pointer moves into the map; the font itself stays put, so the reference
    // holds until clear or the manager's end.
    Font& f = *font;
    cache_.emplace(std::move(key), std::move(font));
    return f;
}

FontMngr& fontMngr() {
    // Faces come through the GUI's virtual folder, whichever folder the context holds then.
    static FontMngr mngr(&guiFolder());
    return mngr;
}

}  // namespace qk::lumera
