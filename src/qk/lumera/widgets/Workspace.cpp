#include "qk/lumera/widgets/Workspace.hpp"

#include <algorithm>
#include <memory>

#include "qk/lumera/Layout.hpp"
#include "qk/lumera/WidgetProp.hpp"

namespace qk::lumera {

namespace {

constexpr std::int32_t leftButton = 1;

}  // namespace

Workspace::Workspace() {
    layout(std::make_unique<GhostLayout>());
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
}

Workspace::~Workspace() {
    for (IWidget* c : slots_) {
        if (c == nullptr) continue;
        if (c->parent() == this) c->parent(nullptr);
        // No record may name a workspace that is gone: another could take its address.
        if (attribsOf(*c) != nullptr) asWidget(c)->layoutAttribsCache.reset();
    }
}

Workspace& Workspace::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

void Workspace::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<vec2, Workspace>(
        "spawnSpacing", [](Workspace& w) { return w.spawnSpacing(); },
        [](Workspace& w, vec2 v) { w.spawnSpacing(v); }));
    l.add(plainProperty<bool, Workspace>(
        "infinite", [](Workspace& w) { return w.infinite(); },
        [](Workspace& w, bool on) { w.infinite(on); }));
}

// Children --------------------------------------------------------------------------------

int Workspace::iterChildren(const ChildVisitor& visitor) {
    // By index: a visitor may add children, which can move the slots.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        IWidget* c = slots_[i];
        if (c == nullptr || !c->widgetEnabled()) continue;
        if (const int r = visitor(*c)) return r;
    }
    return 0;
}

IWidget& Workspace::removeChildren() {
    Widget::removeChildren();
    for (IWidget*& c : slots_) {
        if (c != nullptr) c->parent(nullptr);
        c = nullptr;
    }
    return *this;
}

void Workspace::removeChild(IWidget& w) {
    bool found = false;
    for (IWidget*& c : slots_)
        if (c == &w) {
            c = nullptr;
            found = true;
        }
    if (found) w.parent(nullptr);
}

void Workspace::addChild(IWidget& w) {
    Widget* child = asWidget(&w);
    if (child == nullptr)
        throwLumeraException("Workspace.addChild: a {} is no widget", widgetClassName(w));
    std::unique_ptr<LayoutAttribs>& record = child->layoutAttribsCache;
    Attribs* attribs = attribsOf(w);
    // A record of another layout or workspace is not ours to keep.
    if (record && attribs == nullptr) record.reset();
    if (!record) {
        auto fresh = std::make_unique<Attribs>(this, static_cast<std::int32_t>(slots_.size()));
        attribs = fresh.get();
        record = std::move(fresh);
    }
    const auto length = static_cast<std::int32_t>(slots_.size());
    std::int32_t k = attribs->index;
    if (k < 0 || (k < length && slots_[k] != nullptr && slots_[k] != &w)) {
        // Taken by another child: the slot after the last.
        k = length;
        slots_.push_back(nullptr);
    } else if (k >= length) {
        slots_.resize(static_cast<std::size_t>(k) + 1, nullptr);
    }
    w.parent(this);
    attribs->index = k;
    slots_[k] = &w;
}

bool Workspace::containsGlobal(vec2 point) const {
    return infinite_ || Widget::containsGlobal(point);
}

// Stacking ---------------------------------------------------------------------------------

Workspace::Attribs* Workspace::attribsOf(IWidget& child) {
    Widget* w = asWidget(&child);
    if (w == nullptr) return nullptr;
    auto* a = dynamic_cast<Attribs*>(w->layoutAttribsCache.get());
    return a != nullptr && a->owner == this ? a : nullptr;
}

void Workspace::bringToFront(IWidget& child) {
    Attribs* pressed = attribsOf(child);
    if (pressed == nullptr) return;
    const std::int32_t k = pressed->index;
    std::int32_t top = 0;
    // Every filled slot, the disabled children too: counting only the enabled ones could
    // leave the pressed child level with, and so below, a disabled one above it.
    for (IWidget* c : slots_) {
        if (c == nullptr) continue;
        Attribs* a = attribsOf(*c);
        if (a == nullptr) continue;
        top = std::max(top, a->index);
        if (a->index >= k) --a->index;
    }
    pressed->index = top;
}

bool Workspace::handleMouseButton(MouseButtonEvent& e) {
    if (e.button() != leftButton || !e.pressed || !e.goingDown) return true;
    const vec2 point = globalOffset() + e.pos;
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
        IWidget* c = *it;
        // A disabled child is neither drawn nor hit: the press belongs to what lies below.
        if (c == nullptr || !c->widgetEnabled() || !c->containsGlobal(point)) continue;
        bringToFront(*c);
        break;
    }
    return true;
}

// Properties -------------------------------------------------------------------------------

Workspace& Workspace::spawnSpacing(vec2 v) {
    spawnSpacing_ = v;
    return *this;
}

Workspace& Workspace::infinite(bool on) {
    infinite_ = on;
    return *this;
}

}  // namespace qk::lumera
