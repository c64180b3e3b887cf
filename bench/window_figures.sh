#!/usr/bin/env bash
# The window's figures of docs/PERFORMANCE.md, under Xvfb, on the path a player gets: the game
# started as the README says, no environment variables (SDL_* unset), so the game chooses its
# renderer itself (`--renderer auto`):
#   1. start-up: process start to the first presented main-menu frame (median of RUNS runs), and
#      side by side with ONScripter (Debian's `onscripter`, a C++ SDL visual-novel engine), the
#      time to the window being mapped and to its first drawing with more than one colour,
#      measured from outside the same way for both (bench/first_window.c), runs alternating;
#   2. CPU and resident memory of the main menu as it starts (pulsing start button, sparkles,
#      scrolling banner, the new-app notice) over IDLE_SECONDS, and CPU while the date screen
#      (데이트하기) waits for a press (median of 5 runs each);
#   3. peak resident memory (VmHWM of /proc/<pid>/status) over a date, in two parts (nothing
#      drives the window itself through a date): the window on the date screen (--scene
#      데이트하기), and the headless --render process (the window's renderer and caches, no
#      display) playing a whole date by taps with a `shot` at every step;
#   4. the installed game: `cmake --install --strip`, binary and content separately.
# EXTRA="--renderer gpu" runs sections 1 and 2 on another path (label its figures so).
#
#   bench/window_figures.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-9}
idle_seconds=${3:-20}
read -r -a extra <<<"${EXTRA:-}"
. scripts/lib/window.sh
start_window "$build"

echo "== 1. start-up (${runs} runs)"
starts=()
for i in $(seq "$runs"); do starts+=("$(first_present_ms "$i" "${extra[@]}")"); done
echo "   process start to the first presented frame: ${starts[*]} ms"
echo "   median $(printf '%s\n' "${starts[@]}" | median) ms (target <= 100 ms)"
echo "   renderer: $(frame_stat renderer "$tmp/start1.txt")"
if first_window_tool && onscripter_game; then
  lmap=() lpaint=() omap=() opaint=()
  for i in $(seq "$runs"); do
    read -r m p _ < <("$first_window" "$exe" --data-dir "$tmp/fw$i" "${extra[@]}" | tr '=' ' ' | awk '/^map_ms/ { print $2, $4 }')
    lmap+=("$m") lpaint+=("$p")
    read -r m p _ < <("$first_window" "$onscripter" -r "$tmp/ons" | tr '=' ' ' | awk '/^map_ms/ { print $2, $4 }')
    omap+=("$m") opaint+=("$p")
  done
  echo "   lumicel     window mapped: ${lmap[*]} ms, median $(printf '%s\n' "${lmap[@]}" | median) ms"
  echo "   lumicel     first drawing: ${lpaint[*]} ms, median $(printf '%s\n' "${lpaint[@]}" | median) ms"
  echo "   onscripter  window mapped: ${omap[*]} ms, median $(printf '%s\n' "${omap[@]}" | median) ms"
  echo "   onscripter  first drawing: ${opaint[*]} ms, median $(printf '%s\n' "${opaint[@]}" | median) ms"
else
  echo "   (no side-by-side: needs onscripter, libx11-dev and libxdamage-dev)"
fi

echo "== 2. the main menu as it starts, ${idle_seconds} s, and the waiting date screen (5 runs each)"
cpus=() rss_menu=() hwm_menu=()
for i in 1 2 3 4 5; do
  "$exe" --data-dir "$tmp/menu$i" "${extra[@]}" 2>/dev/null </dev/null &
  game=$!
  sleep 3  # started, the notice open, every texture of the menu made
  cpus+=("$(cpu_percent "$game" "$idle_seconds")")
  rss_menu+=("$(proc_kb "$game" VmRSS)") hwm_menu+=("$(proc_kb "$game" VmHWM)")
  kill -TERM "$game"
  wait "$game" || true
done
echo "   main menu CPU: ${cpus[*]} % of a core, median $(printf '%s\n' "${cpus[@]}" | median) % (target <= 2 %)"
echo "   main menu VmRSS: ${rss_menu[*]} kB, median $(printf '%s\n' "${rss_menu[@]}" | median) kB;" \
     "VmHWM median $(printf '%s\n' "${hwm_menu[@]}" | median) kB (target <= 40 MB)"
cpus=()
rss_date=()
for i in 1 2 3 4 5; do
  "$exe" --data-dir "$tmp/idle$i" --scene 데이트하기 "${extra[@]}" 2>/dev/null </dev/null &
  game=$!
  sleep 3  # the opening beats and the banner have settled; the room waits for the first press
  cpus+=("$(cpu_percent "$game" 10)")
  rss_date+=("$(proc_kb "$game" VmHWM)")
  kill -TERM "$game"
  wait "$game" || true
done
echo "   date screen waiting CPU (10 s): ${cpus[*]} % of a core, median $(printf '%s\n' "${cpus[@]}" | median) % (target <= 1 %)"

echo "== 3. peak resident memory over a date"
echo "   window on the date screen (VmHWM after 10 s, 5 runs): ${rss_date[*]} kB," \
     "median $(printf '%s\n' "${rss_date[@]}" | median) kB"
# The whole date played by taps (answers the first of every panel, closes the ads), a shot at every step.
play_date() {
  local shots=$1
  python3 - "$exe" "$shots" <<'EOF'
import json, subprocess, sys, os
exe, shots = sys.argv[1], sys.argv[2]
os.makedirs(shots, exist_ok=True)
p = subprocess.Popen([exe, "--headless", "--render", "--seed", "7", "--data-dir", shots + "/data",
                      "--scene", "데이트하기"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
def send(line):
    p.stdin.write(line + "\n"); p.stdin.flush()
    return json.loads(p.stdout.readline())
def hwm():
    for l in open(f"/proc/{p.pid}/status"):
        if l.startswith("VmHWM:"): return int(l.split()[1])
steps = 0
for _ in range(400):
    send("frames 100")
    d = send("dump")
    if d["ad_showing"]:
        send("ad close"); continue
    send(f"shot {shots}/step{steps:03d}.png"); steps += 1
    act = {o["path"] for o in d["objects"] if o["active"]}
    if "Canvas/GameView/EndButton" in act: break
    panel = next((c for c in ("Chice2", "Chice4", "Chice6") if "Canvas/GameView/Choices/" + c in act), None)
    tap = ("tap @DateManager." + panel + "/Button1") if panel else \
          ("tap Canvas/GameView/Result" if "Canvas/GameView/Result" in act else "tap Canvas/NextButton")
    send(tap)
peak = hwm()
send("quit"); p.wait()
print(steps, peak)
EOF
}
rss_play=()
for i in 1 2 3; do
  read -r steps peak < <(play_date "$tmp/shots$i")
  rss_play+=("$peak")
done
echo "   headless --render playing a whole date ($steps steps, a shot at each, 3 runs): ${rss_play[*]} kB," \
     "median $(printf '%s\n' "${rss_play[@]}" | median) kB (target <= 40 MB)"

echo "== 4. the installed game (cmake --install --strip)"
cmake --install "$build" --prefix "$tmp/inst" --strip >/dev/null
bin=$(du -sb "$tmp/inst/bin" | cut -f1)
content=$(du -sb "$tmp/inst/share" | cut -f1)
echo "   binary $bin bytes, content $content bytes, total $((bin + content)) bytes (target <= 20 MB)"
