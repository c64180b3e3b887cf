#!/usr/bin/env bash
# The long soak test: a seeded random player presses whatever is visible on every screen of the
# game for 200,000 frames (about 55 minutes of play), with the game built with AddressSanitizer
# and UndefinedBehaviorSanitizer. It fails on a crash, a sanitizer report, resident memory that
# grows by more than 15 % after the first minute of play, or a save slot the player wrote that
# cannot be read back.
# The normal test command plays the same for 5,000 frames.
#
#   ./scripts/soak.sh [--frames N] [--seed N] [--build DIR] [--jobs N]
#
#   --frames N  frames to play (default 200000; at least 5000, so that one process lives past
#               its first minute and the memory check has something to compare)
#   --seed N    the player's seed (default 20240611); the game's seeds are drawn from it
#   --build DIR the sanitizer build to use or make (default build-asan, as scripts/test.sh)
#   --jobs N    parallel build jobs (default: the number of processors)
#
# The figures and the memory series are written to DIR/soak-report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib/long-run.sh
count=200000 seed=20240611 build=build-asan jobs=$(nproc)
long_run_options soak frames "$@"
frames=$count
[ "$frames" -ge 5000 ] || { echo "soak: --frames must be at least 5000" >&2; exit 2; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMICEL_SANITIZE=ON -DLUMICEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target lumicel_tests

report="$build/soak-report.txt"
echo "soak: $frames frames, seed $seed, under the sanitizers ($build)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LUMICEL_SOAK_FRAMES=$frames LUMICEL_SOAK_SEED=$seed LUMICEL_SOAK_REPORT=$report \
  "$build/lumicel_tests" --gtest_filter='ReliabilitySoak.*' --gtest_color=no
echo "soak: figures in $report"
