// Table generator for the GUI configuration parser.
//
// Builds the LALR(1) automaton of the two configuration grammars (the main language and the
// whitespace/comment grammar), checks that the only conflicts are the three ambiguities the
// engine settles by branching, packs the action and goto rows by row displacement and writes
// the tables, rule records, per-state item lists and symbol names as C++ source.
//
//   cfggen <output folder>      writes ConfigTables.hpp and ConfigTables.cpp there
//
// Every reduction is listed only for its LALR(1) lookaheads: there are no default reductions,
// so a syntax error is found before anything is reduced on the wrong token.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kNonTerminalBase = 4096;
constexpr int kEos = 3;
constexpr int kFirstTerminal = 3;

struct Production {
    int lhs;               // index into the non-terminal list
    std::vector<int> rhs;  // symbols: terminal numbers (3..) or 4096 + non-terminal index
};

struct Grammar {
    std::string id;                         // C++ name stem
    std::vector<std::string> terminals;     // names, entry 0 is token 3 ("EOS")
    std::vector<std::string> nonTerminals;  // names, the last one is the added start symbol
    std::vector<Production> productions;    // the last one is the start production
    int payloadMask;                        // payload bits of an action cell
    bool wideCells;                         // 16-bit cells and base (else 8-bit)
};

bool isTerminal(int sym) { return sym < kNonTerminalBase; }

// ---------------------------------------------------------------------------------------
// The grammars

