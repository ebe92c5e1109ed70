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
# rounds) and the games' medians as multiples of the reference's; for 1920 x 1440 and full
# screen the target is at most 1.5 times the reference. Needs Xvfb and xdotool.
set -eu

build=$(cd "${1:?usage: window_cost.sh BUILD_DIR [SECONDS] [ROUNDS]}" && pwd)
seconds=${2:-5}
rounds=${3:-3}
warmup=1.5
target=1.5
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
ticks=$(getconf CLK_TCK)

# The processor time (user + system) of a process in clock ticks.
cputime() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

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
    awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.1f\n", 100 * (a - b) / t / s }'
}

# min / median / max of the numbers on stdin.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%5.1f / %5.1f / %5.1f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

missed=0
# screen, window (or "full"), whether the ratio has a target
for config in "1024x768 640x480 no" "2560x1600 1920x1440 yes" "1920x1080 full yes" "3840x2160 full no"; do
    set -- $config
    screen=$1
    size=$2
    hasTarget=$3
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
            if [ "$hasTarget" = yes ]; then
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
