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

cmake -S "$top" -B "$top/build-test" -G Ninja -DBUILD_TESTING=ON -DDUORACE_WERROR=ON \
  -DDUORACE_WEB_SITE="$top/build-web/site" >/dev/null
cmake --build "$top/build-test" -j "$jobs"
ctest --test-dir "$top/build-test" --output-on-failure -j "$jobs"

cmake -S "$top" -B "$top/build-sanitize" -G Ninja -DBUILD_TESTING=ON -DDUORACE_WERROR=ON \
  -DDUORACE_SANITIZE=ON -DDUORACE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$top/build-sanitize" -j "$jobs"
# The installation tests ran above; a sanitizer build installs nothing else.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-sanitize" --output-on-failure -j "$jobs" -LE install

# A short run of every fuzz target (they run side by side); longer runs: sh scripts/fuzz.sh 600.
if command -v clang++ >/dev/null 2>&1; then
  sh "$top/scripts/fuzz.sh" 15
fi
