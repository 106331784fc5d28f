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
# The solver's inner loops gain from -O3 in the optimised builds; it keeps the IEEE semantics
# qk_build_flags asks for, so the results stay bit for bit those of -O2.
target_compile_options(varnel PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O3>)

# GUI toolkit core and widget library. Its tests, and later those of the game and the widget
# library, draw through the recording renderer of the lumera test support.
qk_module(lumera SRC qk/lumera DEPS qk qk_platform TESTDEPS lumera_test_support X11::Xtst)
qk_test_library(lumera_test_support SRC support/lumera DEPS lumera)
# The code editor's component interface is the component's one C header.
target_include_directories(lumera PUBLIC ${PROJECT_SOURCE_DIR}/components)

# qk_uses_orvoedit(TARGET): an executable that creates the code editor, which opens the
# editing component by its bare name at run time. It gets the component built first and an
# old-style run path (DT_RPATH) to its build folder: unlike DT_RUNPATH it also serves the
# dlopen calls that come through the sanitizer's shared runtime.
function(qk_uses_orvoedit exe)
  if(TARGET ${exe})
    add_dependencies(${exe} orvoedit)
    set_property(TARGET ${exe} APPEND PROPERTY BUILD_RPATH ${PROJECT_BINARY_DIR}/components/orvoedit)
    target_link_options(${exe} PRIVATE -Wl,--disable-new-dtags)
  endif()
endfunction()
qk_uses_orvoedit(lumera_tests)
qk_uses_orvoedit(lumera_display_tests)

# The game's library (everything of the game but its main): the GUI's events reach the match,
# and the match draws through the platform's OpenGL binding.
# Its tests drive GUI frames through the lumera test support, and run the game itself.
qk_module(travane_lib SRC travane DEPS qk varnel qk_platform lumera EXCLUDE travane/main.cpp
  TESTDEPS lumera_test_support X11::Xtst)

# The game, built into its run folder beside what it reads from the working directory: the
# GUI configuration, the logging set-up and the stand-in face (cmake/Fonts.cmake).
add_executable(travane ${PROJECT_SOURCE_DIR}/src/travane/main.cpp)
target_link_libraries(travane PRIVATE travane_lib)
set_target_properties(travane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QK_RUN_DIR})
foreach(file IN ITEMS gui.cfg debug.cfg)
  # Copied at configure time; a changed file makes the next build configure again.
  configure_file(${PROJECT_SOURCE_DIR}/data/${file} ${QK_RUN_DIR}/${file} COPYONLY)
endforeach()
if(TARGET travane_lib_display_tests)
  # The display tests start the game as a process from its run folder.
  add_dependencies(travane_lib_display_tests travane)
  target_compile_definitions(travane_lib_display_tests PRIVATE
    QK_TRAVANE="$<TARGET_FILE:travane>" QK_RUN_DIR="${QK_RUN_DIR}")
endif()
