#pragma once
// A C-like source of many lines for the code editor's benchmarks: every token class of the
// lexer appears every four lines, and tabs too.
#include <string>

namespace bench {

inline std::string codeText(int lineCount) {
    std::string s;
    for (int i = 0; i < lineCount; ++i) {
        switch (i % 4) {
            case 0:
                s += "int value" + std::to_string(i) + " = compute(" + std::to_string(i) +
                     ") + 0x1F;";
                break;
            case 1:
                s += "\tif (value > 10) return \"text\"; // a note";
                break;
            case 2:
                s += "/* block */ void f" + std::to_string(i) + "(char c = 'x');";
                break;
            default:
                s += "\twhile (i < 3.5e2) ++i;";
                break;
        }
        if (i + 1 < lineCount) s += '\n';
    }
    return s;
}

}  // namespace bench
