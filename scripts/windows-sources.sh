#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks Debian's source packages of zlib, libpng, SDL2 and ENet into DEST/zlib, DEST/libpng,
# DEST/sdl2 and DEST/enet for the Windows build, preferring the versions of the libraries the
# Linux build links, so both write the same PNG bytes and speak the same ENet. A mirror that
# lacks every version of a package in the machine's own Debian release is asked for that of
# the next releases (a private apt list under DEST, the machine's own lists untouched).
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

# Debian's later releases, as deb-src lines of the archive the machine already uses.
later_apt() {
  [ -d "$dest/apt" ] && return 0
  mkdir -p "$dest/apt/lists/partial"
  for suite in trixie sid; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main"
  done >"$dest/apt/sources.list"
  apt-get $(later_opts) update -qq >/dev/null 2>&1 || true
}
later_opts() {
  echo "-o Dir::Etc::SourceList=$dest/apt/sources.list -o Dir::Etc::SourceParts=/nonexistent" \
    "-o Dir::State::Lists=$dest/apt/lists"
}

# try SOURCE-PACKAGE NAME APT-OPTIONS VERSION...: the first version apt can download.
try() {
  src=$1 name=$2 opts=$3
  shift 3
  for v in "$@"; do
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    # shellcheck disable=SC2086
    if (cd "$work/$name" && apt-get $opts source -qq --download-only "$src=$v" >/dev/null 2>&1); then
      dpkg-source -q -x --no-check "$work/$name"/*.dsc "$work/$name/tree" >/dev/null
      rm -rf "${dest:?}/$name"
      mv "$work/$name/tree" "$dest/$name"
      echo "$src $v" >>"$dest/VERSIONS.new"
      return 0
    fi
  done
  return 1
}

# fetch SOURCE-PACKAGE BINARY-PACKAGE NAME: the installed binary's version first, then every
# version apt knows, newest first, then those of the later releases.
fetch() {
  installed=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  versions=$(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u -r -V)
  # shellcheck disable=SC2086
  try "$1" "$3" "" $installed $versions && return 0
  later_apt
  # shellcheck disable=SC2046
  later=$(apt-cache $(later_opts) showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u -V)
  # shellcheck disable=SC2046,SC2086
  try "$1" "$3" "$(later_opts)" $later && return 0
  echo "cannot fetch the Debian source package $1" >&2
  exit 1
}
rm -f "$dest/VERSIONS" "$dest/VERSIONS.new"
rm -rf "${dest:?}/zlib" "${dest:?}/libpng"
cp -r "$dest/web/zlib" "$dest/web/libpng" "$dest/"
cat "$dest/web/VERSIONS" >"$dest/VERSIONS.new"
fetch libsdl2 libsdl2-2.0-0 sdl2
fetch enet libenet7 enet
mv "$dest/VERSIONS.new" "$dest/VERSIONS"
