# Sourced by the tests that set the game up on a bare Debian 12 root (scripts/fresh-machine-test.sh,
# scripts/package-test.sh): the root itself, commands run in it, and a private X server of this
# machine for the game's window. Each function uses the caller's $root (the root's folder) and
# $logs (the folder of the logs). One that can fail returns non-zero for the caller to say so: a
# caller's `set -e` does not reach inside a function called with `||`.
# shellcheck shell=bash disable=SC2154,SC2034  # the caller's variables, read and set here

# mounts_under DIR: the mount points at or below DIR, the deepest first (from the kernel's list, so
# that a cleanup finds every one).
mounts_under() { awk -v r="$1" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r; }

# end_root_processes: ends, by its id, every process running inside the root (the caller started
# them all), and gives them half a second to go.
end_root_processes() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  sleep 0.5
}

# in_root COMMAND...: runs a command in the root as root, with a plain environment.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 "$@"
}

# apt_uri_for_suite SUITE: the URI apt on this machine uses for a Debian suite (the first "deb"
# line or deb822 stanza of its sources that has it).
apt_uri_for_suite() {
  local suite=$1 f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case $f in
      *.sources)
        awk -v s="$suite" '
          function flush() {
            if (types ~ /(^| )deb( |$)/ && enabled != "no" && index(" " suites " ", " " s " ") && uris != "") {
              split(uris, u, " "); print u[1]; found = 1; exit
            }
            types = suites = uris = enabled = ""
          }
          /^[ \t]*#/ { next }
          /^[ \t]*$/ { flush(); next }
          /^[^ \t]/ {
            key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^[ \t]+/, ""); val = $0
            if (key == "types") types = val; else if (key == "suites") suites = val
            else if (key == "uris") uris = val; else if (key == "enabled") enabled = tolower(val)
          }
          END { if (!found) flush() }' "$f" ;;
      *)
        awk -v s="$suite" '$1 == "deb" {
            i = 2
            if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            if ($(i + 1) == s) { print $i; exit }
          }' "$f" ;;
    esac
  done | head -n1
}

# find_mirrors: sets mirror, updates and security to this machine's sources for bookworm and its
# updates and security suites (the last two may be empty). Fails when bookworm has no http(s) one.
find_mirrors() {
  mirror=$(apt_uri_for_suite bookworm)
  updates=$(apt_uri_for_suite bookworm-updates)
  security=$(apt_uri_for_suite bookworm-security)
  case $mirror in http://*|https://*) ;; *) return 1 ;; esac
}

# debootstrap_root MADE TARBALL LOG: a bare bookworm root (debootstrap's minbase) made in MADE and
# kept packed in TARBALL for the next runs; debootstrap's output goes to the end of LOG.
debootstrap_root() {
  local made=$1 tarball=$2 log=$3
  rm -rf --one-file-system "$made"
  debootstrap --variant=minbase --arch="$arch" bookworm "$made" "$mirror" >>"$log" 2>&1 \
    || { tail -n 30 "$log"; return 1; }
  tar --numeric-owner --xattrs --xattrs-include='*' -czpf "$tarball.tmp" -C "$made" . || return 1
  mv "$tarball.tmp" "$tarball"
}

# unpack_root TARBALL: the root, made anew from a packed one.
unpack_root() {
  mkdir -p "$root"
  tar --numeric-owner --xattrs --xattrs-include='*' -xpzf "$1" -C "$root"
}

# prepare_root: the root's apt sources (this machine's mirrors), name resolution and the local
# certificate authorities this machine trusts (a network that inspects https needs them on every
# machine in it: installing ca-certificates in the root adds them to its trust store); then
# /proc, /sys and /dev mounted in it.
prepare_root() {
  {
    echo "deb $mirror bookworm main"
    [ -z "$updates" ] || echo "deb $updates bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
  } >"$root/etc/apt/sources.list"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  fi
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
}

# start_private_x: an X server of this machine (Xvfb, 720x1280, 24 bits, no TCP) on display $disp
# when it is set, else on the first free one from 90 to 190, its socket folder bound into the root.
# Sets disp and xvfb (the server's id); its log is $logs/xvfb.log. Fails when no display is free.
start_private_x() {
  local n
  for n in $(seq 90 190); do
    [ -z "$disp" ] || break
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then disp=$n; break; fi
  done
  [ -n "$disp" ] || return 1
  Xvfb ":$disp" -screen 0 720x1280x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.05; done
  mkdir -p "$root/tmp/.X11-unix" || return 1
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
}

# stop_private_x: the X server stopped and its socket folder unbound from the root.
stop_private_x() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  umount "$root/tmp/.X11-unix"
}

# wait_for_window PID TRIES: sets seen to 1 once a window named 루미셀 is on the private X server,
# looking every quarter of a second, TRIES times at most or until process PID has ended; else 0.
wait_for_window() {
  local pid=$1 tries=$2
  seen=0
  for _ in $(seq "$tries"); do
    if xwininfo -display ":$disp" -root -tree 2>/dev/null | grep -q '"루미셀"'; then seen=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
}
