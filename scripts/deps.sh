#!/usr/bin/env bash
# Installs everything the Orvane builds need on Debian 12 and cross-builds the
# third-party libraries of the Windows target into a cache outside the clone.
#
#   scripts/deps.sh            install what is missing, build what is not built
#
# Environment:
#   ORV_DEPS_CACHE   cache root        (default: ~/.cache/orvane-deps)
#   ORV_DEPS_PREFIX  Windows prefix    (default: $ORV_DEPS_CACHE/win32-i686)
#   ORV_JOBS         parallel jobs     (default: nproc)
#
# Every step says what it does and is skipped when already done, so a second
# run with everything in place takes a moment. Packages and sources come only
# from Debian's archive.
set -euo pipefail

ORV_DEPS_CACHE=${ORV_DEPS_CACHE:-$HOME/.cache/orvane-deps}
ORV_DEPS_PREFIX=${ORV_DEPS_PREFIX:-$ORV_DEPS_CACHE/win32-i686}
ORV_JOBS=${ORV_JOBS:-$(nproc)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Bump when the way the libraries are built changes: the cache is rebuilt.
RECIPE=2

export DEBIAN_FRONTEND=noninteractive

step() { printf '[deps] %s\n' "$*"; }
die() { printf '[deps] ERROR: %s\n' "$*" >&2; exit 1; }

# --- privileges --------------------------------------------------------------
SUDO=()
need_root() {
  # $1: what for
  if [ "$(id -u)" -eq 0 ]; then return 0; fi
  if [ ${#SUDO[@]} -gt 0 ]; then return 0; fi
  if command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
    if [ ! -t 0 ] && ! sudo -n true 2>/dev/null; then
      die "need root to $1, and sudo asks for a password without a terminal. Run scripts/deps.sh once from a terminal (or as root)."
    fi
    return 0
  fi
  die "need root to $1 and sudo is not installed. Run scripts/deps.sh as root once."
}
as_root() { "${SUDO[@]}" "$@"; }

APT_UPDATED=0
apt_update() {
  if [ "$APT_UPDATED" -eq 0 ]; then
    step "apt-get update"
    as_root apt-get update -q -o Dpkg::Use-Pty=0 >/dev/null || die "apt-get update failed"
    APT_UPDATED=1
  fi
}

# --- 1. i386 architecture ------------------------------------------------------
if dpkg --print-foreign-architectures | grep -qx i386; then
  step "i386 architecture: present"
else
  need_root "add the i386 architecture"
  step "adding the i386 architecture"
  as_root dpkg --add-architecture i386
  APT_UPDATED=0
  apt_update
fi

# --- 2. packages ---------------------------------------------------------------
PACKAGES=(
  build-essential cmake dpkg-dev pkg-config make
  g++-mingw-w64-i686-posix g++-mingw-w64-i686 nasm
  wine wine32:i386 wine64 xvfb xdotool imagemagick
  locales fonts-ipafont-gothic fonts-ipafont-mincho
  g++-multilib googletest lua5.4
  libpng-dev:i386 libjpeg62-turbo-dev:i386 libvorbis-dev:i386 libogg-dev:i386
  zlib1g-dev:i386 libpixman-1-dev:i386
  xz-utils bzip2 sox x11-utils python3
  ninja-build python3-venv libglib2.0-dev zlib1g-dev libpixman-1-dev
  clang libclang-rt-14-dev libpng-dev libjpeg62-turbo-dev libvorbis-dev
  # Movies: Wine's DirectShow decodes through the 32-bit GStreamer (AVI
  # demuxer and Motion JPEG in -good, Ogg and Theora in -base, the video
  # sink in -x); the movie tests make their movies with ffmpeg.
  gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 gstreamer1.0-x:i386 ffmpeg
)
installed=$(dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n' 2>/dev/null \
  | awk '$2 == "ii" { print $1 }')
native=$(dpkg --print-architecture)
missing=()
for p in "${PACKAGES[@]}"; do
  case $p in
    *:*) grep -qxF "$p" <<<"$installed" || missing+=("$p") ;;
    *)   grep -qxF -e "$p:$native" -e "$p:all" <<<"$installed" || missing+=("$p") ;;
  esac
done
if [ ${#missing[@]} -eq 0 ]; then
  step "packages: all ${#PACKAGES[@]} installed"
else
  need_root "install packages: ${missing[*]}"
  step "installing ${missing[*]}"
  apt_update
  as_root apt-get install -y -q -o Dpkg::Use-Pty=0 "${missing[@]}" \
    || die "apt-get install failed for: ${missing[*]}"
fi

# --- 3. Japanese locale (Wine derives the ANSI code page 932 from it) ---------
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  step "locale ja_JP.UTF-8: present"
else
  need_root "generate the ja_JP.UTF-8 locale"
  step "generating locale ja_JP.UTF-8"
  if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi

# --- 4. running 32-bit x86 programs ------------------------------------------
# The host build's tests are 32-bit Linux programs and Wine runs 32-bit
# Windows programs. Some machines cannot execute 32-bit x86 code at all (the
# kernel or the hypervisor has IA-32 emulation turned off). There every i386
# program runs through the static qemu-i386 of qemu-user 10, which is fetched
# into the cache from the bookworm-backports suite of the archive the machine
# already uses, without changing the machine's apt sources; cmake/i386-run.sh
# then registers it in a private binfmt_misc of a user namespace. The result
# goes to $ORV_DEPS_CACHE/i386-mode ("native" or "qemu").
mkdir -p "$ORV_DEPS_CACHE"
# One run at a time per cache (several clones may share it).
exec 9>"$ORV_DEPS_CACHE/.lock"
if ! flock -n 9; then
  step "waiting for another deps run on $ORV_DEPS_CACHE"
  flock 9
fi

# Builds an i386 probe program into $1.
make_i386_probe() {
  printf 'int main(void){return 0;}\n' | gcc -m32 -x c - -o "$1" 2>/dev/null
}
# True when the kernel itself runs i386 code: the probe runs and no
# machine-wide binfmt_misc entry hands i386 programs to an emulator (an old
# qemu registered there would run simple programs but not Wine).
i386_native() {
  local probe rc=0 f
  for f in /proc/sys/fs/binfmt_misc/*; do
    [ -f "$f" ] || continue
    if head -n1 "$f" 2>/dev/null | grep -qx enabled \
       && grep -q '^magic 7f454c46010101000000000000000000020003' "$f" 2>/dev/null; then
      return 1
    fi
  done
  probe=$(mktemp /tmp/orv-i386-probe.XXXXXX)
  make_i386_probe "$probe" || { rm -f "$probe"; die "gcc -m32 cannot build a 32-bit program (is g++-multilib installed?)"; }
  "$probe" 2>/dev/null || rc=$?
  rm -f "$probe"
  return $rc
}

# archive_uri, private_apt_init and private_apt: packages of another suite of
# the machine's own archive, the machine's apt sources unchanged.
. "$here/private-apt.sh"

QEMU_DIR=$ORV_DEPS_CACHE/qemu
QEMU_SUITE=bookworm-backports
fetch_qemu() {
  local work uri deb
  work=$(mktemp -d /tmp/orv-qemu.XXXXXX)
  uri=$(archive_uri)
  step "fetching qemu-user from $QEMU_SUITE (private apt configuration, the machine's sources unchanged)"
  private_apt_init "$work" deb "$QEMU_SUITE" "$uri"
  private_apt "$work" download -q "qemu-user/$QEMU_SUITE" >"$work/log" 2>&1 \
    || { cat "$work/log" >&2; rm -rf "$work"; die "could not download qemu-user from $QEMU_SUITE"; }
  deb=$(ls "$work"/qemu-user_*.deb | head -n1)
  dpkg-deb -x "$deb" "$work/x" || { rm -rf "$work"; die "could not unpack $deb"; }
  rm -rf "$QEMU_DIR"
  mkdir -p "$QEMU_DIR"
  cp "$work/x/usr/bin/qemu-i386" "$QEMU_DIR/qemu-i386"
  basename "$deb" >"$QEMU_DIR/package"
  rm -rf "$work"
  "$QEMU_DIR/qemu-i386" --version | head -n1 | grep -q 'version 1[0-9]' \
    || die "$QEMU_DIR/qemu-i386 is not qemu 10 or later"
}

if i386_native; then
  echo native >"$ORV_DEPS_CACHE/i386-mode"
  step "32-bit programs: run natively"
else
  [ -x "$QEMU_DIR/qemu-i386" ] || fetch_qemu
  echo qemu >"$ORV_DEPS_CACHE/i386-mode"
  probe=$(mktemp /tmp/orv-i386-probe.XXXXXX)
  make_i386_probe "$probe" || die "gcc -m32 cannot build a 32-bit program (is g++-multilib installed?)"
  "$here/../cmake/i386-run.sh" "$probe" \
    || { rm -f "$probe"; die "32-bit programs cannot run even through $QEMU_DIR/qemu-i386 (see the message above)"; }
  rm -f "$probe"
  step "32-bit programs: run through $($QEMU_DIR/qemu-i386 --version | head -n1) in a private binfmt_misc"
fi

# --- 5. cross-built libraries for the Windows targets --------------------------
# The engine's target (i686). Names are Debian source packages.
LIBS=(zlib libpng1.6 libjpeg-turbo libogg libvorbis)
SRC_DIR=$ORV_DEPS_CACHE/src
mkdir -p "$ORV_DEPS_CACHE" "$SRC_DIR"


# Source packages need a deb-src entry for the archive the system uses.
ensure_deb_src() {
  if apt-get source --print-uris zlib 2>/dev/null | grep -q "^'"; then
    return 0
  fi
  need_root "add a deb-src entry and run apt-get update"
  local uri suite
  uri=$(archive_uri)
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$suite" ] || die "cannot tell the Debian release (VERSION_CODENAME in /etc/os-release)"
  step "adding deb-src $uri $suite main (/etc/apt/sources.list.d/orvane-src.sources)"
  as_root tee /etc/apt/sources.list.d/orvane-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  APT_UPDATED=0
  apt_update
}

# Unpacks the Debian source package $1 (downloading it once) into a fresh
# tree whose path is left in $TREE.
TREE=
source_tree() {
  local pkg=$1 dsc
  dsc=$(ls "$SRC_DIR/$pkg"/*.dsc 2>/dev/null | head -n1 || true)
  if [ -z "$dsc" ]; then
    ensure_deb_src
    step "downloading source package $pkg"
    mkdir -p "$SRC_DIR/$pkg"
    (cd "$SRC_DIR/$pkg" && apt-get source -q --download-only "$pkg" 2>&1 \
       | grep -v -e 'unsandboxed as root' -e '^Reading package lists' -e '^Download complete' \
           -e '^NOTICE:' -e 'packaging is maintained' -e '^Please use:' -e '^git clone' \
           -e 'to retrieve the latest' -e '^https://' || true) \
      || die "apt-get source $pkg failed"
    dsc=$(ls "$SRC_DIR/$pkg"/*.dsc | head -n1)
  fi
  TREE=$ORV_DEPS_CACHE/build/$pkg
  rm -rf "$TREE"
  mkdir -p "$ORV_DEPS_CACHE/build"
  dpkg-source --no-check -x "$dsc" "$TREE" >/dev/null 2>&1 || die "unpacking $dsc failed"
}

# Set by build_target for the target being built.
HOST= CPU= P= CC_WIN= CXX_WIN= STAMPS=
# The engine's own flags: SSE2 floating point (the Vorbis decoder is mostly
# floating-point code).
WIN_CFLAGS="-O2 -msse2 -mfpmath=sse"
WIN_ENV=()
stamp_of() { echo "$STAMPS/$1.r$RECIPE"; }

autotools_build() {
  # $1 tree, rest: extra configure arguments
  local tree=$1; shift
  (cd "$tree" && env "${WIN_ENV[@]}" ./configure -q --host=$HOST --prefix="$P" \
      --disable-shared --enable-static "$@" \
    && make -s -j"$ORV_JOBS" && make -s install) >"$tree.log" 2>&1 \
    || { tail -n 40 "$tree.log" >&2; die "build failed, log: $tree.log"; }
}

build_zlib() {
  source_tree zlib; local t=$TREE
  # zlib's own configure; its CMake build needs the win32/ folder that the
  # Debian tarball lacks.
  (cd "$t" && env CC=$CC_WIN AR=$HOST-ar RANLIB=$HOST-ranlib CHOST=$HOST CFLAGS="$WIN_CFLAGS" \
      ./configure --static --prefix="$P" && make -s -j"$ORV_JOBS" libz.a && make -s install) \
    >"$t.log" 2>&1 || { tail -n 40 "$t.log" >&2; die "zlib build failed, log: $t.log"; }
}

build_libpng1.6() {
  source_tree libpng1.6; local t=$TREE
  autotools_build "$t" --with-zlib-prefix="$P"
}

build_libjpeg-turbo() {
  source_tree libjpeg-turbo; local t=$TREE
  local tc=$t/orv-toolchain.cmake
  cat >"$tc" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $CPU)
set(CMAKE_C_COMPILER $CC_WIN)
set(CMAKE_CXX_COMPILER $CXX_WIN)
set(CMAKE_RC_COMPILER $HOST-windres)
set(CMAKE_FIND_ROOT_PATH $P /usr/$HOST)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
EOF
  (cmake -S "$t" -B "$t/_build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$tc" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DCMAKE_C_FLAGS="$WIN_CFLAGS" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
      -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm \
    && cmake --build "$t/_build" -j"$ORV_JOBS" && cmake --install "$t/_build") \
    >"$t.log" 2>&1 || { tail -n 40 "$t.log" >&2; die "libjpeg-turbo build failed, log: $t.log"; }
  grep -q 'WITH_SIMD = 1' "$t.log" || die "libjpeg-turbo was built without SIMD (is nasm installed?)"
}

build_libogg() {
  source_tree libogg; local t=$TREE
  autotools_build "$t"
}

build_libvorbis() {
  source_tree libvorbis; local t=$TREE
  autotools_build "$t" --with-ogg="$P" --disable-docs --disable-examples --disable-oggtest
}

# build_target NAME HOST CPU PREFIX: builds the libraries not yet built for
# one MinGW target into PREFIX.
build_target() {
  local name=$1 l start todo=()
  HOST=$2 CPU=$3 P=$4
  CC_WIN=$HOST-gcc-posix
  CXX_WIN=$HOST-g++-posix
  STAMPS=$P/.stamps
  mkdir -p "$STAMPS" "$P/include" "$P/lib"
  for l in "${LIBS[@]}"; do
    [ -f "$(stamp_of "$l")" ] || todo+=("$l")
  done
  if [ ${#todo[@]} -eq 0 ]; then
    step "$name libraries: all built in $P"
    return 0
  fi
  step "$name libraries to build: ${todo[*]} (prefix $P)"
  WIN_ENV=(CC=$CC_WIN CXX=$CXX_WIN AR=$HOST-ar RANLIB=$HOST-ranlib
    CFLAGS="$WIN_CFLAGS" CPPFLAGS="-I$P/include" LDFLAGS="-L$P/lib"
    PKG_CONFIG_LIBDIR="$P/lib/pkgconfig" PKG_CONFIG_PATH=)
  for l in "${todo[@]}"; do
    step "building $l for $HOST"
    start=$SECONDS
    "build_$l"
    touch "$(stamp_of "$l")"
    step "built $l ($((SECONDS - start)) s)"
  done
  rm -rf "$ORV_DEPS_CACHE/build"
  step "$name libraries ready in $P"
}

build_target win32 i686-w64-mingw32 x86 "$ORV_DEPS_PREFIX"
