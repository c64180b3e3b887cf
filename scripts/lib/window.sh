# Sourced by the window figures (bench/frontend_bench.sh, bench/window_figures.sh): the window
# front-end of a build under a private X server, and what its frame-stats lines say.

# start_window BUILD_DIR
#   Sets exe to the build's game, makes the scratch folder $tmp, starts Xvfb (720x1280, 24 bits,
#   no TCP) on the first free display from :90 to :190, waits for its socket and exports DISPLAY
#   with SDL's software renderer drawing to the window surface. On exit the server is stopped
#   and $tmp removed.
start_window() {
  exe=$1/lumicel
  [ -x "$exe" ] || { echo "no $exe: build it first (cmake --build $1)" >&2; exit 1; }
  command -v Xvfb >/dev/null || { echo "Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  local disp="" n
  for n in $(seq 90 190); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then disp=$n; break; fi
  done
  [ -n "$disp" ] || { echo "no free display number" >&2; exit 1; }
  Xvfb ":$disp" -screen 0 720x1280x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.05; done
  export DISPLAY=":$disp" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
}

# frame_stat NAME FILE: the value NAME of the last frame-stats line in FILE.
frame_stat() { sed -n "s/.*frame-stats.* $1=\([^ ]*\).*/\1/p" "$2" | tail -1; }

# first_present_ms RUN: milliseconds from the start of the game (fresh data folder) to its first
# presented main-menu frame; the run's output stays in $tmp/startRUN.txt.
first_present_ms() {
  local t0 first
  t0=$(date +%s.%N)
  LUMICEL_BENCH_FRAMES=1 "$exe" --data-dir "$tmp/start$1" 2>"$tmp/start$1.txt" </dev/null || return
  first=$(frame_stat first_present_unix "$tmp/start$1.txt")
  awk -v a="$t0" -v b="$first" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}
