// Random texts near the configuration language, checked against a general context-free
// recogniser (Earley) over the grammar written out here: the branching parser, with its
// bounded search, must accept exactly the sentences of the grammar, and must raise on every
// other text rather than fail silently.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "qk/lumera/Config.hpp"
#include "qk/lumera/ConfigTables.hpp"

using namespace qk::lumera;

namespace {

// Symbols below this value are token numbers and symbols from it on are non-terminals, so symbol
// 4100 is non-terminal 4, SubWidget. The tables under test number the right sides of their rules
// the same way, and the rule comparison below relies on it.
constexpr std::uint32_t kNonTerminal = 4096;

// The productions in number order, terminals by short names.
const char* const kGrammar[] = {
    "Document : import StringSpec Document",
    "Document : SubWidget Document",
    "Document : WidgetTypeSpecification Document",
    "Document :",
    "WidgetTypeSpecification : widget Identifier { WidgetTypeSpecBody } "
    "WidgetTypeExtraSpecification",
    "WidgetTypeExtraSpecification : @ PropertyName { WidgetTypeSpecBody } "
    "WidgetTypeExtraSpecification",
    "WidgetTypeExtraSpecification :",
    "WidgetTypeSpecBody : SubWidget WidgetTypeSpecBody",
    "WidgetTypeSpecBody : PropertyAssignment WidgetTypeSpecBody",
    "WidgetTypeSpecBody :",
    "SubWidget : LayoutAttribs new Identifier SubWidgetName WidgetSpecification",
    "SubWidget : LayoutAttribs NonEmptySubWidgetName WidgetSpecification",
    "SubWidgetName : Identifier",
    "SubWidgetName : . Identifier",
    "SubWidgetName :",
    "NonEmptySubWidgetName : Identifier",
    "NonEmptySubWidgetName : . Identifier",
    "WidgetSpecification : { WidgetBody } WidgetExtraSpecification",
    "WidgetSpecification : @ PropertyName { WidgetBody } WidgetExtraSpecification",
    "WidgetSpecification : ;",
    "WidgetExtraSpecification : @ PropertyName { WidgetBody } WidgetExtraSpecification",
    "WidgetExtraSpecification :",
    "WidgetBody : SubWidget WidgetBody",
    "WidgetBody : PropertyAssignment WidgetBody",
    "WidgetBody :",
    "LayoutAttribs : LAYOUT",
    "LayoutAttribs :",
    "PropertyAssignment : PropertyName = PropertyValue",
    "PropertyValue : SimpleValue ;",
    "PropertyValue : { PropertyBlock }",
    "PropertyValue : graphic Identifier { PropertyBlock }",
    "PropertyValue : ComplexValueSpec",
    "ComplexValueSpec : SimpleValue ;",
    "ComplexValueSpec : SimpleValue ComplexValueSpec",
    "FuncArg : SimpleValue",
    "FuncArg : SimpleValue ( FuncArgList )",
    "FuncArgList : FuncArg",
    "FuncArgList : FuncArg , FuncArgList",
    "PropertyBlock : PropertyAssignment PropertyBlock",
    "PropertyBlock :",
    "SimpleValue : true",
    "SimpleValue : false",
    "SimpleValue : PropertyName",
    "SimpleValue : Number",
    "SimpleValue : FloatingPointNumber",
    "SimpleValue : Identifier ( FuncArgList )",
    "SimpleValue : StringSpec",
    "PropertyName : Identifier . PropertyName",
    "PropertyName : Identifier",
    "Identifier : ID",
    "Number : INT",
    "FloatingPointNumber : FLOAT",
    "StringSpec : STRING",
    "!LRstart : Document",
};

// The position of a name is its index, which has to equal the left side numbers in the tables.
// Document must stay first, because the sentence generator starts from symbol 4096 itself.
const char* const kNonTerminals[] = {
    "Document",
    "WidgetTypeSpecification",
    "WidgetTypeExtraSpecification",
    "WidgetTypeSpecBody",
    "SubWidget",
    "SubWidgetName",
    "NonEmptySubWidgetName",
    "WidgetSpecification",
    "WidgetExtraSpecification",
    "WidgetBody",
    "LayoutAttribs",
    "PropertyAssignment",
    "PropertyValue",
    "ComplexValueSpec",
    "FuncArg",
    "FuncArgList",
    "PropertyBlock",
    "SimpleValue",
    "PropertyName",
    "Identifier",
    "Number",
    "FloatingPointNumber",
    "StringSpec",
    "!LRstart",
};

// Terminal numbers by short name, with a text for each that the lexer reads back as it.
struct Terminal {
    const char* name;
    std::uint32_t token;
    const char* text;
};
// The names are the words used in kGrammar, which is split at blanks, so a name can hold no blank.
// A terminal used there but absent here would make grammar() throw from map::at.
const Terminal kTerminals[] = {
    {"import", 4, "import"},
    {"widget", 5, "widget"},
    {"{", 6, "{"},
    {"}", 7, "}"},
    {"@", 8, "@"},
    {"new", 9, "new"},
    {".", 10, "."},
    {";", 11, ";"},
    {"LAYOUT", 12, "[l]"},
    {"=", 13, "="},
    {"graphic", 14, "graphic"},
    {"(", 15, "("},
    {")", 16, ")"},
    {",", 17, ","},
    {"true", 18, "true"},
    {"false", 19, "false"},
    {"ID", 20, "a"},
    {"INT", 21, "1"},
    {"FLOAT", 22, "1.5"},
    {"STRING", 23, "\"s\""},
};

// One production; an empty right side stands for an empty production such as "Document :".
struct Rule {
    std::uint32_t left;                // non-terminal index
    std::vector<std::uint32_t> right;  // tokens, and non-terminals from 4096
};

// Turns kGrammar into numbers in the order written, so a rule's index here is its production
// number in the tables. For example, "PropertyName : Identifier" becomes left 18 and right {4115},
// Identifier being non-terminal 19.
std::vector<Rule> grammar() {
    std::map<std::string, std::uint32_t> symbols;
    for (std::uint32_t i = 0; i < std::size(kNonTerminals); ++i)
        symbols[kNonTerminals[i]] = kNonTerminal + i;
    for (const Terminal& t : kTerminals) symbols[t.name] = t.token;
    std::vector<Rule> rules;
    for (const char* line : kGrammar) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        // The left side is kept as a bare index, while right sides keep the 4096 offset that tells
        // non-terminals from tokens.
        Rule r{symbols.at(word) - kNonTerminal, {}};
        in >> word;  // ":"
        while (in >> word) r.right.push_back(symbols.at(word));
        rules.push_back(r);
    }
    return rules;
}

