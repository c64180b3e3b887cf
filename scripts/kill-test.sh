#!/usr/bin/env bash
# The long kill test: 500 saves into random slots through the game's save popups, each game
# process killed with SIGKILL at a random moment of its save, and 500 processes that do nothing
# but save, killed in the middle of it. Afterwards every slot holds its old or its new content in
# all four keys, never a mix, and the store is never taken for damaged. The normal test command
# kills 30 of each.
#
#   ./scripts/kill-test.sh [--kills N] [--seed N] [--build DIR] [--jobs N]
#
#   --kills N   kills of each kind (default 500)
#   --seed N    seed of the slots, names and moments (default 7)
#   --build DIR the build to use or make (default build, as scripts/test.sh)
#   --jobs N    parallel build jobs (default: the number of processors)
#
# The figures are written to DIR/kill-report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib/long-run.sh
count=500 seed=7 build=build jobs=$(nproc)
long_run_options kill-test kills "$@"
kills=$count

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMICEL_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target lumicel_tests

report="$build/kill-report.txt"
echo "kill-test: $kills kills of each kind, seed $seed ($build)"
LUMICEL_KILLS=$kills LUMICEL_KILL_SEED=$seed LUMICEL_KILL_REPORT=$report \
  "$build/lumicel_tests" --gtest_filter='ReliabilityKill.*' --gtest_color=no
echo "kill-test: figures in $report"
