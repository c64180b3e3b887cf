#!/usr/bin/env bash
# Proves the README's set-up commands on a new Debian 12 machine. Makes a bare bookworm root
# (debootstrap's minbase) in build-fresh/root, puts a clean clone of the committed repository in a
# normal user's home there, and, as that user (who may use sudo), runs the README's start command
# with no display and checks that the game starts in the terminal and exits cleanly; starts it
# again in a window on a private X server of this machine (when it has Xvfb) and takes a
# screenshot; then runs the README's test command. What each command installed is measured: the
# packages added, their installed size as dpkg counts it, the disk space used and the download.
#
# Long (it downloads and builds everything), so it is not part of scripts/test.sh. Run it as root:
#
#   ./scripts/fresh-machine-test.sh [--as-root] [--fresh] [--cpus N] [--display N] [REPOSITORY]
#
#   REPOSITORY  what to clone (default: the repository this script is in); its committed HEAD is
#               tested, never a working tree
#   --as-root   run the two commands as root, the way CI does, instead of as a normal user
#   --fresh     debootstrap a new bare root instead of unpacking build-fresh/bookworm-*-minbase.tar.gz
#   --cpus N    let the builds and tests see only N processors
#   --display N the X display number for the window (default: the first free one from 90)
#
# Logs of each step, the sizes (sizes.txt) and the screenshot (window.png) are kept in
# build-fresh/logs/. Exits non-zero when any step fails.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd -P)
. "$here/scripts/lib/bare-root.sh"
as_root=0 fresh=0 cpus="" disp="" repo=""
while [ $# -gt 0 ]; do
  case $1 in
    --as-root) as_root=1 ;;
    --fresh) fresh=1 ;;
    --cpus) cpus=${2:?--cpus needs a number}; shift ;;
    --display) disp=${2:?--display needs a number}; shift ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fresh-machine-test: unknown option $1" >&2; exit 2 ;;
    *) repo=$1 ;;
  esac
  shift
done
case $cpus in
  '') ;;
  *[!0-9]*|0) echo "fresh-machine-test: --cpus wants a positive number" >&2; exit 2 ;;
esac
case $disp in
  *[!0-9]*) echo "fresh-machine-test: --display wants a number" >&2; exit 2 ;;
esac
[ -n "$repo" ] || repo=$(git -C "$here" rev-parse --show-toplevel)

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-machine-test: needs root (debootstrap, chroot and mounts)" >&2
  exit 2
fi

fresh_dir="$here/build-fresh"
root="$fresh_dir/root"
logs="$fresh_dir/logs"
arch=$(dpkg --print-architecture)
tarball="$fresh_dir/bookworm-$arch-minbase.tar.gz"
case $fresh_dir in *[[:space:]]*) echo "fresh-machine-test: the checkout's path must have no spaces" >&2; exit 2 ;; esac

if [ "$as_root" -eq 1 ]; then user=root home=/root; else user=player home=/home/player; fi
checkout="$home/lumicel"

# --- the steps and their outcome, for the summary --------------------------------------------
steps=() results=() times=()
started=$(date +%s)
current=""
step_start=0
begin() { current=$1; step_start=$(date +%s); echo; echo "=== $current"; }
finish() {  # finish pass|FAIL [note]
  steps+=("$current") results+=("$1${2:+ ($2)}") times+=($(( $(date +%s) - step_start )))
  current=""
}
summary() {
  local i total=$(( $(date +%s) - started ))
  echo
  echo "=== fresh machine: summary (Debian 12 $arch, commands run as $user)"
  for i in "${!steps[@]}"; do
    printf '  %-64s %6ss  %s\n' "${steps[$i]}" "${times[$i]}" "${results[$i]}"
  done
  printf '  %-64s %6ss\n' "total" "$total"
  echo "  logs: $logs"
}

