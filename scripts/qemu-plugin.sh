#!/usr/bin/env bash
# Builds a dynamically linked qemu-i386 that loads TCG plugins, and qemu's
# instruction-counting plugin (libinsn.so), into the dependency cache. The
# benchmarks use them to count the guest instructions a 32-bit program
# executes: a measure that does not depend on the speed of the emulating
# machine, unlike wall time under emulation.
#
#   scripts/qemu-plugin.sh          build what is missing (a second run is a no-op)
#   scripts/qemu-plugin.sh --check  exit 0 when the build is in place, 1 otherwise
#
# Result (ORV_DEPS_CACHE defaults to ~/.cache/orvane-deps):
#   $ORV_DEPS_CACHE/qemu-plugin/bin/qemu-i386
#   $ORV_DEPS_CACHE/qemu-plugin/lib/libinsn.so
#   $ORV_DEPS_CACHE/qemu-plugin/stamp          what was built, from which source
#
# No Debian package ships the plugins, and the static qemu-i386 that the tests
# use cannot load any. The source is the upstream tarball of Debian's qemu
# source package of the version the tests' qemu-user came from (from
# $ORV_DEPS_CACHE/qemu/package; otherwise the current one in
# bookworm-backports), fetched with a private apt configuration that takes the
# archive address from the machine's own apt sources. Only the orig tarball
# is fetched: the archive does not always carry the Debian part of a
# backported version, and the emulator's instruction semantics come from the
# upstream code. When Python cannot import a Meson of 1.5 or later (qemu's
# minimum; bookworm has 1.0) or pycotap, bookworm-backports' meson and
# python3-pycotap packages are fetched the same way and unpacked beside the
# build; nothing is installed.
#
# Needs (Debian packages): build-essential pkg-config ninja-build python3
# python3-venv libglib2.0-dev zlib1g-dev xz-utils (and g++-multilib for the
# final check). Environment: ORV_DEPS_CACHE, ORV_JOBS (default 4, at most
# 4), ORV_QEMU_PLUGIN_SUITE (default bookworm-backports).
set -euo pipefail

ORV_DEPS_CACHE=${ORV_DEPS_CACHE:-$HOME/.cache/orvane-deps}
jobs=${ORV_JOBS:-4}
[ "$jobs" -le 4 ] 2>/dev/null || jobs=4
suite=${ORV_QEMU_PLUGIN_SUITE:-bookworm-backports}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$ORV_DEPS_CACHE/qemu-plugin
# Bump when the way qemu is configured or built changes: the cache is rebuilt.
RECIPE=1

step() { printf '[qemu-plugin] %s\n' "$*"; }
die() { printf '[qemu-plugin] ERROR: %s\n' "$*" >&2; exit 1; }

. "$here/private-apt.sh"

