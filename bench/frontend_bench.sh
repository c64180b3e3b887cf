#!/usr/bin/env bash
# The window front-end under Xvfb with SDL's software renderer:
#   - the time from process start to the first presented frame of the main menu,
#   - frames per second and CPU time per frame on the busy benchmark screen, drawn every frame,
#   - CPU while a still screen and the (animated) main menu wait for a press, peak memory of each run,
# then the offscreen render figures of lumicel_bench (one frame at 450 x 800).
#
#   bench/frontend_bench.sh [BUILD_DIR] [FRAMES] [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-600}
idle_seconds=${3:-10}
. scripts/lib/window.sh
start_window "$build"

busy=(--content content --content "$build/gen" --content bench/content --scene 바쁜화면)

echo "== start-up: process start to the first presented main-menu frame (5 runs)"
starts=()
for i in 1 2 3 4 5; do starts+=("$(first_present_ms "$i")"); done
printf '   %s ms\n' "${starts[*]}"
echo "   median $(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p) ms"

echo "== busy screen, drawn every frame, $frames frames"
LUMICEL_BENCH_FRAMES=$frames "$exe" --data-dir "$tmp/busy" "${busy[@]}" 2>"$tmp/busy.txt" </dev/null
echo "   fps $(frame_stat fps "$tmp/busy.txt"), CPU $(frame_stat cpu_ms_per_frame "$tmp/busy.txt") ms a frame," \
     "peak RSS $(frame_stat peak_rss_kb "$tmp/busy.txt") kB"

echo "== the date's first screen (데이트하기), drawn every frame, $frames frames"
LUMICEL_BENCH_FRAMES=$frames "$exe" --data-dir "$tmp/date" --scene 데이트하기 2>"$tmp/date.txt" </dev/null
echo "   fps $(frame_stat fps "$tmp/date.txt"), CPU $(frame_stat cpu_ms_per_frame "$tmp/date.txt") ms a frame," \
     "peak RSS $(frame_stat peak_rss_kb "$tmp/date.txt") kB"

# Waiting for a press: a still screen, and the main menu with its sparkles, pulse and notice band.
idle() {
  local name=$1 scene=$2
  echo "== waiting for a press on $name, ${idle_seconds} s"
  LUMICEL_FRAME_STATS=1 "$exe" --data-dir "$tmp/idle-$scene" --scene "$scene" 2>"$tmp/idle.txt" </dev/null &
  local game=$!
  sleep "$idle_seconds"
  kill -TERM "$game"
  wait "$game" || true
  local cpu fps
  cpu=$(frame_stat cpu_ms_per_frame "$tmp/idle.txt")
  fps=$(frame_stat fps "$tmp/idle.txt")
  echo "   $(frame_stat frames "$tmp/idle.txt") frames, $(frame_stat presented "$tmp/idle.txt") presented," \
       "CPU $(awk -v c="$cpu" -v f="$fps" 'BEGIN { printf "%.2f", c * f / 10 }') % of a core," \
       "peak RSS $(frame_stat peak_rss_kb "$tmp/idle.txt") kB"
}
idle "a still screen (테스트설명)" 테스트설명
idle "the main menu (animated)" 메인화면

if [ -x "$build/lumicel_bench" ]; then
  echo "== offscreen software render at 450 x 800 (lumicel_bench)"
  "$build/lumicel_bench" --benchmark_filter='BM_(DrawFrame|PlayFrameBusy|FirstFrame)' 2>/dev/null |
    grep '^BM_' | sed 's/^/   /'
fi
