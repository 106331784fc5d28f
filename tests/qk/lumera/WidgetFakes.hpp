#pragma once
// Stand-ins for widget tests: a container that holds children in order and a layout that
// writes down when it ran. Drawing goes to the recording renderer of the test support.
#include <algorithm>
#include <string>
#include <vector>

#include "qk/lumera/Widget.hpp"

namespace qk::lumera::test {

// Holds its children in order and visits the enabled ones, as containers do.
class Box : public Widget {
public:
    explicit Box(std::string n = "") : name(std::move(n)) {}
    // As containers do, so that no child keeps a link to a box that is gone.
    ~Box() override {
        for (IWidget* c : children)
            if (c->parent() == this) c->parent(nullptr);
    }

    int iterChildren(const ChildVisitor& visitor) override {
        for (IWidget* c : children)
            if (c->widgetEnabled())
                if (const int r = visitor(*c)) return r;
        return 0;
    }
    void addChild(IWidget& w) override {
        children.push_back(&w);
        w.parent(this);
    }
    void removeChild(IWidget& w) override {
        if (std::erase(children, &w) != 0) w.parent(nullptr);
    }
    IWidget& removeChildren() override {
        Widget::removeChildren();
        ++removeChildrenCalls;
        for (IWidget* c : children) c->parent(nullptr);
        children.clear();
        return *this;
    }

    std::string name;
    std::vector<IWidget*> children;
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
