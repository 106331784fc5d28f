# Fails when a source file strays from the house style of .clang-format.
# Run as: cmake -DCLANG_FORMAT=<path> -DROOT=<source dir> -P CheckFormat.cmake
file(GLOB_RECURSE files
  ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp ${ROOT}/tests/*.cpp ${ROOT}/tests/*.hpp
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.hpp ${ROOT}/tools/*.cpp ${ROOT}/tools/*.hpp
  ${ROOT}/components/*.cpp ${ROOT}/components/*.hpp ${ROOT}/components/*.h)
set(bad "")
foreach(f IN LISTS files)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${f}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Not in the house style (run clang-format -i on them):\n  ${text}")
endif()
