#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a player gets it: built with dpkg-buildpackage from the source tree's
# files (or the .deb named by DUORACE_DEB), checked with lintian, desktop-file-validate and
# appstreamcli, installed with apt, raced from an empty folder on the installed data, an F12
# picture taken in its window under Xvfb, and purged leaving no file of the package behind.
# With a built browser edition (WEB_SITE, build-web/site) the package holds it, and the
# installed host serves it from the data folder to a browser.
# Usage: debian_package_test.sh SOURCE_DIR BUILT_DUORACE BUILT_GAMEDATA [WEB_SITE]
# Exit code 77 (skipped, with the reason) where it cannot run: not root, no apt, or a duorace
# package already installed on the machine (the test would remove it).
set -eu
src=$1
built=$2
gamedata=$3
site=${4:-}

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
for tool in apt-get dpkg-deb Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (sh scripts/deps.sh test installs it)"
done
# One run at a time on a machine (several build folders may run their suites at once), and
# apt waits for another apt to finish.
if command -v flock >/dev/null 2>&1; then
  exec 9>/run/lock/duorace-debian-package-test.lock
  flock -w 400 9 || skip "another run of this test kept the machine's package lock for 400 s"
fi
apt_wait="-o DPkg::Lock::Timeout=300"
if dpkg-query -W -f='${Status}' duorace 2>/dev/null | grep -q "ok installed"; then
  skip "a duorace package is installed on this machine; the test would remove it"
fi

tmp=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' duorace 2>/dev/null | grep -q "ok installed"; then
    apt-get purge -y -qq $apt_wait duorace >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The package.
deb=${DUORACE_DEB:-}
if [ -z "$deb" ]; then
  for tool in git dpkg-buildpackage dh; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (sh scripts/deps.sh test installs it)"
  done
  # The source tree's own files (tracked or new, not ignored), as a clean clone holds them.
  mkdir "$tmp/src"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$tmp/src"
  # The browser edition as scripts/web.sh leaves it, which debian/rules installs when present.
  if [ -n "$site" ] && [ -f "$site/index.html" ]; then
    mkdir -p "$tmp/src/build-web"
    cp -r "$site" "$tmp/src/build-web/site"
  fi
  # The unit tests run in the suite already: nocheck keeps the package build short.
  if ! (cd "$tmp/src" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
        dpkg-buildpackage -us -uc -b >"$tmp/build.log" 2>&1); then
    tail -40 "$tmp/build.log"
    fail "dpkg-buildpackage failed"
  fi
  deb=$(ls "$tmp"/duorace_*.deb)
fi
echo "package: $deb"

if command -v lintian >/dev/null 2>&1; then
  lintian --pedantic "$deb" >"$tmp/lintian.txt" 2>/dev/null || true
  if grep -E '^(E|W):' "$tmp/lintian.txt"; then fail "lintian reports errors or warnings"; fi
