// Drives the editing component through its C interface with operations read from the input:
// texts, inserts, keys, typed bytes, clicks, scrolls, settings and paints on a stub surface.
// Nothing may crash; the text length and the text must agree; the surface must never be handed
// a tab, a control byte or a byte outside a well-formed UTF-8 sequence.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "orvoedit/orvo_abi.h"

namespace {

// Hands out the fuzz data from front to back. Once it is used up, byte() gives 0 without moving
// on, so an operation cut short by the end of the input still gets its operands and the main loop
// then stops.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // The first byte modulo 48 is the length asked for, so a text has at most 47 bytes: a length
    // byte of 100 asks for 4.
    std::string bytes() {
        const std::size_t n = std::min<std::size_t>(byte() % 48, size - at);
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    }
};

// Returns the length of the sequence at s and aborts when it is malformed: 0xC3 0xA9 gives 2,
// while a lone 0xA9, or 0xC3 with n = 1, aborts. The first byte is read before n is looked at, so
// n must be at least 1.
std::size_t sequenceLength(const unsigned char* s, std::size_t n) {
    const unsigned char b = s[0];
    std::size_t len = b < 0x80                 ? 1
                      : b >= 0xC2 && b <= 0xDF ? 2
                      : b >= 0xE0 && b <= 0xEF ? 3
                      : b >= 0xF0 && b <= 0xF4 ? 4
                                               : 0;
    // This has to come before the loop, which would otherwise read past the n bytes.
    if (len == 0 || len > n) std::abort();
    for (std::size_t i = 1; i < len; ++i)
        if ((s[i] & 0xC0) != 0x80) std::abort();
    return len;
}

// Text the surface prints or measures: printable, well-formed UTF-8.
void checkText(const char* text, int32_t n) {
    // A null pointer is accepted only together with a length of zero.
    if (n < 0 || (n > 0 && text == nullptr)) std::abort();
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n);) {
        if (s[i] < 0x20 || s[i] == 0x7F) std::abort();
        // Steps over the whole sequence, so a continuation byte is met at the top of the loop only
        // when it is a stray one, and then aborts.
        i += sequenceLength(s + i, static_cast<std::size_t>(n) - i);
    }
}

void fillTables() {
    OrvoCallbacks& t = *getOrvoFuncsStruct();
    t.clientRectangle = [](void*) { return OrvoRect{0, 0, 160, 90}; };
    // The handle is taken to be the address of the captured flag passed when the editor was
    // created, so a different handle there would break both capture callbacks.
    t.setMouseCapture = [](void* h, bool on) { *static_cast<bool*>(h) = on; };
    t.hasMouseCapture = [](void* h) { return *static_cast<bool*>(h); };
    t.setClip = [](void*, OrvoRect) {};
    t.fillRectangle = [](void*, OrvoRect, OrvoColour) {};
    t.alphaRectangle = [](void*, OrvoRect, int32_t, OrvoColour, int32_t, OrvoColour, int32_t,
                          int32_t) {};
    t.drawTextTransparent = [](void*, OrvoRect, OrvoFont, int32_t, const char* s, int32_t n,
                               OrvoColour) { checkText(s, n); };
    // Leaves continuation bytes unwritten, and the positions of 'Q', as a glyph-less character.
    t.measureWidths = [](void*, OrvoFont, const char* s, int32_t n, int32_t* positions) {
        checkText(s, n);
        int32_t pen = 0;
        for (int32_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if ((b & 0xC0) == 0x80 || b == 'Q') continue;
            pen += b < 0x80 ? 6 : 9;
            positions[i] = pen;
        }
    };
    t.textWidth = [](void*, OrvoFont, const char* s, int32_t n) {
        checkText(s, n);
        return 6 * n;
    };
    t.charWidth = [](void*, OrvoFont, char) { return 6; };
    t.ascent = [](void*, OrvoFont) { return 8; };
    t.descent = [](void*, OrvoFont) { return 3; };
    t.height = [](void*, OrvoFont) { return 11; };
}

