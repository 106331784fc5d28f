/*
 * Sizes and places a widget's children in two passes. The minimize pass gives children their
 * wanted sizes and derives the widget's own size from them; expand then shares out the widget's
 * final size, starting from the child sizes and offsets that minimize left, so minimize has to run
 * first. Attribute words on a child are parsed once into a record cached on that child, which both
 * passes read. Layouts are made by name through a registry that registerLayoutTypes fills.
 */
#include "qk/lumera/Layout.hpp"

#include <cmath>

#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/WidgetConfig.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera {

namespace {

// Keeps a unless b is greater; a NaN on either side keeps a.
float maxKeep(float a, float b) { return a < b ? b : a; }
// Works on each component alone, so the result can mix both inputs: (3, 9) and (5, 2) give (5, 9).
vec2 maxKeep(vec2 a, vec2 b) { return vec2(maxKeep(a.x, b.x), maxKeep(a.y, b.y)); }

// Visits every child the widget yields. The visitor is passed by one pointer so that the
// wrapper fits std::function's inline storage and a pass allocates nothing.
template <class F>
void forEachChild(Widget& w, F&& f) {
    auto* fp = &f;
    w.iterChildren([fp](IWidget& c) {
        (*fp)(c);
        return 0;
    });
}

// Layouts read members that only a Widget offers, such as the user size, so another kind of
// IWidget raises here instead of being skipped.
Widget& widgetOf(IWidget& w) {
    Widget* p = asWidget(&w);
    if (p == nullptr) throwLumeraException("Layout: a layout can only run on a Widget");
    return *p;
}

// Parsing goes on after the message, so a misspelled word costs only itself. The parsed record is
// cached, which keeps the message from repeating on every pass.
void reportUnknownWord(std::string_view layoutName, std::string_view word) {
    std::string line(layoutName);
    line += ": unknown layout attrib: '";
    line += word;
    line += "'\n";
    qk::stdErr().write(line);
    qk::stdErr().flush();
}

// Calls f with every non-empty word of a text split at single blanks.
template <class F>
void forEachWord(std::string_view text, F&& f) {
    std::size_t start = 0;
    // A text that is empty or ends in a blank yields one last empty piece, which the length test
    // drops. With two blanks in "hfill  vfill", the pieces start at 0, 6 and 7, and the one at 6
    // is empty. Only blanks split, so a tab stays inside its word.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) f(text.substr(start, end - start));
        start = end + 1;
    }
}

// The record of kind R in the child's cache, parsed from its attribute text when the cache
// holds none of that kind.
template <class R, class Parse>
const R& cachedAttribs(IWidget& child, Parse parse) {
    Widget* w = asWidget(&child);
    if (w == nullptr) {
        // A child that is not a Widget has no cache, so all such children share one default record
        // and follow the layout's defaults.
        static const R none;
        return none;
    }
    // The cast gives null both for an empty cache and for a record of another kind. The text is
    // not compared, so whoever changes a child's attribute text must also clear its cache.
    if (auto* r = dynamic_cast<const R*>(w->layoutAttribsCache.get())) return *r;
    auto fresh = std::make_unique<R>(parse(w->layoutAttribs()));
    // Taken before the move, and still valid after it, because moving the unique_ptr leaves the
    // record itself in place.
    const R& ref = *fresh;
    w->layoutAttribsCache = std::move(fresh);
    return ref;
}

// Configuration values, with the layout and key named when the value is of the wrong kind.
vec2 readVec2(std::string_view layoutName, const PropAssign& p) {
    // Rethrown as the same exception type, so callers need one handler for both the conversion
    // failure and the named one.
    try {
        return vec2FromConfigValue(p.value);
    } catch (const ConfigValueException& e) {
        throw ConfigValueException(qk::format("{}: '{}': {}", layoutName, p.name, e.what()));
    }
}

float readFloat(std::string_view layoutName, const PropAssign& p) {
    try {
        return floatFromConfigValue(p.value);
    } catch (const ConfigValueException& e) {
        throw ConfigValueException(qk::format("{}: '{}': {}", layoutName, p.name, e.what()));
    }
}

const std::string& readText(std::string_view layoutName, const PropAssign& p) {
    if (p.value.kind != Value::Kind::String)
        throw ConfigValueException(qk::format("{}: '{}': expected a text, got {}", layoutName,
                                              p.name, p.value.toString()));
    return p.value.asString();
}

}  // namespace

