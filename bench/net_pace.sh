#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The pace of a network race: a paced race (the window backend on SDL's dummy video driver, so
# nothing is shown but the pace model rules) of a host and a guest on 127.0.0.1 through the
# test relay at 80 ms round trip (35-45 ms each way) and 10 % of the packets lost each way,
# beside the same race run locally. Both race the same host demo; the guest's demo has no Esc.
#
#   bench/net_pace.sh BUILD_DIR [PASSES] [ROUNDS]
#
# Prints the passes a second of each run (min / median / max over the rounds) and the network
# race's median against the local one; the target is within 3 %. The local race is timed as a
# whole less a one-pass run of the same (start-up and exit); the network race from the host's
# "the race begins" to its results.
set -eu

build=$(cd "${1:?usage: net_pace.sh BUILD_DIR [PASSES] [ROUNDS]}" && pwd)
passes=${2:-3000}
rounds=${3:-3}
target=3
duorace=$build/programs/duorace
relay=$build/tests/udp_relay
for f in "$duorace" "$relay"; do
    [ -x "$f" ] || { echo "net_pace.sh: $f is not built" >&2; exit 2; }
done
[ -f "$build/gamedata/b.ort" ] || { echo "net_pace.sh: the game data is not built" >&2; exit 2; }

work=$(mktemp -d)
pids=
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || :; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/host" "$work/guest"
cp "$build"/gamedata/* "$work/host/"
cp "$build"/gamedata/* "$work/guest/"
answers='demo 1\nseeds 16838 424304\nanswer 2\nanswer n\nanswer b\nanswer 10\nanswer o\n'
{
    printf "$answers"
    printf 'keys 40 0 75\nkeys 300 0 75 0 75\nkeys 420 0 77\nkeys 777 0 77\nkeys 1200 0 75\n'
    printf 'keys 1600 0 77\nkeys 2100 0 75\nkeys 2600 0 77\nkeys %s 27\n' "$passes"
} >"$work/host/h.demo"
printf "${answers}keys 1 27\n" >"$work/host/one.demo"
printf 'demo 1\nseeds 0 0\nkeys 10 0 77\nkeys 250 0 77\nkeys 900 0 75\nkeys 9999999 27\n' >"$work/guest/g.demo"

export SDL_VIDEODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
now() { date +%s.%N; }
# Waits until FILE holds TEXT; the time it was seen.
seen() {
    until grep -q "$2" "$1" 2>/dev/null; do sleep 0.001; done
    now
}
rate() { echo "$1 $2 $3" | awk '{ printf "%.1f", $1 / ($3 - $2) }'; }

local_race() { # DEMO -> seconds
    t0=$(now)
    (cd "$work/host" && "$duorace" --replay "$1" --trace t >out 2>err)
    t1=$(now)
    echo "$t0 $t1" | awk '{ print $2 - $1 }'
}

network_race() { # LINK... -> "BEGIN END" on the host's clock
    rm -f "$work/host/out" "$work/host/err"
    (cd "$work/host" && exec "$duorace" --host 0 --replay h.demo --trace t >out 2>err) &
    host=$!
    pids="$pids $host"
    seen "$work/host/err" 'port [0-9]' >/dev/null
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/host/err")
    if [ "$#" -gt 0 ]; then
        "$relay" --to "$port" --idle 5 "$@" >"$work/relay.out" &
        pids="$pids $!"
        seen "$work/relay.out" 'port [0-9]' >/dev/null
        port=$(sed -n 's/port //p' "$work/relay.out")
    fi
    (cd "$work/guest" && exec "$duorace" --join "127.0.0.1:$port" --replay g.demo >out 2>err) &
    pids="$pids $!"
    begin=$(seen "$work/host/err" 'the race begins')
    end=$(seen "$work/host/out" 'Prvni hrac')
    wait "$host"
    echo "$begin $end"
}

summary() { # NAME RATES...
    name=$1
    shift
    printf '%s\n' "$@" | sort -n | awk -v name="$name" '
        { r[NR] = $1 } END { printf "  %-36s %8.1f %8.1f %8.1f passes/s\n", name, r[1], r[int((NR + 1) / 2)], r[NR] }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }'; }

local_rates= direct_rates= relay_rates=
for round in $(seq "$rounds"); do
    startup=$(local_race one.demo)
    whole=$(local_race h.demo)
    n=$(wc -l <"$work/host/t")
    local_rates="$local_rates $(echo "$n $whole $startup" | awk '{ printf "%.1f", $1 / ($2 - $3) }')"

    set -- $(network_race)
    direct_rates="$direct_rates $(rate "$(wc -l <"$work/host/t")" "$1" "$2")"

    set -- $(network_race --delay 35-45 --drop 10 --seed "$round")
    relay_rates="$relay_rates $(rate "$(wc -l <"$work/host/t")" "$1" "$2")"
done

echo "paced race of $passes passes, $rounds rounds (min / median / max):"
summary "local" $local_rates
summary "network, 127.0.0.1" $direct_rates
summary "network, 80 ms round trip, 10 % lost" $relay_rates
lm=$(median $local_rates)
rm_=$(median $relay_rates)
echo "$lm $rm_ $target" | awk '{
    d = ($2 - $1) / $1 * 100
    printf "  network through the relay against local: %+.1f %% (target within %d %%) %s\n", d, $3,
        (d < 0 ? -d : d) <= $3 ? "met" : "MISSED" }'
