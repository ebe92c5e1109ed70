#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every benchmark in one run, then every target with "met" or "MISSED":
#   the headless pass and scrolls beside memcpy (bench_race),
#   the window's cost beside the reference program (window_cost.sh),
#   key to heading in the window (key_latency),
#   the relay with 500 rooms: its share of a core, memory a room, added delay (relay_load),
#   the browser edition beside the native programs (web_cost.mjs), and a page guest's network
#   race at 80 ms round trip beside a local race (web_net_pace.mjs), when build-web/site is built.
#
#   bench/run.sh BUILD_DIR      (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$build/bench/bench_race" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_filter='pass_|scroll_heading|set_up' | sed -n '/^summary/,$p' | tee -a "$log"
echo
"$here/window_cost.sh" "$build" 5 3 | tee -a "$log"
echo
"$build/bench/key_latency" 40 | tee -a "$log"
echo
if [ -x "$build/bench/relay_load" ]; then
    "$build/bench/relay_load" "$build/programs/duorace-relay" 500 10 | tee -a "$log"
    echo
fi
site=$here/../build-web/site
if [ -f "$site/duorace.wasm" ] && [ -d "$here/../tests/browser/node_modules/playwright-core" ]; then
    node "$here/web_cost.mjs" "$build" "$site" 5 3 | tee -a "$log" || :
    echo
    node "$here/web_net_pace.mjs" "$build" "$site" 3000 3 | tee -a "$log" || :
    echo
fi
echo "targets:"
grep -E ' (met|MISSED)$' "$log" | sed 's/^ */  /'
if grep -q 'MISSED$' "$log"; then echo "some target MISSED"; else echo "every target met"; fi
