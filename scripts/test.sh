#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with warnings as errors and runs every test, then runs the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/deps.sh" test
jobs=$(nproc)

# The browser edition, tested in chromium with the rest (label "browser"); playwright-core
# comes from npm at the version tests/browser/package-lock.json names and uses Debian's chromium.
DUORACE_WERROR=1 sh "$top/scripts/web.sh"
npm ci --prefix "$top/tests/browser" --no-audit --no-fund --loglevel=error
# The Windows edition, tested under Wine with the rest (label "windows").
DUORACE_WERROR=1 sh "$top/scripts/windows.sh" >/dev/null

# The presets are in CMakePresets.json; each builds in build-PRESET.
cd "$top"
cmake --preset test -DDUORACE_WEB_SITE="$top/build-web/site" >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"
# clang-tidy with the project's checks over the same build.
sh "$top/scripts/tidy.sh" "$top/build-test"

# The installation and Windows tests ran above; the sanitize preset leaves them out.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# A short run of every fuzz target (they run side by side); longer runs: sh scripts/fuzz.sh 600.
if command -v clang++ >/dev/null 2>&1; then
  sh "$top/scripts/fuzz.sh" 15
  ctest --preset fuzz -j "$jobs"
fi
