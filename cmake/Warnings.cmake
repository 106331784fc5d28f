# Warnings and sanitizers shared by every target of the project.
add_library(qk_build_flags INTERFACE)
target_compile_options(qk_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
# Physics relies on IEEE semantics (NaN tests, signed zeros): never relax them.
target_compile_options(qk_build_flags INTERFACE -fno-fast-math -ffp-contract=off)
if(QK_SANITIZE)
  target_compile_options(qk_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(qk_build_flags INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(qk_build_flags INTERFACE QK_SANITIZED=1)
endif()
