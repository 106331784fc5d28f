// Once the channel's blocks are warm, turning messages into records allocates nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "qk/core/Startup.hpp"
#include "qk/input/Input.hpp"
#include "qk/input/writer/Win32.hpp"
#include "qk/platform/win32/Keyboard.hpp"
#include "qk/platform/win32/User.hpp"
#include "support/AllocationCounter.hpp"

namespace {

using namespace qk::win32;

// A keyboard with Shift held and a letter layout; the cursor stays at the client origin.
class StillSystem : public qk::Win32InputSystem {
public:
    BOOL getKeyboardState(BYTE* state) override {
        std::memset(state, 0, 256);
        // Both entries are set because the writer takes its modifiers from the sided keys, while
        // the generic entry is what character translation looks at.
        state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        return TRUE;
    }
    HKL getKeyboardLayout(DWORD) override { return nullptr; }
    int toUnicodeEx(UINT vk, UINT, const BYTE*, WCHAR* buffer, int, UINT, HKL) override {
        // The virtual key itself serves as the character, so 'A' gives one unit, 'A', without any
        // layout table.
        buffer[0] = static_cast<WCHAR>(vk);
        return 1;
    }
    UINT mapVirtualKey(UINT code, UINT) override { return code; }
    HWND setCapture(HWND) override { return nullptr; }
    BOOL releaseCapture() override { return TRUE; }
    BOOL getClientRect(HWND, RECT* r) override {
        *r = RECT{0, 0, 100, 100};
        return TRUE;
    }
    BOOL getCursorPos(POINT* p) override {
        *p = POINT{0, 0};
        return TRUE;
    }
    // Leaves the point as it is, so client and screen coordinates are the same here.
    BOOL clientToScreen(HWND, POINT*) override { return TRUE; }
    BOOL setCursorPos(int, int) override { return TRUE; }
};

class CountingReader : public qk::InputReader {
public:
    CountingReader() {
        setHandler<qk::KeyboardInput>([this](const qk::KeyboardInput&) { ++records; });
        setHandler<qk::MouseInput>([this](const qk::MouseInput&) { ++records; });
    }
    long records = 0;
};

TEST(WriterAllocation, MessagesAllocateNothingAfterWarmUp) {
    qk::addInputModules(qk::startup());
    qk::startup().initAll();
    qk::InputChannel channel;
    CountingReader reader;
    channel.addReader(reader);
    StillSystem system;
    // Both writers feed the same channel and share the fake system, so one drain per frame covers
    // normal and relative mode.
    qk::Win32InputWriter normal(&channel, false, &system);
    qk::Win32InputWriter relative(&channel, true, &system);
    const auto frame = [&](int i) {
        LRESULT r = 0;
        // Repeat count 1 in the low word and scan code 0x1E in bits 16 to 23.
        const LPARAM key = static_cast<LPARAM>(1 | (0x1E << 16));
        // The position differs from the one in the frame before, because an unchanged position
        // gives no record in normal mode.
        const LPARAM at = MAKELPARAM(static_cast<WORD>(i % 90), static_cast<WORD>(i % 70));
        normal.handle(nullptr, WM_KEYDOWN, 'A', key, r);
        // Bits 30 and 31 say that the key was down before and is now being released.
        normal.handle(nullptr, WM_KEYUP, 'A', key | (LPARAM{3} << 30), r);
        normal.handle(nullptr, WM_MOUSEMOVE, 0, at, r);
        relative.handle(nullptr, WM_MOUSEMOVE, 0, at, r);
        normal.handle(nullptr, WM_LBUTTONDOWN, 0, at, r);
        normal.handle(nullptr, WM_LBUTTONUP, 0, at, r);
        // 360 is three notches of 120, which gives three wheel records from one message.
        normal.handle(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 360), at, r);
        channel.dispatchAll();
    };
    for (int i = 0; i < 100; ++i) frame(i);
    // Read after the warm-up, so its records do not help to reach the limit below.
    const long before = reader.records;
    qk::test::AllocationCounter allocations;
    for (int i = 0; i < 10000; ++i) frame(i);
    EXPECT_EQ(allocations.count(), 0);
    // A frame gives 9 records: two keys, two moves, a button press and release, and three wheel
    // presses. The relative move gives none when it hits the centre (50, 50), as in frame 50, so
    // the total stays a little under 90000 and the limit of 80000 leaves room.
    EXPECT_GT(reader.records - before, 10000 * 8);
}

}  // namespace
