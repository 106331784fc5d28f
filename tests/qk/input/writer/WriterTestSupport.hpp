#pragma once
// What the writer's tests read back: every record of the channel in arrival order.
#include <vector>

#include "qk/input/Input.hpp"

namespace qk::test {

struct Record {
    bool keyboard;
    KeyboardInput key;
    MouseInput mouse;
};

class Collector : public InputReader {
public:
    Collector() {
        setHandler<KeyboardInput>([this](const KeyboardInput& k) {
            records.push_back({true, k, {}});
        });
        setHandler<MouseInput>([this](const MouseInput& m) { records.push_back({false, {}, m}); });
    }
    std::vector<Record> records;
};

}  // namespace qk::test
