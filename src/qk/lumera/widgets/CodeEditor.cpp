/*
 * Hosts the outside editing component inside the widget tree: input events become component calls,
 * and painting comes back through surface callbacks. The constructor loads the component before it
 * takes an editor and a surface, and init then adds the handlers and colours. A key press and its
 * later repeats, which tick produces, take the same path through keyDown. render makes its
 * renderer the current one while Paint runs; the drawing callbacks fetch it with orvoRenderer and
 * draw nothing without one. Static stores own the editors and surfaces, so the widget holds plain
 * pointers.
 */
#include "qk/lumera/widgets/CodeEditor.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/GuiRenderer.hpp"

namespace qk::lumera {

namespace {

// Each mask joins two bits and either one is enough: keyDown tests for a non-zero result, not for
// the whole mask.
constexpr std::uint32_t shiftBits = 0x1 | 0x2;
constexpr std::uint32_t controlBits = 0x40 | 0x80;
constexpr std::uint32_t altBits = 0x100 | 0x200;
constexpr std::int32_t leftButton = 1;
constexpr std::int32_t wheelAway = 8;
constexpr std::int32_t wheelTowards = 16;
// Lines one notch of the wheel scrolls.
constexpr std::intptr_t wheelLines = 3;

// Every editor ever made, in the order made. The component keeps pointers to them until it
// is unloaded, which is at program end.
std::vector<std::unique_ptr<LumeraEditor>>& editorStore() {
    // Built on first use, so it exists even for an editor made during the static initialisation of
    // another source file.
    static std::vector<std::unique_ptr<LumeraEditor>> store;
    return store;
}

LiveList<LumeraEditor>& liveEditors() {
    static LiveList<LumeraEditor> list;
    return list;
}

// Every surface ever made, pooled or live: surfaces are never freed.
std::vector<std::unique_ptr<LumeraSurface>>& surfaceStore() {
    static std::vector<std::unique_ptr<LumeraSurface>> store;
    return store;
}

// Head of the chain that runs through poolNext. It is handed out by reference so that allocate and
// returnToPool can replace it, which both do under LumeraSurface::classLock.
LumeraSurface*& pool() {
    static LumeraSurface* head = nullptr;
    return head;
}

// A widget position as the component's whole pixels, each coordinate truncated toward zero.
OrvoPoint pointOf(vec2 p) {
    // Converting a float outside the range of int32 is undefined, so both ends are cut off first.
    // The tests are negated to catch NaN, which fails every comparison and so becomes the minimum.
    // Otherwise 12.9 gives 12 and -0.5 gives 0.
    const auto whole = [](float v) {
        constexpr float top = 2147483520.0f;  // the largest float below 2^31
        if (!(v > -top)) return std::numeric_limits<std::int32_t>::min();
        if (!(v < top)) return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(v);
    };
    return OrvoPoint{whole(p.x), whole(p.y)};
}

// c as UTF-8 into out; what is no Unicode scalar value becomes U+FFFD. Answers the length.
std::size_t encodeUtf8(std::uint32_t c, unsigned char (&out)[4]) {
    // The replacement comes before the length is chosen, so a lone surrogate such as 0xD800 leaves
    // as the three bytes of U+FFFD: EF BF BD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    // Six bits go into each trailing byte and the rest into the lead byte: 0x20AC splits into 2,
    // 0x02 and 0x2C, giving E2 82 AC.
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

// One row of the table below: the style number and its text colour. The background is no part of
// it because setupStyles gives every row the same one.
struct StyleColour {
    std::uintptr_t style;
    OrvoColour foreground;
};

// The lexer's styles in the dark scheme; every background is the editor's.
constexpr StyleColour lexerStyles[] = {
    {0, 0xFFFFFF},  {1, 0x666666},  {2, 0x606060},  {3, 0x3F703F}, {4, 0x484848},
    {5, 0xD37CAE},  {6, 0x91BAC8},  {7, 0xE9DB8B},  {9, 0x84E893}, {10, 0x8ECF47},
    {12, 0x00FFFF}, {13, 0xB4F1EB}, {14, 0xFFFFFF},
};
constexpr OrvoColour background = 0x2D2D2D;

constexpr const char* keywords0 =
    "export extern align pragma deprecated override package private protected public final "
    "static abstract const auto ref ";
constexpr const char* keywords1 =
    "alias class delegate enum function interface struct template typedef bool byte cent char "
    "cfloat cdouble creal dchar double float idouble ifloat int ireal long real short ubyte "
    "ucent uint ulong ushort wchar void macro ";
constexpr const char* keywords3 =
    "false true null asm assert body break case cast catch continue debug default delete do "
    "else finally for foreach goto if import in inout invariant is mixin module new out return "
    "scope super switch synchronized this throw try typeid typeof union unittest version "
    "volatile while with foreach_reverse ref";

// Message arguments are integers, so a string travels as its address. It must stay alive and
// zero-terminated at least for the call; the keyword lists are literals and last as long as the
// program.
std::intptr_t textParam(const char* s) { return reinterpret_cast<std::intptr_t>(s); }

}  // namespace

// LumeraEditor --------------------------------------------------------------------------------

LumeraEditor::LumeraEditor() {
    // The component's editor has to exist before the two WndProc calls that configure it. Virtual
    // calls made here reach this class's own versions, even while a derived object is being built.
    createNativeEditor();
    linkInstance();
    std::fputs("LumeraEditor.ctor called\n", stdout);
    WndProc(ORVO_MSG_BUFFERED_DRAW, 0, 0);
    WndProc(ORVO_MSG_CODE_PAGE, ORVO_CODE_PAGE_UTF8, 0);
}

LumeraEditor& LumeraEditor::create() {
    // The constructor is protected: make_unique cannot reach it.
    std::unique_ptr<LumeraEditor> e(new LumeraEditor);
    // The reference outlives the move below: only the owning pointer changes hands, and growth of
    // the vector moves pointers, not editors. The constructor has already linked the editor by
    // now, under a separate hold of the lock.
    LumeraEditor& kept = *e;
    const std::lock_guard guard(classLock());
    editorStore().push_back(std::move(e));
    return kept;
}

LumeraEditor* LumeraEditor::first() noexcept { return liveEditors().first; }
LumeraEditor* LumeraEditor::last() noexcept { return liveEditors().last; }

void LumeraEditor::linkInstance() {
    const std::lock_guard guard(classLock());
    liveEditors().linkLast(*this);
}

void LumeraEditor::unlinkInstance() {
    const std::lock_guard guard(classLock());
    liveEditors().unlink(*this);
}

// LumeraSurface: the pool ---------------------------------------------------------------------

LumeraSurface::LumeraSurface() { std::fputs("LumeraSurface.ctor called\n", stdout); }

std::recursive_mutex& LumeraSurface::classLock() noexcept {
    static std::recursive_mutex lock;
    return lock;
}

LumeraSurface* LumeraSurface::poolHead() noexcept { return pool(); }

// allocate calls this while it holds the lock, on a surface it is taking out of the pool. The link
// to the next free surface is wiped too, so allocate must read poolNext beforehand.
void LumeraSurface::reset() noexcept {
    prev = next = nullptr;
    nativeSurface = nullptr;
    poolNext = nullptr;
    clipRect = noClipRect;
}

// The pool works as a stack: after A and then B are released, the next call hands out B and the
// one after it A. Only the pool and the store need the lock, so initSurface runs once it is given
// back, on a surface no other caller can be handed.
LumeraSurface* LumeraSurface::allocate(bool withNative) {
    LumeraSurface* s = nullptr;
    {
        const std::lock_guard guard(classLock());
        if (pool() != nullptr) {
            s = pool();
            pool() = s->poolNext;
            s->reset();
        } else {
            std::unique_ptr<LumeraSurface> made(new LumeraSurface);
            s = made.get();
            surfaceStore().push_back(std::move(made));
        }
    }
    s->initSurface(withNative);
    return s;
}

void LumeraSurface::createNativeSurface() {
    // The inner cast fixes which address is passed. A void pointer forgets its type, so the
    // receiving side has to turn it back into an OrvoSurface pointer, not a LumeraSurface one.
    nativeSurface = orvo().createOrvoSurface(static_cast<void*>(static_cast<OrvoSurface*>(this)));
}

void LumeraSurface::returnToPool() {
    const std::lock_guard guard(classLock());
    poolNext = pool();
    pool() = this;
}

void LumeraSurface::release() {
    // Unlinking comes first: once in the pool, the surface may be handed out and linked again by
    // another thread, and a late unlink would then take out the new user's entry.
    unlinkInstance();
    returnToPool();
}

// LumeraSurface: drawing and measuring --------------------------------------------------------

void LumeraSurface::colourToRgb(OrvoColour c, float& r, float& g, float& b) noexcept {
    // Red sits in the top byte: 0xF0E080 gives 240, 224 and 128, so about 0.94, 0.88 and 0.50.
    r = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(c & 0xFF) / 255.0f;
}

vec4 LumeraSurface::colourOf(OrvoColour c, float alpha) noexcept {
    vec4 out;
    colourToRgb(c, out.x, out.y, out.z);
    out.w = alpha;
    return out;
}

Font& LumeraSurface::fontForSize() { return fontMngr().getFont("verdana.ttf", 11); }

template <class F>
void LumeraSurface::withClip(GuiRenderer& r, F&& action) {
    // The push is matched by the pop below even when no clip is set. clipRect is in surface
    // coordinates and the renderer's clip takes the offset added by hand: (0, 0) to (100, 50) at
    // offset (20, 10) becomes (20, 10) to (120, 60).
    r.pushClipRect();
    if (!isNoClip(clipRect)) {
        const vec2 o = r.offset();
        r.clipRect(Rect(clipRect.min + o, clipRect.max + o));
    }
    // The clip goes back even when drawing raises.
    struct Pop {
        GuiRenderer& r;
        ~Pop() { r.popClipRect(); }
    } pop{r};
    action();
}

namespace {

Rect rectOf(OrvoRect r) {
    return Rect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                static_cast<float>(r.bottom));
}

std::string_view textOf(const char* text, std::int32_t length) {
    // A negative length has to be caught before the cast, which would turn it into a huge size.
    if (text == nullptr || length <= 0) return {};
    return std::string_view(text, static_cast<std::size_t>(length));
}

}  // namespace

void LumeraSurface::fillRectangle(OrvoRect rect, OrvoColour colour) {
    // Null means that no renderer is current, so there is nothing to draw on and the call is
    // dropped.
    GuiRenderer* r = orvoRenderer();
    if (r == nullptr) return;
    r->style(nullptr);
    r->resetDrawState();
    withClip(*r, [&] {
        r->color(colourOf(colour));
        r->rect(rectOf(rect));
    });
}

void LumeraSurface::alphaRectangle(OrvoRect rect, OrvoColour fill, std::int32_t fillAlpha) {
    GuiRenderer* r = orvoRenderer();
    if (r == nullptr) return;
    r->style(nullptr);
    r->resetDrawState();
    withClip(*r, [&] {
        // The component counts alpha from 0 to 255 and the renderer takes a fraction: 70 becomes
        // about 0.27.
        r->color(colourOf(fill, static_cast<float>(fillAlpha) / 255.0f));
        r->rect(rectOf(rect));
    });
}

void LumeraSurface::printAt(GuiRenderer& r, OrvoRect rect, std::int32_t baselineY, const char* text,
                            std::int32_t length) {
    const std::string_view s = textOf(text, length);
    if (s.empty()) return;
    Font& f = fontForSize();
    const vec2 o = r.offset();
    // The font prints from the top of the text, so the font size is taken off the baseline.
    // Truncating after the offset is added puts glyphs on whole pixels: left 30 at offset 4.6
    // gives 34, and baseline 20 with size 11 at offset 0.7 gives 9.
    vec2 at(std::trunc(static_cast<float>(rect.left) + o.x),
            std::trunc(static_cast<float>(baselineY - f.size()) + o.y));
    f.printClipped(s, at);
}

void LumeraSurface::drawTextOpaque(OrvoRect rect, std::int32_t baselineY, const char* text,
                                   std::int32_t length, OrvoColour fore, OrvoColour back) {
    GuiRenderer* r = orvoRenderer();
    if (r == nullptr) return;
    // Not clipped: the component clips with entry 60 and draws with 41, 44 and 50.
    r->style(nullptr);
    // The background is filled before the text is printed, or it would cover the glyphs. The state
    // is reset between the two so that the text starts from a fresh one.
    r->resetDrawState();
    r->color(colourOf(back));
    r->rect(rectOf(rect));
    r->resetDrawState();
    r->color(colourOf(fore));
    printAt(*r, rect, baselineY, text, length);
}

void LumeraSurface::drawTextTransparent(OrvoRect rect, std::int32_t baselineY, const char* text,
                                        std::int32_t length, OrvoColour fore) {
    GuiRenderer* r = orvoRenderer();
    if (r == nullptr) return;
    r->resetDrawState();
    withClip(*r, [&] {
        r->color(colourOf(fore));
        printAt(*r, rect, baselineY, text, length);
    });
}

void LumeraSurface::measureWidths(const char* text, std::int32_t length, std::int32_t* positions) {
    if (positions == nullptr) return;
    fontForSize().iterGlyphs(textOf(text, length),
                             [positions](std::size_t k, char32_t, vec2i pen, Glyph& g) {
                                 // Stores the right edge of the glyph, not its start: a pen at 14
                                 // and an advance of 7 give 21.
                                 positions[k] = pen.x + g.advanceX;
                             });
}

std::int32_t LumeraSurface::textWidth(const char* text, std::int32_t length) {
    return fontForSize().textWidth(textOf(text, length));
}

std::int32_t LumeraSurface::ascent() {
    // The descender is negative below the baseline, so adding it shortens the ascent: with
    // ascender 12 and descender -3, ascent is 9, descent 3 and height 12.
    const Font& f = fontForSize();
    return f.ascender() + f.descender();
}

std::int32_t LumeraSurface::descent() { return -fontForSize().descender(); }

std::int32_t LumeraSurface::height() { return ascent() + descent(); }

// Only remembered here; withClip applies it to later drawing. It replaces the previous clip rather
// than narrowing it, and stays until the next call or until the surface is reused from the pool.
void LumeraSurface::setClip(OrvoRect rect) { clipRect = rectOf(rect); }

// CodeEditor: construction --------------------------------------------------------------------

std::recursive_mutex& CodeEditor::classLock() noexcept {
    static std::recursive_mutex lock;
    return lock;
}

// Loading comes first because the editor and the surface are both made through the component. The
// editor pointer must be set before sendText, which uses it. The font name and size sent here
// match fontForSize, which draws and measures with its own font regardless, so change them
// together.
CodeEditor::CodeEditor(qk::Clock& clock) : clockStart(clock.counter()), clock_(&clock) {
    loadOrvo();
    editor = &LumeraEditor::create();
    surface = LumeraSurface::allocate(true);
    sendText(ORVO_MSG_STYLE_FONT, 0, "verdana");
    editor->WndProc(ORVO_MSG_STYLE_SIZE, 0, 11);
    editor->WndProc(ORVO_MSG_MARGIN_TYPE, 0, ORVO_MARGIN_NUMBERS);
    editor->WndProc(ORVO_MSG_MARGIN_WIDTH, 0, 30);
    editor->WndProc(ORVO_MSG_MARGIN_WIDTH, 1, 10);
    editor->WndProc(ORVO_MSG_MARGIN_WIDTH, 2, 0);
    editor->WndProc(ORVO_MSG_MARGIN_WIDTH, 3, 0);
    editor->WndProc(ORVO_MSG_CARET_COLOUR, 0xF0E080, 0);
    editor->WndProc(ORVO_MSG_TAB_WIDTH, 4, 0);
    editor->WndProc(ORVO_MSG_USE_TABS, 1, 0);
}

void CodeEditor::init() {
    Widget::init();
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
    addHandler<GainFocusEvent>([this](GainFocusEvent& e) { return handleGainFocus(e); });
    addHandler<LoseFocusEvent>([this](LoseFocusEvent& e) { return handleLoseFocus(e); });
    setupStyles();
}

CodeEditor& CodeEditor::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

void CodeEditor::setupStyles() {
    LumeraEditor& e = *editor;
    e.WndProc(ORVO_MSG_LEXER, ORVO_LEXER_D, 0);
    e.WndProc(ORVO_MSG_STYLE_BITS, 5, 0);
    e.WndProc(ORVO_MSG_STYLE_FORE, ORVO_STYLE_DEFAULT, 0xFFFFFF);
    e.WndProc(ORVO_MSG_STYLE_BACK, ORVO_STYLE_DEFAULT, background);
    e.WndProc(ORVO_MSG_CLEAR_STYLES, 0, 0);
    e.WndProc(ORVO_MSG_STYLE_FORE, ORVO_STYLE_LINE_NUMBER, 0xB0B0B0);
    e.WndProc(ORVO_MSG_STYLE_BACK, ORVO_STYLE_LINE_NUMBER, 0x383838);
    // Runs after ORVO_MSG_CLEAR_STYLES, as does the line-number pair above. Each row is given the
    // shared background constant, which the default style uses as well, so the text area changes
    // colour in one place.
    for (const StyleColour& s : lexerStyles) {
        e.WndProc(ORVO_MSG_STYLE_FORE, s.style, s.foreground);
        e.WndProc(ORVO_MSG_STYLE_BACK, s.style, background);
    }
    e.WndProc(ORVO_MSG_KEYWORDS, 0, textParam(keywords0));
    e.WndProc(ORVO_MSG_KEYWORDS, 1, textParam(keywords1));
    e.WndProc(ORVO_MSG_KEYWORDS, 3, textParam(keywords3));
    e.WndProc(ORVO_MSG_SEL_BACK, 1, 0xFFFFFF);
    e.WndProc(ORVO_MSG_SEL_ALPHA, 70, 0);
    e.WndProc(ORVO_MSG_CARET_LINE_VISIBLE, 1, 0);
    e.WndProc(ORVO_MSG_CARET_LINE_BACK, 0x303030, 0);
    e.WndProc(ORVO_MSG_COLOURISE, 0, -1);
}

// CodeEditor: text ----------------------------------------------------------------------------

void CodeEditor::sendText(std::uint32_t message, std::uintptr_t wParam, std::string_view text) {
    // The component reads up to the zero, so it gets a copy that has one.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[text.size() + 1]);
    // The allocation reports failure as null instead of throwing, so the message is dropped and
    // the editor keeps the text it had.
    if (!buffer) return;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = '\0';
    // The copy is freed on return, so this suits only messages that are done with the text when
    // the call ends.
    editor->WndProc(message, wParam, textParam(buffer.get()));
}

void CodeEditor::insertText(std::int32_t position, std::string_view text) {
    sendText(ORVO_MSG_INSERT_TEXT, static_cast<std::uintptr_t>(position), text);
}

void CodeEditor::setText(std::string_view text) { sendText(ORVO_MSG_SET_TEXT, 0, text); }

std::string CodeEditor::getText() {
    // The length excludes the terminating zero, so the buffer has one byte more and is cut back
    // afterwards: a text of 5 bytes is fetched into 6 and returned as 5. A negative answer yields
    // an empty string.
    const std::intptr_t n = editor->WndProc(ORVO_MSG_TEXT_LENGTH, 0, 0);
    if (n < 0) return {};
    const auto size = static_cast<std::size_t>(n);
    std::string out(size + 1, '\0');
    editor->WndProc(ORVO_MSG_GET_TEXT, size + 1, textParam(out.data()));
    out.resize(size);
    return out;
}

void CodeEditor::gotoLine(std::int32_t line) {
    // The policies are sent ahead of the jump so that they are in force when the caret moves.
    // Nothing here restores earlier ones, so they stay set afterwards.
    editor->WndProc(ORVO_MSG_CARET_POLICY, 0x10, 1);
    editor->WndProc(ORVO_MSG_CARET_POLICY, 8, 1);
    editor->WndProc(ORVO_MSG_CARET_POLICY, 4, 0);
    editor->WndProc(ORVO_MSG_CARET_POLICY, 1, 0);
    editor->WndProc(ORVO_MSG_GOTO_LINE, static_cast<std::uintptr_t>(line), 0);
}

// CodeEditor: keys ----------------------------------------------------------------------------

std::int32_t CodeEditor::translateKey(const RepeatKey& key) {
    // Modifiers play no part in the choice; keyDown passes them on separately. Zero is kept for
    // "no command", so no mapped key may use it.
    switch (key.keySym) {
        case KeySym::Down:
            return ORVO_KEY_DOWN;
        case KeySym::Up:
            return ORVO_KEY_UP;
        case KeySym::Left:
            return ORVO_KEY_LEFT;
        case KeySym::Right:
            return ORVO_KEY_RIGHT;
        case KeySym::Home:
            return ORVO_KEY_HOME;
        case KeySym::End:
            return ORVO_KEY_END;
        case KeySym::Prior:
            return ORVO_KEY_PRIOR;
        case KeySym::Next:
            return ORVO_KEY_NEXT;
        case KeySym::Delete:
            return ORVO_KEY_DELETE;
        case KeySym::Insert:
            return ORVO_KEY_INSERT;
        case KeySym::Escape:
            return ORVO_KEY_ESCAPE;
        case KeySym::BackSpace:
            return ORVO_KEY_BACK;
        case KeySym::Tab:
            return ORVO_KEY_TAB;
        case KeySym::Return:
            return ORVO_KEY_RETURN;
        default:
            return 0;
    }
}

void CodeEditor::keyDown(const RepeatKey& key) {
    bool consumed = false;
    // An unmapped key leaves consumed false and goes straight on to its character. A mapped key
    // reaches the character step only if the component did not consume it, which keeps one press
    // from acting twice.
    if (const std::int32_t code = translateKey(key); code != 0) {
        editor->KeyDown(code, (key.modifiers & shiftBits) != 0, (key.modifiers & controlBits) != 0,
                        (key.modifiers & altBits) != 0, &consumed);
    }
    if (consumed || key.unicode == noCharacter) return;
    unsigned char bytes[4];
    // Every byte is its own call of length 1: U+00E9 is sent as C3 and then A9.
    const std::size_t n = encodeUtf8(key.unicode, bytes);
    for (std::size_t i = 0; i < n; ++i)
        editor->AddCharUTF(reinterpret_cast<const char*>(&bytes[i]), 1, false);
}

bool CodeEditor::handleKeyboard(KeyboardEvent& e) {
    // Acting on one direction only keeps a key from being handled twice. True lets the event
    // travel on; false, as below, ends it here for presses and releases alike.
    if (!e.goingDown) return true;
    const RepeatKey key{e.keySym, e.unicode, e.modifiers};
    if (e.keyDown)
        repeat.press(key);
    else
        repeat.release(key);
    // The first stroke is carried out at once; later ones come from repeat through tick, until the
    // release or a loss of focus.
    if (e.keyDown) keyDown(key);
    return false;
}

// CodeEditor: mouse and focus -----------------------------------------------------------------

std::uint32_t CodeEditor::timeStamp() const {
    const std::uint64_t ticks = clock_->counter() - clockStart;
    const std::uint64_t hz = clock_->frequency();
    // Whole seconds and the remainder are scaled apart, because ticks * 1000000 could overflow: at
    // 10 MHz it would after about 21 days. There, 25000000 ticks give 2000000 + 500000
    // microseconds, so 2500 ms. The frequency must not be zero, and the 32-bit result wraps after
    // about 49.7 days.
    const std::uint64_t micros = ticks / hz * 1000000u + ticks % hz * 1000000u / hz;
    return static_cast<std::uint32_t>(micros / 1000u);
}

bool CodeEditor::handleMouseButton(MouseButtonEvent& e) {
    if (!e.goingDown) return true;
    // Releases reach the component through the global handler, inside the widget or not.
    if (!e.pressed) return false;
    switch (e.button()) {
        case leftButton:
            // The position is already relative to the widget here, unlike the one the global
            // handler gets.
            editor->ButtonDown(pointOf(e.pos), timeStamp(), false, false, false);
            installReleaseHandler();
            break;
        case wheelAway:
            // A wheel notch arrives as a button press; turning away scrolls by -3 lines, turning
            // towards by 3.
            editor->WndProc(ORVO_MSG_SCROLL_LINES, 0, -wheelLines);
            break;
        case wheelTowards:
            editor->WndProc(ORVO_MSG_SCROLL_LINES, 0, wheelLines);
            break;
        default:
            break;  // right and middle presses do nothing here
    }
    return false;
}

void CodeEditor::installReleaseHandler() {
    // One handler at a time: a second press before the release is delivered must not add another,
    // or that release could be reported twice.
    if (releaseHandlerInstalled) return;
    releaseHandlerInstalled = true;
    // Bound weakly: a widget gone from the program takes its handler with it.
    std::weak_ptr<Widget> self = weak_from_this();
    // The answer true means the handler is finished, either because the widget is gone or because
    // the release was delivered. The widget must be owned by a shared_ptr; otherwise self is empty
    // from the start and no release gets through. The cast holds because self was taken from this
    // CodeEditor.
    gui().globalHandlers.add<MouseButtonEvent>([self](MouseButtonEvent& g) {
        const std::shared_ptr<Widget> w = self.lock();
        return w == nullptr || static_cast<CodeEditor&>(*w).handleGlobalRelease(g);
    });
}

bool CodeEditor::handleGlobalRelease(MouseButtonEvent& e) {
    // Other buttons, and presses of any button, leave the handler waiting for the left release.
    if (e.button() != leftButton || e.pressed) return false;
    // A release outside counts only while the component holds the mouse, as when a selection is
    // dragged past the edge.
    if (!containsGlobal(e.pos) && !editor->hasMouseCapture()) return false;
    // Cleared together with the answer true, so that the next left press installs a new handler.
    releaseHandlerInstalled = false;
    // Global events carry window coordinates; taking off the widget's offset gives the same space
    // that ButtonDown and ButtonMove use.
    editor->ButtonUp(pointOf(e.pos - globalOffset()), timeStamp(), false);
    return true;
}

bool CodeEditor::handleMouseMove(MouseMoveEvent& e) {
    if (!e.goingDown) return true;
    editor->ButtonMove(pointOf(e.pos));
    return false;
}

bool CodeEditor::handleGainFocus(GainFocusEvent&) {
    // Focus events are only noted and then passed on, so other handlers still see them.
    editor->SetFocusState(true);
    return true;
}

bool CodeEditor::handleLoseFocus(LoseFocusEvent&) {
    // A key held while the focus leaves gets no release here: it must not repeat for ever.
    repeat.stop();
    editor->SetFocusState(false);
    return true;
}

// CodeEditor: time and drawing ----------------------------------------------------------------

bool CodeEditor::handleTimeUpdate(TimeUpdateEvent& e) {
    // Done on one direction only, so that the repeat clock advances by e.seconds once per update
    // and not twice.
    if (!e.goingDown) {
        editor->Tick();
        tick(e.seconds);
    }
    return Widget::handleTimeUpdate(e);
}

void CodeEditor::tick(float dt) {
    // Repeats go through the virtual keyDown, so they take the same route as a real press,
    // overrides included.
    repeat.advance(dt, [this](const RepeatKey& k) { keyDown(k); });
}

void CodeEditor::render(GuiRenderer& r) {
    // Guards are released in reverse order, so the renderer stops being current before the lock is
    // given up.
    const std::lock_guard guard(classLock());
    const OrvoRendererScope current(r);
    const OrvoPoint client = pointOf(size());
    // Set before Paint because clientRectangle answers from these fields, and painting may ask for
    // it. Both come from the same whole-pixel size as the paint rectangle, so a width of 200.7 is
    // 200 in each.
    editor->clientWidth = client.x;
    editor->clientHeight = client.y;
    editor->Paint(surface->nativeSurface, OrvoRect{0, 0, client.x, client.y});
}

}  // namespace qk::lumera
