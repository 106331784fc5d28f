# One library per subsystem. Folders are relative to src/ (and to tests/ for their tests).
# Libraries appear here in dependency order.

# Framework foundation.
qk_module(qk SRC qk/core qk/qal qk/utils qk/ext)

# Test support (gtest main with module start-up); built on the framework only.
if(QK_BUILD_TESTS)
  file(GLOB qk_test_support_src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(qk_test_support STATIC ${qk_test_support_src})
  target_include_directories(qk_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(qk_test_support PUBLIC qk GTest::gtest)
endif()

# Physics engine: depends on the framework and nothing of the platform or the GUI.
qk_module(varnel SRC varnel DEPS qk)
