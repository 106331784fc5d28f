// The main of every test executable: module start-up as the program does it, then the tests.
#include <gtest/gtest.h>

#include "qk/core/Startup.hpp"
#include "support/TestModules.hpp"

// A test executable that needs more than the framework defines this function (one file per
// executable) and adds the modules of its library there.
__attribute__((weak)) void qkAddTestModules(qk::Startup& s) { qk::addFrameworkModules(s); }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qkAddTestModules(qk::startup());
    qk::startup().initAll();
    const int rc = RUN_ALL_TESTS();
    qk::startup().finiAll();
    return rc;
}
