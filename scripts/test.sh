#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, a short run of the fuzz targets, and the game in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# What only the tests need, where a machine was set up for playing alone (Debian's packages).
if command -v dpkg-query >/dev/null; then ./scripts/install-deps.sh --test; fi

echo "== style (.clang-format)"
if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror
else
  find src frontends platform tests bench fuzz tools -name '*.cpp' -o -name '*.h' -o -name '*.c' |
    xargs clang-format --dry-run --Werror
fi

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMICEL_TESTS=ON -DLUMICEL_BENCH=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --no-tests=error

echo "== static checks (.clang-tidy) on the game's code"
if ! run-clang-tidy -p build -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option "$PWD/(src|frontends|platform)/" >build/clang-tidy.log 2>&1; then
  grep -E "(error|warning):" build/clang-tidy.log | sort -u
  echo "clang-tidy found faults (build/clang-tidy.log)"
  exit 1
fi

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMICEL_SANITIZE=ON -DLUMICEL_BENCH=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --no-tests=error

if [ -x fuzz/run.sh ]; then
  echo "== fuzzing (short)"
  fuzz/run.sh "${LUMICEL_FUZZ_SECONDS:-60}"
fi

echo "== the game in a browser (the WebAssembly page in Chromium at a phone's size)"
# The locked Playwright, also where an older checkout left another version installed.
locked=$(node -p "require('./tests/web/package-lock.json').packages['node_modules/playwright-core'].version")
installed=$(node -p "try { require('./tests/web/node_modules/playwright-core/package.json').version } catch { '' }")
[ "$installed" = "$locked" ] || (cd tests/web && npm ci --no-audit --no-fund)
./scripts/web.sh build
node build-web/store_test.js
node tests/web/play.mjs
node tests/web/settings.mjs
node tests/web/update.mjs
