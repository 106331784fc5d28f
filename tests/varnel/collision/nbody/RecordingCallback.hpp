#pragma once
// A pair callback that records every call in order and hands out distinct pair tokens.
#include <cstdint>
#include <string>
#include <vector>

#include "qk/core/Format.hpp"
#include "varnel/collision/nbody/vrPairManager.hpp"

namespace varnel::testing {

// Stand-ins for shapes: proxies carry pointers to these as user data.
struct Tag {
    int id = 0;
};

class RecordingCallback : public vrPairCallback {
public:
    struct Call {
        bool added;
        void* userData1;
        void* userData2;
        void* pairUserData;  // the token handed out (added) or received (removed)
    };

    void* pairAdded(void* userData1, void* userData2) override {
        void* token = &tokens_[next_++ % tokens_.size()];
        calls.push_back({true, userData1, userData2, token});
        return token;
    }
    void pairRemoved(void* userData1, void* userData2, void* pairUserData) override {
        calls.push_back({false, userData1, userData2, pairUserData});
    }

    // "+a-b" style summary of the calls by tag id, smaller id first: "+1:2 -3:4".
    std::string summary() const {
        std::string out;
        for (const Call& c : calls) {
            int a = static_cast<Tag*>(c.userData1)->id, b = static_cast<Tag*>(c.userData2)->id;
            if (a > b) std::swap(a, b);
            if (!out.empty()) out += ' ';
            out += qk::format("{}{}:{}", c.added ? "+" : "-", a, b);
        }
        return out;
    }

    std::vector<Call> calls;

private:
    std::vector<char> tokens_ = std::vector<char>(100000);
    std::size_t next_ = 0;
};

}  // namespace varnel::testing
