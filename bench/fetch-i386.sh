#!/usr/bin/env bash
# Fetches Debian's i386 builds of the given packages and unpacks them into a
# folder, for the benchmarks that compare the engine with a 32-bit peer
# program. The packages are not installed: their i386 builds cannot stand
# beside the machine's 64-bit ones, and the benchmarks run them from the
# folder with LD_LIBRARY_PATH pointing at its usr/lib/i386-linux-gnu.
#
#   bench/fetch-i386.sh DIR PACKAGE...
#
# Each PACKAGE is a plain name (lua5.4, libogg0); ":i386" is added. The .deb
# files are kept in DIR/debs. Needs the i386 architecture enabled
# (scripts/deps.sh does that); apt's package lists are refreshed once when a
# download fails with the lists as they are.
set -euo pipefail

die() { echo "bench/fetch-i386.sh: $*" >&2; exit 1; }

[ $# -ge 2 ] || die "usage: bench/fetch-i386.sh DIR PACKAGE..."
dir=$1
shift
dpkg --print-foreign-architectures | grep -qx i386 \
  || die "the i386 architecture is not enabled (scripts/deps.sh adds it)"

pkgs=()
for name in "$@"; do pkgs+=("$name:i386"); done
echo "fetching Debian's i386 $* ..."
mkdir -p "$dir/debs"
(cd "$dir/debs" &&
  { apt-get download "${pkgs[@]}" >/dev/null 2>&1 ||
    { apt-get update >/dev/null && apt-get download "${pkgs[@]}" >/dev/null; }; }) \
  || die "could not download ${pkgs[*]}"
for deb in "$dir"/debs/*.deb; do dpkg -x "$deb" "$dir"; done
