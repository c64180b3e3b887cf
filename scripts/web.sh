#!/usr/bin/env bash
# The game in a browser: builds the web page (WebAssembly, offline) and serves it on this machine.
#   ./scripts/web.sh              build, then serve on http://127.0.0.1:8080/ (LUMICEL_WEB_PORT)
#   ./scripts/web.sh build        build only (into build-web/site)
#   ./scripts/web.sh serve [PORT] serve what was built
set -euo pipefail
cd "$(dirname "$0")/.."
verb="${1:-all}"
case "$verb" in
  build) exec frontends/web/build.sh ;;
  serve) exec node frontends/web/serve.mjs --root build-web/site --port "${2:-${LUMICEL_WEB_PORT:-8080}}" ;;
  all)
    frontends/web/build.sh
    exec node frontends/web/serve.mjs --root build-web/site --port "${LUMICEL_WEB_PORT:-8080}" ;;
  *) echo "usage: $0 [build | serve [PORT]]" >&2; exit 2 ;;
esac
