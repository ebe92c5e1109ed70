#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything, prepares the game data and starts duorace (or the program named as the
# first argument, e.g. solorace) in the data folder. Further arguments go to the program.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/deps.sh" play
program=duorace
case "${1:-}" in
  duorace|solorace) program=$1; shift ;;
esac
# The release preset (CMakePresets.json) builds in build/.
(cd "$top" && cmake --preset release >/dev/null && cmake --build --preset release)
cd "$top/build/gamedata"
exec "$top/build/programs/$program" "$@"
