#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a fresh Wine prefix for the Windows tests, or ends its programs (with "end"). Exit code
# 77 (the tests are skipped) when there is no Windows build or no Wine.
# Usage: wine_prefix.sh PREFIX WINDOWS-BUILD [end]
set -eu
prefix=$1 build=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ "${3:-}" = end ]; then
  [ -d "$prefix" ] && command -v wineserver >/dev/null 2>&1 && wineserver -k 2>/dev/null || true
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
wineserver -k 2>/dev/null || true
rm -rf "$prefix"
# No display: Wine sets up its prefix without a window; its registry is on the disk once its
# server has ended.
DISPLAY='' wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
test -f "$prefix/system.reg"
# One server for the whole run, so no program meets a server on its way out between two tests;
# "end" stops it.
wineserver -p </dev/null >/dev/null 2>&1
