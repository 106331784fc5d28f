/*
 * Turns configuration text into a model of imports, widget types and widgets, and prints that
 * model as an indented dump. The parser fills a flat table of syntax nodes; Node is a cursor into
 * it, and Converter walks from the root, branching on production numbers and copying text out, so
 * the finished model needs neither the table nor the text. Property values are held in a tagged
 * Value, whose factories set the kind and whose accessors raise when a different kind is asked
 * for. A syntax failure gives null from the document readers but an exception from the property
 * block reader.
 */
#include "qk/lumera/WidgetConfig.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <optional>

#include "qk/core/Format.hpp"

namespace qk::lumera {

// The names serve both the accessors' error messages and vec2FromConfigValue. The switch has no
// default, so a kind outside the enumerators falls through to the question mark.
const char* kindName(Value::Kind k) {
    switch (k) {
        case Value::Kind::String:
            return "String";
        case Value::Kind::Int:
            return "Int";
        case Value::Kind::Float:
            return "Float";
        case Value::Kind::Bool:
            return "Bool";
        case Value::Kind::Block:
            return "Block";
        case Value::Kind::Complex:
            return "Complex";
        case Value::Kind::Call:
            return "Call";
    }
    return "?";
}

namespace {

// Shared failure path of the accessors. It never returns, which lets floatFromConfigValue end in a
// call to it without a return statement.
[[noreturn]] void wrongKind(Value::Kind have, const char* want) {
    throw ConfigValueException(
        qk::format("configuration value is {}, expected {}", kindName(have), want));
}

// Productions of the configuration grammar, by the numbers the tables use.
enum Prod : std::uint16_t {
    // These values must stay equal to the production numbers in the parse tables: the converter
    // compares them directly with the number stored in each node, so renumbering one side alone
    // would misread the tree.
    DocImport = 0,
    DocSubWidget = 1,
    DocType = 2,
    DocEnd = 3,
    TypeSpec = 4,
    TypeBodyWidget = 7,
    TypeBodyProp = 8,
    TypeBodyEnd = 9,
    SubWidgetNew = 10,
    SubWidgetNamed = 11,
    NameIdent = 12,
    NameDotIdent = 13,
    NameEmpty = 14,
    NonEmptyIdent = 15,
    NonEmptyDotIdent = 16,
    SpecBody = 17,
    SpecExtra = 18,
    SpecEmpty = 19,
    Extra = 20,
    ExtraEnd = 21,
    BodyWidget = 22,
    BodyProp = 23,
    BodyEnd = 24,
    LayoutText = 25,
    LayoutNone = 26,
    Assignment = 27,
    ValueSimple = 28,
    ValueBlock = 29,
    ValueGraphic = 30,
    ValueComplex = 31,
    ComplexLast = 32,
    ComplexMore = 33,
    ArgSimple = 34,
    ArgApplied = 35,
    ArgsLast = 36,
    ArgsMore = 37,
    BlockProp = 38,
    BlockEnd = 39,
    SimpleTrue = 40,
    SimpleFalse = 41,
    SimpleName = 42,
    SimpleInt = 43,
    SimpleFloat = 44,
    SimpleCall = 45,
    SimpleString = 46,
    NameDotted = 47,
    NameLast = 48,
};

// A node of the flat parse, as the converter walks it.
class Node {
public:
    // Holds plain pointers into the syntax, so a Node is cheap to copy but valid only while that
    // FlatSyntax lives and its node list is not reallocated.
    Node(const FlatSyntax& syntax, std::uint32_t index)
        : syntax_(&syntax), node_(&syntax.nodes[index]) {}

    std::uint16_t production() const { return node_->production; }
    std::uint32_t line() const { return node_->line; }
    std::uint32_t column() const { return node_->column; }
    std::string_view text() const { return syntax_->text(*node_); }
    // Goes through two tables: the node's first plus i selects a slot in the shared children list,
    // and that slot holds the index of the child node. With first 10 and i 2, children[12] names
    // the node. The index is checked against childCount because the neighbouring slots belong to
    // other nodes.
    Node child(std::size_t i) const {
        if (i >= node_->childCount)
            throw SemanticException(qk::format("production {} has no child {}", production(), i));
        return Node(*syntax_, syntax_->children[node_->first + i]);
    }
    // The last child: where the right-recursive lists go on.
    Node rest() const { return child(node_->childCount ? node_->childCount - 1u : 0u); }

private:
    const FlatSyntax* syntax_;
    const SyntaxNode* node_;
};

// Turns the parse into the document model. The right-recursive lists (document items,
// bodies, blocks, value and argument lists, dotted names) are walked in loops, so only real
// nesting of the text costs stack.
class Converter {
public:
    explicit Converter(std::string_view fileName) : fileName_(fileName) {}

