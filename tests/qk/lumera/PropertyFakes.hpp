/*
 * The widgets publish their values through static property lists, built on first use and shared by
 * all instances of a class. Iteration runs the base class's list first, then the class's own, and
 * stops at the first non-zero answer from the visitor. One widget reads and writes its own fields,
 * a subclass of it changes what a getter answers, and a third holds only links, which get their
 * accessors when a test calls linkProperty.
 */
#pragma once
// Widgets with properties for the property tests: one of every value type the configuration
// can set, a subclass that overrides a getter, and a composite that re-exports the
// properties of an inner widget through links.
#include <cstdint>
#include <string>
#include <vector>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera::test {

class Probe : public Widget {
public:
    std::string s;
    std::u16string s16;
    std::u32string s32;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    vec2 v{0, 0};
    std::vector<std::string> items;

    // Getter and setter share one name and are both virtual, so the property below goes through
    // whichever override the object has.
    virtual bool flag() const { return b; }
    virtual IWidget& flag(bool value) {
        b = value;
        return *this;
    }

    static const PropertyList& properties() {
        static const PropertyList list = [] {
            PropertyList l;
            field<std::string, &Probe::s>(l, "s");
            field<std::u16string, &Probe::s16>(l, "s16");
            field<std::u32string, &Probe::s32>(l, "s32");
            field<std::int32_t, &Probe::i32>(l, "i32");
            field<std::uint32_t, &Probe::u32>(l, "u32");
            field<std::int64_t, &Probe::i64>(l, "i64");
            field<std::uint64_t, &Probe::u64>(l, "u64");
            field<std::int16_t, &Probe::i16>(l, "i16");
            field<std::uint16_t, &Probe::u16>(l, "u16");
            field<std::int8_t, &Probe::i8>(l, "i8");
            field<std::uint8_t, &Probe::u8>(l, "u8");
            field<float, &Probe::f>(l, "f");
            field<double, &Probe::d>(l, "d");
            field<vec2, &Probe::v>(l, "v");
            field<std::vector<std::string>, &Probe::items>(l, "items");
            // Through the virtual pair, as widgets declare theirs.
            l.add(plainProperty<bool, Probe>(
                "flag", [](Probe& p) { return p.flag(); },
                [](Probe& p, bool value) { p.flag(value); }));
            // Read-only views of fields that are also writable elsewhere: "count" shows i32 and
            // "ready" shows b. A test can therefore change the value behind a read-only property.
            // "ready" reads b directly, so an override of flag() does not affect it.
            l.add(readOnlyProperty<std::int32_t, Probe>("count", [](Probe& p) { return p.i32; }));
            l.add(readOnlyProperty<bool, Probe>("ready", [](Probe& p) { return p.b; }));
            return l;
        }();
        return list;
    }

    int iterProperties(const PropertyVisitor& visitor) override {
        // A non-zero answer ends the walk and is handed back unchanged, so the own list is not
        // visited after the base has stopped.
        if (const int r = Widget::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }

private:
    // The member pointer is a template argument, so the lambdas need no capture to know which
    // field they serve.
    template <class T, T Probe::*field_>
    static void field(PropertyList& l, const char* name) {
        l.add(plainProperty<T, Probe>(
            name, [](Probe& p) { return p.*field_; },
            [](Probe& p, T value) { p.*field_ = std::move(value); }));
    }
};

// Overrides the flag's getter; the property must reach the override.
class InvertedProbe : public Probe {
public:
    using Probe::flag;
    // Declaring this getter would hide the inherited setter of the same name; the using
    // declaration above keeps flag(bool) callable. With b false the property reads true.
    bool flag() const override { return !b; }

    // Holds only the added property and hides the base's function of the same name. The inherited
    // properties come from Probe::iterProperties.
    static const PropertyList& properties() {
        static const PropertyList list = [] {
            PropertyList l;
            l.add(plainProperty<std::string, InvertedProbe>(
                "extra", [](InvertedProbe& p) { return p.extra; },
                [](InvertedProbe& p, std::string value) { p.extra = std::move(value); }));
            return l;
        }();
        return list;
    }
    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = Probe::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }

    std::string extra;
};

// Re-exports an inner widget's properties: "clicked" writable, "total" read-only, and the
// state "pressed", read-only, which reads false while nothing is linked to it.
class Composite : public Widget {
public:
    // Each link is created with the name its property is listed under below; that name appears in
    // the error for an unlinked access.
    PropertyLink<bool> clickedLink{"clicked"};
    PropertyLink<std::int32_t> totalLink{"total"};
    PropertyLink<bool> readOnlyFlagLink{"flagView"};
    PropertyLink<bool> pressedLink{"pressed", UnlinkedRead::ReadsDefault};
    // Like "pressed" it has a default while unlinked, but it is listed as writable, so a write
    // without a link is an error and not a silent no-op.
    PropertyLink<bool> heldLink{"held", UnlinkedRead::ReadsDefault};

    bool clicked() const { return clickedLink.get(*this); }
    void clicked(bool value) { clickedLink.set(*this, value); }
    bool pressed() const { return pressedLink.get(*this); }

    static const PropertyList& properties() {
        static const PropertyList list = [] {
            PropertyList l;
            // The list stores pointers to members, so one shared list serves every Composite while
            // the links stay per object. The last argument, true, makes the property read-only.
            l.add(linkedProperty<bool>("clicked", &Composite::clickedLink));
            l.add(linkedProperty<std::int32_t>("total", &Composite::totalLink, true));
            l.add(linkedProperty<bool>("flagView", &Composite::readOnlyFlagLink, true));
            l.add(linkedProperty<bool>("pressed", &Composite::pressedLink, true));
            l.add(linkedProperty<bool>("held", &Composite::heldLink));
            return l;
        }();
        return list;
    }
    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = Widget::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }
};

}  // namespace qk::lumera::test
