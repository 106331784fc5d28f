#pragma once
// A window class for tests whose procedure records every message it receives.
#include <cstring>
#include <vector>

#include "qk/platform/win32/Win32.hpp"

namespace qk::win32::test {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LONG_PTR userData;   // the user-data slot when the message arrived
    LPVOID createParam;  // WM_NCCREATE and WM_CREATE: lpCreateParams
    BYTE keyState[256];  // GetKeyboardState while the message is handled
};

class Recorder {
public:
    static Recorder& instance() {
        static Recorder r;
        return r;
    }

    // Registers the class once per process; returns its name.
    static const char* className() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof(wc);
            wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = &Recorder::proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = "QkTestRecorder";
            registered = RegisterClassExA(&wc) != 0;
        }
        return "QkTestRecorder";
    }

    std::vector<Seen> seen;
    // A message kind the procedure answers itself with `answer` (others: DefWindowProcA).
    UINT answerMessage = 0xFFFFFFFF;
    LRESULT answer = 0;

    std::vector<Seen> of(UINT message) const {
        std::vector<Seen> out;
        for (const Seen& s : seen) {
            if (s.message == message) {
                out.push_back(s);
            }
        }
        return out;
    }
    std::size_t count(UINT message) const { return of(message).size(); }
    void clear() { seen.clear(); }

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        Recorder& r = instance();
        Seen s{};
        s.hwnd = hwnd;
        s.message = message;
        s.wParam = wParam;
        s.lParam = lParam;
        s.userData = GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        if (message == WM_CREATE || message == WM_NCCREATE) {
            s.createParam = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
        }
        GetKeyboardState(s.keyState);
        r.seen.push_back(s);
        if (message == r.answerMessage) {
            return r.answer;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};

}  // namespace qk::win32::test
