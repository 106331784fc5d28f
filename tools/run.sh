#!/usr/bin/env bash
# Plays the game: installs the missing Debian packages (tools/setup.sh), configures and builds
# the game of the optimised build (the release preset), then starts it in its run folder,
# build/release/run, where it finds gui.cfg, debug.cfg and its face. Needs an X display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tools/setup.sh
cmake --preset release
cmake --build --preset release --target travane
cd build/release/run
exec ./travane
