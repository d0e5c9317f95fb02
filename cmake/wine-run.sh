#!/usr/bin/env bash
# Runs a Windows program of the build under 32-bit Wine in the build's own
# Wine prefix, with a Japanese locale (ANSI code page 932) and Wine's own
# diagnostics silenced. ctest uses it as the cross-compiling emulator.
#
#   wine-run.sh PROGRAM.exe [ARGS...]   run a program (exit code passed through)
#   wine-run.sh --init                  create and configure the prefix (once)
#   wine-run.sh --shutdown              stop the prefix's wineserver
#   wine-run.sh --check                 exit 0 if Wine can run here, else say
#                                       why and exit 77
#
# With --win64 first, the same for the x86-64 check build (win64check): 64-bit
# Wine in a 64-bit prefix, which runs on machines that cannot run 32-bit code.
#
# The prefix is $WINEPREFIX if set, otherwise <build dir>/wineprefix, the build
# dir being the nearest folder above PROGRAM (or the current folder) that holds
# a CMakeCache.txt.
# A test that needs a window gets ORV_DISPLAY_FILE, the file in which the Xvfb
# fixture wrote its display number.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Bump when the prefix configuration below changes.
PREFIX_RECIPE=1

find_build_dir() {
  local d=$1
  while [ "$d" != / ] && [ -n "$d" ]; do
    if [ -f "$d/CMakeCache.txt" ]; then echo "$d"; return 0; fi
    d=$(dirname "$d")
  done
  return 1
}

# 32-bit Wine by default; 64-bit Wine for the check build.
ARCH=win32
WINE=wine
if [ "${1:-}" = --win64 ]; then
  ARCH=win64
  WINE=/usr/lib/wine/wine64
  shift
fi

mode=run
case ${1:-} in
  --init) mode=init; shift ;;
  --shutdown) mode=shutdown; shift ;;
  --check) mode=check; shift ;;
  '') echo "usage: wine-run.sh PROGRAM.exe [ARGS...] | --init | --shutdown" >&2; exit 2 ;;
esac

# Exit code of a test that could not run; ctest reports it as skipped.
SKIP=77

# Wine needs the kernel to run 32-bit x86 code. Where the kernel was built
# without it, 32-bit programs may still run through qemu-i386, but Wine does
# not work there (prefix creation alone takes minutes and crashes).
wine_can_run() {
  if [ "$ARCH" = win64 ]; then
    if [ ! -x "$WINE" ]; then
      WHY="64-bit Wine is not installed (run scripts/deps.sh)"
      return 1
    fi
    if ! "$WINE" --version >/dev/null 2>&1; then
      WHY="64-bit Wine does not start ($WINE --version failed)"
      return 1
    fi
    return 0
  fi
  local q=/proc/sys/fs/binfmt_misc/qemu-i386
  if [ -f "$q" ] && head -n1 "$q" | grep -qx enabled; then
    WHY="32-bit x86 programs run through qemu-i386 on this machine (the kernel's ia32 emulation is off), and Wine does not work under it"
    return 1
  fi
  if ! command -v wine >/dev/null 2>&1 || [ ! -x /usr/lib/wine/wine ]; then
    WHY="32-bit Wine is not installed (run scripts/deps.sh)"
    return 1
  fi
  if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    WHY="this kernel cannot run 32-bit x86 programs (ia32 emulation disabled)"
    return 1
  fi
  return 0
}
if [ "$mode" = check ]; then
  if wine_can_run; then exit 0; fi
  echo "wine-run.sh: Wine cannot run here: $WHY." >&2
  exit $SKIP
fi
if [ "$mode" != shutdown ] && [ -z "${ORV_WINE_FORCE:-}" ] && ! wine_can_run; then
  if [ "$ARCH" = win64 ]; then
    # The check build exists for machines without 32-bit Wine: it must run.
    echo "wine-run.sh: $WHY." >&2
    exit 1
  fi
  echo "wine-run.sh: SKIPPED: $WHY. Windows tests need a machine that runs 32-bit x86 code natively." >&2
  exit $SKIP
fi

if [ -z "${WINEPREFIX:-}" ]; then
  start=$PWD
  if [ "$mode" = run ]; then start=$(cd "$(dirname "$1")" && pwd); fi
  build=$(find_build_dir "$start") || build=$(find_build_dir "$PWD") || {
    echo "wine-run.sh: no CMakeCache.txt above $start; set WINEPREFIX" >&2; exit 2; }
  export WINEPREFIX=$build/wineprefix
fi
export WINEARCH=$ARCH
if [ "$ARCH" = win64 ]; then
  # As Debian's wrapper does when only 64-bit Wine is installed.
  export WINELOADER=$WINE
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=${ORV_WINEDEBUG:--all}
# No Mono or Gecko installers, no menu entries on the host.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

if [ -n "${ORV_DISPLAY_FILE:-}" ]; then
  if [ ! -s "$ORV_DISPLAY_FILE" ]; then
    echo "wine-run.sh: no X display: $ORV_DISPLAY_FILE is missing (the Xvfb fixture did not run)" >&2
    exit 2
  fi
  DISPLAY=:$(cat "$ORV_DISPLAY_FILE")
  export DISPLAY
fi

# Face names that Japanese programs ask for, mapped to the IPA fonts that
# Debian installs (Wine has no Japanese fonts of its own).
FONT_MAP=(
  "ＭＳ ゴシック=IPAGothic"
  "ＭＳ Ｐゴシック=IPAPGothic"
  "ＭＳ 明朝=IPAMincho"
  "ＭＳ Ｐ明朝=IPAPMincho"
  "ＭＳ ＵＩ Gothic=IPAPGothic"
  "MS Gothic=IPAGothic"
  "MS PGothic=IPAPGothic"
  "MS Mincho=IPAMincho"
  "MS PMincho=IPAPMincho"
  "MS UI Gothic=IPAPGothic"
)

init_prefix() {
  local ready=$WINEPREFIX.ready
  if [ "$(cat "$ready" 2>/dev/null)" = "$PREFIX_RECIPE" ]; then return 0; fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 8>"$WINEPREFIX.lock"
  flock 8
  if [ "$(cat "$ready" 2>/dev/null)" = "$PREFIX_RECIPE" ]; then return 0; fi
  echo "wine-run.sh: creating Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  (unset DISPLAY; "$WINE" wineboot --init) >"$WINEPREFIX.log" 2>&1 || {
    cat "$WINEPREFIX.log" >&2; echo "wine-run.sh: wineboot failed" >&2; return 1; }
  # wineboot returns before the set-up programs it started have ended (in a
  # 64-bit prefix, the 32-bit part of the set-up); reg started meanwhile may
  # not be found.
  wineserver -w
  local key='HKCU\Software\Wine\Fonts\Replacements' entry
  for entry in "${FONT_MAP[@]}"; do
    "$WINE" reg add "$key" /v "${entry%%=*}" /t REG_SZ /d "${entry#*=}" /f >>"$WINEPREFIX.log" 2>&1 || {
      cat "$WINEPREFIX.log" >&2; echo "wine-run.sh: reg add $entry failed" >&2; return 1; }
  done
  # Sound goes through ALSA, which the audio tests point at a file.
  "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d alsa /f >>"$WINEPREFIX.log" 2>&1
  # Let the registry reach the disk before the prefix is declared ready.
  wineserver -w
  echo "$PREFIX_RECIPE" >"$ready"
  echo "wine-run.sh: Wine prefix ready"
}

case $mode in
  init) init_prefix ;;
  shutdown)
    if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi ;;
  run)
    init_prefix >&2
    exec "$WINE" "$@" ;;
esac
