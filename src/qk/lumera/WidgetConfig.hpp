#pragma once
// The document model of the GUI configuration language: a parsed document becomes a Config
// of widget entries, widget type definitions and imports, whose property assignments carry
// tagged values. Built once from the syntax tree, then only read.
//
// WidgetSpec and WidgetTypeSpec objects are shared: the configuration linker appends the lists of
// imported documents to the top document's Config while the imported ones keep theirs.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qk/lumera/Config.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

// A number in a configuration that does not convert (an integer with "_" or out of range).
class ConversionException : public ParserException {
public:
    using ParserException::ParserException;
    const char* typeName() const noexcept override {
        return "qk.lumera.WidgetConfig.ConversionException";
    }
};

// A value of the wrong kind handed to one of the number readers below.
QK_DECLARE_EXCEPTION(ConfigValueException, qk::Exception,
                     "qk.lumera.WidgetConfig.ConfigValueException");

class PropAssign;
class ComplexValue;
class FuncCallValue;
class WidgetSpec;
using WidgetSpecPtr = std::shared_ptr<WidgetSpec>;

// A tagged value, copied by value; texts, blocks, complex values and calls are shared (and
// never changed) between copies. A value that nothing was put into is an empty String. It
// takes 24 bytes: a document holds one per number of its text.
class Value {
public:
    enum class Kind : std::uint8_t {
        String = 0,
        Int = 1,
        Float = 2,
        Bool = 3,
        Block = 4,
        Complex = 5,
        Call = 6
    };

    Value() = default;
    static Value makeString(std::string s);
    static Value makeInt(std::int32_t v);
    static Value makeFloat(float v);
    static Value makeBool(bool v);
    static Value makeBlock(std::vector<PropAssign> props);
    static Value makeComplex(std::shared_ptr<const ComplexValue> v);
    static Value makeCall(std::shared_ptr<const FuncCallValue> v);

    // Checked access: the wrong kind raises ConfigValueException.
    const std::string& asString() const;
    std::int32_t asInt() const;
    float asFloat() const;
    bool asBool() const;
    const std::vector<PropAssign>& asBlock() const;
    const ComplexValue& asComplex() const;
    const FuncCallValue& asCall() const;

    // A one-line text form: 1, 1.5f, true, "text", [a b], f(1, 2), { x = 1; }.
    std::string toString() const;

    Kind kind = Kind::String;

private:
    template <class T>
    const T& shared() const {
        return *static_cast<const T*>(shared_.get());
    }

    union {
        std::int32_t int_ = 0;
        float float_;
        bool bool_;
    };
    // The String (none for an empty one), Block, Complex or Call payload.
    std::shared_ptr<const void> shared_;
};

// The name of a value kind, as messages print it ("Int", "Block").
const char* kindName(Value::Kind k);

class ComplexValue {
public:
    ComplexValue() = default;
    explicit ComplexValue(std::vector<Value> v) : values(std::move(v)) {}
    virtual ~ComplexValue() = default;
    virtual std::size_t length() const { return values.size(); }
    // A copy of the value at index; index must be below length().
    virtual Value at(std::size_t index) const;

    std::vector<Value> values;
};

class FuncCallValue {
public:
    std::string name;
    std::vector<Value> args;
};

class PropAssign {
public:
    std::string name;
    Value value;
};

// One sub-widget entry: a widget to create ("new") or settings for one created elsewhere.
class WidgetSpec {
public:
    struct Extra {
        std::vector<PropAssign> props;
        std::vector<WidgetSpecPtr> children;
    };

    std::string name;
    std::string typeName;
    bool createNew = false;
    std::string layoutAttribs;
    std::vector<PropAssign> props;
    std::vector<WidgetSpecPtr> children;
    std::map<std::string, Extra> extraSpecs;
};

// A "widget" definition: its body in source order.
class WidgetTypeSpec {
public:
    struct Item {
        std::uint8_t kind = 0;  // 0: prop, 1: widget
        PropAssign prop;
        WidgetSpecPtr widget;
    };

    std::string name;
    std::vector<Item> items;
    // Where the definition's name stands, "file(line:column)", for the messages of the widgets
    // built from it; empty for a definition made by code.
    std::string source;
};

class Config {
public:
    std::vector<WidgetSpecPtr> widgets;
    std::vector<std::shared_ptr<WidgetTypeSpec>> types;
    std::vector<std::string> imports;
};

// Reads the whole stream and parses it. None without a stream, for a text of two or more
// bytes whose first byte is above 7F without a byte-order mark, and for a document without
// any item. ParserException and ConversionException pass to the caller.
std::unique_ptr<Config> parseConfigDocument(std::istream* stream, std::string_view fileName);
std::unique_ptr<Config> parseConfigText(std::string_view text, std::string_view fileName);

// Parses the assignments and entries of a property text, as if it were the body of a widget
// entry: "x{" + text + "}". Positions in errors count the two added characters.
std::pair<std::vector<PropAssign>, std::vector<WidgetSpecPtr>> parsePropBlock(
    std::string_view text);

// Two numbers from the first two elements of a Complex value (Int or Float each).
qk::vec2 vec2FromConfigValue(const Value& value);
// An Int as float, or a Float.
float floatFromConfigValue(const Value& value);

// An indented text form of a whole document, for diagnostics and tests.
std::string dumpConfig(const Config& config);

}  // namespace qk::lumera
