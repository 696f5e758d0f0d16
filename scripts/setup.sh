#!/usr/bin/env bash
# Installs the Debian packages vgademo needs that are missing. `setup.sh test` adds what the
# tests need (a virtual X server for the window tests, ImageMagick, xdotool, ffmpeg, valgrind,
# dpkg-dev for the package tests and the tools that judge the package: lintian,
# hardening-check from devscripts, desktop-file-utils, appstream, mandoc, bash-completion and
# zsh for the completion; gifsicle to read GIFs back), the benchmarks' reference
# (cairo), memory meter (time) and table (python3), and the fuzzers (clang with its sanitizer
# runtimes); `setup.sh web` what the browser build and its tests need.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libpng-dev libgif-dev libcli11-dev)
# SDL2 only for the window: not for a build configured with -DVGADEMO_WINDOW=OFF.
cache="${VGADEMO_BUILD_DIR:-build}/CMakeCache.txt"
window_off='-DVGADEMO_WINDOW(:BOOL)?=(OFF|0|NO|FALSE|N)( |$)'
if ! [[ " ${VGADEMO_CMAKE_ARGS:-}" =~ $window_off ]] &&
  ! grep -qs '^VGADEMO_WINDOW:BOOL=OFF$' "$cache"; then
  packages+=(libsdl2-dev)
fi
if [[ "${1:-}" == "test" ]]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-apps
             imagemagick xdotool ffmpeg valgrind libcairo2-dev clang libclang-rt-14-dev
             dpkg-dev file time gifsicle python3 lintian devscripts desktop-file-utils
             appstream mandoc bash-completion zsh)
fi
# `setup.sh web`: the browser build (scripts/web.sh) and its tests in Chromium.
if [[ "${1:-}" == "web" ]]; then
  packages+=(emscripten nodejs chromium)
  # Some nodejs builds carry npm themselves and conflict with Debian's npm package.
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
