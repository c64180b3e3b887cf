#!/usr/bin/env bash
# Prints the figures of the packaged content: the size of every part of it (the hand-written
# content/ and the build's generated gen/, which the package installs together), the number of
# pictures, and the measured lengths, levels and loop seams of the sounds.
#
#   scripts/content-figures.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -x "$build/lumicel_tests" ]]; then
  echo "no $build/lumicel_tests: build first (cmake -S . -B $build -G Ninja && ninja -C $build)" >&2
  exit 1
fi
gen="$build/gen"

bytes() { find "$@" -type f -printf '%s\n' 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
files() { find "$@" -type f 2>/dev/null | wc -l; }
row() { printf '  %-28s %6d files %10s bytes (%s)\n' "$1" "$(files "${@:2}")" "$(bytes "${@:2}")" \
          "$(numfmt --to=iec --suffix=B "$(bytes "${@:2}")")"; }

echo "Content in the package (content/ and $gen/):"
for d in content/*/ content/images/*/; do [[ -n $(find "$d" -type f | head -1) ]] && row "${d%/}" "$d"; done
row content/settings.json content/settings.json
for d in "$gen"/*/ "$gen"/images/*/; do row "gen/${d#"$gen"/}" "$d"; done
row "content/ in all" content
row "gen/ in all" "$gen"
row "the package in all" content "$gen"

echo
echo "Pictures: $(files content/images/bg) backgrounds, $(files content/images/event) event pictures," \
     "$(find "$gen"/images/*_*/ -name '*.svg' | wc -l) portraits," \
     "$(files content/images/ui "$gen/images/ui") interface pictures, $(files content/images/clips) clip layers"
echo
echo "Sounds (measured by tests/sounds_content_test.cpp):"
"$build/lumicel_tests" --gtest_filter='SoundsContent.*' | grep '^  '