// Earley recognition of the start symbol's Document over a token sequence, with the
// nullable-symbol completion of Aycock and Horspool.
class Earley {
public:
    // Finds the symbols that can derive the empty text. The passes repeat until nothing changes,
    // since a rule may depend on a symbol that is marked only later. The rules are held by
    // reference and have to outlive this object.
    explicit Earley(const std::vector<Rule>& rules)
        : rules_(rules), nullable_(std::size(kNonTerminals)) {
        for (bool changed = true; changed;) {
            changed = false;
            for (const Rule& r : rules_) {
                // Stays true for an empty right side, which is how the first symbols get marked;
                // !LRstart then follows from Document.
                bool all = true;
                for (std::uint32_t s : r.right)
                    all = all && s >= kNonTerminal && nullable_[s - kNonTerminal];
                if (all && !nullable_[r.left]) nullable_[r.left] = changed = true;
            }
        }
    }

    // Set k collects the items possible after k tokens: a rule, how far it has been matched, and
    // the set in which its match began. The text is a sentence when the start rule, begun in set
    // 0, is complete in the last set.
    bool accepts(const std::vector<std::uint32_t>& tokens) const {
        using Item = std::tuple<std::size_t, std::size_t, std::size_t>;  // rule, dot, origin
        std::vector<std::set<Item>> sets(tokens.size() + 1);
        const std::size_t start = rules_.size() - 1;
        std::vector<std::vector<Item>> work(tokens.size() + 1);
        // An item is queued only when it is new to its set, so each is processed once and
        // recursive rules cannot keep the loop running.
        auto add = [&](std::size_t k, Item item) {
            if (sets[k].insert(item).second) work[k].push_back(item);
        };
        add(0, {start, 0, 0});
        // Items are added only to set k or k + 1, so a set is finished once its work list is
        // empty, and going upwards never has to return to an earlier one.
        for (std::size_t k = 0; k <= tokens.size(); ++k) {
            while (!work[k].empty()) {
                const auto [rule, dot, origin] = work[k].back();
                work[k].pop_back();
                const Rule& r = rules_[rule];
                if (dot == r.right.size()) {
                    // Complete: advance every item of the origin set waiting for this left side.
                    const std::vector<Item> waiting(sets[origin].begin(), sets[origin].end());
                    // The loop runs over a copy because add may grow the very set being read when
                    // the completed rule began here, that is, when it matched no tokens.
                    for (const auto& [pr, pd, po] : waiting) {
                        const Rule& p = rules_[pr];
                        if (pd < p.right.size() && p.right[pd] == kNonTerminal + r.left)
                            add(k, {pr, pd + 1, po});
                    }
                    continue;
                }
                const std::uint32_t next = r.right[dot];
                if (next >= kNonTerminal) {
                    for (std::size_t i = 0; i < rules_.size(); ++i)
                        if (rules_[i].left == next - kNonTerminal) add(k, {i, 0, k});
                    // An empty symbol may have been completed in this set before the present item
                    // arrived, and that completion is not repeated. Moving the dot over a nullable
                    // symbol at once keeps such an item from being left waiting.
                    if (nullable_[next - kNonTerminal]) add(k, {rule, dot + 1, origin});
                } else if (k < tokens.size() && tokens[k] == next) {
                    // A matching token carries the item into the next set; the bound on k above
                    // keeps the last set, which has no token after it, from reading past the end.
                    add(k + 1, {rule, dot + 1, origin});
                }
            }
        }
        // With no tokens this looks in set 0, where the start item has already stepped over the
        // nullable Document, so the empty text is accepted.
        return sets[tokens.size()].count({start, 1, 0}) > 0;
    }

private:
    const std::vector<Rule>& rules_;
    std::vector<bool> nullable_;
};

