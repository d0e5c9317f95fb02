#!/usr/bin/env bash
# Installs everything the Orvane builds need on Debian 12 and cross-builds the
# third-party libraries of the Windows target into a cache outside the clone.
#
#   scripts/deps.sh            install what is missing, build what is not built
#
# Environment:
#   ORV_DEPS_CACHE   cache root        (default: ~/.cache/orvane-deps)
#   ORV_DEPS_PREFIX  Windows prefix    (default: $ORV_DEPS_CACHE/win32-i686)
#   ORV_DEPS_PREFIX64  prefix of the x86-64 check build
#                                      (default: $ORV_DEPS_CACHE/win64-x86_64)
#   ORV_JOBS         parallel jobs     (default: nproc)
#
# Every step says what it does and is skipped when already done, so a second
# run with everything in place takes a moment. Packages and sources come only
# from Debian's archive.
set -euo pipefail

ORV_DEPS_CACHE=${ORV_DEPS_CACHE:-$HOME/.cache/orvane-deps}
ORV_DEPS_PREFIX=${ORV_DEPS_PREFIX:-$ORV_DEPS_CACHE/win32-i686}
ORV_DEPS_PREFIX64=${ORV_DEPS_PREFIX64:-$ORV_DEPS_CACHE/win64-x86_64}
ORV_JOBS=${ORV_JOBS:-$(nproc)}
# Bump when the way the libraries are built changes: the cache is rebuilt.
RECIPE=1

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
  g++-mingw-w64-x86-64-posix
  wine wine32:i386 wine64 xvfb xdotool imagemagick
  locales fonts-ipafont-gothic fonts-ipafont-mincho
  g++-multilib googletest lua5.4
  libpng-dev:i386 libjpeg62-turbo-dev:i386 libvorbis-dev:i386 libogg-dev:i386
  zlib1g-dev:i386 libpixman-1-dev:i386
  xz-utils bzip2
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
# Windows programs. Some kernels are built with ia32 emulation disabled; there
# the host tests can still run through qemu's user-mode emulator (registered
# with binfmt_misc), while Wine cannot (cmake/wine-run.sh then skips the
# Windows tests and says why).
i386_runs() {
  local probe
  probe=$(mktemp /tmp/orv-i386-probe.XXXXXX)
  printf 'int main(void){return 0;}\n' | gcc -m32 -x c - -o "$probe" 2>/dev/null || { rm -f "$probe"; return 2; }
  "$probe" 2>/dev/null; local rc=$?
  rm -f "$probe"
  return $rc
}
QEMU_BINFMT=/proc/sys/fs/binfmt_misc/qemu-i386
if [ -f "$QEMU_BINFMT" ] && head -n1 "$QEMU_BINFMT" | grep -qx enabled; then
  step "32-bit programs: run through qemu-i386 (binfmt_misc)"
elif i386_runs; then
  step "32-bit programs: run natively"
else
  need_root "register qemu-i386 with binfmt_misc (this kernel cannot run 32-bit x86 programs)"
  step "this kernel cannot run 32-bit x86 programs: registering qemu-i386 for them"
  if ! dpkg-query -W -f='${db:Status-Abbrev}' qemu-user-static 2>/dev/null | grep -q '^ii'; then
    apt_update
    as_root apt-get install -y -q -o Dpkg::Use-Pty=0 qemu-user-static >/dev/null \
      || die "apt-get install qemu-user-static failed"
  fi
  if [ ! -f /proc/sys/fs/binfmt_misc/register ]; then
    as_root mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc \
      || die "cannot mount binfmt_misc"
  fi
  if [ ! -f "$QEMU_BINFMT" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      | as_root tee /proc/sys/fs/binfmt_misc/register >/dev/null || die "binfmt_misc registration failed"
  else
    echo 1 | as_root tee "$QEMU_BINFMT" >/dev/null
  fi
  i386_runs || die "32-bit programs still cannot run after registering qemu-i386"
  step "32-bit programs: now run through qemu-i386"
fi

# --- 5. cross-built libraries for the Windows targets --------------------------
# The engine's target (i686) and the x86-64 check build (win64check), each in a
# prefix of its own. Names are Debian source packages.
LIBS=(zlib libpng1.6 libjpeg-turbo libogg libvorbis)
SRC_DIR=$ORV_DEPS_CACHE/src
mkdir -p "$ORV_DEPS_CACHE" "$SRC_DIR"

# One run at a time per cache (several clones may share it).
exec 9>"$ORV_DEPS_CACHE/.lock"
if ! flock -n 9; then
  step "waiting for another deps run on $ORV_DEPS_CACHE"
  flock 9
fi

# Source packages need a deb-src entry for the archive the system uses.
ensure_deb_src() {
  if apt-get source --print-uris zlib 2>/dev/null | grep -q "^'"; then
    return 0
  fi
  need_root "add a deb-src entry and run apt-get update"
  local uri suite
  uri=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  suite=$(awk '/^Suites:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  uri=${uri:-http://deb.debian.org/debian}
  suite=${suite:-bookworm}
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
  (cd "$t" && env CC=$CC_WIN AR=$HOST-ar RANLIB=$HOST-ranlib CHOST=$HOST CFLAGS="-O2" \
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
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" \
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
    CFLAGS="-O2" CPPFLAGS="-I$P/include" LDFLAGS="-L$P/lib"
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
build_target win64check x86_64-w64-mingw32 AMD64 "$ORV_DEPS_PREFIX64"
