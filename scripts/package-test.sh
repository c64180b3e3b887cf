#!/usr/bin/env bash
# Proves the Debian package: builds the game in Debian's layout for games (build-package/), makes
# the .deb with cpack, checks it with lintian (no errors allowed), installs it with apt in a bare
# Debian 12 root (debootstrap's minbase, the cached tarball scripts/fresh-machine-test.sh keeps in
# build-fresh/, made here when it is missing), so that apt resolves its Depends alone; checks that
# the files are where Debian puts a game's, starts /usr/games/lumicel as a normal user in a window
# on a private X server of this machine (outside the root, as a player's desktop) and takes a
# screenshot; then starts it with no display, in the terminal.
#
# Long (it downloads the game's libraries into the root), so it is not part of scripts/test.sh.
# Run it as root:
#
#   ./scripts/package-test.sh [--fresh] [--display N] [--jobs N]
#
#   --fresh     debootstrap a new bare root instead of unpacking the cached one
#   --display N the X display number for the window (default: the first free one from 90)
#   --jobs N    build jobs (default 4)
#
# Logs (lintian.txt, apt.log, …) and the screenshot (window.png) are kept in
# build-package-test/logs/. Exits non-zero when any step fails.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd -P)
. "$here/scripts/lib/bare-root.sh"
fresh=0 disp="" jobs=4
while [ $# -gt 0 ]; do
  case $1 in
    --fresh) fresh=1 ;;
    --display) disp=${2:?--display needs a number}; shift ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package-test: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
case $disp in *[!0-9]*) echo "package-test: --display wants a number" >&2; exit 2 ;; esac
case $jobs in ''|*[!0-9]*|0) echo "package-test: --jobs wants a positive number" >&2; exit 2 ;; esac
if [ "$(id -u)" -ne 0 ]; then
  echo "package-test: needs root (debootstrap, chroot and mounts)" >&2
  exit 2
fi
for tool in cmake cpack debootstrap Xvfb xwininfo import; do
  command -v "$tool" >/dev/null || { echo "package-test: $tool is needed" >&2; exit 2; }
done
command -v lintian >/dev/null || { echo "package-test: lintian is needed (apt-get install lintian)" >&2; exit 2; }

build="$here/build-package"
work="$here/build-package-test"
root="$work/root"
logs="$work/logs"
arch=$(dpkg --print-architecture)
tarball="$here/build-fresh/bookworm-$arch-minbase.tar.gz"
mkdir -p "$logs" "$here/build-fresh"
rm -f "$logs"/*

step() { echo; echo "=== $*"; }
fail() { echo "package-test: $*" >&2; exit 1; }

# --- mounts and processes under the root, ended by their id on exit ---------------------------
cleanup() {
  local rc=$? m
  set +e
  end_root_processes
  [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null
  for m in $(mounts_under "$root"); do umount "$m" 2>/dev/null || umount -l "$m"; done
  if [ "$rc" -eq 0 ]; then echo "package test: PASS"; else echo "package test: FAIL"; fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A player's login shell in the root: their own environment, the games folder on the PATH.
as_player() {
  local limit=$1; shift
  timeout --kill-after=10 "$limit" chroot "$root" /usr/bin/env -i HOME=/home/player USER=player \
    LOGNAME=player SHELL=/bin/bash LANG=C.UTF-8 TERM=xterm-256color \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games "${display_env[@]}" \
    /usr/sbin/runuser -u player -- /bin/bash -lc "$*"
}
display_env=()

# --- 1. the package ------------------------------------------------------------------------------
step "build and cpack (build-package/)"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMICEL_PACKAGE=ON \
  -DLUMICEL_TESTS=OFF -DLUMICEL_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >"$logs/cmake.log" 2>&1 \
  || { tail -n 30 "$logs/cmake.log"; fail "cmake failed"; }
cmake --build "$build" -j"$jobs" >"$logs/build.log" 2>&1 || { tail -n 30 "$logs/build.log"; fail "build failed"; }
rm -f "$build"/lumicel_*.deb
(cd "$build" && cpack) >"$logs/cpack.log" 2>&1 || { tail -n 30 "$logs/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/lumicel_*.deb)
echo "$deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --field "$deb" Package Version Depends Installed-Size | tee "$logs/control.txt"

step "lintian"
lintian_rc=0
lintian --info --display-info "$deb" >"$logs/lintian.txt" 2>&1 || lintian_rc=$?
cat "$logs/lintian.txt"
grep -q '^E: ' "$logs/lintian.txt" && fail "lintian reports errors"
[ "$lintian_rc" -eq 0 ] || fail "lintian failed (exit $lintian_rc)"
echo "lintian: no errors ($(grep -c '^W: ' "$logs/lintian.txt" || true) warnings)"

# --- 2. a bare Debian 12 root --------------------------------------------------------------------
step "bare Debian 12 root"
find_mirrors || fail "no http(s) source for bookworm in this machine's apt sources"
[ -z "$(mounts_under "$root")" ] || fail "something is mounted under $root"
rm -rf --one-file-system "$root"
[ "$fresh" -eq 0 ] || rm -f "$tarball"
if [ ! -f "$tarball" ]; then
  made="$work/root.new"
  debootstrap_root "$made" "$tarball" "$logs/debootstrap.log" || fail "debootstrap failed"
  rm -rf --one-file-system "$made"
fi
unpack_root "$tarball"
root=$(cd "$root" && pwd -P)
prepare_root
in_root useradd --create-home --shell /bin/bash player

# --- 3. apt installs the package and what it depends on ------------------------------------------
step "apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
{
  in_root apt-get update -qq
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")"
} >"$logs/apt.log" 2>&1 || { tail -n 30 "$logs/apt.log"; fail "apt could not install the package"; }
grep -E '^(Setting up|[0-9]+ upgraded)' "$logs/apt.log" | tail -n 1
for f in /usr/games/lumicel /usr/share/games/lumicel/settings.json /usr/share/applications/lumicel.desktop \
         /usr/share/icons/hicolor/48x48/apps/lumicel.png /usr/share/icons/hicolor/256x256/apps/lumicel.png \
         /usr/share/icons/hicolor/scalable/apps/lumicel.svg /usr/share/man/man6/lumicel.6.gz; do
  [ -e "$root$f" ] || fail "the package has no $f"
done
echo "binary, content, desktop entry, icons and man page in place"

# --- 4. the installed game in a window, on a private X server outside the root -------------------
step "/usr/games/lumicel in a window"
start_private_x || fail "no free display number"
display_env=(DISPLAY=":$disp")
as_player 120 "lumicel" >"$logs/window.log" 2>&1 </dev/null &
game=$!
display_env=()
wait_for_window "$game" 120
if [ "$seen" -eq 1 ]; then
  sleep 3  # the first screen's animation under way
  import -display ":$disp" -window root "$logs/window.png"
fi
end_root_processes
wait "$game" 2>/dev/null || true
stop_private_x
[ "$seen" -eq 1 ] || { cat "$logs/window.log"; fail "no window named 루미셀 appeared"; }
echo "window seen; screenshot: $logs/window.png"

# --- 5. with no display, the terminal -----------------------------------------------------------
step "lumicel with no display (the terminal)"
rc=0
printf 'q\n' | as_player 60 "lumicel" >"$logs/terminal.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || { tail -n 20 "$logs/terminal.log"; fail "lumicel in the terminal exited with $rc"; }
grep -q '──── 메인화면 ────' "$logs/terminal.log" || { tail -n 20 "$logs/terminal.log"; fail "the terminal shows no main menu"; }
echo "main menu shown in the terminal; quit cleanly"
