#pragma once
// The test configuration's definitions of the composites that draw in a viewport (the angle
// dial, the scene view), as text to put before a test's own entries.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace qk::lumera::test {

inline std::string viewportDefinitions() {
    const std::string path = std::string(QK_TEST_DATA) + "/lumera/widgets/viewports.cfg";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str() + "\n";
}

}  // namespace qk::lumera::test