// Layout ------------------------------------------------------------------------------------

void Layout::minimize(IWidget& w) { minimize(widgetOf(w)); }
// The Widget reference selects the other overload, the one layouts override, so this does not call
// itself.
void Layout::expand(IWidget& w) { expand(widgetOf(w)); }
void Layout::parseChildAttribs(std::string_view) {}
void Layout::configure(const std::vector<PropAssign>&) {}

// BinLayout ---------------------------------------------------------------------------------

IWidget* BinLayout::child(Widget& w) {
    IWidget* first = nullptr;
    w.iterChildren([&first](IWidget& c) {
        first = &c;
        // Ends the walk at the first child; a bin neither sizes nor places further ones.
        return 1;
    });
    return first;
}

void BinLayout::configure(const std::vector<PropAssign>& params) {
    // Other keys are passed over silently, and a repeated key keeps its last value.
    for (const PropAssign& p : params)
        if (p.name == "padding") padding = readVec2("BinLayout", p);
}

void BinLayout::minimize(Widget& w) {
    IWidget* c = child(w);
    if (c == nullptr) {
        // An empty bin is exactly its padding; the user size does not count here.
        w.overrideSizeForFrame(padding * 2.0f);
        return;
    }
    c->parentOffset(padding);
    c->overrideSizeForFrame(c->desiredSize());
    vec2 s = c->size() + padding * 2.0f;
    const vec2 user = w.userSize();
    // The user size is compared with the padded box, unlike in BoxLayout. A 100 by 20 child with
    // padding 4 gives 108 by 28, and a user size of 120 by 10 turns that into 120 by 28.
    for (int i = 0; i < 2; ++i)
        if (user[i] > s[i]) s[i] = user[i];
    w.overrideSizeForFrame(s);
}

void BinLayout::expand(Widget& w) {
    IWidget* c = child(w);
    if (c == nullptr) return;
    c->parentOffset(padding);
    // The child takes the whole inner box whatever size it wanted: 120 by 28 with padding 4 gives
    // it 112 by 20.
    c->overrideSizeForFrame(w.size() - padding * 2.0f);
}

// BoxLayout ---------------------------------------------------------------------------------

template <int axis>
typename BoxLayout<axis>::Attribs BoxLayout<axis>::parseLayoutAttribs(std::string_view text) {
    Attribs a;
    forEachWord(text, [&a](std::string_view word) {
        if (word == "hexpand")
            a.hexpand = true;
        else if (word == "hfill")
            a.hfill = true;
        else if (word == "vexpand")
            a.vexpand = true;
        else if (word == "vfill")
            a.vfill = true;
        else
            reportUnknownWord("BoxLayout", word);
    });
    return a;
}

// Replaces the whole default record instead of adding to it. Since expand joins the defaults to a
// child's own flags with "or", a child cannot turn a default off.
template <int axis>
void BoxLayout<axis>::parseChildAttribs(std::string_view text) {
    defaultAttribs = parseLayoutAttribs(text);
}

template <int axis>
void BoxLayout<axis>::configure(const std::vector<PropAssign>& params) {
    for (const PropAssign& p : params) {
        if (p.name == "attribs")
            parseChildAttribs(readText("BoxLayout", p));
        else if (p.name == "padding")
            padding = readVec2("BoxLayout", p);
        else if (p.name == "spacing")
            spacing = readFloat("BoxLayout", p);
    }
}

template <int axis>
void BoxLayout<axis>::minimize(Widget& w) {
    constexpr int A = axisComponent;
    constexpr int C = crossComponent;
    vec2 acc(0, 0);
    forEachChild(w, [&acc](IWidget& c) {
        // The result is dropped: the call fills the cache early, so expand finds the record ready.
        cachedAttribs<Attribs>(c, &parseLayoutAttribs);
        const vec2 d = c.desiredSize();
        c.overrideSizeForFrame(d);
        acc[A] += d[A];
        if (d[C] > acc[C]) acc[C] = d[C];
    });
    struct Walk {
        float pos = 0.0f;
        int n = 0;
    } walk;
    const BoxLayout* self = this;
    forEachChild(w, [&walk, self](IWidget& c) {
        if (walk.n != 0) walk.pos += self->spacing;
        const vec2 d = c.desiredSize();
        vec2 off;
        off[A] = walk.pos + self->padding[A];
        off[C] = self->padding[C];
        c.parentOffset(off);
        walk.pos += d[A];
        ++walk.n;
    });
    // Replaces the plain sum of the first walk, as pos also holds the gaps between children:
    // lengths 30 and 50 with spacing 5 make 85.
    acc[A] = walk.pos;
    // The user size is compared with the content, before the padding is added.
    acc = maxKeep(acc, w.userSize());
    vec2 s = acc + padding * 2.0f;
    // The minimum size, unlike the user size, is compared after the padding is added. Content of
    // 85 with a user size of 100 and padding 4 gives 108, which a minimum of 110 raises to 110.
    s = maxKeep(s, w.minSize());
    w.overrideSizeForFrame(s);
}

