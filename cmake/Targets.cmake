# One library per subsystem. Folders are relative to src/ (and to tests/ for their tests).
# Libraries appear here in dependency order.

# Framework foundation.
qk_module(qk SRC qk/core qk/qal qk/utils qk/ext)
# Error lines print source files relative to the checkout.
target_compile_definitions(qk PRIVATE QK_SOURCE_ROOT="${PROJECT_SOURCE_DIR}/")

# Test support (gtest main with module start-up); built on the framework only.
if(QK_BUILD_TESTS)
  file(GLOB qk_test_support_src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(qk_test_support STATIC ${qk_test_support_src})
  target_include_directories(qk_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(qk_test_support PUBLIC qk GTest::gtest)
endif()

# Our own Win32/WGL layer over X11 and GLX.
find_package(X11 REQUIRED)
qk_module(qk_win32 SRC qk/platform DEPS qk SYSTEM X11::X11 ${CMAKE_DL_LIBS} TESTDEPS X11::Xtst)

# Platform layer: library loading and bindings, input, images, the OpenGL binding and window.
qk_module(qk_platform SRC dynload qk/input qk/image qk/zof DEPS qk qk_win32 SYSTEM ${CMAKE_DL_LIBS} TESTDEPS X11::Xtst)
# FreeType's headers give the bound entry points their types; the library is loaded at run time.
find_package(Freetype REQUIRED)
target_include_directories(qk_platform SYSTEM PUBLIC ${FREETYPE_INCLUDE_DIRS})

# Physics engine: depends on the framework and nothing of the platform or the GUI.
qk_module(varnel SRC varnel DEPS qk)

# GUI toolkit core and widget library. Its tests, and later those of the game and the widget
# library, draw through the recording renderer of the lumera test support.
qk_module(lumera SRC qk/lumera DEPS qk qk_platform TESTDEPS lumera_test_support X11::Xtst)
qk_test_library(lumera_test_support SRC support/lumera DEPS lumera)

# The game's library (everything of the game but its main): the GUI's events reach the match,
# and the match draws through the platform's OpenGL binding.
qk_module(travane_lib SRC travane DEPS qk varnel qk_platform lumera)
