// The input writer's cost per message: key presses and releases with their character, and
// pointer moves, pushed into a channel and drained as the GUI's frame does.
#include <benchmark/benchmark.h>

#include "qk/core/Startup.hpp"
#include "qk/input/Input.hpp"
#include "qk/input/writer/Win32.hpp"
#include "qk/platform/win32/User.hpp"

namespace {

using namespace qk::win32;

class CountingReader : public qk::InputReader {
public:
    CountingReader() {
        setHandler<qk::KeyboardInput>([this](const qk::KeyboardInput& k) { sum += k.unicode; });
        setHandler<qk::MouseInput>([this](const qk::MouseInput& m) { sum += m.move.x; });
    }
    long sum = 0;
};

bool registerTypes() {
    qk::addInputModules(qk::startup());
    qk::startup().initAll();
    return true;
}

struct Setup {
    Setup() { channel.addReader(reader); }
    // First: the channel and the reader size their tables to the registered types.
    bool registered = registerTypes();
    qk::InputChannel channel;
    CountingReader reader;
};

// Through the native layer: its keyboard state, key table and (with a display) the keymap.
void BM_WriterKeyPressAndRelease(benchmark::State& state) {
    Setup s;
    qk::Win32InputWriter writer(&s.channel, false);
    const LPARAM down = static_cast<LPARAM>(1 | (0x1E << 16));
    const LPARAM up = down | (LPARAM{3} << 30);
    for (auto _ : state) {
        LRESULT r = 0;
        writer.handle(nullptr, WM_KEYDOWN, 'A', down, r);
        writer.handle(nullptr, WM_KEYUP, 'A', up, r);
        s.channel.dispatchAll();
    }
    benchmark::DoNotOptimize(s.reader.sum);
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_WriterKeyPressAndRelease);

void BM_WriterMouseMove(benchmark::State& state) {
    Setup s;
    qk::Win32InputWriter writer(&s.channel, false);
    int i = 0;
    for (auto _ : state) {
        LRESULT r = 0;
        ++i;
        writer.handle(nullptr, WM_MOUSEMOVE, 0,
                      MAKELPARAM(static_cast<WORD>(i & 511), static_cast<WORD>(i & 255)), r);
        s.channel.dispatchAll();
    }
    benchmark::DoNotOptimize(s.reader.sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriterMouseMove);

}  // namespace
