#pragma once
// A host for the editing component in tests: one object serves as host editor and host surface,
// fills the component's callback table, logs every callback as a line of text, and measures
// with a simple font (7 pixels per ASCII character, 9 per other character, and no glyph at all
// for U+2603, which advances nothing).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orvoedit/orvo_abi.h"

namespace orvo::test {

// The glyph-less character of the test font.
inline constexpr std::string_view noGlyph = "\xE2\x98\x83";

struct FontModel {
    static constexpr int asciiWidth = 7;
    static constexpr int otherWidth = 9;
    static constexpr int ascender = 11;
    static constexpr int descender = -3;
    static constexpr int lineHeight = ascender - descender;
};

class RecordingHost {
public:
    // Fills the component's tables and creates an editor and its surface.
    RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The messages the code editor widget sends when it is built: the editor's own set-up,
    // then margins, caret, tabs and the dark colour scheme with lexer 79.
    void setUpLikeTheWidget();

    std::intptr_t send(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    std::intptr_t sendText(std::uint32_t msg, std::uintptr_t wParam, const char* text);
    void setText(const std::string& text);
    std::string text();

    // Returns whether the component took the key.
    bool key(std::int32_t code, bool shift = false, bool ctrl = false);
    // Each byte in a call of its own, as the widget sends typed characters.
    void type(std::string_view bytes);
    void press(int x, int y, std::uint32_t time = 0, bool shift = false);
    void move(int x, int y);
    void release(int x, int y, std::uint32_t time = 0);
    void focus(bool on);

    // Paints the whole client area and returns the log of that paint.
    std::vector<std::string> paint();
    std::vector<std::string> paint(OrvoRect area);

    // The lines of the log that begin with prefix.
    static std::vector<std::string> starting(const std::vector<std::string>& log,
                                             std::string_view prefix);

    OrvoNativeEditor* editor = nullptr;
    OrvoNativeSurface* surface = nullptr;
    OrvoRect client{0, 0, 400, 200};
    bool captured = false;
    std::vector<std::string> log;
};

// "RRGGBB" of a colour, as the log writes it.
std::string hex(OrvoColour c);

// A logged call of entry 50, read back.
struct TextCall {
    OrvoRect rect;
    int baseline;
    std::string text;
    OrvoColour colour;
};
std::vector<TextCall> textCalls(const std::vector<std::string>& log);

// The byte offset in text at which the test font's pen reaches x.
std::size_t offsetAtX(std::string_view text, int x);

}  // namespace orvo::test
