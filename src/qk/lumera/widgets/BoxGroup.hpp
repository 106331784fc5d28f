#pragma once
// A group whose layout is a box along one axis, with the layout's spacing and padding offered
// as the widget's properties "spacing" and "padding", so that a configuration can write them
// on the widget. They read and write the box layout the constructor installed (or one of the
// same kind the configuration put in its place); after the layout was replaced by another
// kind, writes are ignored and reads give 0.
#include <memory>

#include "qk/lumera/Layout.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

template <class Self, int axis>
class BoxGroup : public Group {
public:
    using BoxLayoutType = BoxLayout<axis>;

    BoxGroup() { layout(std::make_unique<BoxLayoutType>()); }

    virtual float spacing() const {
        const BoxLayoutType* l = box();
        return l != nullptr ? l->spacing : 0.0f;
    }
    virtual Self& spacing(float s) {
        if (BoxLayoutType* l = box()) l->spacing = s;
        return static_cast<Self&>(*this);
    }
    virtual vec2 padding() const {
        const BoxLayoutType* l = box();
        return l != nullptr ? l->padding : vec2(0, 0);
    }
    virtual Self& padding(vec2 p) {
        if (BoxLayoutType* l = box()) l->padding = p;
        return static_cast<Self&>(*this);
    }

    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = Group::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }

    // The class's own properties, filled by registerProperties.
    static PropertyList& properties() {
        static PropertyList list;
        return list;
    }
    // Run once from the toolkit's start-up; running it again changes nothing.
    static void registerProperties() {
        PropertyList& l = properties();
        if (!l.empty()) return;
        l.add(plainProperty<float, Self>(
            "spacing", [](Self& w) { return w.spacing(); },
            [](Self& w, float s) { w.spacing(s); }));
        l.add(plainProperty<vec2, Self>(
            "padding", [](Self& w) { return w.padding(); }, [](Self& w, vec2 p) { w.padding(p); }));
    }

private:
    BoxLayoutType* box() const { return dynamic_cast<BoxLayoutType*>(layout()); }
};

}  // namespace qk::lumera
