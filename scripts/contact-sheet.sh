#!/usr/bin/env bash
# Draws every background, event picture, twenty portraits and the interface pictures onto one
# PNG, as the game rasterises them, for review:
#
#   scripts/contact-sheet.sh [BUILD_DIR] [--compare]
#
# writes BUILD_DIR/contact-sheet.png (default build directory: build). --compare also draws every
# packaged picture with rsvg-convert and prints how far the game's rasteriser differs from it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [[ $# -gt 0 && $1 != --* ]]; then build=$1; shift; fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! log=$(cmake --build "$build" --target contactsheet portraits 2>&1); then
  echo "$log" >&2
  exit 1
fi
"$build/tools/contactsheet/contactsheet" "$@" "$build/contact-sheet.png" content "$build/gen"
