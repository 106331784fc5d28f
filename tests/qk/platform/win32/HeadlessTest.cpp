// What the layer does without any X display: start-up work, errors and their texts, tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk/platform/win32/Terminal.hpp"
#include "qk/platform/win32/Win32.hpp"

namespace qk::win32 {
namespace {

// Leaves each message to the default handling. It exists because a class without a procedure is
// refused.
LRESULT CALLBACK plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Every test here runs as if no display existed, whatever the environment says.
class Headless : public ::testing::Test {
protected:
    // This changes the environment of the whole process and is not undone, so later tests in the
    // same run see no display either unless they set one.
    void SetUp() override { unsetenv("DISPLAY"); }

    // Builds a class description that registers as it stands, so a test can spoil one field and
    // know what caused the refusal. The structure keeps the name's pointer, so the name must
    // outlive it.
    static WNDCLASSEXA windowClass(const char* name) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &plainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(12));
        wc.lpszClassName = name;
        return wc;
    }

    // Returns the system's text for an error code, or an empty string when the call fails, since n
    // is then 0. Inserts are ignored because no arguments are passed to fill them.
    static std::string messageText(DWORD code) {
        char buffer[512] = {};
        const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                       buffer, sizeof(buffer), nullptr);
        return std::string(buffer, n);
    }
};

