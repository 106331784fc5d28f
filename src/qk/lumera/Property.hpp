#pragma once
// Named, typed properties of widgets, and the interface through which they are found.
//
// A Property is a descriptor, one per property of a class. Its accessors are type-erased so
// that a list of them can be walked and linked without knowing the value types; the typed
// views (boundGetter<T>, boundSetter<T>) check the type before handing out an operation.
//
// Two kinds: plain properties call the holder's own (virtual) getter and setter, so an
// override in a subclass is the one that runs; linked properties keep a PropertyLink field in
// the holder that a composite widget points at a property of one of its inner widgets.
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

// A missing, mistyped, read-only or unlinked property.
QK_DECLARE_EXCEPTION(PropertyException, LumeraException, "qk.lumera.Property.PropertyException");

class IPropertySupport;

// The printable name of a property value type.
template <class T>
std::string propertyTypeName() {
    if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, std::u16string>)
        return "u16string";
    else if constexpr (std::is_same_v<T, std::u32string>)
        return "u32string";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return "int8";
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return "uint8";
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return "int16";
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return "uint16";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return "int32";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "uint32";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "int64";
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return "uint64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_same_v<T, vec2>)
        return "vec2";
    else if constexpr (std::is_same_v<T, vec2i>)
        return "vec2i";
    else
        return demangledTypeName(typeid(T));
}

// The run-time identity of a property's value type; compared by identity, printed by name.
class PropertyType {
public:
    template <class T>
    static PropertyType of() {
        return PropertyType(typeid(T), propertyTypeName<T>());
    }

    std::type_index id() const noexcept { return id_; }
    const std::string& name() const noexcept { return name_; }
    bool operator==(const PropertyType& other) const noexcept { return id_ == other.id_; }

private:
    PropertyType(const std::type_info& info, std::string name)
        : id_(info), name_(std::move(name)) {}

    std::type_index id_;
    std::string name_;
};

template <class T>
using PropertyGetter = std::function<T()>;
template <class T>
using PropertySetter = std::function<void(T)>;

// Called with the holder and a binding (an empty any, or a PropertyGetter<T> / PropertySetter<T>
// of the property's type); answers the operation bound to the holder in the same form.
using PropertyAccessor = std::function<std::any(IPropertySupport& holder, const std::any& binding)>;

struct Property {
    std::string name;  // matched exactly
    PropertyType type;
    bool readOnly = false;
    PropertyAccessor getter;
    PropertyAccessor setter;  // empty for read-only properties

    // The getter bound to holder; raises PropertyException when T is not the property's type.
    template <class T>
    PropertyGetter<T> boundGetter(IPropertySupport& holder) const {
        requireType<T>();
        return std::any_cast<PropertyGetter<T>>(getter(holder, std::any()));
    }
    // The setter bound to holder; also raises for a read-only property.
    template <class T>
    PropertySetter<T> boundSetter(IPropertySupport& holder) const {
        requireType<T>();
        if (readOnly || !setter)
            throw PropertyException(qk::format("Proprty '{}' is read-only", name));
        return std::any_cast<PropertySetter<T>>(setter(holder, std::any()));
    }

    template <class T>
    void requireType() const {
        const PropertyType wanted = PropertyType::of<T>();
        if (!(type == wanted))
            throw PropertyException(
                qk::format("Proprty '{}' is a {}, not a {}", name, type.name(), wanted.name()));
    }
};

// What reading a linked property gives before anything was linked to it.
enum class UnlinkedRead : std::uint8_t {
    Raises,        // an error naming the property and its holder's class
    ReadsDefault,  // a value-made T (false for bool): state properties that may stay unlinked
};

namespace detail {

// Raises PropertyException: property name of holder is read (or written) while unlinked.
[[noreturn]] void unlinkedProperty(std::string_view name, const IPropertySupport& holder,
                                   bool writing);

}  // namespace detail

// The two bound operations of a linked property, set when the property is linked. The link
// knows its property's name, so that using it unlinked says which property of which widget.
// Writing an unlinked property always raises.
template <class T>
class PropertyLink {
public:
    // The name is the property's, a literal that lives as long as the program.
    explicit PropertyLink(std::string_view propertyName,
                          UnlinkedRead unlinked = UnlinkedRead::Raises)
        : name_(propertyName), unlinked_(unlinked) {}

    bool linked() const noexcept { return static_cast<bool>(getter); }
    std::string_view name() const noexcept { return name_; }

    // holder is the object whose property this is; it only names it in the error.
    T get(const IPropertySupport& holder) const {
        if (getter) return getter();
        if (unlinked_ == UnlinkedRead::ReadsDefault) return T{};
        detail::unlinkedProperty(name_, holder, false);
    }
    void set(const IPropertySupport& holder, T value) const {
        if (!setter) detail::unlinkedProperty(name_, holder, true);
        setter(std::move(value));
    }

