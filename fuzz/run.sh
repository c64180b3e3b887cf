#!/bin/sh
# Builds the fuzzers in build-fuzz/ and runs each for SECONDS (default 60).
# Exits non-zero when the fuzzer finds a fault; the crashing input is left in build-fuzz/findings/.
set -eu

seconds=${1:-60}
case $seconds in
  ''|*[!0-9]*) echo "usage: $0 SECONDS" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

# Warnings are errors here as in the main build (the compiler is chosen when the folder is first configured).
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j 8

# The seed corpus: stored texts of a few lists and their record bytes, from the codec itself.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$build/answer_list_seeds" "$corpus"

mkdir -p "$build/findings"
"$build/answer_list_fuzz" "$corpus" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/findings/"

# The date-state decoder, for as long, from the stored form of a few states.
mkdir "$corpus/state"
"$build/date_state_seeds" "$corpus/state"
"$build/date_state_fuzz" "$corpus/state" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/findings/"

# The date history's decoders (the whole list, the added lines, the two joined), for as long.
mkdir "$corpus/history"
"$build/history_record_fuzz" "$corpus/history" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/findings/"