// Random sentences of the grammar: each non-terminal expands by a random production until the
// depth budget runs out, then by its shortest one.
class Sentences {
public:
    // Works out for each non-terminal the fewest tokens it can yield and the rule that yields
    // them, repeating until no length drops. The starting value of 2^20 means not yet known; right
    // sides have at most six symbols, so the sums stay well within 32 bits.
    Sentences(const std::vector<Rule>& rules, std::uint32_t seed) : rules_(rules), random_(seed) {
        const std::size_t n = std::size(kNonTerminals);
        shortest_.assign(n, 1u << 20);
        choice_.assign(n, 0);
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < rules_.size(); ++i) {
                std::uint32_t length = 0;
                for (std::uint32_t s : rules_[i].right)
                    length += s >= kNonTerminal ? shortest_[s - kNonTerminal] : 1;
                // Only a strict gain counts, so the loop ends and the lower rule number wins a
                // tie. SubWidget settles on rule 11 with two tokens, as in "a ;", against three
                // for rule 10 with "new".
                if (length < shortest_[rules_[i].left]) {
                    shortest_[rules_[i].left] = length;
                    choice_[rules_[i].left] = i;
                    changed = true;
                }
            }
        }
    }

    // A depth of 0 gives the empty sequence, since the shortest Document is rule 3.
    std::vector<std::uint32_t> next(int depth) {
        std::vector<std::uint32_t> out;
        expand(kNonTerminal, depth, out);  // a Document
        return out;
    }

    // Shared with the caller, so that one seed fixes both the sentences and the edits made to
    // them.
    std::mt19937& random() { return random_; }

private:
    // Appends the tokens in text order, left to right. The depth falls by one per level and may go
    // below zero; from zero down only the shortest rules are used, which is what makes the
    // recursion end.
    void expand(std::uint32_t symbol, int depth, std::vector<std::uint32_t>& out) {
        if (symbol < kNonTerminal) {
            out.push_back(symbol);
            return;
        }
        const std::uint32_t nt = symbol - kNonTerminal;
        std::size_t rule = choice_[nt];
        if (depth > 0) {
            std::vector<std::size_t> options;
            for (std::size_t i = 0; i < rules_.size(); ++i)
                if (rules_[i].left == nt) options.push_back(i);
            rule = options[random_() % options.size()];
        }
        for (std::uint32_t s : rules_[rule].right) expand(s, depth - 1, out);
    }

    const std::vector<Rule>& rules_;
    std::mt19937 random_;
    std::vector<std::uint32_t> shortest_;
    std::vector<std::size_t> choice_;
};

