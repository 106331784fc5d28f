#pragma once
// Stand-ins for widget tests: a named container, a layout that writes down when it ran, and
// trees built from configuration texts. Drawing goes to the recording renderer of the test
// support.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera::test {

// A group with a name for the logs, no layout of its own unless a test gives one, and a count
// of the frames' child removals.
class Box : public Group {
public:
    explicit Box(std::string n = "") : name(std::move(n)) { layout(nullptr); }

    IWidget& removeChildren() override {
        ++removeChildrenCalls;
        return Group::removeChildren();
    }

    std::string name;
    int removeChildrenCalls = 0;
};

// Writes "min <name>" and "exp <name>" to a shared log.
class LoggingLayout final : public ILayout {
public:
    explicit LoggingLayout(std::vector<std::string>& l) : log(&l) {}
    void minimize(IWidget& w) override { log->push_back("min " + nameOf(w)); }
    void expand(IWidget& w) override { log->push_back("exp " + nameOf(w)); }
    void configure(const std::vector<PropAssign>&) override {}

private:
    static std::string nameOf(IWidget& w) {
        auto* b = dynamic_cast<Box*>(&w);
        return b ? b->name : "?";
    }
    std::vector<std::string>* log;
};

// The tree of a configuration text; out receives what building it wrote to standard output
// (the "Creating widget" lines), also when building raises.
inline std::unique_ptr<WidgetTree> buildTreeOf(std::string_view text, std::string& out) {
    const std::unique_ptr<Config> cfg = parseConfigText(text, "t.cfg");
    if (!cfg) throw std::runtime_error("no configuration in the text");
    ::testing::internal::CaptureStdout();
    try {
        std::unique_ptr<WidgetTree> root = buildWidgetTree(*cfg);
        out = ::testing::internal::GetCapturedStdout();
        return root;
    } catch (...) {
        out = ::testing::internal::GetCapturedStdout();
        throw;
    }
}

}  // namespace qk::lumera::test
