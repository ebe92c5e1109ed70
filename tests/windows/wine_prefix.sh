#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a fresh Wine prefix for the Windows tests, and PREFIX-x beside it for the tests with a
# window (Wine's desktop belongs to the first program of a prefix's session: one started
# without a display would leave the window tests none); or ends them (with "end"). Exit code
# 77 (the tests are skipped) when there is no Windows build or no Wine.
# Usage: wine_prefix.sh PREFIX WINDOWS-BUILD [end]
set -eu
prefix=$1 build=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ "${3:-}" = end ]; then
  for p in "$prefix" "$prefix-x"; do
    [ -d "$p" ] && command -v wineserver >/dev/null 2>&1 && WINEPREFIX=$p wineserver -k 2>/dev/null || true
  done
  exit 0
fi
if [ ! -f "$build/win/programs/duorace.exe" ]; then
  echo "no Windows build in $build: sh scripts/windows.sh makes it; the Windows tests are skipped"
  exit 77
fi
if ! command -v wine >/dev/null 2>&1; then
  echo "Wine is not installed (Debian's wine64): the Windows tests are skipped"
  exit 77
fi
for p in "$prefix" "$prefix-x"; do WINEPREFIX=$p wineserver -k 2>/dev/null || true; done
rm -rf "$prefix" "$prefix-x"
# No display: Wine sets up its prefix without a window.
DISPLAY='' wineboot -i >/dev/null 2>&1
wineserver -w
test -f "$prefix/system.reg"
# The copy shares the files Wine only reads; the registry, which it rewrites, is its own.
cp -al "$prefix" "$prefix-x"
for f in "$prefix"/*.reg; do cp --remove-destination "$f" "$prefix-x/"; done