// Messages carry pointers as integers. Nothing is copied here, so the string has to live until the
// message returns.
std::intptr_t text(const char* s) { return reinterpret_cast<std::intptr_t>(s); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One editor for the whole run: the component keeps what it creates until it is unloaded.
    static bool captured = false;
    // The callbacks are filled in before the editor is created, so it finds them in place from the
    // start.
    static OrvoNativeEditor* editor = [] {
        fillTables();
        return createOrvoEditor(&captured);
    }();
    static OrvoNativeSurface* surface = createOrvoSurface(&captured);
    auto send = [](std::uint32_t m, std::uintptr_t w, std::intptr_t l) {
        return Editor_WndProc(editor, m, w, l);
    };

    // The editor outlives each input, so capture, text and the main settings go back to fixed
    // values first; otherwise an outcome would depend more on the inputs that ran before.
    captured = false;
    send(ORVO_MSG_SET_TEXT, 0, text(""));
    send(ORVO_MSG_CODE_PAGE, ORVO_CODE_PAGE_UTF8, 0);
    send(ORVO_MSG_LEXER, ORVO_LEXER_D, 0);
    send(ORVO_MSG_TAB_WIDTH, 4, 0);
    send(ORVO_MSG_MARGIN_TYPE, 0, ORVO_MARGIN_NUMBERS);
    send(ORVO_MSG_MARGIN_WIDTH, 0, 30);
    send(ORVO_MSG_USE_TABS, 1, 0);
    send(ORVO_MSG_KEYWORDS, 0, text("int if"));

    static const int32_t keys[] = {
        ORVO_KEY_DOWN,   ORVO_KEY_UP,    ORVO_KEY_LEFT, ORVO_KEY_RIGHT,  ORVO_KEY_HOME,
        ORVO_KEY_END,    ORVO_KEY_PRIOR, ORVO_KEY_NEXT, ORVO_KEY_DELETE, ORVO_KEY_INSERT,
        ORVO_KEY_ESCAPE, ORVO_KEY_BACK,  ORVO_KEY_TAB,  ORVO_KEY_RETURN, 65};
    Input in{data, size};
    while (in.more()) {
        switch (in.byte() % 14) {
            case 0:
                // The text ends at the first zero byte of the input, so it can be shorter than
                // what was read. The temporary string lives until send returns.
                send(ORVO_MSG_SET_TEXT, 0, text(in.bytes().c_str()));
                break;
            case 1: {
                // Two bytes give a position from 0 to 65535, which can lie far beyond the end of
                // the text.
                const std::uintptr_t pos = in.byte() | in.byte() << 8;
                send(ORVO_MSG_INSERT_TEXT, pos, text(in.bytes().c_str()));
                break;
            }
            case 2:
            case 3: {
                // One byte picks the key and both flags: 0x47 is 71, and 71 % 15 = 11 gives
                // ORVO_KEY_BACK with the first flag set and the second clear.
                const std::uint8_t k = in.byte();
                bool consumed = false;
                Editor_KeyDown(editor, keys[k % std::size(keys)], k & 0x40, k & 0x80, false,
                               &consumed);
                break;
            }
            case 4: {
                // Bytes arrive singly, so a character of several bytes comes in pieces and may be
                // left unfinished by the next operation.
                const char b = static_cast<char>(in.byte());
                Editor_AddCharUTF(editor, &b, 1, false);
                break;
            }
            case 5: {
                // The corners are read independently, so the area may be inverted: bytes 100, 100,
                // 10, 10 give left 80 and right 10.
                const OrvoRect area{in.byte() - 20, in.byte() - 20, in.byte(), in.byte()};
                Editor_SetFocusState(editor, area.left & 1);
                Editor_Paint(editor, surface, area);
                break;
            }
            case 6:
                // Coordinates run from -40 to 215, so clicks also land outside the 160 by 90
                // client area, and a button may go up without having gone down.
                Editor_ButtonDown(editor, OrvoPoint{in.byte() - 40, in.byte() - 40},
                                  in.byte() * 100u, in.byte() & 1, false, false);
                break;
            case 7:
                // The horizontal range is wider here, -400 to 620, to move far past both sides.
                Editor_ButtonMove(editor, OrvoPoint{in.byte() * 4 - 400, in.byte() - 40});
                break;
            case 8:
                Editor_ButtonUp(editor, OrvoPoint{in.byte() - 40, in.byte() - 40}, 0, false);
                break;
            case 9:
                // The signed cast allows both directions: a byte of 255 scrolls by -1.
                send(ORVO_MSG_SCROLL_LINES, 0, static_cast<std::int8_t>(in.byte()));
                break;
            case 10:
                send(ORVO_MSG_GOTO_LINE, in.byte(), 0);
                break;
            case 11: {
                const std::uint8_t which = in.byte();
                const std::uintptr_t w = in.byte();
                switch (which % 6) {
                    case 0:
                        send(ORVO_MSG_TAB_WIDTH, w, 0);
                        break;
                    case 1:
                        // The code page may change while text is held; checkText demands
                        // well-formed UTF-8 from the surface calls under either setting.
                        send(ORVO_MSG_CODE_PAGE, w & 1 ? ORVO_CODE_PAGE_UTF8 : 0, 0);
                        break;
                    case 2:
                        send(ORVO_MSG_LEXER, w & 1 ? ORVO_LEXER_D : 0, 0);
                        break;
                    case 3:
                        send(ORVO_MSG_KEYWORDS, w % 5, text(in.bytes().c_str()));
                        break;
                    case 4:
                        // Widths run from -512 to 508 in steps of 4, negative ones included.
                        send(ORVO_MSG_MARGIN_WIDTH, w % 6, static_cast<std::int8_t>(in.byte()) * 4);
                        break;
                    default:
                        send(ORVO_MSG_USE_TABS, w & 1, 0);
                        break;
                }
                break;
            }
            case 12:
                send(ORVO_MSG_COLOURISE, in.byte(), static_cast<std::int8_t>(in.byte()));
                break;
            default: {
                const auto n = static_cast<std::size_t>(send(ORVO_MSG_TEXT_LENGTH, 0, 0));
                // One extra byte takes the terminator. The filler makes a missing one visible,
                // since out[n] would still be '#'.
                std::string out(n + 1, '#');
                if (send(ORVO_MSG_GET_TEXT, n + 1, text(out.data())) !=
                        static_cast<std::intptr_t>(n) ||
                    out[n] != '\0')
                    std::abort();
                break;
            }
        }
    }
    // Paints the final state over the full client area, so inputs that contain no paint operation,
    // or are empty, reach the drawing code too.
    Editor_Paint(editor, surface, OrvoRect{0, 0, 160, 90});
    return 0;
}
