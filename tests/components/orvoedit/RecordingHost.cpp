/*
 * Drives the editing component the way a host program would and writes down what the component
 * asks for in return. The constructor fills the component's callback table and then creates the
 * editor and the surface with the object's own address, so a callback can find its way back to the
 * right log. Calls go in through the small input methods, requests come back as lines of text, and
 * a paint empties the log first so that its result holds that paint alone. Measuring and the
 * x-to-offset search share one walk over the test font, so their numbers agree.
 */
#include "RecordingHost.hpp"

#include <cstdio>

namespace orvo::test {

namespace {

// The constructor hands out the address of the RecordingHost itself, so the cast goes back to
// exactly the type that went in. A pointer to anything else would be undefined behaviour here.
RecordingHost& self(void* host) { return *static_cast<RecordingHost*>(host); }

// The order is left, top, right, bottom with single spaces. The tests compare these lines
// literally and textCalls scans them back, so a change of format has to be made in those places
// too.
std::string rect(OrvoRect r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
}

// Judges by the first byte alone: 0x61 gives 1, 0xC3 gives 2, 0xE2 gives 3. A continuation byte
// met as a lead, 0x80 to 0xBF, counts as 2 and takes the next byte with it.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Walks the test font over text: positions[k] = the pen after the character at byte k, as the
// host's measuring does; the glyph-less character writes nothing and does not advance.
int layOut(std::string_view text, std::int32_t* positions) {
    // For "aéb", four bytes, the pen goes 7, 16, 23: positions[0] = 7, positions[1] = 16 and
    // positions[3] = 23, while positions[2], the second byte of é, keeps what the caller had
    // there.
    int pen = 0;
    for (std::size_t k = 0; k < text.size();) {
        const std::size_t n = sequenceLength(static_cast<unsigned char>(text[k]));
        const std::string_view c = text.substr(k, n);
        // The whole sequence is compared, not its lead, so other three-byte characters still get
        // their 9 pixels.
        if (c != noGlyph) {
            pen += n == 1 ? FontModel::asciiWidth : FontModel::otherWidth;
            if (positions != nullptr) positions[k] = pen;
        }
        // A sequence cut off by the end of the text can carry k past the size. The loop's
        // less-than test ends the walk there, and substr has already shortened the piece to what
        // exists.
        k += n;
    }
    return pen;
}

// The entries are lambdas without captures, which is what lets them become plain function
// pointers; the host comes in as the first argument instead. Filling the table again for a second
// host writes the same functions, so two hosts can live side by side, as in the click test.
void fillTables() {
    OrvoCallbacks& t = *getOrvoFuncsStruct();
    t.editor0 = [](void* h) { self(h).log.push_back("entry0"); };
    t.editor1 = [](void* h) { self(h).log.push_back("entry1"); };
    // Answers from the public field, so a test can resize the client area between paints by
    // assigning to it. The whole-area paint takes its size from the same field.
    t.clientRectangle = [](void* h) {
        self(h).log.push_back("client");
        return self(h).client;
    };
    t.editor3 = [](void* h, intptr_t) { self(h).log.push_back("entry3"); };
    t.editor4 = [](void* h) { self(h).log.push_back("entry4"); };
    t.editor5 = [](void* h) { self(h).log.push_back("entry5"); };
    t.editor6 = [](void* h) { self(h).log.push_back("entry6"); };
    t.editor7 = [](void* h, intptr_t, intptr_t) {
        self(h).log.push_back("entry7");
        return false;
    };
    t.editor8 = [](void* h) { self(h).log.push_back("entry8"); };
    t.editor9 = [](void* h) { self(h).log.push_back("entry9"); };
    t.editor10 = [](void* h) { self(h).log.push_back("entry10"); };
    t.editor11 = [](void* h) {
        self(h).log.push_back("entry11");
        return true;
    };
    t.editor12 = [](void* h) { self(h).log.push_back("entry12"); };
    t.editor13 = [](void* h) { self(h).log.push_back("entry13"); };
    t.editor14 = [](void* h) { self(h).log.push_back("entry14"); };
    t.editor15 = [](void* h, intptr_t) { self(h).log.push_back("entry15"); };
    t.editor16 = [](void* h) -> intptr_t {
        self(h).log.push_back("entry16");
        return -1;
    };
    t.notify = [](void* h, OrvoNotification) { self(h).log.push_back("notify"); };
    t.editor18 = [](void* h, OrvoPoint, bool, bool, bool) { self(h).log.push_back("entry18"); };
    t.editor19 = [](void* h) { self(h).log.push_back("entry19"); };
    t.editor20 = [](void* h, intptr_t, intptr_t) -> intptr_t {
        self(h).log.push_back("entry20");
        return -1;
    };
    t.editor21 = [](void* h, intptr_t) { self(h).log.push_back("entry21"); };
    t.editor22 = [](void* h, intptr_t) { self(h).log.push_back("entry22"); };
    t.editor23 = [](void* h, intptr_t, intptr_t, intptr_t, intptr_t) -> intptr_t {
        self(h).log.push_back("entry23");
        return 0;
    };
    t.editor24 = [](void* h) { self(h).log.push_back("entry24"); };
    t.editor25 = [](void* h, intptr_t) { self(h).log.push_back("entry25"); };
    t.editor26 = [](void* h, intptr_t) -> intptr_t {
        self(h).log.push_back("entry26");
        return 0;
    };
    // The flag changes here and is what the next entry answers from. A test may also set the field
    // directly to pretend that the host holds the capture without any press.
    t.setMouseCapture = [](void* h, bool on) {
        self(h).captured = on;
        self(h).log.push_back(on ? "capture 1" : "capture 0");
    };
    t.hasMouseCapture = [](void* h) {
        self(h).log.push_back("hasCapture");
        return self(h).captured;
    };
    t.editor29 = [](void* h, intptr_t, intptr_t, intptr_t, intptr_t) {
        self(h).log.push_back("entry29");
        return true;
    };
    t.editor30 = [](void* h, intptr_t) {
        self(h).log.push_back("entry30");
        return true;
    };
    t.editor31 = [](void* h, intptr_t, intptr_t, intptr_t) -> intptr_t {
        self(h).log.push_back("entry31");
        return 0;
    };

    t.release = [](void* h) { self(h).log.push_back("release"); };
    t.initialised = [](void* h) {
        self(h).log.push_back("initialised");
        return true;
    };
    t.surface34 = [](void* h, OrvoColour) { self(h).log.push_back("entry34"); };
    t.pixelsPerInch = [](void* h) {
        self(h).log.push_back("pixelsPerInch");
        return 72;
    };
    // At 72 pixels per inch a point is a pixel. The added 36 rounds to the nearest: 11 points give
    // (792 + 36) / 72 = 11.
    t.pixelsForPoints = [](void* h, int32_t points) {
        self(h).log.push_back("pixelsForPoints");
        return (points * 72 + 36) / 72;
    };
    t.surface37 = [](void* h, int32_t, int32_t) { self(h).log.push_back("entry37"); };
    t.surface38 = [](void* h, int32_t, int32_t) { self(h).log.push_back("entry38"); };
    t.surface39 = [](void* h, intptr_t, intptr_t, intptr_t, intptr_t) {
        self(h).log.push_back("entry39");
    };
    t.fillRectangle2 = [](void* h, OrvoRect r, OrvoColour a, OrvoColour b) {
        self(h).log.push_back("fill2 " + rect(r) + " " + hex(a) + " " + hex(b));
    };
    t.fillRectangle = [](void* h, OrvoRect r, OrvoColour c) {
        self(h).log.push_back("fill " + rect(r) + " " + hex(c));
    };
    t.surface42 = [](void* h, OrvoRect, void*) { self(h).log.push_back("entry42"); };
    t.surface43 = [](void* h, OrvoRect, OrvoColour, OrvoColour) {
        self(h).log.push_back("entry43");
    };
    // The log line keeps the rectangle, the fill and the alpha. The unnamed arguments do not show
    // up in it, so a test cannot notice a change in them.
    t.alphaRectangle = [](void* h, OrvoRect r, int32_t, OrvoColour fill, int32_t alpha, OrvoColour,
                          int32_t, int32_t) {
        self(h).log.push_back("alpha " + rect(r) + " " + hex(fill) + " " + std::to_string(alpha));
    };
    t.surface45 = [](void* h, OrvoRect, intptr_t, intptr_t) { self(h).log.push_back("entry45"); };
    t.surface46 = [](void* h, OrvoRect, intptr_t, intptr_t, intptr_t) {
        self(h).log.push_back("entry46");
    };
    t.surface47 = [](void* h, OrvoRect, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
        self(h).log.push_back("entry47");
    };
    // This entry and the next log a bare word. Text drawn through them is therefore not found by
    // textCalls, which looks for the transparent kind.
    t.drawTextOpaque = [](void* h, OrvoRect, OrvoFont, int32_t, const char*, int32_t, OrvoColour,
                          OrvoColour) { self(h).log.push_back("opaque"); };
    t.drawTextClipped = [](void* h, OrvoRect, OrvoFont, int32_t, const char*, int32_t, OrvoColour,
                           OrvoColour) { self(h).log.push_back("clipped"); };
    // The bytes come with a length and need not end in a zero, hence the string built from pointer
    // and count.
    t.drawTextTransparent = [](void* h, OrvoRect r, OrvoFont, int32_t baseline, const char* s,
                               int32_t n, OrvoColour fore) {
        self(h).log.push_back("text " + rect(r) + " " + std::to_string(baseline) + " '" +
                              std::string(s, static_cast<std::size_t>(n)) + "' " + hex(fore));
    };
    // The log line is written before the walk. The positions buffer belongs to the caller and
    // needs room for one number per byte, though just the first byte of a character gets one.
    t.measureWidths = [](void* h, OrvoFont, const char* s, int32_t n, int32_t* positions) {
        const std::string_view text(s, static_cast<std::size_t>(n));
        self(h).log.push_back("measure '" + std::string(text) + "'");
        layOut(text, positions);
    };
    t.textWidth = [](void* h, OrvoFont, const char* s, int32_t n) {
        const std::string_view text(s, static_cast<std::size_t>(n));
        self(h).log.push_back("width '" + std::string(text) + "'");
        return layOut(text, nullptr);
    };
    t.charWidth = [](void* h, OrvoFont, char c) {
        self(h).log.push_back(std::string("char '") + c + "'");
        return layOut(std::string_view(&c, 1), nullptr);
    };
    // With 11 and -3 this gives 8, the descent entry gives 3 and the height entry 11. Height here
    // is the ascender, so a 14-pixel line is height plus descent, and not the height alone.
    t.ascent = [](void* h, OrvoFont) {
        self(h).log.push_back("ascent");
        return FontModel::ascender + FontModel::descender;
    };
    t.descent = [](void* h, OrvoFont) {
        self(h).log.push_back("descent");
        return -FontModel::descender;
    };
    t.internalLeading = [](void* h, OrvoFont) {
        self(h).log.push_back("entry56");
        return 0;
    };
    t.externalLeading = [](void* h, OrvoFont) {
        self(h).log.push_back("entry57");
        return 0;
    };
    t.height = [](void* h, OrvoFont) {
        self(h).log.push_back("height");
        return FontModel::ascender;
    };
    t.averageCharWidth = [](void* h, OrvoFont) {
        self(h).log.push_back("average");
        return FontModel::asciiWidth;
    };
    t.setClip = [](void* h, OrvoRect r) { self(h).log.push_back("clip " + rect(r)); };
    t.surface61 = [](void* h) { self(h).log.push_back("entry61"); };
    t.surface62 = [](void* h, intptr_t) { self(h).log.push_back("entry62"); };
    t.surface63 = [](void* h, intptr_t) { self(h).log.push_back("entry63"); };
}

}  // namespace

// Six digits and the closing zero fit in the eight bytes. A value above FFFFFF would print longer
// and be cut at seven characters.
std::string hex(OrvoColour c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
    return buf;
}

// Reads the log lines of drawTextTransparent back into numbers. "text 20 0 27 14 11 '1' B0B0B0"
// gives the rectangle 20 0 27 14, baseline 11, text "1" and colour 0xB0B0B0.
std::vector<TextCall> textCalls(const std::vector<std::string>& log) {
    std::vector<TextCall> out;
    for (const std::string& line : log) {
        if (line.rfind("text ", 0) != 0) continue;
        TextCall call{};
        std::sscanf(line.c_str(), "text %d %d %d %d %d", &call.rect.left, &call.rect.top,
                    &call.rect.right, &call.rect.bottom, &call.baseline);
        // The first quote opens the text, since just numbers stand before it, and the last one
        // closes it, since hex digits follow. A quote inside the drawn text therefore survives.
        const std::size_t open = line.find('\'');
        const std::size_t close = line.rfind('\'');
        call.text = line.substr(open + 1, close - open - 1);
        // Skips the closing quote and the space after it.
        call.colour = static_cast<OrvoColour>(std::stoul(line.substr(close + 2), nullptr, 16));
        out.push_back(call);
    }
    return out;
}

// Stops at the first character boundary at or beyond x: in "abc", x = 7 gives 1 and x = 8 gives 2.
// An x of zero or less gives 0, and an x beyond the text gives its end.
std::size_t offsetAtX(std::string_view text, int x) {
    std::size_t k = 0;
    int pen = 0;
    while (k < text.size() && pen < x) {
        const std::size_t n = sequenceLength(static_cast<unsigned char>(text[k]));
        pen += layOut(text.substr(k, n), nullptr);
        k += n;
    }
    return k;
}

// The table comes first, so that a callback made while the editor or the surface is being created
// already finds its function.
RecordingHost::RecordingHost() {
    fillTables();
    editor = createOrvoEditor(this);
    surface = createOrvoSurface(this);
}

// These are the 53 messages, in the same order, that the code editor's construction test expects
// from the real widget. A change on either side needs the same change on the other, or the paint
// tests run on a set-up the widget does not have.
void RecordingHost::setUpLikeTheWidget() {
    send(ORVO_MSG_BUFFERED_DRAW, 0);
    send(ORVO_MSG_CODE_PAGE, ORVO_CODE_PAGE_UTF8);
    sendText(ORVO_MSG_STYLE_FONT, 0, "verdana");
    send(ORVO_MSG_STYLE_SIZE, 0, 11);
    send(ORVO_MSG_MARGIN_TYPE, 0, ORVO_MARGIN_NUMBERS);
    send(ORVO_MSG_MARGIN_WIDTH, 0, 30);
    send(ORVO_MSG_MARGIN_WIDTH, 1, 10);
    send(ORVO_MSG_MARGIN_WIDTH, 2, 0);
    send(ORVO_MSG_MARGIN_WIDTH, 3, 0);
    send(ORVO_MSG_CARET_COLOUR, 0xF0E080);
    send(ORVO_MSG_TAB_WIDTH, 4);
    send(ORVO_MSG_USE_TABS, 1);

    send(ORVO_MSG_LEXER, ORVO_LEXER_D);
    send(ORVO_MSG_STYLE_BITS, 5);
    send(ORVO_MSG_STYLE_FORE, ORVO_STYLE_DEFAULT, 0xFFFFFF);
    send(ORVO_MSG_STYLE_BACK, ORVO_STYLE_DEFAULT, 0x2D2D2D);
    send(ORVO_MSG_CLEAR_STYLES);
    send(ORVO_MSG_STYLE_FORE, ORVO_STYLE_LINE_NUMBER, 0xB0B0B0);
    send(ORVO_MSG_STYLE_BACK, ORVO_STYLE_LINE_NUMBER, 0x383838);
    // Styles 8 and 11 have no row, so no colours of their own are sent for them. The listed ones
    // get the default style's background, which is why the whole-paint test sees no separate fill
    // behind a word.
    const struct {
        int style;
        OrvoColour fore;
    } scheme[] = {{0, 0xFFFFFF},  {1, 0x666666},  {2, 0x606060}, {3, 0x3F703F}, {4, 0x484848},
                  {5, 0xD37CAE},  {6, 0x91BAC8},  {7, 0xE9DB8B}, {9, 0x84E893}, {10, 0x8ECF47},
                  {12, 0x00FFFF}, {13, 0xB4F1EB}, {14, 0xFFFFFF}};
    for (const auto& s : scheme) {
        send(ORVO_MSG_STYLE_FORE, static_cast<std::uintptr_t>(s.style), s.fore);
        send(ORVO_MSG_STYLE_BACK, static_cast<std::uintptr_t>(s.style), 0x2D2D2D);
    }
    sendText(ORVO_MSG_KEYWORDS, 0,
             "export extern align pragma deprecated override package private protected public "
             "final static abstract const auto ref ");
    sendText(
        ORVO_MSG_KEYWORDS, 1,
        "alias class delegate enum function interface struct template typedef bool byte cent "
        "char cfloat cdouble creal dchar double float idouble ifloat int ireal long real short "
        "ubyte ucent uint ulong ushort wchar void macro ");
    sendText(
        ORVO_MSG_KEYWORDS, 3,
        "false true null asm assert body break case cast catch continue debug default delete do "
        "else finally for foreach goto if import in inout invariant is mixin module new out "
        "return scope super switch synchronized this throw try typeid typeof union unittest "
        "version volatile while with foreach_reverse ref");
    send(ORVO_MSG_SEL_BACK, 1, 0xFFFFFF);
    send(ORVO_MSG_SEL_ALPHA, 70);
    send(ORVO_MSG_CARET_LINE_VISIBLE, 1);
    send(ORVO_MSG_CARET_LINE_BACK, 0x303030);
    // Goes last, when lexer, word lists and styles are in place. The editor holds no text yet.
    send(ORVO_MSG_COLOURISE, 0, -1);
}

std::intptr_t RecordingHost::send(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    return Editor_WndProc(editor, msg, wParam, lParam);
}

// The pointer travels as an integer, in both directions: text to read and, for GET_TEXT, a buffer
// to write into. It has to stay valid for the length of the call.
std::intptr_t RecordingHost::sendText(std::uint32_t msg, std::uintptr_t wParam, const char* text) {
    return Editor_WndProc(editor, msg, wParam, reinterpret_cast<std::intptr_t>(text));
}

// No length is sent, so a zero byte inside the text would end it for the component.
void RecordingHost::setText(const std::string& text) {
    sendText(ORVO_MSG_SET_TEXT, 0, text.c_str());
}

// The buffer has one byte more than the text for the closing zero, and the returned count drops it
// again: for "ab" the length is 2, the buffer 3, the result 2.
std::string RecordingHost::text() {
    const auto n = static_cast<std::size_t>(send(ORVO_MSG_TEXT_LENGTH));
    std::string out(n + 1, '\0');
    const auto written = sendText(ORVO_MSG_GET_TEXT, n + 1, out.data());
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Starts as false, so a key for which the component writes no answer counts as not taken. The
// fixed false argument is the alt key.
bool RecordingHost::key(std::int32_t code, bool shift, bool ctrl) {
    bool consumed = false;
    Editor_KeyDown(editor, code, shift, ctrl, false, &consumed);
    return consumed;
}

// The loop variable is a reference, so its address points into the caller's bytes. An é arrives as
// two calls, C3 and then A9.
void RecordingHost::type(std::string_view bytes) {
    for (const char& b : bytes) Editor_AddCharUTF(editor, &b, 1, false);
}

void RecordingHost::press(int x, int y, std::uint32_t time, bool shift) {
    Editor_ButtonDown(editor, OrvoPoint{x, y}, time, shift, false, false);
}

void RecordingHost::move(int x, int y) { Editor_ButtonMove(editor, OrvoPoint{x, y}); }

void RecordingHost::release(int x, int y, std::uint32_t time) {
    Editor_ButtonUp(editor, OrvoPoint{x, y}, time, false);
}

void RecordingHost::focus(bool on) { Editor_SetFocusState(editor, on); }

// The area starts at 0, 0 whatever the client's corner is, and is empty when the client is.
std::vector<std::string> RecordingHost::paint() {
    return paint(OrvoRect{0, 0, client.right - client.left, client.bottom - client.top});
}

// The log is cleared before the paint, which also drops lines of earlier keys and clicks. The
// result is a copy and survives the next paint.
std::vector<std::string> RecordingHost::paint(OrvoRect area) {
    log.clear();
    Editor_Paint(editor, surface, area);
    return log;
}

std::vector<std::string> RecordingHost::starting(const std::vector<std::string>& log,
                                                 std::string_view prefix) {
    std::vector<std::string> out;
    // substr shortens to the line's own length, so a line shorter than the prefix just fails to
    // match.
    for (const std::string& line : log)
        if (std::string_view(line).substr(0, prefix.size()) == prefix) out.push_back(line);
    return out;
}

}  // namespace orvo::test
