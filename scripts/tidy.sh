#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the project's .clang-tidy over every C++ file of a build and fails on any
# warning. Usage: sh scripts/tidy.sh [BUILD_DIR]   (default build-test, made by scripts/test.sh)
# Clang does not know some of g++'s link-time optimisation flags in the compile commands; it is
# told not to mind them.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-test"}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy.sh: no compile_commands.json in $build; configure it first (cmake --preset test)" >&2
  exit 1
fi
if ! command -v run-clang-tidy >/dev/null 2>&1; then
  echo "tidy.sh: run-clang-tidy not found (Debian package clang-tidy)" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -p "$build" -j "$(nproc)" -quiet -extra-arg=-Wno-ignored-optimization-argument "$top/(core|display|game|platform|platform_sdl|editions|programs|tools|net|tests|bench|fuzz)/" >"$log" 2>&1 || true
if grep -q "warning:\|error:" "$log"; then
  grep -A3 "warning:\|error:" "$log" >&2
  echo "tidy.sh: clang-tidy found the above" >&2
  exit 1
fi
echo "tidy.sh: clean"