fi
mkdir "$tmp/contents"
dpkg-deb -x "$deb" "$tmp/contents"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$tmp"/contents/usr/share/applications/*.desktop || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  # --no-net: the home page and screenshots are not fetched here.
  appstreamcli validate --pedantic --no-net "$tmp"/contents/usr/share/metainfo/*.xml >"$tmp/appstream.txt" 2>&1 ||
    { cat "$tmp/appstream.txt"; fail "appstreamcli validate"; }
fi

case "$deb" in /*) ;; *) deb="$(pwd)/$deb" ;; esac
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $apt_wait --no-install-recommends "$deb" >"$tmp/apt.log" 2>&1 ||
  { cat "$tmp/apt.log"; fail "apt-get install"; }
dpkg-query -L duorace >"$tmp/files"

# The relay: installed with its service, which is not enabled, and a system user of its own.
grep -qx /usr/games/duorace-relay "$tmp/files" || fail "no duorace-relay in the package"
grep -qx /lib/systemd/system/duorace-relay.service "$tmp/files" || fail "no duorace-relay.service"
[ ! -e /etc/systemd/system/multi-user.target.wants/duorace-relay.service ] || fail "the relay's service is enabled"
getent passwd duorace-relay >/dev/null || fail "no duorace-relay user"
/usr/games/duorace-relay --version | grep -q "^duorace-relay " || fail "the installed relay does not run"

# The browser edition in the package, and the installed host serving it from there (found on
# the data path, no --site): the page and the track editor, to a browser on this machine.
if [ -n "$site" ] && [ -f "$site/index.html" ]; then
  for page in index.html editor.html tracks.js duorace.wasm; do
    grep -q "/site/$page\$" "$tmp/files" || fail "no site/$page in the package"
  done
  mkdir -p "$tmp/hosting"
  printf 'demo 1\nseeds 11 22\nanswer 2\nanswer n\nanswer zakl\nanswer 0\nanswer s\nkeys 400 27\n' >"$tmp/host.demo"
  (cd "$tmp/hosting" && HOME="$tmp/home" exec /usr/games/duorace --host 0 --headless --replay "$tmp/host.demo" \
    >"$tmp/host.out" 2>"$tmp/host.err") &
  game=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$tmp/host.err" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$tmp/host.err"; fail "the installed host named no port"; }
  for page in "" editor.html; do
    python3 -c 'import sys, urllib.request
body = urllib.request.urlopen(sys.argv[1], timeout=10).read()
sys.exit(0 if b"<html" in body.lower() else 1)' "http://127.0.0.1:$port/$page" ||
      { cat "$tmp/host.err"; fail "the installed host did not serve /$page"; }
  done
  grep -q "page is missing" "$tmp/host.err" && fail "the installed host says the page is missing"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=""
fi

# A race with no player on the shipped track zakl, from an empty folder and a fresh home: the
# data is found in /usr/share/games/duorace, and the race is the built program's.
mkdir -p "$tmp/run" "$tmp/home"
printf 'demo 1\nseeds 11 22\nanswer 0\nanswer n\nanswer zakl\nanswer 0\nanswer s\nkeys 400 27\n' >"$tmp/race.demo"
(cd "$tmp/run" && HOME="$tmp/home" /usr/games/duorace --headless --replay "$tmp/race.demo" >"$tmp/installed.out" 2>&1) ||
  { cat "$tmp/installed.out"; fail "the installed duorace did not race"; }
(cd "$gamedata" && "$built" --headless --replay "$tmp/race.demo" >"$tmp/built.out" 2>&1) || fail "the built duorace"
cmp -s "$tmp/installed.out" "$tmp/built.out" || { diff "$tmp/built.out" "$tmp/installed.out" | head; fail "races differ"; }
grep -q "Prvni hrac" "$tmp/installed.out" || fail "no results"
[ -z "$(ls -A "$tmp/run")" ] || fail "the race wrote into the current folder: $(ls -A "$tmp/run")"

# F12 in the window on an X server of its own: the picture goes to the pictures folder.
: >"$tmp/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 150); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || skip "no Xvfb could be started"
export DISPLAY=":$(head -n 1 "$tmp/display")"
printf 'demo 1\nseeds 11 22\nanswer 0\nanswer n\nanswer zakl\nanswer 0\nanswer s\nkeys 100000 27\n' >"$tmp/long.demo"
(cd "$tmp/run" && HOME="$tmp/home" XDG_PICTURES_DIR="$tmp/home/shots" SDL_RENDER_DRIVER=software \
  exec /usr/games/duorace --replay "$tmp/long.demo" >"$tmp/window.out" 2>&1) &
game=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class duorace | head -n 1) || true
[ -n "$window" ] || { cat "$tmp/window.out"; fail "no duorace window appeared"; }
shot=""
for _ in $(seq 100); do
  xdotool windowfocus --sync "$window" key F12 2>/dev/null || true
  shot=$(ls "$tmp"/home/shots/duorace-*.png 2>/dev/null | head -n 1) || true
  [ -n "$shot" ] && break
  sleep 0.1
done
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
game=""
[ -n "$shot" ] || { ls -R "$tmp/home" "$tmp/run"; cat "$tmp/window.out"; fail "F12 left no picture in the pictures folder"; }
[ "$(head -c 4 "$shot" | od -An -tx1 | tr -d ' ')" = "89504e47" ] || fail "$shot is no PNG"
[ -z "$(ls -A "$tmp/run")" ] || fail "the window run wrote into the current folder: $(ls -A "$tmp/run")"

# Purged, the package leaves none of its files, and no folder that no other package holds.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $apt_wait duorace >"$tmp/apt.log" 2>&1 ||
  { cat "$tmp/apt.log"; fail "apt-get purge"; }
left=""
while IFS= read -r path; do
  [ "$path" = "/." ] && continue
  [ -e "$path" ] || continue
  if [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  left="$left $path"
done <"$tmp/files"
[ -z "$left" ] || fail "left after purge:$left"
echo "installed, raced, took an F12 picture and purged: fine"
