#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the browser edition with Debian's emscripten, offline, into build-web/ and prints the
# folder to serve. Installs what is missing first (as root), as scripts/play.sh does.
#   build-web/sources  Debian's zlib and libpng sources, built for the browser
#   build-web/host     the native tools that make the game's data
#   build-web/wasm     the browser build
#   build-web/wasm-simd the same for browsers with SIMD and bulk memory (the page picks one)
#   build-web/site     the page, the programs and their data: serve this folder
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${DUORACE_WEB_BUILD:-$top/build-web}
sh "$top/scripts/deps.sh" web
sh "$top/scripts/web-sources.sh" "$out/sources"

cmake -S "$top" -B "$out/host" -G Ninja -DBUILD_TESTING=OFF -DDUORACE_BENCH=OFF >/dev/null
if ! cmake --build "$out/host" --target gamedata platform >"$out/build.log" 2>&1; then
  cat "$out/build.log" >&2
  exit 1
fi

# Debian's emcc runs its helpers with the node on PATH and finds their modules only through
# Debian's NODE_PATH; a node from elsewhere does not look there.
export NODE_PATH=/usr/share/nodejs
# The plain build first: the SIMD build takes its data package.
for build in wasm:OFF wasm-simd:ON; do
  dir=$out/${build%%:*}
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/emscripten.cmake" -DDUORACE_WEB_SIMD="${build##*:}" \
    -DDUORACE_WEB_SOURCES="$out/sources" -DDUORACE_WEB_GAMEDATA="$out/host/gamedata" \
    -DDUORACE_WEB_CONSOLE_FONT_SOURCE="$out/host/platform/console_font.cpp" \
    -DDUORACE_WEB_SITE="$out/site" -DDUORACE_WERROR="${DUORACE_WERROR:-0}" >/dev/null
  if ! cmake --build "$dir" >"$out/build.log" 2>&1; then
    cat "$out/build.log" >&2
    exit 1
  fi
done
echo "The browser edition is in $out/site. Serve it, e.g.:"
echo "  python3 -m http.server -b 127.0.0.1 -d $out/site 8000"
echo "then open http://127.0.0.1:8000/ (duorace) or http://127.0.0.1:8000/?solorace"