    // The model is created on the first item, so a document that starts with its end production
    // gives null and not an empty Config. Items are sorted into three lists: order is kept within
    // each list but not between them.
    std::unique_ptr<Config> document(Node node) {
        std::unique_ptr<Config> cfg;
        for (; node.production() != DocEnd; node = node.rest()) {
            if (!cfg) cfg = std::make_unique<Config>();
            switch (node.production()) {
                case DocImport:
                    cfg->imports.push_back(stringText(child(node, 0)));
                    break;
                case DocSubWidget:
                    cfg->widgets.push_back(subWidget(child(node, 0)));
                    break;
                case DocType:
                    cfg->types.push_back(typeSpec(child(node, 0)));
                    break;
                default:
                    unexpected(node);
            }
        }
        return cfg;
    }

private:
    static Node child(Node node, std::size_t i) { return node.child(i); }

    // Declared noreturn, so the value-returning switches can end in a default that calls it.
    [[noreturn]] void unexpected(Node node) const {
        throw SemanticException(qk::format("{}({}:{}): unexpected production {}", fileName_,
                                           node.line(), node.column(), node.production()));
    }

    // Properties and widgets of a type body go into one list of tagged items, so their relative
    // order survives; body() below splits them instead.
    std::shared_ptr<WidgetTypeSpec> typeSpec(Node node) {
        auto spec = std::make_shared<WidgetTypeSpec>();
        const Node name = child(node, 0);
        spec->name = std::string(name.text());
        // The node keeps the position after the name; a name lies on one line.
        const auto length = static_cast<std::uint32_t>(name.text().size());
        // Steps back from the position after the name to its first character: a name of 6
        // characters with stored column 13 starts at 13 - 6 = 7. The comparison comes first
        // because the columns are unsigned and a subtraction below zero would wrap; such a case
        // reports column 1.
        spec->source = qk::format("{}({}:{})", fileName_, name.line(),
                                  name.column() > length ? name.column() - length : 1);
        // The "@" blocks after a type definition are checked by the grammar and dropped.
        for (Node b = child(node, 1); b.production() != TypeBodyEnd; b = b.rest()) {
            WidgetTypeSpec::Item item;
            // TypeBodyEnd has already ended the loop, so whatever is not a widget here is read as
            // a property assignment.
            if (b.production() == TypeBodyWidget) {
                item.kind = 1;
                item.widget = subWidget(child(b, 0));
            } else {
                item.kind = 0;
                item.prop = assignment(child(b, 0));
            }
            spec->items.push_back(std::move(item));
        }
        return spec;
    }

    // Both forms start with the layout. A "new" widget then has type, name and specification as
    // children 1, 2 and 3; a reference to a named one has no type, so its name and specification
    // are children 1 and 2.
    WidgetSpecPtr subWidget(Node node) {
        auto spec = std::make_shared<WidgetSpec>();
        Node layout = child(node, 0);
        // The substr drops the first and last character, the delimiters around the layout text.
        // Without layout text the attributes stay empty, and dumpWidget then prints no brackets.
        if (layout.production() == LayoutText)
            spec->layoutAttribs = std::string(layout.text().substr(1, layout.text().size() - 2));
        spec->createNew = node.production() == SubWidgetNew;
        if (spec->createNew) {
            spec->typeName = std::string(child(node, 1).text());
            spec->name = widgetName(child(node, 2));
        } else {
            spec->name = widgetName(child(node, 1));
        }
        const Node specNode = child(node, spec->createNew ? 3 : 2);
        // Stays unset for an empty specification, which skips the loop over the "@" blocks.
        std::optional<Node> extra;
        switch (specNode.production()) {
            case SpecBody:
                body(child(specNode, 0), spec->props, spec->children);
                extra = child(specNode, 1);
                break;
            case SpecExtra:
                // The SpecExtra node is itself the first link of the chain: it is read below with
                // the same children as Extra, namely name, body and next link.
                extra = specNode;
                break;
            default:
                break;
        }
        // An "@" block replaces an earlier one of the same name.
        while (extra && extra->production() != ExtraEnd) {
            // The key is the full dotted name. The slot is cleared before it is filled because
            // body() appends; otherwise a repeated block would add to the earlier one.
            WidgetSpec::Extra& slot = spec->extraSpecs[propertyName(extra->child(0))];
            slot = {};
            body(extra->child(1), slot.props, slot.children);
            extra = extra->child(2);
        }
        return spec;
    }