template <int axis>
void BoxLayout<axis>::expand(Widget& w) {
    constexpr int A = axisComponent;
    constexpr int C = crossComponent;
    struct Counts {
        float sum = 0.0f;
        int expanding = 0;
        int n = 0;
    } counts;
    const BoxLayout* self = this;
    auto expandA = [self](const Attribs& a) {
        return A == 0 ? (a.hexpand || self->defaultAttribs.hexpand)
                      : (a.vexpand || self->defaultAttribs.vexpand);
    };
    forEachChild(w, [&counts, &expandA](IWidget& c) {
        counts.sum += c.size()[A];
        if (expandA(cachedAttribs<Attribs>(c, &parseLayoutAttribs))) ++counts.expanding;
        ++counts.n;
    });

    const vec2 s = w.size();
    // The leftover is what remains of the widget after the children, both paddings and the gaps:
    // 200 with children of 30 and 50, padding 4 and spacing 5 leaves 107. Without children the gap
    // count is -1, but then nothing uses the leftover.
    struct Place {
        float leftover;
        float pos;
        float avail;
        float whole = 0.0f;
        float frac = 0.0f;
        float carry = 0.0f;
        float given = 0.0f;  // the leftover handed out so far
        int expandingLeft = 0;
    } place{s[A] - counts.sum - 2.0f * padding[A] - spacing * static_cast<float>(counts.n - 1),
            padding[A], s[C] - 2.0f * padding[C]};
    place.expandingLeft = counts.expanding;
    if (counts.expanding > 0) {
        const float share = place.leftover / static_cast<float>(counts.expanding);
        // Rounding down keeps the fraction from 0 up to 1 even when the children do not fit: a
        // share of -2.5 splits into -3 and 0.5, and the slots of expanding children shrink.
        place.frac = share - std::floor(share);
        place.whole = share - place.frac;
    }

    struct Ctx {
        const BoxLayout* self;
        Place* place;
    } ctx{self, &place};
    forEachChild(w, [&ctx](IWidget& c) {
        const BoxLayout& L = *ctx.self;
        Place& p = *ctx.place;
        const Attribs& own = cachedAttribs<Attribs>(c, &parseLayoutAttribs);
        const Attribs& def = L.defaultAttribs;
        const bool hexpand = own.hexpand || def.hexpand;
        const bool hfill = own.hfill || def.hfill;
        const bool vexpand = own.vexpand || def.vexpand;
        const bool vfill = own.vfill || def.vfill;
        const bool expA = A == 0 ? hexpand : vexpand;
        const bool fillA = A == 0 ? hfill : vfill;
        const bool expC = A == 0 ? vexpand : hexpand;
        const bool fillC = A == 0 ? vfill : hfill;

        vec2 size = c.size();
        // The length of the child's slot along the axis. The child's own length stays in size
        // until it is known whether it fills the slot.
        float a = size[A];
        if (expA) {
            // Whole shares, with the fractions carried along and given out as they reach
            // one; the last expanding child takes what remains, so the parts add up.
            float part;
            // A leftover of 11 over four children is a share of 2.75. The first gets 2 and carries
            // 0.75; the second reaches 1.5 and gets 3; the third reaches 1.25 and gets 3; the last
            // takes 11 - 8 = 3.
            if (--p.expandingLeft == 0) {
                part = p.leftover - p.given;
            } else {
                part = p.whole;
                p.carry += p.frac;
                if (p.carry >= 1.0f) {
                    part += 1.0f;
                    p.carry -= 1.0f;
                }
            }
            p.given += part;
            a += part;
        }

        // Starts from the offset minimize set, because the cross component is kept as it is for a
        // child that does not expand across.
        vec2 off = c.parentOffset();
        bool resized = false;
        // Filling along the axis counts only together with expanding; without it the child keeps
        // its length.
        if (expA && fillA) {
            off[A] = p.pos;
            size[A] = a;
            resized = true;
        } else if (expA) {
            // Centres the child in its slot at a whole position: a slot of 50 at 10 with a child
            // of 21 gives 24.5, cut to 24.
            off[A] = std::trunc(p.pos + (a - size[A]) / 2.0f);
        } else {
            off[A] = p.pos;
        }
        if (expC) {
            if (fillC) {
                off[C] = L.padding[C];
                size[C] = p.avail;
                resized = true;
            } else {
                // Only the centring shift is cut to a whole number here, so a fractional padding
                // is kept.
                off[C] = L.padding[C] + std::trunc((p.avail - size[C]) / 2.0f);
            }
        }
        if (resized) c.overrideSizeForFrame(size);
        c.parentOffset(off);
        // Advances by the slot, not by the child's own length, so a centred child keeps the free
        // room on both sides.
        p.pos += a + L.spacing;
    });
}

