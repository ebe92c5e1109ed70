#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs every one of them at the same time for a
# bounded time. Usage: sh scripts/fuzz.sh [SECONDS]   (default 60 seconds a target)
# New inputs found go to build-fuzz/fuzz-corpus/TARGET, findings to build-fuzz/fuzz-findings/TARGET;
# the seeds in fuzz/corpus/TARGET are only read. Exit code 1 when any target found something.
set -eu
seconds=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
targets="fuzz_track fuzz_picture fuzz_console fuzz_demo fuzz_net fuzz_websocket fuzz_relay"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ is needed (apt-get install clang)" >&2
  exit 1
fi
# The fuzz preset (CMakePresets.json) builds in build-fuzz; ctest --preset fuzz replays the
# seed corpora.
# The build's output is shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$top" && cmake --preset fuzz && cmake --build --preset fuzz) >"$log" 2>&1; then
  cat "$log" >&2
  echo "fuzz.sh: the fuzz targets did not build" >&2
  exit 1
fi

pids=""
for t in $targets; do
  seeds="$top/fuzz/corpus/${t#fuzz_}"
  mkdir -p "$build/fuzz-corpus/$t" "$build/fuzz-findings/$t"
  # A track input is a whole 19,860-byte track file and a few bytes more; close_fd_mask=1
  # keeps the dialogue's prompts of the track target off the log.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$t/" \
    "$build/fuzz-corpus/$t" "$seeds" >"$build/fuzz-findings/$t.log" 2>&1 &
  pids="$pids $!"
done

status=0
set -- $targets
for pid in $pids; do
  t=$1
  shift
  if wait "$pid"; then
    echo "$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-findings/$t.log" | grep -o '[0-9]*$') runs in ${seconds} s, no finding"
  else
    status=1
    echo "$t: FINDING, see $build/fuzz-findings/$t.log and the inputs in $build/fuzz-findings/$t/" >&2
    grep -m 5 -E 'ERROR|fuzz finding|runtime error' "$build/fuzz-findings/$t.log" >&2 || true
  fi
done
exit $status
