#pragma once
// Stand-ins for widget tests: a named container and a layout that writes down when it ran.
// Drawing goes to the recording renderer of the test support.
#include <string>
#include <vector>

#include "qk/lumera/Widget.hpp"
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

}  // namespace qk::lumera::test
