#!/usr/bin/env bash
# The date's beat written to the store on disk (BM_DateStateStore, wall-clock medians): on the disk
# as it is, then again while dd writes 2,000 MB at a time past the page cache (oflag=direct) over
# and over on the same file system, as a busy phone or desktop disk. Then the controls timed after
# the same rest as the paced beat (BM_RestControl: arithmetic, a read of 256 KiB, a pwrite of a page,
# a commit's system calls by hand; BM_StoreRowControl: the store writing one row of the state's size).
#
#   bench/date_state_store.sh [BUILD_DIR] [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${2:-5}
run() {
  "$build/lumicel_bench" --benchmark_filter="${1:-BM_DateStateStore}" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep _time_median
}
echo "== the disk as it is"
run
echo "== controls after the same rest"
run 'BM_RestControl|BM_StoreRowControl'
load=$(mktemp -d)
(while [ ! -e "$load/stop" ]; do dd if=/dev/zero of="$load/x" bs=1M count=2000 oflag=direct 2>/dev/null; done) &
trap 'touch "$load/stop"; wait; rm -rf "$load"' EXIT
sleep 1
echo "== under load: dd if=/dev/zero of=$load/x bs=1M count=2000 oflag=direct, again and again"
run
