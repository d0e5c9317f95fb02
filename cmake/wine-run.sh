#!/usr/bin/env bash
# Runs a 32-bit Windows program of the build under Wine, in the build's own
# Wine prefix, with a Japanese locale (ANSI code page 932) and Wine's own
# diagnostics silenced. ctest uses it as the cross-compiling emulator; game
# makers on Linux use it to run the tools (orvc.exe, orvpak.exe) and the
# engine.
#
#   wine-run.sh PROGRAM.exe [ARGS...]   run a program; its exit code is passed
#                                       through, its stdout and stderr come back
#                                       separately, byte for byte
#   wine-run.sh --init                  create and configure the prefix (once)
#   wine-run.sh --shutdown              stop the prefix's wineserver
#
# The prefix is $WINEPREFIX if set, otherwise <build dir>/wineprefix, the build
# dir being the nearest folder above PROGRAM (or the current folder) that holds
# a CMakeCache.txt, or else the project's build/win32. It is a 64-bit prefix: the wineserver and Wine's services
# run as native 64-bit programs, and only the 32-bit program itself (with
# Wine's 32-bit side) runs as i386 code, through cmake/i386-run.sh where the
# machine cannot execute it.
#
# Environment:
#   ORV_DISPLAY_FILE   file holding the X display number (the tests' Xvfb)
#   ORV_WINE_TIMEOUT   seconds before the program is killed (default 600);
#                      a killed program fails with exit code 124
#   ORV_WINEDEBUG      WINEDEBUG for the program (default -all)
#
# The Windows programs write the console's code page, Shift-JIS (the
# compiler's and the engine's messages are Japanese). Where the runner's
# standard output or error is a terminal, that stream is converted to the
# terminal's encoding (the caller's locale; UTF-8 where it names none);
# redirected to a file or a pipe, it stays byte for byte as the program wrote
# it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Bump when the prefix configuration below changes: the prefix is remade.
PREFIX_RECIPE=3
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

die() { echo "wine-run.sh: $*" >&2; exit 125; }

# Everything below runs where i386 programs can execute (the first call
# re-enters this script through the runner; the runner passes later calls
# straight through).
if [ "${ORV_I386_READY:-}" != 1 ]; then
  exec "$here/i386-run.sh" "${BASH_SOURCE[0]}" "$@"
fi

mode=run
case ${1:-} in
  --init) mode=init; shift ;;
  --shutdown) mode=shutdown; shift ;;
  ''|-h|--help)
    echo "usage: wine-run.sh PROGRAM.exe [ARGS...] | --init | --shutdown" >&2; exit 2 ;;
esac

[ -x "$WINE64" ] || die "64-bit Wine is not installed ($WINE64 missing): run scripts/deps.sh"
[ -x /usr/lib/wine/wine ] || die "32-bit Wine is not installed (/usr/lib/wine/wine missing): run scripts/deps.sh"

find_build_dir() {
  local d=$1
  while [ "$d" != / ] && [ -n "$d" ]; do
    if [ -f "$d/CMakeCache.txt" ]; then echo "$d"; return 0; fi
    d=$(dirname "$d")
  done
  return 1
}

if [ -z "${WINEPREFIX:-}" ]; then
  start=$PWD
  if [ "$mode" = run ]; then
    [ -f "$1" ] || die "no such program: $1"
    start=$(cd "$(dirname "$1")" && pwd)
  fi
  # A program outside any build tree (a game folder) uses the prefix of the
  # project's win32 build.
  build=$(find_build_dir "$start") || build=$(find_build_dir "$PWD") \
    || build=$(cd "$here/.." && pwd)/build/win32
  export WINEPREFIX=$build/wineprefix
fi
# The caller's terminal encoding, before the locale below replaces it.
term_charset=$(locale charmap 2>/dev/null || true)
case $term_charset in ''|ANSI_X3.4-1968|ASCII|POSIX) term_charset=UTF-8 ;; esac
export WINEARCH=win64 WINELOADER=$WINE64 WINESERVER
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=${ORV_WINEDEBUG:--all}
# No Mono or Gecko installers, no menu entries on the host.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

