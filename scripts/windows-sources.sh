#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks Debian's source packages of zlib, libpng, SDL2 and ENet into DEST/zlib, DEST/libpng,
# DEST/sdl2 and DEST/enet for the Windows build, preferring the versions of the libraries the
# Linux build links, so both write the same PNG bytes and speak the same ENet.
# DEST/VERSIONS names each source package and version taken.
# Usage: scripts/windows-sources.sh DEST
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
dest=$1
[ -f "$dest/VERSIONS" ] && [ -f "$dest/zlib/deflate.c" ] && [ -f "$dest/libpng/pngwrite.c" ] &&
  [ -f "$dest/sdl2/CMakeLists.txt" ] && [ -f "$dest/enet/host.c" ] && exit 0
# The deb-src entries the browser build arranges serve this build too.
sh "$top/scripts/web-sources.sh" "$dest/web" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dest"

. "$top/scripts/debian_source.sh"
rm -f "$dest/VERSIONS" "$dest/VERSIONS.new"
rm -rf "${dest:?}/zlib" "${dest:?}/libpng"
cp -r "$dest/web/zlib" "$dest/web/libpng" "$dest/"
cat "$dest/web/VERSIONS" >"$dest/VERSIONS.new"
fetch libsdl2 libsdl2-2.0-0 sdl2
fetch enet libenet7 enet
mv "$dest/VERSIONS.new" "$dest/VERSIONS"
