#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks Debian's source packages of zlib and libpng into DEST/zlib and DEST/libpng for the
# browser build, preferring the versions of the installed libraries, so the page writes the
# same PNG bytes as the native program. As root it adds a deb-src entry for the Debian
# archives the machine already uses when apt has none.
# Usage: scripts/web-sources.sh DEST
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
dest=$1
[ -f "$dest/zlib/deflate.c" ] && [ -f "$dest/libpng/pngwrite.c" ] && exit 0

has_sources() { apt-cache showsrc zlib 2>/dev/null | grep -q '^Version:'; }

if ! has_sources; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt has no deb-src entry for Debian's archive. Add one (Types: deb-src) and run" >&2
    echo "  apt-get update" >&2
    exit 1
  fi
  list=/etc/apt/sources.list.d/duorace-deb-src.sources
  {
    # deb822 files: every Debian paragraph again, as deb-src.
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$list" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /Types:[ \t]*deb[ \t\n]/ && /URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    # One-line files: every Debian "deb" line as a paragraph.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '$1 == "deb" && /debian/ {
             i = 2; opts = ""
             if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
             uri = $i; suite = $(i + 1); comps = ""
             for (j = i + 2; j <= NF; j++) comps = comps " " $j
             signed = ""
             if (match(opts, /signed-by=[^] ]+/)) signed = "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10) "\n"
             printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n%s\n", uri, suite, comps, signed
           }' "$f"
    done
  } >"$list.new"
  mv "$list.new" "$list"
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  has_sources || { echo "no Debian source packages found after adding $list" >&2; exit 1; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dest"

. "$top/scripts/debian_source.sh"
rm -f "$dest/VERSIONS" "$dest/VERSIONS.new"
fetch zlib zlib1g zlib
fetch libpng1.6 libpng16-16 libpng
mv "$dest/VERSIONS.new" "$dest/VERSIONS"