if [ -n "${ORV_DISPLAY_FILE:-}" ]; then
  [ -s "$ORV_DISPLAY_FILE" ] || die "no X display: $ORV_DISPLAY_FILE is missing (the Xvfb fixture did not run)"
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

# Runs a Wine command of the set-up with its output in the prefix's log. The
# lock descriptor is closed for it: the wineserver it may start lives on and
# would hold the lock for ever.
# show FILE FD: the program's output to the runner's FD (1 or 2), in the
# terminal's encoding where FD is a terminal, else as it is.
show() {
  if [ -t "$2" ] && [ -s "$1" ]; then
    case $term_charset in
      SHIFT_JIS|SJIS|CP932|WINDOWS-31J) ;;
      *) if iconv -f CP932 -t "$term_charset" </dev/null >/dev/null 2>&1; then
           # -c: a byte that is no Shift-JIS is left out, not the rest.
           iconv -f CP932 -t "$term_charset" -c <"$1" >&"$2" 2>/dev/null || true
           return 0
         fi ;;
    esac
  fi
  cat "$1" >&"$2"
}

setup_cmd() {
  "$@" >>"$WINEPREFIX.log" 2>&1 8>&- || {
    cat "$WINEPREFIX.log" >&2; die "prefix set-up step failed: $*"; }
}

init_prefix() {
  local ready=$WINEPREFIX.ready entry
  if [ "$(cat "$ready" 2>/dev/null)" = "$PREFIX_RECIPE" ]; then return 0; fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 8>"$WINEPREFIX.lock"
  flock 8
  if [ "$(cat "$ready" 2>/dev/null)" = "$PREFIX_RECIPE" ]; then exec 8>&-; return 0; fi
  echo "wine-run.sh: creating Wine prefix $WINEPREFIX" >&2
  "$WINESERVER" -k 2>/dev/null 8>&- || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
  # Made without a display: the desktop process must not outlive the set-up
  # bound to an X server that a later test run no longer has.
  (unset DISPLAY; setup_cmd "$WINE64" wineboot --init)
  # wineboot returns before the set-up programs it started have ended.
  setup_cmd "$WINESERVER" -w
  local fonts='HKCU\Software\Wine\Fonts\Replacements'
  for entry in "${FONT_MAP[@]}"; do
    setup_cmd "$WINE64" reg add "$fonts" /v "${entry%%=*}" /t REG_SZ /d "${entry#*=}" /f
  done
  # A crashing program ends at once with a backtrace on stderr instead of
  # waiting for a click on the crash dialog until its timeout.
  setup_cmd "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
  # Sound goes through ALSA, which the audio tests point at a file.
  setup_cmd "$WINE64" reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d alsa /f
  # Let the registry reach the disk before the prefix is declared ready.
  setup_cmd "$WINESERVER" -w
  echo "$PREFIX_RECIPE" >"$ready"
  exec 8>&-
  echo "wine-run.sh: Wine prefix ready" >&2
}

case $mode in
  init)
    init_prefix ;;
  shutdown)
    if [ -d "$WINEPREFIX" ]; then "$WINESERVER" -k 2>/dev/null || true; fi ;;
  run)
    init_prefix
    # The program's output goes through two files, never through the
    # caller's pipes: processes Wine starts on the side inherit the program's
    # standard handles and keep them open, so a reader waiting for the end of
    # a pipe would wait for ever.
    out=$(mktemp "${TMPDIR:-/tmp}/orv-wine-out.XXXXXX")
    err=$(mktemp "${TMPDIR:-/tmp}/orv-wine-err.XXXXXX")
    trap 'rm -f "$out" "$err"' EXIT
    rc=0
    timeout --kill-after=10 "${ORV_WINE_TIMEOUT:-600}" "$WINE64" "$@" \
      </dev/null >"$out" 2>"$err" || rc=$?
    show "$out" 1
    show "$err" 2
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "wine-run.sh: $1 did not end within ${ORV_WINE_TIMEOUT:-600} s and was killed" >&2
      rc=124
    fi
    exit "$rc" ;;
esac