Grammar mainGrammar() {
    Grammar g;
    g.id = "main";
    g.payloadMask = 0x7F;
    g.wideCells = true;
    g.terminals = {"EOS",
                   "import",
                   "widget",
                   "\\{",
                   "\\}",
                   "@",
                   "new",
                   "\\.",
                   ";",
                   "\\[[^\\]]+\\]",
                   "=",
                   "graphic",
                   "\\(",
                   "\\)",
                   ",",
                   "true",
                   "false",
                   "[a-zA-Z_][0-9a-zA-Z_]*",
                   "-?[0-9][0-9_]*",
                   "(-?[0-9][0-9_]*\\.[0-9][0-9_]*)|(-?\\.[0-9][0-9_]*)",
                   "\"([^\"]|(\\\\\"))*\""};
    g.nonTerminals = {"Document",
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
                      "!LRstart"};
    // Short spellings of the terminals for the production list below.
    const std::map<std::string, int> t = {
        {"import", 4},   {"widget", 5}, {"{", 6},    {"}", 7},      {"@", 8},
        {"new", 9},      {".", 10},     {";", 11},   {"[..]", 12},  {"=", 13},
        {"graphic", 14}, {"(", 15},     {")", 16},   {",", 17},     {"true", 18},
        {"false", 19},   {"ident", 20}, {"int", 21}, {"float", 22}, {"string", 23}};
    auto sym = [&](const std::string& s) {
        if (auto it = t.find(s); it != t.end()) return it->second;
        for (size_t i = 0; i < g.nonTerminals.size(); ++i)
            if (g.nonTerminals[i] == s) return kNonTerminalBase + static_cast<int>(i);
        throw std::runtime_error("unknown symbol " + s);
    };
    const std::vector<std::vector<std::string>> prods = {
        {"Document", "import", "StringSpec", "Document"},     // 0
        {"Document", "SubWidget", "Document"},                // 1
        {"Document", "WidgetTypeSpecification", "Document"},  // 2
        {"Document"},                                         // 3
        {"WidgetTypeSpecification", "widget", "Identifier", "{", "WidgetTypeSpecBody", "}",
         "WidgetTypeExtraSpecification"},  // 4
        {"WidgetTypeExtraSpecification", "@", "PropertyName", "{", "WidgetTypeSpecBody", "}",
         "WidgetTypeExtraSpecification"},                                    // 5
        {"WidgetTypeExtraSpecification"},                                    // 6
        {"WidgetTypeSpecBody", "SubWidget", "WidgetTypeSpecBody"},           // 7
        {"WidgetTypeSpecBody", "PropertyAssignment", "WidgetTypeSpecBody"},  // 8
        {"WidgetTypeSpecBody"},                                              // 9
        {"SubWidget", "LayoutAttribs", "new", "Identifier", "SubWidgetName",
         "WidgetSpecification"},                                                         // 10
        {"SubWidget", "LayoutAttribs", "NonEmptySubWidgetName", "WidgetSpecification"},  // 11
        {"SubWidgetName", "Identifier"},                                                 // 12
        {"SubWidgetName", ".", "Identifier"},                                            // 13
        {"SubWidgetName"},                                                               // 14
        {"NonEmptySubWidgetName", "Identifier"},                                         // 15
        {"NonEmptySubWidgetName", ".", "Identifier"},                                    // 16
        {"WidgetSpecification", "{", "WidgetBody", "}", "WidgetExtraSpecification"},     // 17
        {"WidgetSpecification", "@", "PropertyName", "{", "WidgetBody", "}",
         "WidgetExtraSpecification"},  // 18
        {"WidgetSpecification", ";"},  // 19
        {"WidgetExtraSpecification", "@", "PropertyName", "{", "WidgetBody", "}",
         "WidgetExtraSpecification"},                                           // 20
        {"WidgetExtraSpecification"},                                           // 21
        {"WidgetBody", "SubWidget", "WidgetBody"},                              // 22
        {"WidgetBody", "PropertyAssignment", "WidgetBody"},                     // 23
        {"WidgetBody"},                                                         // 24
        {"LayoutAttribs", "[..]"},                                              // 25
        {"LayoutAttribs"},                                                      // 26
        {"PropertyAssignment", "PropertyName", "=", "PropertyValue"},           // 27
        {"PropertyValue", "SimpleValue", ";"},                                  // 28
        {"PropertyValue", "{", "PropertyBlock", "}"},                           // 29
        {"PropertyValue", "graphic", "Identifier", "{", "PropertyBlock", "}"},  // 30
        {"PropertyValue", "ComplexValueSpec"},                                  // 31
        {"ComplexValueSpec", "SimpleValue", ";"},                               // 32
        {"ComplexValueSpec", "SimpleValue", "ComplexValueSpec"},                // 33
        {"FuncArg", "SimpleValue"},                                             // 34
        {"FuncArg", "SimpleValue", "(", "FuncArgList", ")"},                    // 35
        {"FuncArgList", "FuncArg"},                                             // 36
        {"FuncArgList", "FuncArg", ",", "FuncArgList"},                         // 37
        {"PropertyBlock", "PropertyAssignment", "PropertyBlock"},               // 38
        {"PropertyBlock"},                                                      // 39
        {"SimpleValue", "true"},                                                // 40
        {"SimpleValue", "false"},                                               // 41
        {"SimpleValue", "PropertyName"},                                        // 42
        {"SimpleValue", "Number"},                                              // 43
        {"SimpleValue", "FloatingPointNumber"},                                 // 44
        {"SimpleValue", "Identifier", "(", "FuncArgList", ")"},                 // 45
        {"SimpleValue", "StringSpec"},                                          // 46
        {"PropertyName", "Identifier", ".", "PropertyName"},                    // 47
        {"PropertyName", "Identifier"},                                         // 48
        {"Identifier", "ident"},                                                // 49
        {"Number", "int"},                                                      // 50
        {"FloatingPointNumber", "float"},                                       // 51
        {"StringSpec", "string"},                                               // 52
        {"!LRstart", "Document"},                                               // 53
    };
    for (const auto& p : prods) {
        Production pr;
        pr.lhs = sym(p[0]) - kNonTerminalBase;
        for (size_t i = 1; i < p.size(); ++i) pr.rhs.push_back(sym(p[i]));
        g.productions.push_back(pr);
    }
    return g;
}

