#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks Debian's source packages of zlib and libpng into DEST/zlib and DEST/libpng for the
# browser build, preferring the versions of the installed libraries, so the page writes the
# same PNG bytes as the native program. As root it adds a deb-src entry for the Debian
# archives the machine already uses when apt has none.
# Usage: scripts/web-sources.sh DEST
set -eu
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

# fetch SOURCE-PACKAGE BINARY-PACKAGE NAME: the installed binary's version first, then every
# version apt knows, newest first (a mirror may lack one of them).
fetch() {
  installed=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  versions=$(apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -u -r -V)
  for v in $installed $versions; do
    rm -rf "$work/$3"
    mkdir -p "$work/$3"
    if (cd "$work/$3" && apt-get source -qq --download-only "$1=$v" >/dev/null 2>&1); then
      dpkg-source -q -x --no-check "$work/$3"/*.dsc "$work/$3/tree" >/dev/null
      rm -rf "${dest:?}/$3"
      mv "$work/$3/tree" "$dest/$3"
      echo "$1 $v" >>"$dest/VERSIONS"
      return 0
    fi
  done
  echo "cannot fetch the Debian source package $1" >&2
  exit 1
}
rm -f "$dest/VERSIONS"
fetch zlib zlib1g zlib
fetch libpng1.6 libpng16-16 libpng
