#pragma once
// What the editor looks like and where things are on screen: the style table, the margins,
// the scroll position, and the layout of the lines as the last paint measured them.
//
// The host promises measuring only inside Paint, so each paint keeps the layouts of the lines
// it drew, and hit tests and vertical caret moves read them. A line the last paint did not
// draw (or that changed since) is laid out from the character widths that paints have seen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvo_abi.h"

namespace orvo {

class Document;
class HostEditor;
class Surface;

struct ViewStyle {
    struct Style {
        OrvoColour fore = 0x000000;
        OrvoColour back = 0xFFFFFF;
    };
    struct Margin {
        std::int32_t type = ORVO_MARGIN_PLAIN;
        std::int32_t width = 0;
    };

    std::array<Style, ORVO_STYLE_COUNT> styles{};
    std::array<Margin, ORVO_MARGIN_COUNT> margins{};
    OrvoColour caret = 0x000000;
    OrvoColour selection = 0xC0C0C0;
    bool selectionSet = false;
    std::int32_t selectionAlpha = 255;
    bool caretLineVisible = false;
    OrvoColour caretLineBack = 0xFFFF80;
    std::int32_t tabWidth = 8;

    static constexpr OrvoColour defaultSelection = 0xC0C0C0;

    std::int32_t marginsWidth() const noexcept;
    OrvoColour selectionColour() const noexcept {
        return selectionSet ? selection : defaultSelection;
    }
};

// Line metrics of the host font, as the last paint read them (guesses before the first).
struct Metrics {
    std::int32_t height = 13;  // the ascender: from a line's top to its baseline
    std::int32_t descent = 3;  // below the baseline
    std::int32_t spaceWidth = 7;

    std::int32_t lineHeight() const noexcept { return height + descent; }
};

// One line laid out: the x after each of its bytes, from the left edge of the text.
struct LineLayout {
    std::size_t line = 0;
    std::string text;     // the line's bytes
    std::string display;  // the same with bytes the font cannot show as '?' (tabs kept)
    std::vector<std::int32_t> after;

    std::int32_t x(std::size_t offset) const noexcept {
        return offset == 0 ? 0 : after[offset - 1];
    }
    // The offset of the character boundary nearest to x.
    std::size_t offsetAt(std::int32_t x, bool utf8) const noexcept;
};

// Caret and anchor; the selection lies between them.
struct Selection {
    std::size_t caret = 0;
    std::size_t anchor = 0;

    std::size_t start() const noexcept { return caret < anchor ? caret : anchor; }
    std::size_t end() const noexcept { return caret < anchor ? anchor : caret; }
    bool empty() const noexcept { return caret == anchor; }
};

class View {
public:
    View();

    // Whole lines that fit a client area this tall (at least one).
    std::size_t linesOnScreen(std::int32_t clientHeight) const noexcept;
    // Scrolls by lines within the text, for a client area this tall.
    void scrollBy(const Document& doc, std::int64_t lines, std::int32_t clientHeight);
    // Back to the first line and the left edge.
    void resetScroll() noexcept;

    // The layout of a line: the last paint's, or one made from known widths.
    LineLayout layoutFor(const Document& doc, const ViewStyle& style, std::size_t line) const;
    // The character boundary nearest to a point of the client area, by the last paint.
    std::size_t positionAt(const Document& doc, const ViewStyle& style, OrvoPoint p) const;
    // The x of a position within its line's text.
    std::int32_t xOf(const Document& doc, const ViewStyle& style, std::size_t pos) const;
    // Layouts and widths depend on the tab width and the font: forget them.
    void forgetLayouts() noexcept;

    // A paint in two steps, so that the lines it shows can be styled in between. The first
    // sets the clip, reads the metrics and the client area and, with follow, scrolls so that
    // the caret is in view (nothing else moves the view at a paint); it returns the lines of
    // the rows that meet `area`. The second measures and draws them.
    struct Lines {
        std::size_t first = 0;
        std::size_t end = 0;
    };
    Lines beginPaint(const Surface& surface, const HostEditor& host, const Document& doc,
                     const ViewStyle& style, const Selection& sel, bool follow, OrvoRect area);
    void finishPaint(const Surface& surface, const Document& doc, const ViewStyle& style,
                     const Selection& sel, bool focused, Lines lines);

private:
    LineLayout measureLine(const Surface& surface, const Document& doc, const ViewStyle& style,
                           std::size_t line);
    void layOut(LineLayout& layout, const Document& doc, const ViewStyle& style,
                const Surface* surface) const;
    void learnWidths(const LineLayout& layout, bool utf8);
    std::int32_t knownWidth(const char* bytes, std::size_t n) const;
    void follow(const LineLayout& caretLayout, const Selection& sel, const Document& doc,
                std::int32_t textWidth, std::int32_t clientHeight);
    void paintLine(const Surface& surface, const Document& doc, const ViewStyle& style,
                   const Selection& sel, bool focused, const LineLayout& layout, std::int32_t top,
                   std::int32_t textLeft, OrvoRect client) const;

    std::size_t topLine_ = 0;
    std::int32_t xOffset_ = 0;
    Metrics metrics_;
    OrvoRect client_{0, 0, 0, 0};
    std::int32_t textLeft_ = 0;
    OrvoRect area_{0, 0, 0, 0};
    std::vector<LineLayout> painted_;
    std::optional<LineLayout> caretLayout_;  // measured by beginPaint for the follow
    // Character widths seen in paints: ASCII by byte, others by their bytes.
    std::array<std::int32_t, 128> asciiWidths_{};
    std::unordered_map<std::uint32_t, std::int32_t> otherWidths_;
};

}  // namespace orvo