Grammar whitespaceGrammar() {
    Grammar g;
    g.id = "whitespace";
    g.payloadMask = 0x0F;
    g.wideCells = false;
    g.terminals = {"EOS",
                   "[\\n\\r\\t ]+",
                   "//[^\\n]*",
                   "/\\*([^\\*]|\\*>/)*\\*/",
                   "/\\+",
                   "\\+/",
                   "[^#/\\+\\*\\n\\r\\t ]+",
                   "\\+",
                   "\\*",
                   "/"};
    g.nonTerminals = {"Whitespace", "WhitespaceFlat", "WhitespaceNesteds", "WhitespaceNested",
                      "!LRstart"};
    const int W = kNonTerminalBase, F = W + 1, Ns = W + 2, N = W + 3;
    const std::vector<std::pair<int, std::vector<int>>> prods = {
        {0, {W, F}},      // 0
        {0, {F}},         // 1
        {1, {4}},         // 2
        {1, {5}},         // 3
        {1, {6}},         // 4
        {1, {7, Ns, 8}},  // 5
        {2, {Ns, N}},     // 6
        {2, {N}},         // 7
        {3, {F}},         // 8
        {3, {9}},         // 9
        {3, {10}},        // 10
        {3, {11}},        // 11
        {3, {12}},        // 12
        {4, {W}},         // 13
    };
    for (const auto& [lhs, rhs] : prods) g.productions.push_back({lhs, rhs});
    return g;
}

// ---------------------------------------------------------------------------------------
// LALR(1) construction

using Item = std::pair<int, int>;  // production, dot
using TermSet = std::bitset<64>;   // indexed by terminal number

struct Automaton {
    std::vector<std::vector<Item>> kernels;
    std::vector<std::vector<Item>> closures;
    std::vector<std::map<int, int>> transitions;      // symbol -> state
    std::vector<std::map<Item, TermSet>> lookaheads;  // over the closure items
};

class Builder {
public:
    explicit Builder(const Grammar& g) : g_(g) { computeFirst(); }

    Automaton build() {
        Automaton a;
        std::map<std::vector<Item>, int> index;
        const int start = static_cast<int>(g_.productions.size()) - 1;
        a.kernels.push_back({{start, 0}});
        index[a.kernels[0]] = 0;
        for (size_t s = 0; s < a.kernels.size(); ++s) {
            a.closures.push_back(closure(a.kernels[s]));
            a.transitions.emplace_back();
            // Successor symbols in a fixed order: terminals, then non-terminals.
            std::set<int> symbols;
            for (const Item& it : a.closures[s]) {
                const auto& rhs = g_.productions[it.first].rhs;
                if (it.second < static_cast<int>(rhs.size())) symbols.insert(rhs[it.second]);
            }
            for (int x : symbols) {
                std::vector<Item> k;
                for (const Item& it : a.closures[s]) {
                    const auto& rhs = g_.productions[it.first].rhs;
                    if (it.second < static_cast<int>(rhs.size()) && rhs[it.second] == x)
                        k.push_back({it.first, it.second + 1});
                }
                std::sort(k.begin(), k.end());
                auto [pos, added] = index.emplace(k, static_cast<int>(a.kernels.size()));
                if (added) a.kernels.push_back(k);
                a.transitions[s][x] = pos->second;
            }
        }
        computeLookaheads(a);
        return a;
    }

private:
    std::vector<Item> closure(const std::vector<Item>& kernel) const {
        std::vector<Item> out = kernel;
        std::set<Item> seen(kernel.begin(), kernel.end());
        for (size_t i = 0; i < out.size(); ++i) {
            const auto& rhs = g_.productions[out[i].first].rhs;
            if (out[i].second >= static_cast<int>(rhs.size())) continue;
            const int x = rhs[out[i].second];
            if (isTerminal(x)) continue;
            for (size_t p = 0; p < g_.productions.size(); ++p)
                if (g_.productions[p].lhs == x - kNonTerminalBase) {
                    Item it{static_cast<int>(p), 0};
                    if (seen.insert(it).second) out.push_back(it);
                }
        }
        return out;
    }

