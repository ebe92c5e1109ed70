#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build needs (as root), or prints the apt-get line and stops.
# Usage: scripts/deps.sh play|web|windows|test (web: the browser edition; windows: the Windows
# edition; test: everything)
set -eu
packages="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev console-setup-linux libenet-dev libwebsockets-dev"
# Debian's emscripten and binaryen build the browser edition; dpkg-dev unpacks the Debian
# source packages of zlib and libpng it is built with.
web="emscripten binaryen dpkg-dev"
# Debian's mingw-w64 builds the Windows edition and zip packs it; Wine (wine, wine64) runs it
# in the tests, which read the zip with unzip.
windows="g++-mingw-w64-x86-64 dpkg-dev zip"
case "${1:-play}" in
  web) packages="$packages $web" ;;
  windows) packages="$packages $windows" ;;
  test) packages="$packages libgtest-dev libbenchmark-dev xvfb xauth xdotool clang clang-format clang-tidy libclang-rt-dev man-db $web $windows wine wine64 unzip chromium build-essential debhelper fakeroot lintian appstream desktop-file-utils git nginx ssl-cert openssl" ;;
esac
# nginx, ssl-cert and openssl: the relay behind TLS, on loopback with a certificate of its own.
# xwd reads the window back in the tests that type into it with xdotool.
[ "${1:-play}" = test ] && packages="$packages x11-apps"
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them as root with:" >&2
  echo "  apt-get install -y$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq $missing
