#!/usr/bin/env bash
# Installs the Debian packages that are missing (Debian 12), through sudo when not root.
#
#   ./scripts/install-deps.sh          what building and playing need: the compiler, CMake, Ninja
#                                      and the libraries the game links (the fonts come with it)
#   ./scripts/install-deps.sh --test   that, and what the tests need: GoogleTest, Google Benchmark,
#                                      clang for the fuzzer and the checks, Xvfb, emscripten and
#                                      Chromium
set -euo pipefail

# Building and playing.
play_packages=(
  g++ cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev libutf8proc-dev libcli11-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  # the result card's QR code
  libqrencode-dev
)

# The tests, the benchmarks, the fuzzer and the browser test, on top of the above.
test_packages=(
  # unit and end-to-end tests, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the fuzzer (libFuzzer) and LeakSanitizer's runtime; the style and static checks
  clang libclang-rt-14-dev clang-format clang-tidy
  # the window under a private X server (window figures, screenshots)
  xvfb xauth
  # the browser test: emscripten builds the page, Chromium plays it, npm brings Playwright over
  # https, so the certificate authorities too
  emscripten node-acorn chromium ca-certificates
  # the page's sounds (MP3), fonts (WOFF2, subset) and icons, made when the page is built
  lame woff2 fonttools librsvg2-bin
  # reading back the result card's QR code
  zbar-tools
  # comparison benchmarks against other runtimes: add their packages here
)

usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }
packages=("${play_packages[@]}")
case ${1:-} in
  '') ;;
  --test) packages+=("${test_packages[@]}")
          # npm comes with Node.js from some sources and as its own package from Debian.
          command -v npm >/dev/null || packages+=(npm) ;;
  -h|--help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