    void computeFirst() {
        first_.assign(g_.nonTerminals.size(), TermSet());
        nullable_.assign(g_.nonTerminals.size(), false);
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& p : g_.productions) {
                TermSet f;
                const bool n = firstOf(p.rhs, 0, f);
                if ((first_[p.lhs] | f) != first_[p.lhs]) {
                    first_[p.lhs] |= f;
                    changed = true;
                }
                if (n && !nullable_[p.lhs]) {
                    nullable_[p.lhs] = true;
                    changed = true;
                }
            }
        }
    }

    // Adds FIRST of seq[from..] to out; answers whether that suffix can derive nothing.
    bool firstOf(const std::vector<int>& seq, size_t from, TermSet& out) const {
        for (size_t i = from; i < seq.size(); ++i) {
            if (isTerminal(seq[i])) {
                out.set(static_cast<size_t>(seq[i]));
                return false;
            }
            const int n = seq[i] - kNonTerminalBase;
            out |= first_[n];
            if (!nullable_[n]) return false;
        }
        return true;
    }

    void computeLookaheads(Automaton& a) const {
        a.lookaheads.assign(a.kernels.size(), {});
        for (size_t s = 0; s < a.closures.size(); ++s)
            for (const Item& it : a.closures[s]) a.lookaheads[s][it] = TermSet();
        a.lookaheads[0][a.kernels[0][0]].set(kEos);
        for (bool changed = true; changed;) {
            changed = false;
            auto merge = [&](TermSet& into, const TermSet& from) {
                if ((into | from) != into) {
                    into |= from;
                    changed = true;
                }
            };
            for (size_t s = 0; s < a.closures.size(); ++s) {
                auto& la = a.lookaheads[s];
                for (const Item& it : a.closures[s]) {
                    const auto& rhs = g_.productions[it.first].rhs;
                    if (it.second >= static_cast<int>(rhs.size())) continue;
                    const int x = rhs[it.second];
                    const TermSet mine = la[it];
                    if (!isTerminal(x)) {
                        TermSet f;
                        if (firstOf(rhs, static_cast<size_t>(it.second) + 1, f)) f |= mine;
                        for (size_t p = 0; p < g_.productions.size(); ++p)
                            if (g_.productions[p].lhs == x - kNonTerminalBase)
                                merge(la[{static_cast<int>(p), 0}], f);
                    }
                    const int to = a.transitions[s].at(x);
                    merge(a.lookaheads[static_cast<size_t>(to)][{it.first, it.second + 1}], mine);
                }
            }
        }
    }

    const Grammar& g_;
    std::vector<TermSet> first_;
    std::vector<bool> nullable_;
};

// ---------------------------------------------------------------------------------------
// Actions, conflicts and packing

enum class Kind { Shift, Reduce, Accept };
struct Action {
    Kind kind;
    int value;  // target state or production
    bool operator<(const Action& o) const {
        return std::tie(kind, value) < std::tie(o.kind, o.value);
    }
};

struct Conflict {
    int state, token, kind;
};

struct Output {
    std::vector<std::vector<std::pair<int, unsigned>>> actionRows;  // (column, cell) per state
    std::vector<std::vector<std::pair<int, unsigned>>> gotoRows;    // (non-terminal, target)
    std::vector<Conflict> conflicts;
    std::vector<std::vector<Item>> items;
    int identShiftState = -1;  // main grammar: shift of an identifier in a conflict cell
    int callShiftState = -1;   // main grammar: shift of "(" in a conflict cell
};

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "cfggen: " << why << "\n";
    std::exit(1);
}

