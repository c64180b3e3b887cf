#!/usr/bin/env bash
# Builds the game (if needed) and starts it: in a window where a display is, else in the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMICEL_TESTS=OFF -DLUMICEL_BENCH=OFF >/dev/null
cmake --build build --target lumicel
exec ./build/lumicel "$@"
