#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the 64-bit Windows edition with Debian's mingw-w64, offline, and packs it into
# build-windows/duorace-VERSION-windows-x86_64.zip. Installs what is missing first (as root).
#   build-windows/sources  Debian's zlib, libpng, SDL2 and ENet sources
#   build-windows/host     the native tools that make the game's data
#   build-windows/sdl2     SDL2 built for Windows (its build in sdl2-build)
#   build-windows/win      the Windows build: duorace.exe, solorace.exe, the track tools
#   build-windows/stage    the zip's folder
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${DUORACE_WINDOWS_BUILD:-$top/build-windows}
jobs=$(nproc)
sh "$top/scripts/deps.sh" windows
sh "$top/scripts/windows-sources.sh" "$out/sources"
mkdir -p "$out"

run() {
  if ! "$@" >"$out/build.log" 2>&1; then
    cat "$out/build.log" >&2
    exit 1
  fi
}

run cmake -S "$top" -B "$out/host" -G Ninja -DBUILD_TESTING=OFF -DDUORACE_BENCH=OFF
run cmake --build "$out/host" -j "$jobs" --target gamedata platform

# SDL2 with what the game uses: video, the game controllers and the threads and timers.
if [ ! -f "$out/sdl2/lib/libSDL2.a" ]; then
  run cmake -S "$out/sources/sdl2" -B "$out/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$out/sdl2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_AUDIO=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
    -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF
  run cmake --build "$out/sdl2-build" -j "$jobs"
  run cmake --install "$out/sdl2-build"
  fi

# The preset "windows" (CMakePresets.json), in this script's folders.
cd "$top"
run cmake --preset windows -B "$out/win" \
  -DDUORACE_WINDOWS_SOURCES="$out/sources" -DDUORACE_WINDOWS_SDL2="$out/sdl2" \
  -DDUORACE_WINDOWS_GAMEDATA="$out/host/gamedata" \
  -DDUORACE_WEB_CONSOLE_FONT_SOURCE="$out/host/platform/console_font.cpp" \
  -DDUORACE_WERROR="${DUORACE_WERROR:-0}"
run cmake --build "$out/win" -j "$jobs"

version=$(sed -n 's/^project(duorace VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
name=duorace-$version-windows-x86_64
rm -rf "$out/stage"
run cmake --install "$out/win" --prefix "$out/stage/$name"
# The text screen's font is the Linux build's console font, under its own licence; the
# compiler's runtime (libgcc, libstdc++, the mingw-w64 C runtime and winpthreads) is linked in.
licences=$out/stage/$name/licences
zcat /usr/share/doc/console-setup-linux/copyright.fonts.gz >"$licences/font.txt"
cat /usr/share/doc/gcc-mingw-w64-base/copyright >"$licences/gcc-runtime.txt"
cat /usr/share/doc/mingw-w64-common/copyright >"$licences/mingw-w64-runtime.txt"
rm -f "$out/$name.zip"
(cd "$out/stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D "$out/$name.zip" -@)
echo "$out/$name.zip"