// Renumbers the states so that every target of a shift fits the cell's payload bits: the
// start state stays 0, shift targets come next, states reached only by gotos last.
std::vector<int> numbering(const Grammar& g, const Automaton& a) {
    const size_t n = a.kernels.size();
    std::vector<bool> shifted(n, false);
    for (const auto& tr : a.transitions)
        for (const auto& [sym, to] : tr)
            if (isTerminal(sym)) shifted[static_cast<size_t>(to)] = true;
    std::vector<int> order;
    order.push_back(0);
    for (size_t s = 1; s < n; ++s)
        if (shifted[s]) order.push_back(static_cast<int>(s));
    for (size_t s = 1; s < n; ++s)
        if (!shifted[s]) order.push_back(static_cast<int>(s));
    std::vector<int> number(n);
    for (size_t i = 0; i < n; ++i) number[static_cast<size_t>(order[i])] = static_cast<int>(i);
    for (size_t s = 0; s < n; ++s)
        if (shifted[s] && number[s] > g.payloadMask)
            fail(g.id + ": shift target " + std::to_string(number[s]) + " does not fit the cell");
    return number;
}

Output tabulate(const Grammar& g, const Automaton& a) {
    const size_t n = a.kernels.size();
    const int start = static_cast<int>(g.productions.size()) - 1;
    // The main grammar keeps the order in which the states were found; the whitespace
    // grammar's 4-bit shift payload needs its shift targets numbered first.
    std::vector<int> number(n);
    if (g.wideCells) {
        for (size_t s = 0; s < n; ++s) number[s] = static_cast<int>(s);
    } else {
        number = numbering(g, a);
    }
    std::vector<size_t> byNumber(n);
    for (size_t s = 0; s < n; ++s) byNumber[static_cast<size_t>(number[s])] = s;

    Output out;
    out.actionRows.resize(n);
    out.gotoRows.resize(n);
    out.items.resize(n);
    std::set<int> identTargets, callTargets;
    const int nTerm = static_cast<int>(g.terminals.size());

    for (size_t ns = 0; ns < n; ++ns) {
        const size_t s = byNumber[ns];
        std::map<int, std::set<Action>> cells;
        for (const auto& [sym, to] : a.transitions[s]) {
            if (isTerminal(sym))
                cells[sym].insert({Kind::Shift, number[static_cast<size_t>(to)]});
            else
                out.gotoRows[ns].push_back(
                    {sym - kNonTerminalBase,
                     static_cast<unsigned>(number[static_cast<size_t>(to)])});
        }
        for (const Item& it : a.closures[s]) {
            if (it.second != static_cast<int>(g.productions[it.first].rhs.size())) continue;
            const TermSet& la = a.lookaheads[s].at(it);
            for (int t = kFirstTerminal; t < kFirstTerminal + nTerm; ++t) {
                if (!la.test(static_cast<size_t>(t))) continue;
                if (it.first == start)
                    cells[t].insert({Kind::Accept, 0});
                else
                    cells[t].insert({Kind::Reduce, it.first});
            }
        }
        // Item list: kernel items, then the complete items of empty productions.
        for (const Item& it : a.kernels[s])
            if (it.second > 0) out.items[ns].push_back(it);
        for (const Item& it : a.closures[s])
            if (it.second == 0 && g.productions[it.first].rhs.empty()) out.items[ns].push_back(it);

        for (const auto& cellEntry : cells) {
            const int t = cellEntry.first;
            const std::set<Action>& acts = cellEntry.second;
            unsigned cell = 0;
            if (acts.size() == 1) {
                const Action& act = *acts.begin();
                switch (act.kind) {
                    case Kind::Shift:
                        cell = (g.wideCells ? 0x80u : 0x10u) + static_cast<unsigned>(act.value);
                        break;
                    case Kind::Reduce:
                        if (act.value > g.payloadMask) fail(g.id + ": production number too large");
                        cell = (g.wideCells ? 0x100u : 0x20u) + static_cast<unsigned>(act.value);
                        break;
                    case Kind::Accept:
                        cell = g.wideCells ? 3u : 0u;
                        break;
                }
            } else {
                // Only the three ambiguities of the main grammar may remain.
                auto has = [&](Kind k, int v) { return acts.count({k, v}) != 0; };
                int shiftTarget = -1;
                for (const Action& act : acts)
                    if (act.kind == Kind::Shift) shiftTarget = act.value;
                int kind = -1;
                if (g.wideCells && acts.size() == 2) {
                    if (t == 20 && shiftTarget >= 0 && has(Kind::Reduce, 26)) kind = 0;
                    if (has(Kind::Reduce, 28) && has(Kind::Reduce, 32)) kind = 1;
                    if (t == 15 && shiftTarget >= 0 && has(Kind::Reduce, 48)) kind = 2;
                }
                if (kind < 0) {
                    std::ostringstream why;
                    why << g.id << ": unexpected conflict in state " << ns << " on "
                        << g.terminals[static_cast<size_t>(t - kFirstTerminal)];
                    fail(why.str());
                }
                if (kind == 0) identTargets.insert(shiftTarget);
                if (kind == 2) callTargets.insert(shiftTarget);
                cell = static_cast<unsigned>(kind);
                out.conflicts.push_back({static_cast<int>(ns), t, kind});
            }
            out.actionRows[ns].push_back({t - kFirstTerminal, cell});
        }
    }
    if (g.wideCells) {
        std::set<int> kinds;
        for (const Conflict& c : out.conflicts) kinds.insert(c.kind);
        if (kinds.size() != 3) fail(g.id + ": expected exactly three kinds of conflict");
        if (identTargets.size() != 1 || callTargets.size() != 1)
            fail(g.id + ": a conflict's shift does not lead to one state");
        out.identShiftState = *identTargets.begin();
        out.callShiftState = *callTargets.begin();
    }
    return out;
}

