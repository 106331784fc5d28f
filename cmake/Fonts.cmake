# The stand-in faces. The toolkit's widgets ask for "verdana.ttf", which is not ours to ship:
# DejaVu Sans of Debian's fonts-dejavu-core stands in under that name, and DejaVu Sans Mono
# comes along under its own. Both are copied into QK_TEST_FONT_DIR, the folder the tests mount
# (every test executable and the benchmarks get it as the definition QK_TEST_FONTS), and into
# QK_RUN_DIR, the game's run folder.
set(QK_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
  "The folder where fonts-dejavu-core installs its faces")
set(QK_TEST_FONT_DIR "${PROJECT_BINARY_DIR}/fonts")
set(QK_RUN_DIR "${PROJECT_BINARY_DIR}/run")

foreach(face "DejaVuSans.ttf:verdana.ttf" "DejaVuSansMono.ttf:DejaVuSansMono.ttf")
  string(REPLACE ":" ";" names ${face})
  list(GET names 0 from)
  list(GET names 1 to)
  if(NOT EXISTS "${QK_DEJAVU_DIR}/${from}")
    message(FATAL_ERROR "The stand-in face ${QK_DEJAVU_DIR}/${from} is missing. Install the "
      "Debian package fonts-dejavu-core (tools/setup.sh installs every package of "
      "tools/packages.txt), or set QK_DEJAVU_DIR to the folder that holds ${from}.")
  endif()
  foreach(dir IN ITEMS ${QK_TEST_FONT_DIR} ${QK_RUN_DIR})
    # Copied at configure time; a changed source file makes the next build configure again.
    configure_file("${QK_DEJAVU_DIR}/${from}" "${dir}/${to}" COPYONLY)
  endforeach()
endforeach()
