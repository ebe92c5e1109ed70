#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What the window costs: the processor time of duorace and solorace racing in a window (no
# players, Speed 0, so every car turns in every pass) beside the reference program, which shows
# a changing 16-colour 640 x 480 picture 40 times a second straight in the window's surface.
# Each size runs on its own Xvfb; the programs take turns, several rounds, so a busy moment of
# the machine falls on all of them alike.
#
#   bench/window_cost.sh BUILD_DIR [SECONDS] [ROUNDS]
#
# Prints, for each size, the share of a core of each program (min / median / max over the
# rounds) and the games' medians as multiples of the reference's; the targets: a 1920 x 1440
# window at most 1.5 times the reference, full screen on 1920 x 1080 (a picture between whole
# multiples, mixed in both directions) at most 1.2 times. Needs Xvfb and xdotool.
set -eu

build=$(cd "${1:?usage: window_cost.sh BUILD_DIR [SECONDS] [ROUNDS]}" && pwd)
seconds=${2:-5}
rounds=${3:-3}
warmup=1.5
reference=$build/bench/reference_window
for f in "$build/programs/duorace" "$build/programs/solorace" "$reference"; do
    [ -x "$f" ] || { echo "window_cost.sh: $f is not built" >&2; exit 2; }
done
[ -f "$build/gamedata/zakl.ort" ] || { echo "window_cost.sh: the game data is not built" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
    { echo "window_cost.sh: needs Xvfb and xdotool" >&2; exit 2; }

work=$(mktemp -d)
xvfb=
trap 'if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || :; fi; rm -rf "$work"' EXIT
cp "$build"/gamedata/* "$work"/
cat >"$work/race.demo" <<'EOF'
demo 1
seeds 1 2
answer 0
answer n
answer zakl
answer 0
answer s
keys 1000000 27
EOF

# The processor time of a process in nanoseconds: the sum over its threads of the scheduler's
# own count (/proc's user and system times come in clock ticks, 10 ms, too coarse for a share
# of 2 % over a few seconds).
cputime() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f\n", t }'; }

start_xvfb() {  # WIDTHxHEIGHT
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

stop_xvfb() {
    kill "$xvfb" 2>/dev/null || :
    wait "$xvfb" 2>/dev/null || :
    xvfb=
    rm -f "$work/display"
}

# Runs one program and prints its share of a core, in per cent, over $seconds after a warm-up.
measure() {  # NAME FULLSCREEN SIZE
    name=$1
    full=$2
    size=$3
    case $name in
        reference)
            if [ "$full" = yes ]; then
                "$reference" --fullscreen --seconds 1000 &
            else
                "$reference" --size "$size" --seconds 1000 &
            fi
            title=reference_window ;;
        *)
            # Input from a file: started without a terminal the console would go into the window.
            (cd "$work" && exec "$build/programs/$name" --replay race.demo <race.demo >/dev/null) &
            title=$name ;;
    esac
    pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --class "^$title$" | head -n 1) || window=
    if [ -z "$window" ]; then
        kill "$pid" 2>/dev/null || :
        wait "$pid" 2>/dev/null || :
        echo "nan"
        return
    fi
    if [ "$full" = yes ] && [ "$name" != reference ]; then
        xdotool windowfocus --sync "$window" key F11
    fi
    sleep "$warmup"
    before=$(cputime "$pid")
    sleep "$seconds"
    after=$(cputime "$pid")
    kill "$pid" 2>/dev/null || :
    wait "$pid" 2>/dev/null || :
    awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.2f\n", 100 * (a - b) / 1e9 / s }'
}

# min / median / max of the numbers on stdin.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%5.2f / %5.2f / %5.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

missed=0
# screen, window (or "full"), the ratio's target (- for none)
for config in "1024x768 640x480 -" "2560x1600 1920x1440 1.5" "1920x1080 full 1.2" "3840x2160 full -"; do
    set -- $config
    screen=$1
    size=$2
    target=$3
    full=no
    [ "$size" = full ] && full=yes
    start_xvfb "$screen"
    : >"$work/reference.cpu"
    : >"$work/duorace.cpu"
    : >"$work/solorace.cpu"
    for _ in $(seq "$rounds"); do
        for name in reference duorace solorace; do
            measure "$name" "$full" "$size" >>"$work/$name.cpu"
        done
    done
    stop_xvfb
    if [ "$full" = yes ]; then label="full screen $screen"; else label="window $size"; fi
    echo "$label (per cent of a core, min / median / max of $rounds rounds of ${seconds} s)"
    ref=$(median <"$work/reference.cpu")
    for name in reference duorace solorace; do
        line=$(printf '  %-10s %s' "$name" "$(spread <"$work/$name.cpu")")
        if [ "$name" != reference ]; then
            m=$(median <"$work/$name.cpu")
            ratio=$(awk -v m="$m" -v r="$ref" 'BEGIN { printf "%.2f", m / r }')
            line="$line   ${ratio}x the reference"
            if [ "$target" != - ]; then
                if awk -v x="$ratio" -v t="$target" 'BEGIN { exit !(x <= t) }'; then
                    line="$line [<= ${target}x] met"
                else
                    line="$line [<= ${target}x] MISSED"
                    missed=1
                fi
            fi
        fi
        echo "$line"
    done
done
if [ "$missed" = 0 ]; then echo "every window target met"; else echo "some window target MISSED"; fi