struct Packed {
    std::vector<unsigned> base;
    std::vector<unsigned> cells;
    std::vector<unsigned> check;  // action rows only
};

// Row displacement: each row goes to the lowest base at which its cells are free. Action
// rows carry a check byte (the owning state), so cells must be unused; goto rows have none,
// so a cell may be shared when it holds the same target.
Packed pack(const std::vector<std::vector<std::pair<int, unsigned>>>& rows, bool withCheck,
            unsigned maxBase, unsigned unowned) {
    Packed p;
    std::vector<bool> used;
    for (size_t s = 0; s < rows.size(); ++s) {
        unsigned base = 0;
        for (;; ++base) {
            bool fits = true;
            for (const auto& [col, v] : rows[s]) {
                const size_t i = base + static_cast<unsigned>(col);
                if (i < used.size() && used[i] && (withCheck || p.cells[i] != v)) {
                    fits = false;
                    break;
                }
            }
            if (fits) break;
        }
        if (base > maxBase) fail("row base does not fit its entry");
        p.base.push_back(base);
        for (const auto& [col, v] : rows[s]) {
            const size_t i = base + static_cast<unsigned>(col);
            if (i >= used.size()) {
                used.resize(i + 1, false);
                p.cells.resize(i + 1, 0);
                p.check.resize(i + 1, unowned);
            }
            used[i] = true;
            p.cells[i] = v;
            p.check[i] = static_cast<unsigned>(s);
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// Output

std::string quote(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') o += '\\';
        o += c;
    }
    return o + "\"";
}

template <class T>
void emitArray(std::ostream& os, const std::string& type, const std::string& name,
               const std::vector<T>& v) {
    os << "const " << type << " " << name << "[] = {";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i % 16 == 0) os << "\n   ";
        os << " " << v[i] << ",";
    }
    if (v.empty()) os << "0";
    os << "\n};\n";
}

