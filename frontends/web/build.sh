#!/usr/bin/env bash
# Builds the web page into build-web/site: the generated content (pictures, sounds) by the native
# build's generators in build-webnative, then the module with Debian's emscripten, offline.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
jobs="${LUMICEL_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"
native="${LUMICEL_WEB_NATIVE:-$root/build-webnative}"
out="${LUMICEL_WEB_BUILD:-$root/build-web}"

for tool in emcmake em++ node; do
  command -v "$tool" >/dev/null || { echo "web build: $tool is missing (./scripts/install-deps.sh installs it with --test)" >&2; exit 1; }
done

# emscripten's JavaScript optimiser needs the node modules of Debian's node-acorn package.
if [ -z "${NODE_PATH:-}" ]; then
  acorn="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn$' || true)"
  export NODE_PATH="$(dirname "${acorn:-/usr/share/nodejs/acorn}")"
fi
# Debian's emscripten comes with its system libraries built (a frozen cache): any user can build.

echo "== web: generated content ($native)"
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j "$jobs" --target lumicel_content

# Only nlohmann's headers of the host are visible to the web compiler.
mkdir -p "$out/include"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"

echo "== web: module and page ($out/site)"
emcmake cmake -S frontends/web -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLUMICEL_GEN_DIR="$native/gen" -DLUMICEL_JSON_INCLUDE="$out/include" >/dev/null
cmake --build "$out" -j "$jobs"
ls -l "$out/site"
