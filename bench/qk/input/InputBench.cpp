// A million push-and-drain cycles through an input channel with one reader, as the input
// writer and the GUI's frame drain produce them.
#include <benchmark/benchmark.h>

#include "qk/core/Startup.hpp"
#include "qk/input/Input.hpp"

namespace {

class CountingReader : public qk::InputReader {
public:
    CountingReader() {
        setHandler<qk::KeyboardInput>([this](const qk::KeyboardInput& k) { sum += k.unicode; });
        setHandler<qk::MouseInput>([this](const qk::MouseInput& m) { sum += m.position.x; });
    }
    long sum = 0;
};

void setUp() {
    qk::addInputModules(qk::startup());
    qk::startup().initAll();
}

// One record pushed and drained at a time.
void BM_InputPushDrainSingle(benchmark::State& state) {
    setUp();
    qk::InputChannel channel;
    CountingReader reader;
    channel.addReader(reader);
    qk::MouseInput move;
    qk::KeyboardInput key;
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            move.position.x = i;
            if (i % 8 == 0)
                channel.push(key);
            else
                channel.push(move);
            channel.dispatchAll();
        }
        benchmark::DoNotOptimize(reader.sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_InputPushDrainSingle)->Unit(benchmark::kMillisecond);

// A frame's worth of records (64) pushed, then drained at once.
void BM_InputPushDrainBatched(benchmark::State& state) {
    setUp();
    qk::InputChannel channel;
    CountingReader reader;
    channel.addReader(reader);
    qk::MouseInput move;
    qk::KeyboardInput key;
    for (auto _ : state) {
        for (int frame = 0; frame < 1000000 / 64; ++frame) {
            for (int i = 0; i < 64; ++i) {
                move.position.x = i;
                if (i % 8 == 0)
                    channel.push(key);
                else
                    channel.push(move);
            }
            channel.dispatchAll();
        }
        benchmark::DoNotOptimize(reader.sum);
    }
    state.SetItemsProcessed(state.iterations() * (1000000 / 64) * 64);
}
BENCHMARK(BM_InputPushDrainBatched)->Unit(benchmark::kMillisecond);

}  // namespace