    // The leading dot is put back because the identifier's text lacks it: identifier "ok" under a
    // dotted production becomes ".ok". The empty production gives an empty name.
    static std::string widgetName(Node node) {
        switch (node.production()) {
            case NameIdent:
            case NonEmptyIdent:
                return std::string(child(node, 0).text());
            case NameDotIdent:
            case NonEmptyDotIdent:
                return "." + std::string(child(node, 0).text());
            default:
                return {};
        }
    }

    // Appends to both lists without clearing them. Order is kept among properties and among
    // children, but how the two were interleaved is lost.
    void body(Node node, std::vector<PropAssign>& props, std::vector<WidgetSpecPtr>& children) {
        for (; node.production() != BodyEnd; node = node.rest()) {
            if (node.production() == BodyWidget)
                children.push_back(subWidget(child(node, 0)));
            else
                props.push_back(assignment(child(node, 0)));
        }
    }

    // Joins the parts with dots. For a.b.c two NameDotted nodes add "a." and "b.", then NameLast
    // adds "c" and returns, so no dot trails.
    static std::string propertyName(Node node) {
        std::string out;
        for (;; node = child(node, 1)) {
            out += child(node, 0).text();
            if (node.production() == NameLast) return out;
            out += '.';
        }
    }

    PropAssign assignment(Node node) {
        PropAssign p;
        p.name = propertyName(child(node, 0));
        p.value = propertyValue(child(node, 1));
        return p;
    }

    Value propertyValue(Node node) {
        switch (node.production()) {
            case ValueSimple:
                return simpleValue(child(node, 0));
            case ValueBlock:
                return Value::makeBlock(block(child(node, 0)));
            case ValueGraphic:
                // The content of the graphic is not read; the result is a default Value, the same
                // as makeString gives for empty text.
                return Value();
            case ValueComplex: {
                auto cv = std::make_shared<ComplexValue>();
                // Counted first: a long list is then never copied while it grows.
                std::size_t count = 1;
                // ComplexLast carries a value too, hence the start at 1: three values are two
                // ComplexMore nodes and one ComplexLast, giving 3.
                for (Node c = child(node, 0); c.production() != ComplexLast; c = child(c, 1))
                    ++count;
                cv->values.reserve(count);
                // The end is tested after the push and not in the loop header, since the last node
                // still has a value to take.
                for (Node c = child(node, 0);; c = child(c, 1)) {
                    cv->values.push_back(simpleValue(child(c, 0)));
                    if (c.production() == ComplexLast) break;
                }
                return Value::makeComplex(std::move(cv));
            }
            default:
                unexpected(node);
        }
    }

    std::vector<PropAssign> block(Node node) {
        std::vector<PropAssign> out;
        for (; node.production() != BlockEnd; node = child(node, 1))
            out.push_back(assignment(child(node, 0)));
        return out;
    }

    // Expects at least one argument, because the closing node ArgsLast holds one itself. It calls
    // itself only for an argument that has arguments of its own.
    std::vector<Value> args(Node node) {
        std::vector<Value> out;
        for (;; node = child(node, 1)) {
            Node arg = child(node, 0);
            Value v = simpleValue(child(arg, 0));
            if (arg.production() == ArgApplied) {
                // An applied argument becomes a pair: the value, then a complex value of its
                // arguments. A name a applied to 1 and 2 is stored as a list that dumps as ["a" [1
                // 2]], so it stays distinct from a Call.
                auto inner = std::make_shared<ComplexValue>(args(child(arg, 1)));
                auto outer = std::make_shared<ComplexValue>();
                outer->values.push_back(std::move(v));
                outer->values.push_back(Value::makeComplex(std::move(inner)));
                v = Value::makeComplex(std::move(outer));
            }
            out.push_back(std::move(v));
            if (node.production() == ArgsLast) return out;
        }
    }

