#!/usr/bin/env bash
# Builds and plays a game with the Windows build under Wine (what "make run"
# does after building the win32 preset).
#
#   play.sh [GAME]
#
# GAME is a game source folder (with main.orv), built with "orvc build" into
# $OUT/game; or a game folder ready to run (Orvane.exe and main.ac). Without
# GAME the demo game examples/demo is built: its script, the names files
# (draw.orv, keys.orv, ...) from the build and the pictures and sounds that make_assets.py makes, then the game.
#
# With an X display ($DISPLAY) the game plays in a window until it ends.
# Without one it runs under a private Xvfb for a few seconds: a screenshot of
# the first screen, then Space and a click in the middle of the window (which
# start the demo), a screenshot two seconds later; both go to $OUT as PNG.
#
# Environment: BUILD (default build/win32), OUT (default build/run),
# SHOT_WAIT seconds from the window's appearance to the first screenshot
# (default 6).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath -m "${BUILD:-$repo/build/win32}")
out=$(realpath -m "${OUT:-$repo/build/run}")
shot_wait=${SHOT_WAIT:-6}
wine_run=$repo/cmake/wine-run.sh
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}

die() { echo "make run: $*" >&2; exit 1; }

[ -x "$build/bin/orvc.exe" ] && [ -f "$build/bin/Orvane.exe" ] ||
  die "$build/bin has no orvc.exe and Orvane.exe: build the win32 preset first (make win32)"
mkdir -p "$out"

orvc_build() {  # SRC_DIR: "orvc build" into $out/game
  local log=$out/orvc-build.txt rc=0
  rm -rf "$out/game"
  "$wine_run" "$build/bin/orvc.exe" build "$1" "$out/game" >"$log" 2>&1 || rc=$?
  # orvc writes the console's code page (932, Shift-JIS: the compiler's
  # messages are Japanese); the terminal here reads UTF-8.
  iconv -f CP932 -t UTF-8 -c <"$log" || cat "$log"
  [ "$rc" -eq 0 ] || die "orvc build $1 failed (see above)"
}

game=${1:-}
if [ -z "$game" ]; then
  src=$out/demo-src
  echo "make run: the demo game: script from examples/demo, pictures and sounds made into $src/data"
  rm -rf "$src"
  mkdir -p "$src"
  # The scripts, and the names files of the engine and its plug-ins
  # (draw.orv, keys.orv, ...) that they import.
  cp "$repo"/examples/demo/*.orv "$build"/bin/*.orv "$src/"
  python3 "$repo/examples/demo/make_assets.py" "$src/data"
  orvc_build "$src"
  game=$out/game
elif [ -f "$game/main.orv" ]; then
  orvc_build "$(realpath "$game")"
  game=$out/game
elif [ -f "$game/main.ac" ]; then
  [ -f "$game/Orvane.exe" ] ||
    die "$game has main.ac but no Orvane.exe: make the folder with orvc build SRC_DIR OUT_DIR"
  game=$(realpath "$game")
else
  die "$game is neither a game source folder (main.orv) nor a game folder (main.ac and Orvane.exe)"
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "make run: playing $game/Orvane.exe (close the window to end)"
  # No time limit: the game runs as long as the player plays.
  ORV_WINE_TIMEOUT=0 exec "$wine_run" "$game/Orvane.exe"
fi

# No display: a private X server, a short run and two screenshots.
for tool in xdotool import; do
  command -v $tool >/dev/null || die "$tool is missing (scripts/deps.sh installs it)"
done
xstate=$out/xvfb
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then
    kill -- "-$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  "$repo/cmake/xvfb.sh" stop "$xstate" || true
}
trap cleanup EXIT
"$repo/cmake/xvfb.sh" start "$xstate" >/dev/null
export DISPLAY=:$(cat "$xstate/display")
# The prefix's own processes start now, not as children of the game.
"$wine_run" --init

echo "make run: no display: running $game/Orvane.exe under Xvfb $DISPLAY for a few seconds"
rm -f "$out/title.png" "$out/play.png"
# A session of its own, so that the game and everything Wine starts for it
# end together.
setsid "$wine_run" "$game/Orvane.exe" >"$out/game-output.txt" 2>&1 &
game_pid=$!

wid=
for _ in $(seq 600); do
  wid=$(xdotool search --onlyvisible --classname '^orvane\.exe$' 2>/dev/null | head -n1 || true)
  [ -n "$wid" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.3
done
[ -n "$wid" ] || { cat "$out/game-output.txt" >&2; die "the game's window did not appear (see $game/debug.txt)"; }

sleep "$shot_wait"
import -window "$wid" "$out/title.png"
read -r width height < <(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
# Keys and buttons are held for a while: the game samples them once a frame,
# and a frame under emulation can take longer than a quick tap.
xdotool windowfocus "$wid" keydown space sleep 0.5 keyup space
xdotool mousemove --window "$wid" $((width / 2)) $((height / 2)) mousedown 1 sleep 0.5 mouseup 1
sleep 2
import -window "$wid" "$out/play.png"

echo "make run: screenshots of the game (${width} x ${height}):"
echo "  $out/title.png   the first screen"
echo "  $out/play.png    after Space and a click"
echo "make run: the game's folder is $game; its messages are in $game/debug.txt"
