# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that unpack Debian's source packages; needs $dest and $work.
# fetch SOURCE-PACKAGE BINARY-PACKAGE NAME unpacks into $dest/NAME the installed binary's
# version first, then every version apt knows, newest first (a mirror may lack one of them),
# then those of Debian's later releases (a private apt list under $dest/apt, the machine's own
# lists untouched); each package taken is added to $dest/VERSIONS.new with its version.

# Debian's later releases, as deb-src lines of the archive the machine already uses.
later_apt() {
  [ -d "$dest/apt" ] && return 0
  mkdir -p "$dest/apt/lists/partial"
  for suite in trixie sid; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main"
  done >"$dest/apt/sources.list"
  apt-get $(later_opts) update -qq >/dev/null 2>&1 || true
}
later_opts() {
  echo "-o Dir::Etc::SourceList=$dest/apt/sources.list -o Dir::Etc::SourceParts=/nonexistent" \
    "-o Dir::State::Lists=$dest/apt/lists"
}

# try SOURCE-PACKAGE NAME APT-OPTIONS VERSION...: the first version apt can download.
try() {
  src=$1 name=$2 opts=$3
  shift 3
  for v in "$@"; do
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    # shellcheck disable=SC2086
    if (cd "$work/$name" && apt-get $opts source -qq --download-only "$src=$v" >/dev/null 2>&1); then
      dpkg-source -q -x --no-check "$work/$name"/*.dsc "$work/$name/tree" >/dev/null
      rm -rf "${dest:?}/$name"
      mv "$work/$name/tree" "$dest/$name"
      echo "$src $v" >>"$dest/VERSIONS.new"
      return 0
    fi
  done
  return 1
}

fetch() {
  installed=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  versions=$(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u -r -V)
  # shellcheck disable=SC2086
  try "$1" "$3" "" $installed $versions && return 0
  later_apt
  # shellcheck disable=SC2046
  later=$(apt-cache $(later_opts) showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u -V)
  # shellcheck disable=SC2046,SC2086
  try "$1" "$3" "$(later_opts)" $later && return 0
  echo "cannot fetch the Debian source package $1" >&2
  exit 1
}