// The blank between tokens keeps neighbours apart: two ID tokens become "a a", where "aa" would be
// read as one identifier.
std::string textOf(const std::vector<std::uint32_t>& tokens) {
    std::string text;
    for (std::uint32_t t : tokens) {
        for (const Terminal& term : kTerminals)
            if (term.token == t) text += std::string(text.empty() ? "" : " ") + term.text;
    }
    return text;
}

}  // namespace

// Ties the tables to the productions written out above, so that the comparison with the recogniser
// tests the parser on this very grammar. The counts and lengths are asserted before they serve as
// loop bounds.
TEST(ConfigGrammar, TheGeneratedRulesAreTheGrammar) {
    const std::vector<Rule> rules = grammar();
    const auto& t = tables::mainTables;
    ASSERT_EQ(t.ruleCount, rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const tables::RuleInfo& r = t.rules[i];
        EXPECT_EQ(r.leftSide, rules[i].left) << kGrammar[i];
        ASSERT_EQ(r.length, rules[i].right.size()) << kGrammar[i];
        // Only non-terminals become children in the tree: "PropertyAssignment : PropertyName =
        // PropertyValue" has length 3 but two children.
        std::uint32_t children = 0;
        for (std::uint32_t k = 0; k < r.length; ++k) {
            EXPECT_EQ(r.rhs[k], rules[i].right[k]) << kGrammar[i];
            children += r.rhs[k] >= kNonTerminal ? 1 : 0;
        }
        EXPECT_EQ(r.childCount, children) << kGrammar[i];
    }
}

TEST(ConfigGrammar, AcceptsExactlyTheSentencesOfTheGrammar) {
    const std::vector<Rule> rules = grammar();
    const Earley reference(rules);
    Sentences sentences(rules, 20261221u);
    std::mt19937& random = sentences.random();
    const std::uint32_t alphabet = static_cast<std::uint32_t>(std::size(kTerminals));
    int accepted = 0, rejected = 0;
    for (int i = 0; i < 3000; ++i) {
        // Depths run from 0 to 8, so the texts range from empty ones to nested bodies.
        std::vector<std::uint32_t> tokens = sentences.next(static_cast<int>(random() % 9));
        // Most texts get a few random edits: a token dropped, put in or replaced.
        for (int edits = static_cast<int>(random() % 4); edits > 0; --edits) {
            // The position may be one past the last token, which is valid for an insertion;
            // dropping and replacing check for it and then leave the tokens as they are.
            const std::size_t at = tokens.empty() ? 0 : random() % (tokens.size() + 1);
            const std::uint32_t token = kTerminals[random() % alphabet].token;
            switch (random() % 3) {
                case 0:
                    if (at < tokens.size())
                        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                case 1:
                    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), token);
                    break;
                default:
                    if (at < tokens.size()) tokens[at] = token;
                    break;
            }
        }
        const std::string text = textOf(tokens);
        // The recogniser judges the tokens after the edits, because an edited sentence can still
        // be a sentence.
        const bool expected = reference.accepts(tokens);
        std::unique_ptr<SyntaxTree> tree;
        bool parsed = false;
        bool raised = false;
        try {
            parsed = parseConfigSyntax("r.cfg", text, tree, false, false, 4);
        } catch (const ParserException&) {
            raised = true;
        }
        // The assertion stops at the first disagreement and prints the text, which is enough to
        // repeat the case by itself.
        ASSERT_EQ(parsed, expected) << text;
        // A text outside the language is always an error with a message, never a quiet false.
        ASSERT_EQ(raised, !expected) << text;
        (expected ? accepted : rejected) += 1;
    }
    // Both sides of the comparison were well represented.
    EXPECT_GT(accepted, 600);
    // Without these floors a generator that drifted to one side could leave acceptance or
    // rejection almost untested.
    EXPECT_GT(rejected, 600);
}
