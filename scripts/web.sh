#!/usr/bin/env bash
# The browser build: the programs of programs.txt compiled to WebAssembly with Debian's emscripten
# into build-web/, the static site in build-web/site/ (open index.html from any static
# host). Offline: emscripten's downloaded ports are not used.
#
#   scripts/web.sh          install what is missing, build the site
#   scripts/web.sh --serve  and serve it on 127.0.0.1 (VGADEMO_WEB_PORT, default 8019)
#   scripts/web.sh --test   and run the browser tests: headless Chromium against the
#                           native programs (built in VGADEMO_BUILD_DIR, default build/,
#                           unless --native-bin DIR names them)
#   scripts/web.sh --docs   and take the README's picture of the page (docs/web.png)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=build native_bin=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --serve) mode=serve ;;
    --test) mode=test ;;
    --docs) mode=docs ;;
    --native-bin) native_bin=$(realpath "$2"); shift ;;
    *) echo "usage: scripts/web.sh [--serve | --test [--native-bin DIR] | --docs]" >&2; exit 64 ;;
  esac
  shift
done

scripts/setup.sh web
source scripts/jobs.sh
# Debian's emscripten finds its JavaScript parser there, or no link works.
export NODE_PATH=/usr/share/nodejs
site=build-web/site
mapfile -t programs <programs.txt
# A program without a picture under docs/ gets its tile from a headless run of its native
# build (the native build's tiles/).
tiles=()
for p in "${programs[@]}"; do
  if [[ ! -f docs/$p.png ]]; then
    native="${VGADEMO_BUILD_DIR:-build}"
    [[ -f "$native/CMakeCache.txt" ]] || cmake -S . -B "$native" -G Ninja -DVGADEMO_TESTS=OFF >/dev/null
    cmake --build "$native" -j "$jobs" --target vgademo_tiles
    tiles=(-DVGADEMO_TILE_DIR="$(realpath "$native")/tiles")
    break
  fi
done
cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel "${tiles[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake >/dev/null
cmake --build build-web -j "$jobs"
gz() { gzip -9c "$@" | wc -c; }
echo "site: $site"
for p in "${programs[@]}"; do
  echo "  $p: $(( ($(gz $site/$p.js) + $(gz $site/$p.wasm) + $(gz $site/$p.data)) / 1024 )) KiB gzip" \
       "(js, wasm, drive)"
done
echo "  page with its tiles: $(( ($(gz $site/index.html) + $(gz $site/*.png)) / 1024 )) KiB gzip"

case $mode in
  serve)
    exec node web/test/serve.mjs "$site" "${VGADEMO_WEB_PORT:-8019}"
    ;;
  test | docs)
    # puppeteer-core from the lockfile, driving Debian's Chromium: no browser download.
    export PUPPETEER_SKIP_DOWNLOAD=1
    if [[ ! -f web/test/node_modules/.package-lock.json ||
          web/test/package-lock.json -nt web/test/node_modules/.package-lock.json ]]; then
      (cd web/test && npm ci --no-audit --no-fund --loglevel=error)
    fi
    if [[ $mode == docs ]]; then
      exec node web/test/screenshot.mjs "$site" docs/web.png
    fi
    if [[ -z $native_bin ]]; then
      build="${VGADEMO_BUILD_DIR:-build}"
      [[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" -G Ninja -DVGADEMO_TESTS=OFF >/dev/null
      cmake --build "$build" -j "$jobs" --target "${programs[@]}"
      native_bin=$(realpath "$build/bin")
    fi
    node web/test/browser.test.mjs "$site" "$native_bin" disk
    ;;
esac
