#!/usr/bin/env bash
# The answer-list round trip (encode plus decode of nine statements) side by side with .NET's
# BinaryFormatter on Mono: BM_AnswerListRoundTrip of lumicel_bench and bench/answer_list_codec_mono.cs,
# run in turn ROUNDS times (default 5) so that both see the same machine; prints the best time of
# each and the ratio (each round of ours is itself the best of seven short runs). Also checks that
# both write the same stored text.
#   bench/answer_list_codec_vs_mono.sh [BUILD_DIR] [ROUNDS]
# Needs Mono's C# compiler and runtime (Debian's mono-mcs and mono-runtime, or mono-devel).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
for tool in mcs mono; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install mono-devel)" >&2; exit 2; }
done
[ -x "$build/lumicel_bench" ] || { echo "$0: no $build/lumicel_bench (configure with -DLUMICEL_BENCH=ON)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mcs -nologo -optimize+ -out:"$tmp/codec.exe" bench/answer_list_codec_mono.cs

[ -x "$build/lumicel" ] || { echo "$0: no $build/lumicel" >&2; exit 2; }
mono_text=$(mono "$tmp/codec.exe" --print)
ours_text=$(mono "$tmp/codec.exe" --statements | "$build/lumicel" answers encode)
if [ "$ours_text" = "$mono_text" ]; then echo "== the same stored text as BinaryFormatter (${#mono_text} characters)"
else echo "$0: the stored texts differ" >&2; exit 1; fi

best_ours="" best_mono=""
for i in $(seq "$rounds"); do
  # The best of seven short runs, as the C# program takes the best of seven rounds.
  ours=$(for k in 1 2 3 4 5 6 7; do
           "$build/lumicel_bench" --benchmark_filter='^BM_AnswerListRoundTrip$' --benchmark_min_time=0.2 \
             --benchmark_format=json | sed -n 's/.*"real_time": \([0-9.e+]*\).*/\1/p' | head -1
         done | sort -g | head -1)
  mono=$(mono "$tmp/codec.exe")
  echo "   round $i: ours $(printf '%.0f' "$ours") ns, BinaryFormatter $mono ns"
  best_ours=$(awk -v a="$ours" -v b="$best_ours" 'BEGIN { print (b == "" || a < b) ? a : b }')
  best_mono=$(awk -v a="$mono" -v b="$best_mono" 'BEGIN { print (b == "" || a < b) ? a : b }')
done
awk -v o="$best_ours" -v m="$best_mono" \
  'BEGIN { printf "== best of each: ours %.0f ns, BinaryFormatter %.0f ns: %.1f times faster\n", o, m, m / o }'
