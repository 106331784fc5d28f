#pragma once
// Stand-ins for widget tests: a container that holds children in order, a renderer that
// writes down what it was asked, and a layout that writes down when it ran.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera::test {

// Holds its children in order and visits the enabled ones, as containers do.
class Box : public Widget {
public:
    explicit Box(std::string n = "") : name(std::move(n)) {}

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
    void removeChild(IWidget& w) override { std::erase(children, &w); }
    IWidget& removeChildren() override {
        Widget::removeChildren();
        ++removeChildrenCalls;
        children.clear();
        return *this;
    }

    std::string name;
    std::vector<IWidget*> children;
    int removeChildrenCalls = 0;
};

class RecordingRenderer final : public GuiRenderer {
public:
    void color(vec4) override {}
    void shape(const Shape&, vec2 size) override {
        log.push_back(current() + ":shape" + dims(size));
    }
    void point(vec2, float) override {}
    void line(vec2, vec2, float) override {}
    void rect(const Rect&) override {}
    bool handleWidget(Widget& w) override {
        drawing = &w;
        log.push_back(current() + ":handle");
        return claimed.end() != std::find(claimed.begin(), claimed.end(), &w);
    }
    void direct(DirectFn) override {}
    void style(const Style* s) override { styles.push_back(s); }
    void flush() override {}
    void resetDrawState() override { log.push_back(current() + ":reset"); }
    void setTexture(Texture*) override {}
    void disableTexturing() override {}
    void texCoord(vec2) override {}
    void vertex(vec2) override {}
    IconCache& iconCache() override { throw std::logic_error("no icon cache"); }
    void pushClipRect() override {
        GuiRenderer::pushClipRect();
        log.push_back("push");
    }
    void popClipRect() override {
        GuiRenderer::popClipRect();
        log.push_back("pop");
    }

    std::size_t depth() const { return clipStack.size(); }

    std::vector<std::string> log;
    std::vector<const Style*> styles;
    std::vector<Widget*> claimed;  // widgets whose drawing the renderer takes over
    Widget* drawing = nullptr;

private:
    std::string current() const {
        const auto* b = dynamic_cast<const Box*>(drawing);
        return b ? b->name : "?";
    }
    static std::string dims(vec2 v) {
        return "(" + std::to_string(static_cast<int>(v.x)) + "," +
               std::to_string(static_cast<int>(v.y)) + ")";
    }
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