// The member bodies are defined in this source file, so others can link only against these two
// instantiations: axis 0 runs along x, axis 1 along y.
template class BoxLayout<0>;
template class BoxLayout<1>;

// LayeredLayout -----------------------------------------------------------------------------

LayeredLayout::Attribs LayeredLayout::parseLayoutAttribs(std::string_view text) {
    Attribs a;
    forEachWord(text, [&a](std::string_view word) {
        if (word == "hfill")
            a.hfill = true;
        else if (word == "vfill")
            a.vfill = true;
        else
            reportUnknownWord("LayeredLayout", word);
    });
    return a;
}

void LayeredLayout::parseChildAttribs(std::string_view text) {
    defaultAttribs = parseLayoutAttribs(text);
}

void LayeredLayout::configure(const std::vector<PropAssign>& params) {
    for (const PropAssign& p : params)
        if (p.name == "attribs") parseChildAttribs(readText("LayeredLayout", p));
}

void LayeredLayout::minimize(Widget& w) {
    // Starting from the user size makes it a lower bound. With a user size of 50 by 50, children
    // of 80 by 20 and 30 by 60 give 80 by 60.
    vec2 acc = w.userSize();
    forEachChild(w, [&acc](IWidget& c) {
        cachedAttribs<Attribs>(c, &parseLayoutAttribs);
        const vec2 d = c.desiredSize();
        c.overrideSizeForFrame(d);
        acc = maxKeep(acc, d);
    });
    w.overrideSizeForFrame(acc);
}

void LayeredLayout::expand(Widget& w) {
    struct Ctx {
        const LayeredLayout* self;
        vec2 size;
    } ctx{this, w.size()};
    forEachChild(w, [&ctx](IWidget& c) {
        const Attribs& own = cachedAttribs<Attribs>(c, &parseLayoutAttribs);
        const bool fill[2] = {own.hfill || ctx.self->defaultAttribs.hfill,
                              own.vfill || ctx.self->defaultAttribs.vfill};
        vec2 off;
        for (int i = 0; i < 2; ++i) {
            // The vertical step sees the width the horizontal one gave.
            vec2 cs = c.size();
            if (fill[i]) {
                off[i] = 0.0f;
                cs[i] = ctx.size[i];
                c.overrideSizeForFrame(cs);
            } else {
                // A child larger than the widget gets a negative offset and sticks out on both
                // sides: room of 100 and a child of 120 give -10.
                off[i] = std::trunc((ctx.size[i] - cs[i]) / 2.0f);
            }
        }
        c.parentOffset(off);
    });
}

// FreeLayout, GhostLayout -------------------------------------------------------------------

void FreeLayout::minimize(Widget& w) {
    vec2 acc(0, 0);
    forEachChild(w, [&acc](IWidget& c) {
        // Only minimum sizes count here, so the user size has no effect, and this pass neither
        // sizes nor moves the children.
        if (Widget* cw = asWidget(&c)) acc = maxKeep(acc, cw->minSize());
    });
    w.overrideSizeForFrame(acc);
}

void GhostLayout::minimize(Widget& w) {
    forEachChild(w, [](IWidget& c) { c.overrideSizeForFrame(c.desiredSize()); });
    // The children get their wanted sizes, but the widget ignores them and takes exactly its user
    // size.
    w.overrideSizeForFrame(w.userSize());
}

// VFlowLayout -------------------------------------------------------------------------------