void emitGrammar(std::ostream& os, const Grammar& g, const Output& o) {
    const std::string cell = g.wideCells ? "std::uint16_t" : "std::uint8_t";
    const std::string pre = g.id + "_";
    const unsigned states = static_cast<unsigned>(o.actionRows.size());
    if (states > 255) fail(g.id + ": too many states for the check bytes");
    const Packed act = pack(o.actionRows, true, g.wideCells ? 0xFFFFu : 0xFFu, states);
    const Packed go = pack(o.gotoRows, false, 0xFFu, 0);
    if (!g.wideCells && act.cells.size() > 256) fail(g.id + ": too many action cells");
    if (go.cells.size() > (g.wideCells ? 0x10000u : 0x100u)) fail(g.id + ": too many goto cells");

    emitArray(os, cell, pre + "actionBase", act.base);
    emitArray(os, "std::uint8_t", pre + "check", act.check);
    emitArray(os, cell, pre + "action", act.cells);
    emitArray(os, "std::uint8_t", pre + "gotoBase", go.base);
    emitArray(os, "std::uint8_t", pre + "gotoTarget", go.cells);

    for (size_t p = 0; p < g.productions.size(); ++p) {
        std::vector<unsigned> rhs(g.productions[p].rhs.begin(), g.productions[p].rhs.end());
        emitArray(os, "Token", pre + "rhs" + std::to_string(p), rhs);
    }
    os << "const RuleInfo " << pre << "rules[] = {\n";
    for (size_t p = 0; p < g.productions.size(); ++p) {
        const auto& pr = g.productions[p];
        unsigned children = 0;
        for (int x : pr.rhs) children += isTerminal(x) ? 0u : 1u;
        os << "    {1, " << pr.rhs.size() << ", " << children << ", " << pr.lhs << ", " << pre
           << "rhs" << p << "},\n";
    }
    os << "};\n";
    for (size_t s = 0; s < o.items.size(); ++s) {
        os << "const EntryInfo " << pre << "items" << s << "[] = {";
        for (const Item& it : o.items[s]) os << "{" << it.first << ", " << it.second << "}, ";
        if (o.items[s].empty()) os << "{0, 0}";
        os << "};\n";
    }
    os << "const StateItems " << pre << "stateItems[] = {\n";
    for (size_t s = 0; s < o.items.size(); ++s)
        os << "    {" << pre << "items" << s << ", " << o.items[s].size() << "},\n";
    os << "};\n";
    os << "const char* const " << pre << "terminalNames[] = {\n";
    for (const auto& t : g.terminals) os << "    " << quote(t) << ",\n";
    os << "};\n";
    os << "const char* const " << pre << "nonTerminalNames[] = {\n";
    for (const auto& t : g.nonTerminals) os << "    " << quote(t) << ",\n";
    os << "};\n";
    os << "const ConflictCell " << pre << "conflicts[] = {";
    for (const Conflict& c : o.conflicts)
        os << "{" << c.state << ", " << c.token << ", " << c.kind << "}, ";
    if (o.conflicts.empty()) os << "{0, 0, 0}";
    os << "};\n\n";

    os << "}  // namespace\n\n";
    os << "const GrammarTables<" << cell << "> " << g.id << "Tables = {\n"
       << "    " << states << ", " << (g.terminals.size() + kFirstTerminal) << ", "
       << act.cells.size() << ", " << go.cells.size() << ", " << g.productions.size() << ", "
       << g.terminals.size() << ", " << g.nonTerminals.size() << ",\n"
       << "    " << pre << "actionBase, " << pre << "check, " << pre << "action, " << pre
       << "gotoBase, " << pre << "gotoTarget,\n"
       << "    " << pre << "rules, " << pre << "stateItems, " << pre << "terminalNames, " << pre
       << "nonTerminalNames,\n"
       << "    " << pre << "conflicts, " << o.conflicts.size() << ",\n};\n\nnamespace {\n\n";
}