# --- mounts: every one under the root is undone at the end -----------------------------------
unmount_all() {
  local m
  # Anything still running inside the root was started by this script: end it by its id.
  end_root_processes
  end_root_processes
  for m in $(mounts_under "$root"); do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "fresh-machine-test: could not unmount $m" >&2
  done
  [ -z "$(mounts_under "$root")" ]
}
on_exit() {
  local rc=$?
  set +e
  if [ -n "$current" ]; then finish FAIL "exit $rc"; [ "$rc" -ne 0 ] || rc=1; fi
  [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null
  unmount_all || { echo "fresh-machine-test: mounts are left under $root" >&2; rc=1; }
  [ ${#steps[@]} -gt 0 ] && summary
  if [ "$rc" -eq 0 ]; then echo "fresh machine: PASS"; else echo "fresh machine: FAIL"; fi
  exit "$rc"
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

display_env=()  # DISPLAY=… while the game is started in a window
# Runs a shell command line in the root as the test's user, in a login shell, as a new user's
# terminal would: no display, the user's own environment only.
as_user() {
  local limit=$1; shift
  local pin=()
  [ -z "$cpus" ] || pin=(taskset -c "0-$((cpus - 1))")
  local ci=()
  [ "$as_root" -eq 0 ] || ci=(CI=true)
  timeout --kill-after=30 "$limit" "${pin[@]}" chroot "$root" /usr/bin/env -i \
    HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash LANG=C.UTF-8 TERM=xterm-256color \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games "${ci[@]}" "${display_env[@]}" \
    /usr/sbin/runuser -u "$user" -- /bin/bash -lc "$*"
}

mkdir -p "$fresh_dir" "$logs"
rm -f "$logs"/*

# --- 1. a bare Debian 12 root ------------------------------------------------------------------
begin "bare Debian 12 root"
if ! find_mirrors; then
  echo "no http(s) source for bookworm in this machine's apt sources (found: '${mirror}')"; exit 1
fi
echo "mirror: $mirror${updates:+ (updates: $updates)}${security:+ (security: $security)}"

if [ -n "$(mounts_under "$root")" ]; then
  echo "something is still mounted under $root; unmounting it first"
  unmount_all || exit 1
fi
rm -rf --one-file-system "$root"
[ "$fresh" -eq 0 ] || rm -f "$tarball"
if [ -f "$tarball" ]; then
  echo "unpacking the cached bare root $tarball"
  unpack_root "$tarball"
  finish pass "cached"
else
  if ! command -v debootstrap >/dev/null; then
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap; } \
      >"$logs/debootstrap.log" 2>&1 || { tail -n 30 "$logs/debootstrap.log"; exit 1; }
  fi
  made="$fresh_dir/root.new"
  debootstrap_root "$made" "$tarball" "$logs/debootstrap.log" || exit 1
  mv "$made" "$root"
  finish pass "debootstrap, cached as $(basename "$tarball")"
fi
root=$(cd "$root" && pwd -P)

# --- 2. the machine's own set-up: apt sources, name resolution, sudo, a user, the checkout -----
if [ "$as_root" -eq 0 ]; then begin "apt sources, sudo, user '$user', clean clone"
else begin "apt sources, clean clone in $home"; fi
prepare_root
grep -qw "$(hostname)" "$root/etc/hosts" || echo "127.0.1.1	$(hostname)" >>"$root/etc/hosts"
{
  in_root apt-get update -qq
  if [ -x "$root/usr/sbin/update-ca-certificates" ]; then in_root update-ca-certificates; fi
  if [ "$as_root" -eq 0 ]; then
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo
    in_root useradd --create-home --shell /bin/bash --groups sudo "$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 0440 "$root/etc/sudoers.d/$user"
  fi
} >"$logs/setup.log" 2>&1 || { tail -n 30 "$logs/setup.log"; exit 1; }
git clone --quiet --no-hardlinks "$repo" "$root$checkout"
commit=$(git -C "$root$checkout" log -1 --format='%h %s')
in_root chown -R "$user:$user" "$checkout"
echo "testing $commit"
finish pass "$commit"

# Runs a command line as the user with INPUT on standard input, shown and kept in LOG; in the
# background, so that an interrupt reaches the cleanup at once. Sets rc to its exit code.
run_logged() {  # run_logged LOG INPUT-TEXT TIME-LIMIT COMMAND-LINE
  local log=$1 input=$2 limit=$3 line=$4
  printf '%b' "$input" >"$log.input"
  as_user "$limit" "cd ~/lumicel && $line" <"$log.input" > >(tee "$log") 2>&1 &
  rc=0
  wait $! || rc=$?
  sleep 0.2  # let tee write the last lines
}
why() { case $1 in 124|137) echo "timed out" ;; *) echo "exit $1" ;; esac; }

# --- what a command installs ---------------------------------------------------------------------
# snapshot NAME: the root's packages with their installed sizes, its disk use outside the test's
# home and apt's archive cache, and the archives apt downloaded, as they are now.
snapshot() {
  in_root dpkg-query -W -f '${Package}:${Architecture}\t${Installed-Size}\n' | LC_ALL=C sort >"$logs/packages-$1.txt"
  local all home_k cache_k
  all=$(du -sxk "$root" | cut -f1)
  home_k=$(du -sxk "$root$home" | cut -f1)
  cache_k=$(du -sxk "$root/var/cache/apt/archives" | cut -f1)
  echo $(( all - home_k - cache_k )) >"$logs/disk-$1.txt"
  find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -printf '%f\t%s\n' | LC_ALL=C sort >"$logs/debs-$1.txt"
}
# measure BEFORE AFTER LABEL: what came between two snapshots, one line in sizes.txt and on screen.
measure() {
  local count kib disk bytes line
  count=$(( $(wc -l <"$logs/packages-$2.txt") - $(wc -l <"$logs/packages-$1.txt") ))
  kib=$(( $(awk -F'\t' '{ s += $2 } END { print s + 0 }' "$logs/packages-$2.txt") -
          $(awk -F'\t' '{ s += $2 } END { print s + 0 }' "$logs/packages-$1.txt") ))
  disk=$(( $(cat "$logs/disk-$2.txt") - $(cat "$logs/disk-$1.txt") ))
  bytes=$(LC_ALL=C comm -13 "$logs/debs-$1.txt" "$logs/debs-$2.txt" | awk -F'\t' '{ s += $2 } END { print s + 0 }')
  line=$(awk -v l="$3" -v c="$count" -v k="$kib" -v d="$disk" -v b="$bytes" 'BEGIN {
    printf "%s: %d packages, %.0f MB installed (dpkg), %.0f MB more on disk, %.0f MB downloaded",
      l, c, k * 1024 / 1e6, d * 1024 / 1e6, b / 1e6 }')
  echo "$line" | tee -a "$logs/sizes.txt"
  measured="$count packages, $(awk -v k="$kib" 'BEGIN { printf "%.0f", k * 1024 / 1e6 }') MB"
}

# --- 3. the README's start command, with no display ----------------------------------------------
# Each README command is run in its two halves, so that what its install adds is measured alone.
start_install='./scripts/install-deps.sh'
begin "start command, its install: $start_install"
snapshot bare
run_logged "$logs/start-install.log" '' 1800 "$start_install"
snapshot play
measure bare play "start command ($start_install)"
if [ "$rc" -ne 0 ]; then finish FAIL "$(why "$rc")"; exit 1; fi
finish pass "$measured"

begin "start command, the game with no display: ./scripts/play.sh"
run_logged "$logs/start-command.log" 'q\n' 900 "./scripts/play.sh"
note=""
if ! grep -q 'no display' "$logs/start-command.log"; then
  finish FAIL "no word of the missing display: did it fall back to the terminal?"; exit 1
fi
if [ "$rc" -ne 0 ] && grep -q 'terminal front-end is not part of this build yet' "$logs/start-command.log"; then
  # This build has no terminal front-end yet: start the same way in headless mode instead.
  echo "(the terminal front-end is not built yet: starting it headless)"
  run_logged "$logs/start-headless.log" 'frames 10\ndump\nquit\n' 900 "./scripts/play.sh --headless"
  note="terminal front-end not built yet; started headless"
  if [ "$rc" -eq 0 ] && { ! grep -q '"scene":' "$logs/start-headless.log" ||
                          grep -q '"error"' "$logs/start-headless.log" ||
                          [ "$(tail -n 1 "$logs/start-headless.log")" != '{"ok": true}' ]; }; then
    finish FAIL "headless answers are wrong"; exit 1
  fi
fi
if [ "$rc" -ne 0 ]; then finish FAIL "$(why "$rc")${note:+; $note}"; exit 1; fi
finish pass "$note"

# --- 4. the start command in a window, on a private X server of this machine --------------------
# Only the packages of the start command are in the root at this point: the window shows that
# they are all a player needs. The X server runs outside the root (a player's desktop has one).
begin "start command in a window: ./scripts/play.sh"
if ! command -v Xvfb >/dev/null || ! command -v xwininfo >/dev/null; then
  finish pass "skipped: this machine has no Xvfb and xwininfo"
else
  start_private_x || { finish FAIL "no free display number"; exit 1; }
  display_env=(DISPLAY=":$disp")
  run_logged "$logs/start-window.log" '' 300 "./scripts/play.sh" &
  game_run=$!
  display_env=()
  wait_for_window "$game_run" 240
  if [ "$seen" -eq 1 ]; then
    sleep 3  # the first screen's animation under way
    if command -v import >/dev/null; then import -display ":$disp" -window root "$logs/window.png" || true; fi
  fi
  # End the game by its id, as a player closes the window.
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && [ "$(cat "$p/comm" 2>/dev/null)" = lumicel ]; then
      kill -TERM "${p#/proc/}" 2>/dev/null || true
    fi
  done
  wait "$game_run" 2>/dev/null || true
  stop_private_x
  if [ "$seen" -ne 1 ]; then finish FAIL "no window named 루미셀 appeared"; exit 1; fi
  finish pass "window seen; screenshot: $logs/window.png"
fi

# --- 5. the README's test command ----------------------------------------------------------------
test_install='./scripts/install-deps.sh --test'
begin "test command, its install: $test_install"
run_logged "$logs/test-install.log" '' 1800 "$test_install"
snapshot test
measure play test "test command, on top of the start command's ($test_install)"
measure bare test "test command, on a bare root"
if [ "$rc" -ne 0 ]; then finish FAIL "$(why "$rc")"; exit 1; fi
finish pass "$measured in all"

begin "test command, the tests: ./scripts/test.sh"
run_logged "$logs/test-command.log" '' 5400 "./scripts/test.sh"
if [ "$rc" -ne 0 ]; then finish FAIL "$(why "$rc")"; exit 1; fi
finish pass