    Value simpleValue(Node node) {
        switch (node.production()) {
            case SimpleTrue:
                return Value::makeBool(true);
            case SimpleFalse:
                return Value::makeBool(false);
            // A bare dotted name and a quoted string both end up as String, so readers of the
            // model cannot tell them apart.
            case SimpleName:
                return Value::makeString(propertyName(child(node, 0)));
            case SimpleInt:
                return Value::makeInt(integer(child(node, 0)));
            case SimpleFloat:
                return Value::makeFloat(real(child(node, 0).text()));
            case SimpleCall: {
                auto call = std::make_shared<FuncCallValue>();
                call->name = std::string(child(node, 0).text());
                call->args = args(child(node, 1));
                return Value::makeCall(std::move(call));
            }
            case SimpleString:
                return Value::makeString(stringText(child(node, 0)));
            default:
                unexpected(node);
        }
    }

    // Needs text that still has both delimiters. Two quotes alone give length 2 - 2 = 0 and so an
    // empty string. Escape sequences are not decoded; the characters between are copied as they
    // stand.
    static std::string stringText(Node node) {
        return std::string(node.text().substr(1, node.text().size() - 2));
    }

    // A plain decimal 32-bit integer: "-" and digits only.
    std::int32_t integer(Node node) const {
        const std::string_view t = node.text();
        std::int32_t v = 0;
        // from_chars accepts neither a leading plus nor spaces, and it stops at the first
        // character it cannot use, so the end is compared too. 2147483647 passes; 2147483648 is
        // out of range and raises.
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || end != t.data() + t.size()) {
            // The node keeps the position after the number; a number lies on one line.
            const std::uint32_t column =
                node.column() > t.size() ? node.column() - static_cast<std::uint32_t>(t.size()) : 1;
            throw ConversionException(fileName_, node.line(), column,
                                      qk::format("cannot convert '{}' to a 32-bit integer", t));
        }
        return v;
    }

    // The leading "-digits.digits" of the text; the rest (from a "_" on) is ignored.
    static float real(std::string_view t) {
        // Skips the sign so that intStart and intEnd enclose just the whole digits, which the
        // overflow test below needs.
        std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
        const std::size_t intStart = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        const std::size_t intEnd = i;
        if (i < t.size() && t[i] == '.') {
            ++i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        }
        float v = 0.0f;
        // Only the scanned prefix is handed over, sign included, so an exponent is not read:
        // "2.5_x" gives 2.5 and "1.5e3" gives 1.5.
        const auto [end, ec] = std::from_chars(t.data(), t.data() + i, v);
        if (ec == std::errc::result_out_of_range) {
            // Too large rounds to infinity, too small to zero.
            const std::string_view whole = t.substr(intStart, intEnd - intStart);
            // from_chars reports overflow and underflow with the same code and leaves v unchanged,
            // so the whole digits decide. A nonzero digit there means a magnitude of at least 1,
            // which can only be too large; 0.000...1 has none and becomes zero.
            const bool large = whole.find_first_not_of('0') != std::string_view::npos;
            v = large ? HUGE_VALF : 0.0f;
            // The sign was left out of the choice above and is applied here, giving minus infinity
            // or negative zero.
            if (t[0] == '-') v = -v;
        } else if (ec != std::errc()) {
            // Reached when the prefix holds no digits, such as a lone "-": the result is zero and
            // no error is raised.
            v = 0.0f;
        }
        return v;
    }

