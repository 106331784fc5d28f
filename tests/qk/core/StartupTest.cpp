// Module start-up: order of addition, one entry per name, late additions, reverse shut-down.
#include "qk/core/Startup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Module functions here capture nothing, so they reach the trace and the running Startup through
// globals. Each test clears the trace first.
std::vector<std::string> trace;
qk::Startup* current = nullptr;

TEST(Startup, StartsInOrderOfAdditionAndStopsInReverse) {
    trace.clear();
    qk::Startup s;
    s.add(
        "a", [] { trace.push_back("+a"); }, [] { trace.push_back("-a"); });
    s.add("b", [] { trace.push_back("+b"); });
    // Either function may be absent: b has no stop and c no start, so neither "-b" nor "+c" is in
    // the trace.
    s.add("c", nullptr, [] { trace.push_back("-c"); });
    s.add("a", [] { trace.push_back("+a again"); });  // a second add keeps the first
    EXPECT_EQ(s.names(), (std::vector<std::string_view>{"a", "b", "c"}));
    s.initAll();
    s.initAll();  // nothing new: nothing runs twice
    s.finiAll();
    s.finiAll();
    EXPECT_EQ(trace, (std::vector<std::string>{"+a", "+b", "-c", "-a"}));
}

TEST(Startup, ModulesAddedLaterOrDuringStartUpStartOnce) {
    trace.clear();
    qk::Startup s;
    current = &s;
    s.add("first", [] {
        trace.push_back("+first");
        // Adds to the list while initAll is going through it. As inner is added before late, it
        // starts before late and stops after it.
        current->add(
            "inner", [] { trace.push_back("+inner"); }, [] { trace.push_back("-inner"); });
    });
    s.initAll();
    s.add(
        "late", [] { trace.push_back("+late"); }, [] { trace.push_back("-late"); });
    s.initAll();
    s.finiAll();
    // The Startup is local, so the pointer must not outlive this test.
    current = nullptr;
    EXPECT_EQ(trace, (std::vector<std::string>{"+first", "+inner", "+late", "-late", "-inner"}));
}

}  // namespace
