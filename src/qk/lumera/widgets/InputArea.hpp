#pragma once
// The toolkit's single-line text editor: one line of text, a caret and a selection. It shows
// the run of characters that fits its width and scrolls that run by whole characters, edits on
// key events with Emacs-style Control and Alt bindings, repeats a held key by itself, blinks
// its caret while it has the keyboard focus, and places the caret with the mouse. It draws no
// background and no frame: the framed input and the spinners' text fields put it inside one.
//
// The text is held as 32-bit characters and exchanged as UTF-8; bytes that are not UTF-8
// become one U+FFFD each. Widths are measured by walking the font's glyphs whenever they are
// needed, nothing is cached. The edit state is open to the widgets built on the area: its
// operations keep visibleStart <= caret <= visibleEnd, and drawing and editing clamp every
// index to the text, whatever values it was given.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/widgets/KeyRepeat.hpp"

namespace qk::lumera {

class Font;

class InputArea : public Widget {
public:
    static constexpr std::uint32_t noCharacter = 0xFFFF;

    int iterProperties(const PropertyVisitor& visitor) override;
    InputArea& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "InputArea"; }
    void onSizeChanged() override { sizeChanged = true; }
    // (0, the font's line skip): as narrow as the layout makes it, one line high.
    vec2 minSize() override;
    void render(GuiRenderer& r) override;
    // On the way up: the blink and the key repeat advance, then the style time.
    bool handleTimeUpdate(TimeUpdateEvent& e) override;

    // Face and size choose the font from the font cache.
    virtual InputArea& fontFace(std::string face);
    virtual const std::string& fontFace() const { return fontFace_; }
    virtual InputArea& fontSize(std::int32_t size);
    virtual std::int32_t fontSize() const { return fontSize_; }

    // (min(caret, anchor), max(caret, anchor)), within the text.
    virtual std::pair<std::int32_t, std::int32_t> selectionRange() const;
    virtual bool hasSelection() const;
    virtual void beginSelecting() { selecting = true; }
    virtual void endSelecting() { selecting = false; }
    virtual bool isSelecting() const { return selecting; }
    virtual void collapseSelection() { anchor = caret; }

    virtual const std::u32string& text() const { return text_; }
    // Replaces the text and starts editing afresh at its start.
    virtual InputArea& text(std::u32string t);
    // Places the caret between the glyphs whose middles surround the click; the first click
    // after the focus came only ends ignoreNextClick.
    virtual bool handleClick(ClickEvent& e);

    // Scrolling: the visible run follows the caret with up to 30 % of the width of text ahead
    // of it (right) or behind it (left) in view.
    virtual void scrollRightToCaret();
    virtual void scrollLeftToCaret();
    // Moves the caret to p (clamped to the text), keeping the anchor only while selecting;
    // scrolls when p reaches either end of the visible run.
    virtual void setCaret(std::int32_t p);
    virtual void caretLeft();
    virtual void caretRight();
    // Refits the visible run after a resize; runs at the start of every render and click.
    virtual void applyPendingResize();

    virtual std::string textAsUtf8() const;
    virtual InputArea& setTextFromUtf8(std::string_view utf8);
    // Caret, anchor and visible run at 0, not selecting, then the run refitted.
    virtual void resetEditState();
    // visibleStart as far left as the text up to visibleEnd still fits.
    virtual void fitStartToEnd();
    // visibleEnd as far right as the text from visibleStart fits.
    virtual void fitEndToStart();

    // The style's text-input blink rate (1.3 unless blended otherwise), 10 without one.
    virtual float blinkRate();
    virtual void restartBlink();
    virtual bool caretVisible() const { return hasFocus_ && caretOn; }
    virtual void advanceTime(float dt);

    virtual bool handleKeyboard(KeyboardEvent& e);
    virtual bool handleLoseFocus(LoseFocusEvent& e);
    virtual bool handleGainFocus(GainFocusEvent& e);
    // Crosses one run of letters and digits, of blanks, or of one other character.
    virtual void moveWord(int d);
    // One key's edit (a press or a repeat).
    virtual void processKey(KeySym keySym, std::uint32_t character, std::uint32_t modifiers);
    // The two text mutators beside the text setter; other widgets may call them.
    virtual void insertText(std::u32string_view s);
    virtual void deleteSelection();

    virtual Font* font() const { return font_; }
    // The font to measure and print with; face and size keep their values. A null font
    // raises LumeraException.
    virtual InputArea& font(Font* f);
    virtual bool hasFocus() const { return hasFocus_; }

    // The class's own properties, filled once by the widget library's start-up.
    static PropertyList& properties();
    static void registerProperties();

    // The edit state.
    std::int32_t caret = 0;
    std::int32_t anchor = 0;        // the selection's other end
    bool selecting = false;         // extend mode: caret moves keep the anchor
    bool sizeChanged = false;       // resized, the visible run not yet refitted
    std::int32_t caretWidth = 1;    // pixels
    std::int32_t visibleStart = 0;  // the first character drawn
    std::int32_t visibleEnd = 0;    // one past the last character drawn
    KeyRepeat repeat;               // the held key
    float blinkTime = 0;            // since the caret last toggled
    bool caretOn = true;            // blink phase
    bool ignoreNextClick = false;   // the next click only clears this

protected:
    // The default font, through the font setter.
    void init() override;

private:
    // Calls f(i, penX, advance) for every glyph of text[from, to), i counted from from.
    template <class F>
    void walk(std::int32_t from, std::int32_t to, F&& f);
    // The width of text[from, to) in pixels.
    int width(std::int32_t from, std::int32_t to);
    // An index of the text, clamped to it.
    std::int32_t clampIndex(std::int64_t i) const;
    std::int32_t length() const;
    // The caret reserve: the caret's width when it stands at the end of the visible run.
    int reserve() const { return caret == visibleEnd ? caretWidth : 0; }

    std::string fontFace_ = "verdana.ttf";
    std::int32_t fontSize_ = 13;
    std::u32string text_;
    Font* font_ = nullptr;
    bool hasFocus_ = false;
};

}  // namespace qk::lumera