    std::string fileName_;
};

// Two spaces per level; depth must not be negative, since the cast would turn it into a huge
// count.
void appendIndent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void dumpProps(std::string& out, const std::vector<PropAssign>& props, int depth) {
    for (const PropAssign& p : props) {
        appendIndent(out, depth);
        out += p.name + " = " + p.value.toString() + "\n";
    }
}

// Declared ahead because dumpChildren and dumpWidget call each other.
void dumpWidget(std::string& out, const WidgetSpec& w, int depth);

void dumpChildren(std::string& out, const std::vector<WidgetSpecPtr>& children, int depth) {
    for (const WidgetSpecPtr& c : children) dumpWidget(out, *c, depth);
}

// The header line shows only the parts that are set, except the name, which is printed even when
// empty: a new widget of type T with layout a and no name reads widget [a] new T ''. Properties
// come before children, and "@" blocks follow one level deeper.
void dumpWidget(std::string& out, const WidgetSpec& w, int depth) {
    appendIndent(out, depth);
    out += "widget";
    if (!w.layoutAttribs.empty()) out += " [" + w.layoutAttribs + "]";
    if (w.createNew) out += " new " + w.typeName;
    out += " '" + w.name + "'\n";
    dumpProps(out, w.props, depth + 1);
    dumpChildren(out, w.children, depth + 1);
    for (const auto& [name, extra] : w.extraSpecs) {
        appendIndent(out, depth + 1);
        out += "@" + name + "\n";
        dumpProps(out, extra.props, depth + 2);
        dumpChildren(out, extra.children, depth + 2);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Values

static_assert(sizeof(Value) <= 24);

// An empty string allocates nothing: the payload stays null, and asString answers its static empty
// string instead. The kind is not set here because a default Value is already a String.
Value Value::makeString(std::string s) {
    Value v;
    if (!s.empty()) v.shared_ = std::make_shared<const std::string>(std::move(s));
    return v;
}
Value Value::makeInt(std::int32_t i) {
    Value v;
    v.kind = Kind::Int;
    v.int_ = i;
    return v;
}
Value Value::makeFloat(float f) {
    Value v;
    v.kind = Kind::Float;
    v.float_ = f;
    return v;
}
Value Value::makeBool(bool b) {
    Value v;
    v.kind = Kind::Bool;
    v.bool_ = b;
    return v;
}
// The payload is const once stored, so a block cannot be edited through the Value that holds it.
Value Value::makeBlock(std::vector<PropAssign> props) {
    Value v;
    v.kind = Kind::Block;
    v.shared_ = std::make_shared<const std::vector<PropAssign>>(std::move(props));
    return v;
}
// Pass a non-null pointer: unlike asString, asComplex has no fallback for a missing payload. The
// same holds for makeCall and asCall.
Value Value::makeComplex(std::shared_ptr<const ComplexValue> c) {
    Value v;
    v.kind = Kind::Complex;
    v.shared_ = std::move(c);
    return v;
}
Value Value::makeCall(std::shared_ptr<const FuncCallValue> c) {
    Value v;
    v.kind = Kind::Call;
    v.shared_ = std::move(c);
    return v;
}

// The reference points into the shared payload, so do not keep it beyond the values that hold that
// payload.
const std::string& Value::asString() const {
    if (kind != Kind::String) wrongKind(kind, "String");
    static const std::string empty;
    return shared_ ? shared<std::string>() : empty;
}
// No conversion between kinds takes place, not even from Float; code that accepts either number
// kind uses floatFromConfigValue.
std::int32_t Value::asInt() const {
    if (kind != Kind::Int) wrongKind(kind, "Int");
    return int_;
}
float Value::asFloat() const {
    if (kind != Kind::Float) wrongKind(kind, "Float");
    return float_;
}
bool Value::asBool() const {
    if (kind != Kind::Bool) wrongKind(kind, "Bool");
    return bool_;
}
const std::vector<PropAssign>& Value::asBlock() const {
    if (kind != Kind::Block) wrongKind(kind, "Block");
    return shared<std::vector<PropAssign>>();
}
const ComplexValue& Value::asComplex() const {
    if (kind != Kind::Complex) wrongKind(kind, "Complex");
    return shared<ComplexValue>();
}
const FuncCallValue& Value::asCall() const {
    if (kind != Kind::Call) wrongKind(kind, "Call");
    return shared<FuncCallValue>();
}

// Gives a readable form for dumps and error messages. Strings are quoted but quotes inside them
// are not escaped, so the text is not meant to be parsed back exactly.
std::string Value::toString() const {
    switch (kind) {
        case Kind::String:
            return "\"" + asString() + "\"";
        case Kind::Int:
            return std::to_string(int_);
        case Kind::Float: {
            char buf[32];
            // Writes the shortest digits that read back as the same float, and the added f tells
            // it from an Int: 1.5 prints as 1.5f, and 2 as 2f.
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, float_);
            return std::string(buf, ec == std::errc() ? end : buf) + "f";
        }
        case Kind::Bool:
            return bool_ ? "true" : "false";
        case Kind::Block: {
            // Each assignment brings its own leading space and semicolon: a = 1 gives { a = 1; }
            // and an empty block gives { }.
            std::string out = "{";
            for (const PropAssign& p : asBlock())
                out += " " + p.name + " = " + p.value.toString() + ";";
            return out + " }";
        }
        case Kind::Complex: {
            std::string out = "[";
            const ComplexValue& c = asComplex();
            for (std::size_t i = 0; i < c.values.size(); ++i)
                out += (i ? " " : "") + c.values[i].toString();
            return out + "]";
        }
        case Kind::Call: {
            const FuncCallValue& call = asCall();
            std::string out = call.name + "(";
            for (std::size_t i = 0; i < call.args.size(); ++i)
                out += (i ? ", " : "") + call.args[i].toString();
            return out + ")";
        }
    }
    return {};
}

// Answers a copy, so the result stays usable after the list is gone.
Value ComplexValue::at(std::size_t index) const {
    if (index >= values.size())
        throw ConfigValueException(
            qk::format("complex value has {} elements, no element {}", values.size(), index));
    return values[index];
}

// ---------------------------------------------------------------------------------------
// Reading

std::unique_ptr<Config> parseConfigText(std::string_view text, std::string_view fileName) {
    FlatSyntax syntax;
    // Null stands for a failed parse as well as for a document without items, which the converter
    // reports as null. Errors found during conversion, such as an integer out of range, are raised
    // instead.
    if (!parseConfigFlat(fileName, text, syntax, true, 4) || syntax.empty()) return nullptr;
    // The root is the start production's Document.
    return Converter(fileName).document(Node(syntax, syntax.root));
}

std::unique_ptr<Config> parseConfigDocument(std::istream* stream, std::string_view fileName) {
    if (!stream) return nullptr;
    std::string text;
    char chunk[4096];
    // A short final read sets the stream's fail state although it delivered bytes, so gcount is
    // tested as well. For 5000 bytes the chunks are 4096 and 904, and the next read delivers 0 and
    // ends the loop.
    while (stream->read(chunk, sizeof chunk) || stream->gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(stream->gcount()));
    return parseConfigText(text, fileName);
}

std::pair<std::vector<PropAssign>, std::vector<WidgetSpecPtr>> parsePropBlock(
    std::string_view text) {
    // The grammar has no entry for bare assignments, so the text is wrapped as the body of a
    // widget named x, whose properties and children are the result. The wrapped string must
    // outlive the conversion, which reads its text through views.
    const std::string wrapped = "x{" + std::string(text) + "}";
    FlatSyntax syntax;
    if (!parseConfigFlat("", wrapped, syntax, true, 4) || syntax.empty())
        throw qk::Exception("Can't parse: '" + std::string(text) + "'");
    std::unique_ptr<Config> cfg = Converter("").document(Node(syntax, syntax.root));
    if (!cfg || cfg->widgets.empty()) return {};
    // The lists can be moved out because the temporary Config is dropped on return.
    WidgetSpec& first = *cfg->widgets.front();
    return {std::move(first.props), std::move(first.children)};
}

// Takes the first two elements and ignores further ones; Int and Float may be mixed, so [3 4.5f]
// gives (3, 4.5). The length is checked first so that a short list is reported with its whole
// content.
qk::vec2 vec2FromConfigValue(const Value& value) {
    if (value.kind != Value::Kind::Complex || value.asComplex().length() < 2)
        throw ConfigValueException(qk::format(
            "expected two numbers, got {}",
            value.kind == Value::Kind::Complex ? value.toString() : kindName(value.kind)));
    const ComplexValue& c = value.asComplex();
    return qk::vec2(floatFromConfigValue(c.at(0)), floatFromConfigValue(c.at(1)));
}

float floatFromConfigValue(const Value& value) {
    // An Int beyond 2 to the 24th may be rounded: 16777217 becomes 16777216.
    if (value.kind == Value::Kind::Int) return static_cast<float>(value.asInt());
    if (value.kind == Value::Kind::Float) return value.asFloat();
    wrongKind(value.kind, "a number (Int or Float)");
}

// Prints imports, then types, then widgets, whatever their order in the source. Items inside a
// type keep their order.
std::string dumpConfig(const Config& config) {
    std::string out;
    for (const std::string& i : config.imports) out += "import \"" + i + "\"\n";
    for (const auto& t : config.types) {
        out += "type '" + t->name + "'\n";
        for (const WidgetTypeSpec::Item& item : t->items) {
            if (item.kind == 0)
                dumpProps(out, {item.prop}, 1);
            else
                dumpWidget(out, *item.widget, 1);
        }
    }
    for (const WidgetSpecPtr& w : config.widgets) dumpWidget(out, *w, 0);
    return out;
}

}  // namespace qk::lumera
