#pragma once
// Explicit module start-up. Nothing runs from static initialisers: `main` (and the test
// mains) add each library's modules, dependencies first, then run `initAll`; `finiAll` undoes
// them in reverse order. Each library offers `addXxxModules(Startup&)`, which first adds the
// modules of the libraries it builds on; adding a name twice keeps the first.
#include <string>
#include <string_view>
#include <vector>

namespace qk {

class Startup {
public:
    using Fn = void (*)();

    void add(std::string_view name, Fn init, Fn fini = nullptr);
    bool has(std::string_view name) const;
    // The module names in order of addition (the order they start in).
    std::vector<std::string_view> names() const;
    // Runs the initialisers not yet run, in order of addition.
    void initAll();
    // Runs the finalisers of the initialised modules, newest first.
    void finiAll();

private:
    struct Module {
        std::string name;
        Fn init;
        Fn fini;
        bool started;
    };
    std::vector<Module> modules_;
};

// The program's module list.
Startup& startup();

// Adds the framework's own modules.
void addFrameworkModules(Startup& s);

}  // namespace qk