# The Debian version of the qemu-user package the static qemu-i386 came from
# ("1:10.0.2+ds-2+deb13u1~bpo12+1"), or nothing when there is none.
wanted_version() {
  local f=$ORV_DEPS_CACHE/qemu/package name
  [ -s "$f" ] || return 0
  name=$(cat "$f")                       # qemu-user_1%3a10.0.2+..._amd64.deb
  name=${name#qemu-user_}
  name=${name%_*.deb}
  printf '%s\n' "${name//%3a/:}"
}

# The stamp line a finished build with source version $1 writes.
stamp_line() { printf 'recipe %s qemu %s\n' "$RECIPE" "$1"; }

# True when the build in $out is complete and, when a version is wanted, of
# that version.
in_place() {
  local want
  [ -x "$out/bin/qemu-i386" ] && [ -f "$out/lib/libinsn.so" ] && [ -s "$out/stamp" ] || return 1
  want=$(wanted_version)
  if [ -n "$want" ]; then
    [ "$(cat "$out/stamp")" = "$(stamp_line "$want")" ]
  else
    grep -q "^recipe $RECIPE " "$out/stamp"
  fi
}

if [ "${1:-}" = --check ]; then
  in_place
  exit
fi
[ $# -eq 0 ] || die "usage: scripts/qemu-plugin.sh [--check]"

mkdir -p "$ORV_DEPS_CACHE"
# One build at a time per cache. A lock file of its own, so that scripts/deps.sh
# can call this while it holds its own lock.
exec 8>"$ORV_DEPS_CACHE/.qemu-plugin.lock"
if ! flock -n 8; then
  step "waiting for another build into $out"
  flock 8
fi
if in_place; then
  step "present: $out ($(cat "$out/stamp"))"
  exit 0
fi

missing=()
# Debian's Python, whose packages the fetched ones below are made for.
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3 || echo python3)
for tool in gcc pkg-config ninja "$py" xz; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
pkg-config --exists glib-2.0 2>/dev/null || missing+=("glib-2.0 (libglib2.0-dev)")
pkg-config --exists zlib 2>/dev/null || missing+=("zlib (zlib1g-dev)")
"$py" -c 'import venv, ensurepip' 2>/dev/null || missing+=("python3-venv")
[ ${#missing[@]} -eq 0 ] \
  || die "missing: ${missing[*]}. Install build-essential pkg-config ninja-build python3 python3-venv libglib2.0-dev zlib1g-dev xz-utils (scripts/deps.sh does)."

work=$(mktemp -d /tmp/orv-qemu-plugin.XXXXXX)
trap 'rm -rf "$work"' EXIT
uri=$(archive_uri)
version=$(wanted_version)

step "fetching the qemu source ${version:-of $suite} (private apt configuration, the machine's sources unchanged)"
private_apt_init "$work/src-apt" deb-src "$suite" "$uri"
if [ -n "$version" ]; then pkgref="qemu=$version"; else pkgref="qemu/$suite"; fi
private_apt "$work/src-apt" source -q --download-only --tar-only "$pkgref" >"$work/fetch.log" 2>&1 \
  || { cat "$work/fetch.log" >&2
       die "could not download the source of $pkgref from $suite (when the archive no longer has the version of the cached qemu-user, remove $ORV_DEPS_CACHE/qemu and run scripts/deps.sh to fetch the current one)"; }
tarball=$(ls "$work"/src-apt/qemu_*.orig.tar.* 2>/dev/null | head -n1)
[ -n "$tarball" ] || die "no orig tarball among the files of $pkgref"
if [ -z "$version" ]; then
  version=$(awk '/^Package: / { p = ($2 == "qemu") } p && /^Version: / { print $2; exit }' \
              "$work"/src-apt/state/lists/*_Sources)
fi
step "unpacking $(basename "$tarball")"
mkdir -p "$work/src"
tar -xf "$tarball" -C "$work/src" --strip-components=1

# Python packages of qemu's configure: Meson 1.5 or later and pycotap. It
# makes a virtual environment that sees the system's packages and PYTHONPATH.
py_deps_ok() {
  "$py" - <<'PY' 2>/dev/null
import sys
import pycotap
from mesonbuild import coredata
v = tuple(int(x) for x in coredata.version.split(".")[:2])
sys.exit(0 if v >= (1, 5) else 1)
PY
}
if ! py_deps_ok; then
  step "fetching meson and python3-pycotap from $suite (Python lacks Meson 1.5 or pycotap)"
  private_apt_init "$work/deb-apt" deb "$suite" "$uri"
  private_apt "$work/deb-apt" download -q "meson/$suite" "python3-pycotap/$suite" >"$work/py.log" 2>&1 \
    || { cat "$work/py.log" >&2; die "could not download meson and python3-pycotap from $suite"; }
  for deb in "$work"/deb-apt/*.deb; do dpkg-deb -x "$deb" "$work/py"; done
  export PYTHONPATH="$work/py/usr/lib/python3/dist-packages${PYTHONPATH:+:$PYTHONPATH}"
  py_deps_ok || die "the meson of $suite is older than 1.5, or pycotap does not import"
fi

step "configuring qemu $version (i386-linux-user, plugins)"
mkdir -p "$work/build"
(cd "$work/build" && "$work/src/configure" --prefix="$out" --python="$py" \
    --target-list=i386-linux-user --enable-plugins \
    --disable-system --disable-tools --disable-docs --disable-download \
    --without-default-features --disable-install-blobs --disable-werror --disable-debug-info) >"$work/configure.log" 2>&1 \
  || { tail -n 40 "$work/configure.log" >&2; die "qemu's configure failed (log above)"; }

step "building qemu-i386 and the plugins with $jobs jobs"
ninja -C "$work/build" -j "$jobs" qemu-i386 test-plugins >"$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log" >&2; die "the qemu build failed (log above)"; }

rm -rf "$out"
mkdir -p "$out/bin" "$out/lib"
cp "$work/build/qemu-i386" "$out/bin/qemu-i386"
cp "$work/build/tests/tcg/plugins/libinsn.so" "$out/lib/libinsn.so"

# Check: the plugin loads and counts the instructions of a small i386 program.
probe=$work/probe
if printf 'int main(void){return 0;}\n' | gcc -m32 -x c - -o "$probe" 2>/dev/null; then
  "$out/bin/qemu-i386" -plugin "$out/lib/libinsn.so,inline=on" -d plugin -D "$work/probe.log" "$probe" \
    || { rm -rf "$out"; die "$out/bin/qemu-i386 cannot run an i386 program with the insn plugin"; }
  grep -Eq '^total insns: [1-9][0-9]*$' "$work/probe.log" \
    || { cat "$work/probe.log" >&2; rm -rf "$out"; die "the insn plugin printed no instruction count"; }
else
  step "note: gcc -m32 is not available; the plugin was not tried on a program"
fi
stamp_line "$version" >"$out/stamp"
step "built: $out/bin/qemu-i386 ($("$out/bin/qemu-i386" --version | head -n1)), $out/lib/libinsn.so"