    PropertyGetter<T> getter;
    PropertySetter<T> setter;

private:
    std::string_view name_;
    UnlinkedRead unlinked_;
};

namespace detail {

template <class C>
C& holderAs(IPropertySupport& holder, const std::string& name);

}  // namespace detail

// A plain property of class C with value type T. get is called as get(C&) (or a member
// function pointer), set as set(C&, T); the holder's virtual operations run through them.
template <class T, class C, class Get, class Set>
Property plainProperty(std::string name, Get get, Set set) {
    Property p{name, PropertyType::of<T>(), false, {}, {}};
    p.getter = [get, name](IPropertySupport& h, const std::any&) -> std::any {
        C* c = &detail::holderAs<C>(h, name);
        return PropertyGetter<T>([get, c]() -> T { return std::invoke(get, *c); });
    };
    p.setter = [set, name](IPropertySupport& h, const std::any&) -> std::any {
        C* c = &detail::holderAs<C>(h, name);
        return PropertySetter<T>([set, c](T v) { std::invoke(set, *c, std::move(v)); });
    };
    return p;
}

template <class T, class C, class Get>
Property readOnlyProperty(std::string name, Get get) {
    Property p = plainProperty<T, C>(std::move(name), get, [](C&, T) {});
    p.readOnly = true;
    p.setter = nullptr;
    return p;
}

// A linked property: its accessors store a non-empty binding in the holder's link field and
// answer the field.
template <class T, class C>
Property linkedProperty(std::string name, PropertyLink<T> C::*link, bool readOnly = false) {
    Property p{name, PropertyType::of<T>(), readOnly, {}, {}};
    p.getter = [link, name](IPropertySupport& h, const std::any& binding) -> std::any {
        PropertyLink<T>& field = detail::holderAs<C>(h, name).*link;
        if (binding.has_value()) field.getter = std::any_cast<PropertyGetter<T>>(binding);
        // Through the field, so an unlinked property raises and a later link is seen.
        return PropertyGetter<T>([&field, holder = &h]() -> T { return field.get(*holder); });
    };
    if (!readOnly) {
        p.setter = [link, name](IPropertySupport& h, const std::any& binding) -> std::any {
            PropertyLink<T>& field = detail::holderAs<C>(h, name).*link;
            if (binding.has_value()) field.setter = std::any_cast<PropertySetter<T>>(binding);
            return PropertySetter<T>(
                [&field, holder = &h](T v) { field.set(*holder, std::move(v)); });
        };
    }
    return p;
}

class IPropertySupport {
public:
    using PropertyVisitor = std::function<int(const Property&)>;

    virtual ~IPropertySupport() = default;

    // Visits every property, most basic class first; stops at and returns the first non-zero
    // answer, 0 when all were visited.
    virtual int iterProperties(const PropertyVisitor& visitor) = 0;
    // Makes property name read (and write) through other's property otherName.
    virtual void linkProperty(std::string_view name, IPropertySupport& other,
                              std::string_view otherName) = 0;
    // A dotted name is resolved through named sub-widgets first.
    virtual bool findProperty(std::string_view name, const Property*& property,
                              IPropertySupport*& holder) = 0;
};

// The properties a class declares itself, in order of declaration. Filled once by its
// module's start-up; records keep their addresses, since look-ups hand out pointers to them.
class PropertyList {
public:
    // Adds p; a second record of the same name raises PropertyException.
    void add(Property p);
    // Visits the records in order; stops at and returns the first non-zero answer.
    int iterate(const IPropertySupport::PropertyVisitor& visitor) const;
    std::size_t size() const noexcept { return records_.size(); }
    bool empty() const noexcept { return records_.empty(); }

private:
    std::deque<Property> records_;
};

// A class with a property list of its own on top of its base class's: iterProperties visits
// the base's first, then Self's, which Self's registerProperties fills once at start-up.
//
//     class Button : public WithProperties<Button, GenericButton> { ... };
template <class Self, class Base>
class WithProperties : public Base {
public:
    using Base::Base;

    int iterProperties(const IPropertySupport::PropertyVisitor& visitor) override {
        if (const int r = Base::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }
    // Self's own records, in order of declaration.
    static PropertyList& properties() {
        static PropertyList list;
        return list;
    }
};

namespace detail {

template <class C>
C& holderAs(IPropertySupport& holder, const std::string& name) {
    C* c = dynamic_cast<C*>(&holder);
    if (c == nullptr)
        throw PropertyException(qk::format("property '{}' of a {} used on a {}", name,
                                           demangledTypeName(typeid(C)),
                                           demangledTypeName(typeid(holder))));
    return *c;
}

}  // namespace detail

}  // namespace qk::lumera
