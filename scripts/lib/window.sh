# Sourced by the window figures (bench/frontend_bench.sh, bench/window_figures.sh): the window
# front-end of a build under a private X server, as a player starts it, and what its frame-stats
# lines say.

# start_window BUILD_DIR
#   Sets exe to the build's game, makes the scratch folder $tmp, starts Xvfb (720x1280, 24 bits,
#   no TCP) on display :$XVFB_DISPLAY when set, else on the first free one from :90 to :190, waits
#   for its socket and exports DISPLAY.
#   SDL's choices are left to the game (the SDL_* variables a shell may carry are unset), so the
#   figures are those of the default path. On exit the server is stopped and $tmp removed.
start_window() {
  exe=$1/lumicel
  [ -x "$exe" ] || { echo "no $exe: build it first (cmake --build $1)" >&2; exit 1; }
  command -v Xvfb >/dev/null || { echo "Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  local disp=${XVFB_DISPLAY:-} n
  for n in $([ -n "$disp" ] || seq 90 190); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then disp=$n; break; fi
  done
  [ -n "$disp" ] || { echo "no free display number" >&2; exit 1; }
  Xvfb ":$disp" -screen 0 720x1280x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.05; done
  unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION SDL_VIDEODRIVER SDL_RENDER_VSYNC
  export DISPLAY=":$disp"
}

# frame_stat NAME FILE: the value NAME of the last frame-stats line in FILE.
frame_stat() { sed -n "s/.*frame-stats.* $1=\([^ ]*\).*/\1/p" "$2" | tail -1; }

# first_present_ms RUN [ARGS...]: milliseconds from the start of the game (fresh data folder) to
# its first presented main-menu frame; the run's output stays in $tmp/startRUN.txt.
first_present_ms() {
  local run=$1 t0 first
  shift
  t0=$(date +%s.%N)
  LUMICEL_BENCH_FRAMES=1 "$exe" --data-dir "$tmp/start$run" "$@" 2>"$tmp/start$run.txt" </dev/null || return
  first=$(frame_stat first_present_unix "$tmp/start$run.txt")
  awk -v a="$t0" -v b="$first" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}

# cpu_ns PID: CPU time of a process in nanoseconds, all its threads: the first field of each
# thread's /proc/PID/task/TID/schedstat, or, where the kernel keeps no schedstat (all zero), the
# utime + stime clock ticks of /proc/PID/stat (10 ms each: 0.05 % of a core over 20 s).
cpu_ns() {
  local ns
  ns=$(cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }')
  if [ "${ns:-0}" -gt 0 ]; then echo "$ns"; return; fi
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' /proc/"$1"/stat
}
now_ns() { date +%s%N; }

# cpu_percent PID SECONDS: the share of one core the process takes over the next SECONDS.
cpu_percent() {
  local c0 c1 t0 t1
  c0=$(cpu_ns "$1") t0=$(now_ns)
  sleep "$2"
  c1=$(cpu_ns "$1") t1=$(now_ns)
  awk -v a="$c0" -v b="$c1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f", (b - a) / (t1 - t0) * 100 }'
}

# proc_kb PID FIELD: a field of /proc/PID/status in kB (VmRSS, VmHWM).
proc_kb() { sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$1/status"; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# first_window_tool: builds bench/first_window.c into $tmp (it needs libx11-dev and
# libxdamage-dev) and sets first_window to it; false when it cannot be built.
first_window_tool() {
  first_window=$tmp/first_window
  [ -x "$first_window" ] && return 0
  cc -O2 -o "$first_window" bench/first_window.c -lX11 -lXdamage 2>"$tmp/first_window.log"
}

# onscripter_game: a one-line ONScripter game in $tmp/ons (a cream screen with a line of text in
# the game's regular font) and sets onscripter to the engine's binary; false without one.
onscripter_game() {
  onscripter=$(command -v onscripter || echo /usr/games/onscripter)
  [ -x "$onscripter" ] || return 1
  mkdir -p "$tmp/ons"
  printf '*define\ncaption "ONScripter"\ngame\n*start\nbg #FFF6F0,1\n`Hello from ONScripter.@\nend\n' >"$tmp/ons/0.txt"
  ln -sf "$PWD/content/fonts/NanumSquareRoundR.ttf" "$tmp/ons/default.ttf"
}
