#pragma once
// The interface through which widgets refer to each other. Every Widget implements it; the
// setters return the widget again so that calls chain.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

class Event;
class ILayout;
class Shape;
class Style;

class IWidget : public IPropertySupport {
public:
    using ChildVisitor = std::function<int(IWidget&)>;

    virtual bool widgetEnabled() const = 0;
    virtual IWidget& widgetEnabled(bool enabled) = 0;
    virtual bool hasParent() const = 0;
    virtual bool renderBeforeChildren() const = 0;
    // Visits the children in order; stops at and returns the first non-zero answer.
    virtual int iterChildren(const ChildVisitor& visitor) = 0;
    // A dotted path of sub-widget names; null when a part is missing.
    virtual IWidget* getSub(std::string_view path) = 0;
    virtual void registerSub(std::string_view name, IWidget* w) = 0;
    virtual IWidget& removeChildren() = 0;
    virtual void addChild(IWidget& w) = 0;
    virtual void removeChild(IWidget& w) = 0;
    virtual IWidget* getChildContainer(std::string_view name) = 0;
    virtual IWidget* parent() const = 0;
    virtual IWidget& parent(IWidget* p) = 0;
    // The widget owns its shape; null leaves it without one (hit tests use its box).
    virtual IWidget& shape(std::unique_ptr<Shape> s) = 0;
    virtual Shape* shape() const = 0;
    virtual IWidget& overrideSizeForFrame(vec2 v) = 0;
    virtual vec2 size() const = 0;
    virtual IWidget& userSize(vec2 v) = 0;
    virtual vec2 userSize() const = 0;
    virtual IWidget& parentOffset(vec2 v) = 0;
    virtual vec2 parentOffset() const = 0;
    virtual IWidget& globalOffset(vec2 v) = 0;
    virtual vec2 globalOffset() const = 0;
    virtual vec2 desiredSize() = 0;
    virtual void registerStyle(std::string_view name, std::shared_ptr<const Style> s) = 0;
    virtual void enableStyle(std::string_view name) = 0;
    virtual void disableStyle(std::string_view name) = 0;
    virtual const Style& style() = 0;
    virtual bool containsGlobal(vec2 point) const = 0;
    virtual void onFrameEnd() = 0;
    // The widget owns its layout.
    virtual IWidget& layout(std::unique_ptr<ILayout> l) = 0;
    virtual ILayout* layout() const = 0;
    virtual IWidget& layoutAttribs(std::string text) = 0;
    virtual const std::string& layoutAttribs() const = 0;
    virtual bool handleEvent(Event& e) = 0;
    virtual bool treeHandleEvent(Event& e) = 0;
    virtual bool filterEvent(Event& e) = 0;
};

}  // namespace qk::lumera