namespace {

// Places the children in rows no wider than maxW; sizes come from size(c). Returns the
// height of the rows.
template <class SizeOf>
float flowRows(Widget& w, vec2 padding, float spacing, float maxW, SizeOf sizeOf) {
    // x and y are measured from inside the padding, which is added only when a child's offset is
    // set.
    struct Row {
        vec2 padding;
        float spacing;
        float maxW;
        float x = 0.0f;
        float y = 0.0f;
        float rowH = 0.0f;
    } row{padding, spacing, maxW};
    forEachChild(w, [&row, &sizeOf](IWidget& c) {
        const vec2 d = sizeOf(c);
        // Tested for every child, so one wider than the row starts a row of its own.
        if (row.x + d.x > row.maxW) {
            // The tallest child closes the row. With room for 100 and spacing 5, children of 60 by
            // 20 and 30 by 25 share a row; a third of 40 by 10 would reach 140, so it starts at y
            // = 30 and the total height is 40.
            row.y = row.y + row.rowH + row.spacing;
            row.x = 0.0f;
            row.rowH = 0.0f;
        }
        row.rowH = maxKeep(row.rowH, d.y);
        c.parentOffset(vec2(row.x + row.padding.x, row.y + row.padding.y));
        // x already includes the gap before the next child, so the width test counts gaps between
        // children but not one after the last.
        row.x = row.x + d.x + row.spacing;
    });
    return row.y + row.rowH;
}

}  // namespace

void VFlowLayout::configure(const std::vector<PropAssign>& params) {
    for (const PropAssign& p : params) {
        if (p.name == "padding")
            padding = readVec2("VFlowLayout", p);
        else if (p.name == "spacing")
            spacing = readFloat("VFlowLayout", p);
    }
}

void VFlowLayout::minimize(Widget& w) {
    // The width left from the previous frame or given by the parent's expand pass.
    const float maxW = w.size().x - 2.0f * padding.x;
    const float h = flowRows(w, padding, spacing, maxW, [](IWidget& c) {
        const vec2 d = c.desiredSize();
        c.overrideSizeForFrame(d);
        return d;
    });
    // Adding the padding back restores the width the widget came in with, so only the height
    // follows the content, unless the user or minimum size is greater.
    vec2 r = vec2(maxW, h) + padding * 2.0f;
    r = maxKeep(r, w.userSize());
    r = maxKeep(r, w.minSize());
    w.overrideSizeForFrame(r);
}

void VFlowLayout::expand(Widget& w) {
    // Flows again because the final width may differ from the one minimize saw. Child sizes are
    // reused and only offsets change; the returned height is dropped, so the widget's own height
    // is not adjusted until the next minimize.
    flowRows(w, padding, spacing, w.size().x - 2.0f * padding.x,
             [](IWidget& c) { return c.size(); });
}

// Registry ----------------------------------------------------------------------------------

std::map<std::string, LayoutFactory, std::less<>>& layoutRegistry() {
    // Built on the first call, so it can be used during static initialization too. The transparent
    // comparison lets createLayout look up a string_view without making a string.
    static std::map<std::string, LayoutFactory, std::less<>> registry;
    return registry;
}

void registerLayoutTypes() {
    auto& r = layoutRegistry();
    // Assignment replaces an entry of the same name, so calling this again is harmless but
    // overwrites a custom factory registered earlier under a built-in name.
    r["Bin"] = [] { return std::unique_ptr<ILayout>(std::make_unique<BinLayout>()); };
    r["VBox"] = [] { return std::unique_ptr<ILayout>(std::make_unique<VBoxLayout>()); };
    r["HBox"] = [] { return std::unique_ptr<ILayout>(std::make_unique<HBoxLayout>()); };
    r["Layered"] = [] { return std::unique_ptr<ILayout>(std::make_unique<LayeredLayout>()); };
    r["Free"] = [] { return std::unique_ptr<ILayout>(std::make_unique<FreeLayout>()); };
    r["Ghost"] = [] { return std::unique_ptr<ILayout>(std::make_unique<GhostLayout>()); };
    r["VFlow"] = [] { return std::unique_ptr<ILayout>(std::make_unique<VFlowLayout>()); };
}

std::unique_ptr<ILayout> createLayout(std::string_view name) {
    auto& r = layoutRegistry();
    const auto it = r.find(name);
    // An unknown name is not an error here; the caller has to check for null.
    if (it == r.end()) return nullptr;
    // The factories registered above make a new layout on each call, so widgets do not share
    // padding, spacing or default attributes.
    return it->second();
}

}  // namespace qk::lumera
