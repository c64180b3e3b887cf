#!/usr/bin/env bash
# The window's figures of docs/PERFORMANCE.md, under Xvfb with SDL's software renderer drawing to
# the window surface (SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0):
#   1. process start to the first presented main-menu frame (median of RUNS runs);
#   2. CPU while the date screen (데이트하기) waits for a press, from the threads' schedstat over
#      IDLE_SECONDS (median of 5 runs);
#   3. peak resident memory (VmHWM of /proc/<pid>/status) over a date, in two parts (nothing
#      drives the window itself through a date): the window on the date screen (--scene
#      데이트하기), and the headless --render process (the window's renderer and caches, no
#      display) playing a whole date by taps with a `shot` at every step;
#   4. the installed game: `cmake --install --strip`, binary and content separately.
#
#   bench/window_figures.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-9}
idle_seconds=${3:-10}
. scripts/lib/window.sh
start_window "$build"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
hwm_kb() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status"; }
# CPU time of a process in nanoseconds, all its threads: the first field of each thread's
# /proc/<pid>/task/<tid>/schedstat (utime and stime count whole clock ticks of 10 ms, which is
# 0.1 % of a core over 10 s).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d\n", s }'; }
now_ns() { date +%s%N; }

echo "== 1. process start to the first presented main-menu frame ($runs runs)"
starts=()
for i in $(seq "$runs"); do starts+=("$(first_present_ms "$i")"); done
echo "   runs: ${starts[*]} ms"
echo "   median $(printf '%s\n' "${starts[@]}" | median) ms (target <= 100 ms)"

echo "== 2. CPU while the date screen waits for a press, ${idle_seconds} s (5 runs)"
cpus=()
rss_date=()
for i in 1 2 3 4 5; do
  "$exe" --data-dir "$tmp/idle$i" --scene 데이트하기 2>/dev/null </dev/null &
  game=$!
  sleep 3  # the opening beats and the banner have settled; the room waits for the first press
  c0=$(cpu_ns "$game") t0=$(now_ns)
  sleep "$idle_seconds"
  c1=$(cpu_ns "$game") t1=$(now_ns)
  rss_date+=("$(hwm_kb "$game")")
  kill -TERM "$game"
  wait "$game" || true
  cpus+=("$(awk -v a="$c0" -v b="$c1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f", (b - a) / (t1 - t0) * 100 }')")
done
echo "   runs: ${cpus[*]} % of a core"
echo "   median $(printf '%s\n' "${cpus[@]}" | median) % (target <= 1 %)"

echo "== 3. peak resident memory over a date"
echo "   window on the date screen (VmHWM after ${idle_seconds} s, 5 runs): ${rss_date[*]} kB," \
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
