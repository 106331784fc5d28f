#!/usr/bin/env bash
# Does everything the test suite needs on a fresh Debian 12 machine: installs the missing
# packages, configures and builds the sanitizer build, and runs every test, the ones that
# draw under a private Xvfb display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tools/setup.sh
cmake --preset test
cmake --build --preset test

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if command -v Xvfb >/dev/null 2>&1; then
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      break
    fi
  done
fi
if [ -z "$xvfb_pid" ]; then
  echo "Xvfb is not available: skipping the tests labelled display" >&2
  exclude=(-LE display)
else
  exclude=()
fi

# intercept_tls_get_addr=0: the leak checker's tracking of dynamic thread-local blocks (Mesa's)
# can read a bogus range at exit and crash the process after its tests passed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Fuzz targets run first, for a bounded time over their corpus, so that the test summary
# closes the output.
if [ -d tests/fuzz ] && ls tests/fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  tools/fuzz.sh "${QK_FUZZ_SECONDS:-30}"
fi
status=0
ctest --preset test "${exclude[@]}" || status=$?

exit $status