const char* kHeader = R"(// Generated by tools/cfggen from the configuration grammars: do not edit.
#pragma once
#include <cstdint>

namespace qk::lumera::tables {

using Token = std::uint32_t;

// One production: the reduction builds a node when createsNode is set; childCount counts the
// non-terminals of the right side, leftSide is the left side's index among the non-terminals.
struct RuleInfo {
    std::uint8_t createsNode;
    std::uint32_t length;
    std::uint32_t childCount;
    std::uint32_t leftSide;
    const Token* rhs;
};

// An LR item: production and dot position.
struct EntryInfo {
    std::uint32_t rule;
    std::uint32_t dot;
};

struct StateItems {
    const EntryInfo* items;
    std::uint32_t count;
};

// A cell with two actions, settled at run time by branching (kind 0, 1 or 2).
struct ConflictCell {
    std::uint32_t state;
    std::uint32_t token;
    std::uint8_t kind;
};

// Row-displaced tables: the action of state s on token t is action[actionBase[s] + t - 3]
// when that index is below actionCount and check[index] == s; the goto on non-terminal A is
// gotoTarget[gotoBase[s] + A]. Both indices are computed in the width of Cell.
template <class Cell>
struct GrammarTables {
    std::uint32_t stateCount;
    std::uint32_t tokenCount;
    std::uint32_t actionCount;
    std::uint32_t gotoCount;
    std::uint32_t ruleCount;
    std::uint32_t terminalCount;
    std::uint32_t nonTerminalCount;
    const Cell* actionBase;
    const std::uint8_t* check;
    const Cell* action;
    const std::uint8_t* gotoBase;
    const std::uint8_t* gotoTarget;
    const RuleInfo* rules;
    const StateItems* stateItems;
    const char* const* terminalNames;
    const char* const* nonTerminalNames;
    const ConflictCell* conflicts;
    std::uint32_t conflictCount;
};

extern const GrammarTables<std::uint16_t> mainTables;
extern const GrammarTables<std::uint8_t> whitespaceTables;

)";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: cfggen <output folder>\n";
        return 2;
    }
    const std::string dir = argv[1];
    const Grammar main = mainGrammar();
    const Grammar ws = whitespaceGrammar();
    const Output mo = tabulate(main, Builder(main).build());
    const Output wo = tabulate(ws, Builder(ws).build());

    std::ostringstream h;
    h << kHeader;
    h << "// The states that the conflict cells of the main grammar shift to: after an identifier\n"
         "// that may begin an assignment, and after the \"(\" of a call in a value.\n";
    h << "inline constexpr std::uint32_t mainIdentifierShiftState = " << mo.identShiftState
      << ";\n";
    h << "inline constexpr std::uint32_t mainCallShiftState = " << mo.callShiftState << ";\n\n";
    h << "}  // namespace qk::lumera::tables\n";

    std::ostringstream c;
    c << "// Generated by tools/cfggen from the configuration grammars: do not edit.\n"
         "#include \"qk/lumera/ConfigTables.hpp\"\n\nnamespace qk::lumera::tables {\n\nnamespace "
         "{\n\n";
    emitGrammar(c, main, mo);
    emitGrammar(c, ws, wo);
    c << "}  // namespace\n\n}  // namespace qk::lumera::tables\n";

    // Rewrite only on change, so that a rebuild of the generator does not rebuild its users.
    auto write = [](const std::string& path, const std::string& text) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return;
        std::ofstream o(path, std::ios::binary);
        o << text;
        if (!o) fail("cannot write " + path);
    };
    write(dir + "/ConfigTables.hpp", h.str());
    write(dir + "/ConfigTables.cpp", c.str());
    std::cout << "cfggen: main " << mo.actionRows.size() << " states, " << mo.conflicts.size()
              << " conflict cells; whitespace " << wo.actionRows.size() << " states\n";
    return 0;
}