TEST_F(Headless, ClassesRegisterAndUnregisterWithoutADisplay) {
    WNDCLASSEXA wc = windowClass("ZofWindow");
    const ATOM atom = RegisterClassExA(&wc);
    ASSERT_NE(atom, 0);
    // Names compare without regard to case, as on the platform.
    WNDCLASSEXA again = windowClass("zofwindow");
    EXPECT_EQ(RegisterClassExA(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSEXA info{};
    // A third spelling finds the class, and the name that comes back is the one first registered,
    // so the refused attempt changed nothing.
    EXPECT_NE(GetClassInfoExA(nullptr, "ZOFWINDOW", &info), 0);
    EXPECT_STREQ(info.lpszClassName, "ZofWindow");
    EXPECT_EQ(info.style, CS_OWNDC | CS_HREDRAW | CS_VREDRAW);
    // An atom can stand in for the name: MAKEINTATOM packs the number into the pointer argument.
    EXPECT_NE(GetClassInfoExA(nullptr, MAKEINTATOM(atom), &info), 0);
    // The class was registered with the module's handle, yet a null instance finds it. The second
    // call shows that it is really gone.
    EXPECT_TRUE(UnregisterClassA("ZofWindow", nullptr));
    EXPECT_FALSE(UnregisterClassA("ZofWindow", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(Headless, MalformedClassesAreRefused) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(WNDCLASSEXA&);
    };
    const Case cases[] = {
        {"size of another platform", [](WNDCLASSEXA& wc) { wc.cbSize = 48; }},
        {"no procedure", [](WNDCLASSEXA& wc) { wc.lpfnWndProc = nullptr; }},
        {"no name", [](WNDCLASSEXA& wc) { wc.lpszClassName = nullptr; }},
        {"empty name", [](WNDCLASSEXA& wc) { wc.lpszClassName = ""; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WNDCLASSEXA wc = windowClass("QkSpoiled");
        c.spoil(wc);
        // Cleared for each case, or the code left by the previous one would satisfy the check.
        SetLastError(0);
        EXPECT_EQ(RegisterClassExA(&wc), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
}

TEST_F(Headless, WindowCreationFailsCleanlyWithAReadableReason) {
    WNDCLASSEXA wc = windowClass("QkNoDisplay");
    // Without a registered class the creation would fail for that reason and never show the
    // missing display.
    ASSERT_NE(RegisterClassExA(&wc), 0);
    SetLastError(0);
    HWND h = CreateWindowExA(0, "QkNoDisplay", "hackWindow", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                             0, 16, 16, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NO_DISPLAY);
    const std::string text = messageText(GetLastError());
    EXPECT_NE(text.find("DISPLAY"), std::string::npos) << text;
    // Guards the next line: for a shorter text, size() - 2 would wrap round and substr would
    // throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The priming path goes on without a window: no DC, no format, no crash.
    EXPECT_EQ(GetDC(h), nullptr);
    // h is null from here on, so the pixel format is asked for with a null DC and a zeroed
    // descriptor.
    const PIXELFORMATDESCRIPTOR zero{};
    EXPECT_EQ(ChoosePixelFormat(GetDC(h), &zero), 0);
    // Asked once more so that the error read next comes from GetDC and not from ChoosePixelFormat.
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NO_DISPLAY);
    // An unknown class is told apart from a missing display.
    EXPECT_EQ(CreateWindowExA(0, "QkNoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    // Both the class and the display are missing here, so this also fixes the order: the class is
    // looked up first.
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_TRUE(UnregisterClassA("QkNoDisplay", nullptr));
}

TEST_F(Headless, DeadHandlesFailWithInvalidWindowHandle) {
    // A made-up value, not null, that belongs to no window.
    const HWND bogus = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x12340));
    struct Case {
        const char* what;
        bool (*call)(HWND);
    };
    // Each lambda compares with its function's own failure value (FALSE, 0 or null) and returns
    // true on failure, so one loop can check functions with different return types.
    const Case cases[] = {
        {"DestroyWindow", [](HWND h) { return DestroyWindow(h) == FALSE; }},
        {"ShowWindow", [](HWND h) { return ShowWindow(h, SW_SHOW) == FALSE; }},
        {"SetWindowPos", [](HWND h) { return SetWindowPos(h, nullptr, 0, 0, 1, 1, 0) == FALSE; }},
        {"GetWindowLongPtrA", [](HWND h) { return GetWindowLongPtrA(h, GWLP_USERDATA) == 0; }},
        {"SetWindowTextA", [](HWND h) { return SetWindowTextA(h, "x") == FALSE; }},
        {"PostMessageA", [](HWND h) { return PostMessageA(h, WM_USER, 0, 0) == FALSE; }},
        {"SendMessageA", [](HWND h) { return SendMessageA(h, WM_USER, 0, 0) == 0; }},
        {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
        {"SetCapture", [](HWND h) { return SetCapture(h) == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each call has to set the error itself; a code left from the case before would hide one
        // that does not.
        SetLastError(0);
        EXPECT_TRUE(c.call(bogus));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
    EXPECT_FALSE(IsWindow(bogus));
    EXPECT_FALSE(IsWindow(nullptr));
}

TEST_F(Headless, SystemTextsEndInCarriageReturnLineFeed) {
    for (DWORD code :
         {ERROR_SUCCESS, ERROR_INVALID_WINDOW_HANDLE, ERROR_CLASS_ALREADY_EXISTS,
          ERROR_INVALID_PIXEL_FORMAT, ERROR_NO_DISPLAY, ERROR_NO_GLX, ERROR_INVALID_PARAMETER}) {
        SCOPED_TRACE(code);
        const std::string text = messageText(code);
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        // The first carriage return is the one at the end, so the text is a single line. "Invalid
        // window handle." has 22 characters, which puts it at 22 in a text of 24.
        EXPECT_EQ(text.find('\r'), text.size() - 2);
    }
    char buffer[512];
    // A code with no text gives a length of 0 and an error of its own.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x7777, 0, buffer, sizeof(buffer),
                             nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    // Eight bytes cannot hold the 24 characters of this text. The call fails instead of returning
    // a shortened one.
    char small[8];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_INVALID_WINDOW_HANDLE, 0,
                             small, sizeof(small), nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(messageText(ERROR_INVALID_WINDOW_HANDLE)), "Invalid window handle.\r\n");
}

TEST_F(Headless, FrameMarginsFollowTheStyle) {
    struct Case {
        const char* what;
        DWORD style;
        DWORD exStyle;
        // Passed separately because the style bits do not tell whether a window has a menu.
        BOOL menu;
        RECT grown;  // of (0, 0, 100, 50)
    };
    // The margins add up. With a caption each side grows by 3 and the top by 20 more, so top is
    // -23 and bottom is 50 + 3 = 53. The sizing frame of an overlapped window makes the sides 4,
    // and a menu adds another 20 above: 4 + 20 + 20 = 44.
    const Case cases[] = {
        {"bare popup", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, FALSE, {0, 0, 100, 50}},
        {"caption and system menu",
         WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
         WS_EX_APPWINDOW,
         FALSE,
         {-3, -23, 103, 53}},
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, FALSE, {-4, -24, 104, 54}},
        {"with a menu", WS_OVERLAPPEDWINDOW, 0, TRUE, {-4, -44, 104, 54}},
        {"thin border", WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 101, 51}},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 102, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT r{0, 0, 100, 50};
        // The rectangle is changed in place, which is why each case starts from a new one. The
        // menu flag goes between the two styles, unlike the order in Case.
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        EXPECT_EQ(r.left, c.grown.left);
        EXPECT_EQ(r.top, c.grown.top);
        EXPECT_EQ(r.right, c.grown.right);
        EXPECT_EQ(r.bottom, c.grown.bottom);
    }
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, 0, FALSE, 0));
}

TEST_F(Headless, ScanCodesAndCharactersOfKeysWithoutAKeymap) {
    // scanEx carries the 0xE0 prefix of extended keys in its high byte, and scan is the same code
    // without it: the right Control key has 0xE01D and 0x1D. A ch of 0 means that the key gives no
    // character.
    struct Case {
        UINT vk;
        UINT scan;
        UINT scanEx;
        UINT ch;
    };
    // The Shift key without a side gets the left one's scan code, 0x2A.
    const Case cases[] = {
        {VK_LSHIFT, 0x2A, 0x2A, 0},    {VK_RSHIFT, 0x36, 0x36, 0},
        {VK_SHIFT, 0x2A, 0x2A, 0},     {VK_RCONTROL, 0x1D, 0xE01D, 0},
        {VK_RMENU, 0x38, 0xE038, 0},   {'A', 0x1E, 0x1E, 'A'},
        {'1', 0x02, 0x02, '1'},        {VK_ESCAPE, 0x01, 0x01, 0x1B},
        {VK_UP, 0x48, 0xE048, 0},      {VK_F5, 0x3F, 0x3F, 0},
        {VK_OEM_1, 0x27, 0x27, ';'},   {VK_OEM_2, 0x35, 0x35, '/'},
        {VK_NUMPAD7, 0x47, 0x47, '7'}, {VK_SPACE, 0x39, 0x39, ' '},
        {VK_NUMLOCK, 0x45, 0xE045, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC), c.scan);
        EXPECT_EQ(MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC_EX), c.scanEx);
        EXPECT_EQ(MapVirtualKeyA(c.vk, MAPVK_VK_TO_CHAR), c.ch);
    }
    // The way back from a scan code: the plain mapping drops the side of the key, and the extended
    // one keeps it.
    EXPECT_EQ(MapVirtualKeyA(0x36, MAPVK_VSC_TO_VK), VK_SHIFT);
    EXPECT_EQ(MapVirtualKeyA(0x36, MAPVK_VSC_TO_VK_EX), VK_RSHIFT);
    EXPECT_EQ(MapVirtualKeyA(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
    // Here the prefix is part of the input and selects the right-hand key.
    EXPECT_EQ(MapVirtualKeyA(0xE01D, MAPVK_VSC_TO_VK_EX), VK_RCONTROL);
    // An unknown kind of mapping yields 0.
    EXPECT_EQ(MapVirtualKeyA(VK_F5, 99), 0u);
    // No keymap, no characters, and no crash.
    BYTE state[256] = {};
    // Filled with a marker, so that the check below can tell an untouched buffer from a written
    // one.
    WCHAR out[2] = {0xFFFF, 0xFFFF};
    EXPECT_EQ(ToUnicodeEx('A', 0x1E, state, out, 2, 0, GetKeyboardLayout(0)), 0);
    EXPECT_EQ(out[0], 0xFFFF);
}

TEST_F(Headless, CharLowerHasAOneCharacterForm) {
    // CharLowerA takes a single character in place of a pointer when the upper bits are zero, and
    // returns the result in the same form. The casts go through ULONG_PTR to match the pointer's
    // width.
    auto lowerOne = [](unsigned c) {
        return static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(
            CharLowerA(reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(c)))));
    };
    EXPECT_EQ(lowerOne('A'), static_cast<unsigned>('a'));
    EXPECT_EQ(lowerOne('z'), static_cast<unsigned>('z'));
    EXPECT_EQ(lowerOne(';'), static_cast<unsigned>(';'));
    EXPECT_EQ(lowerOne(0xC4), 0xE4u);  // Latin-1 capital A with diaeresis
    // Adding 0x20, which turns 0xC4 into 0xE4, would make 0xF7 of this one, another sign
    // altogether.
    EXPECT_EQ(lowerOne(0xD7), 0xD7u);  // the multiplication sign has no case
    // An array and not a pointer to a literal, because the text is converted in place and the same
    // pointer comes back.
    char text[] = "MiXeD 42";
    EXPECT_EQ(CharLowerA(text), text);
    EXPECT_STREQ(text, "mixed 42");
    EXPECT_STREQ(CharUpperA(text), "MIXED 42");
}

TEST_F(Headless, KeyboardStateRoundTripsAndThreadMessagesQueue) {
    BYTE state[256] = {};
    // The low bit of a key's byte means toggled, and the high bit means held down.
    state[VK_CAPITAL] = 1;
    state[VK_SHIFT] = 0x80;
    ASSERT_TRUE(SetKeyboardState(state));
    BYTE back[256] = {};
    ASSERT_TRUE(GetKeyboardState(back));
    EXPECT_EQ(std::memcmp(state, back, 256), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    // GetKeyState reports a held key in the sign bit of its result, hence the test for a negative
    // value.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // The state outlives this test, so it is cleared to keep Shift and Caps Lock from seeming
    // active in later ones.
    std::memset(state, 0, sizeof(state));
    SetKeyboardState(state);
    EXPECT_FALSE(GetKeyboardState(nullptr));

    MSG m;
    // The queue must start empty, or the messages taken below would not be the ones posted here.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // A null window puts the message into the thread's own queue.
    ASSERT_TRUE(PostMessageA(nullptr, WM_APP, 5, 6));
    PostQuitMessage(3);
    // The window value -1 asks for thread messages only. WM_APP comes out first, although the quit
    // request is already waiting.
    ASSERT_TRUE(
        PeekMessageA(&m, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(DispatchMessageA(&m), 0);  // no window to go to
    // WM_QUIT comes whatever the range asked for.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // The quit message is delivered once and then gone.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Headless, WglTableHasItsNineteenEntriesByName) {
    const char* names[] = {
        "wglCopyContext",     "wglCreateContext",          "wglCreateLayerContext",
        "wglDeleteContext",   "wglDescribeLayerPlane",     "wglGetCurrentContext",
        "wglGetCurrentDC",    "wglGetLayerPaletteEntries", "wglGetProcAddress",
        "wglMakeCurrent",     "wglRealizeLayerPalette",    "wglSetLayerPaletteEntries",
        "wglShareLists",      "wglSwapLayerBuffers",       "wglSetPixelFormat",
        "wglUseFontBitmapsA", "wglUseFontOutlinesA",       "wglUseFontBitmapsW",
        "wglUseFontOutlinesW"};
    for (const char* name : names) {
        EXPECT_NE(wglFunctionByName(name), nullptr) << name;
    }
    // The entry must be the layer's own function. Both casts only change the pointer's type so
    // that the addresses can be compared.
    EXPECT_EQ(wglFunctionByName("wglCreateContext"),
              reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(&wglCreateContext)));
    // Near misses: unlike window classes, these names are matched with regard to case, and neither
    // a GL function nor an extension is in the table.
    for (const char* name :
         {"wglNoSuchThing", "wglcreatecontext", "glClear", "", "wglChoosePixelFormatARB"}) {
        EXPECT_EQ(wglFunctionByName(name), nullptr) << name;
    }
    // A null name is accepted and finds nothing.
    EXPECT_EQ(wglFunctionByName(nullptr), nullptr);
}

TEST_F(Headless, WglEntriesWithoutAnEquivalentFailCleanly) {
    // Cleared so that the code checked after the first call is its own. The calls after that are
    // checked by their return values alone.
    SetLastError(0);
    EXPECT_FALSE(wglCopyContext(nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_FALSE(wglShareLists(nullptr, nullptr));
    EXPECT_FALSE(wglUseFontBitmapsA(nullptr, 0, 256, 1000));
    EXPECT_FALSE(wglUseFontOutlinesW(nullptr, 0, 256, 1000, 0.0f, 0.1f, 0, nullptr));
    EXPECT_FALSE(wglDescribeLayerPlane(nullptr, 1, 1, 0, nullptr));
    EXPECT_EQ(wglGetLayerPaletteEntries(nullptr, 1, 0, 1, nullptr), 0);
    EXPECT_EQ(wglSetLayerPaletteEntries(nullptr, 1, 0, 1, nullptr), 0);
    EXPECT_FALSE(wglRealizeLayerPalette(nullptr, 1, TRUE));
    EXPECT_EQ(wglCreateLayerContext(nullptr, 1), nullptr);
    // Without a context nothing is current and nothing is looked up.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr);
    // Letting go of the current context succeeds even when there is none.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    // A made-up context handle is refused with an error of its own.
    EXPECT_FALSE(wglDeleteContext(reinterpret_cast<HGLRC>(static_cast<ULONG_PTR>(0x30000))));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(wglCreateContext(nullptr), nullptr);
    // GLX needs the display.
    EXPECT_FALSE(glxAvailable());
    // The reason is asked for after the availability check has failed, and it must not be empty.
    EXPECT_FALSE(glxFailure().empty());
}

TEST_F(Headless, DisplayModesNeedADisplayButTheDesktopModeAlwaysComesBack) {
    // A null mode asks for the desktop's own mode, which counts as a success even with no display
    // to change.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    // Tells which of the fields below are filled in.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 640;
    mode.dmPelsHeight = 480;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
    // The display is still missing, yet the error is now another one: the structure's size is
    // checked before the display is needed.
    mode.dmSize = 4;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADPARAM);
    POINT p{};
    EXPECT_FALSE(GetCursorPos(&p));
    // The cursor counter works without a display too.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    // ShowCursor returns the counter after the change: 0 - 1 = -1, then back to 0. The two calls
    // balance, so the counter is left as it was found.
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(Headless, ConsoleColoursAreAnsiOnATerminalOnly) {
    struct Case {
        WORD attribute;
        const char* ansi;
    };
    // The low four bits are the text colour and the high four the background, with 8 as the bright
    // bit. Red and blue swap places between the two systems: 4 is red in the attribute but 1 in
    // ANSI. So 0x1F gives 97 for the text and 44 for the background, and a background of 0 is left
    // out.
    const Case cases[] = {
        {0x0C, "\x1b[0;91m"},  // bright red
        {0x0E, "\x1b[0;93m"},  // yellow
        {0x0A, "\x1b[0;92m"},  // bright green
        {0x0F, "\x1b[0;97m"},  // bright white
        {0x06, "\x1b[0;33m"},  // dark yellow
        {0x01, "\x1b[0;34m"},  // blue
        {0x1F, "\x1b[0;97;44m"}, {0xC0, "\x1b[0;30;101m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ansiForConsoleAttribute(c.attribute), c.ansi) << c.attribute;
    }
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    EXPECT_NE(out, nullptr);
    EXPECT_NE(out, static_cast<HANDLE>(INVALID_HANDLE_VALUE));
    EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), out);
    // An unknown stream number yields the invalid value and not null.
    EXPECT_EQ(GetStdHandle(12345), static_cast<HANDLE>(INVALID_HANDLE_VALUE));
    // Under the test runner standard output is no terminal: nothing is written.
    if (!isatty(1)) {
        // Skipped when the tests are started from a terminal, where setting the colour could
        // succeed.
        EXPECT_FALSE(SetConsoleTextAttribute(out, 0x0C));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_FALSE(SetConsoleTextAttribute(nullptr, 0x0C));
}

TEST_F(Headless, OnATerminalTheColourIsWrittenBeforeTheText) {
    test::StdoutTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    std::fputs("before ", stdout);  // still in the stream's buffer when the colour is set
    // The buffered text has to go out before the colour sequence, or "before " would appear after
    // it and in the new colour. The result is kept and checked later, while standard output is
    // still redirected here.
    const BOOL ok = SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), 0x0E);
    std::fputs("warn", stdout);
    // Put back before the checks, so that a failure is reported on the real output and not in the
    // text being compared.
    terminal.restore();
    EXPECT_TRUE(ok);
    const std::string want = "before \x1b[0;93mwarn";
    // Reads as many bytes as are expected: 7 for "before ", 7 for the sequence and 4 for "warn",
    // 18 in all.
    EXPECT_EQ(terminal.read(want.size()), want);
}

}  // namespace
}  // namespace qk::win32
