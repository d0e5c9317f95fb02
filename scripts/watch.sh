#!/usr/bin/env bash
# Edit, save, look: plays a game under Wine and, each time one of its source
# or data files is saved, builds it again and restarts it (what
# "make run WATCH=1" does).
#
#   watch.sh [GAME_SRC]
#
# GAME_SRC is a game source folder (with main.orv). Without it the demo game
# is watched: its scripts in examples/demo, with the pictures and sounds that
# make_assets.py makes (made again when make_assets.py changes).
#
# Every file under the source folder counts; a change is seen within a
# fraction of a second (the folder is polled, no extra tool is needed). A
# build that fails prints the compiler's messages and leaves the game that
# runs as it was; the next save tries again. Ctrl+C ends the watch and the
# game.
#
# The game is built by turns into $OUT/game-1 and $OUT/game-2, and the
# folder of the running game is $OUT/game-current (a symbolic link). The
# engine runs once per executable path, so a game started from the other
# folder never finds the one being ended still there.
#
# With an X display ($DISPLAY) the game plays in a window there. Without one
# a private Xvfb is started and its display number printed, so that a viewer
# or a test can look (xdotool, import).
#
# Environment: BUILD (default build/win32), OUT (default build/run),
# WATCH_POLL seconds between looks at the folder (default 0.2),
# WATCH_LOG a file that gets one line per event ("built", "started PID",
# "build failed") with the time in milliseconds, for tests and measurements.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${BUILD:-$repo/build/win32}")
out=$(realpath -m "${OUT:-$repo/build/run}")
poll=${WATCH_POLL:-0.2}
log=${WATCH_LOG:-}
wine_run=$repo/cmake/wine-run.sh
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}

die() { echo "watch: $*" >&2; exit 1; }
now_ms() { date +%s%3N; }
event() {
  echo "watch: $*"
  if [ -n "$log" ]; then echo "$(now_ms) $*" >>"$log"; fi
}

[ -x "$build/bin/orvc.exe" ] && [ -f "$build/bin/Orvane.exe" ] ||
  die "$build/bin has no orvc.exe and Orvane.exe: build them first (make run builds them)"
mkdir -p "$out"

src=${1:-}
demo=
if [ -z "$src" ]; then
  demo=$repo/examples/demo
  src=$out/demo-src
elif [ -f "$src/main.orv" ]; then
  src=$(realpath "$src")
else
  die "$src is not a game source folder (it has no main.orv)"
fi
game=
stamp=$out/watch.stamp
xstate=$out/xvfb
game_pid=
started_xvfb=

# Ends the game and everything Wine started for it: the game runs in a
# session of its own (setsid), and the runner's timeout puts the program
# into a process group of its own inside it, so the whole session is ended.
# The engine runs once per executable path: the next start must not begin
# before the old process is gone, or it would see the old one and end.
stop_game() {
  if [ -n "$game_pid" ]; then
    pkill -TERM -s "$game_pid" 2>/dev/null || true
    local i
    for i in $(seq 100); do
      pgrep -s "$game_pid" >/dev/null 2>&1 || break
      if [ "$i" -eq 50 ]; then pkill -KILL -s "$game_pid" 2>/dev/null || true; fi
      sleep 0.1
    done
    wait "$game_pid" 2>/dev/null || true
    game_pid=
  fi
}
cleanup() {
  stop_game
  if [ -n "$started_xvfb" ]; then "$repo/cmake/xvfb.sh" stop "$xstate" || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The demo's source folder: its scripts and draw.orv, keys.orv and the
# plug-ins' names files from the build; the assets only when they are
# missing or their maker changed.
prepare_demo() {
  mkdir -p "$src"
  cp "$demo"/*.orv "$src/"
  for names in "$build"/bin/*.orv; do cp "$names" "$src/"; done
  if [ ! -d "$src/data" ] || [ "$demo/make_assets.py" -nt "$src/data" ]; then
    rm -rf "$src/data"
    python3 "$demo/make_assets.py" "$src/data"
  fi
}

# Builds into the folder the running game does not use: a failed build
# leaves the running game alone.
build_game() {
  local next=$out/game-1 report=$out/orvc-build.txt rc=0
  if [ "$game" = "$out/game-1" ]; then next=$out/game-2; fi
  rm -rf "$next"
  "$wine_run" "$build/bin/orvc.exe" build "$src" "$next" >"$report" 2>&1 || rc=$?
  # orvc writes Shift-JIS (the compiler's messages are Japanese).
  iconv -f CP932 -t UTF-8 -c <"$report" || cat "$report"
  if [ "$rc" -ne 0 ]; then
    rm -rf "$next"
    event "build failed"
    return 1
  fi
  stop_game
  game=$next
  ln -sfn "$(basename "$game")" "$out/game-current"
  event "built $game"
}

start_game() {
  echo "--- $(date '+%H:%M:%S') $game/Orvane.exe" >>"$out/game-output.txt"
  setsid "$wine_run" "$game/Orvane.exe" >>"$out/game-output.txt" 2>&1 &
  game_pid=$!
  event "started $game_pid"
}

# The newest change under the watched folders, as a stamp file's age: a
# file newer than the stamp means a save since the last build.
changed() {
  local dirs=("$src")
  if [ -n "$demo" ]; then dirs=("$demo"); fi
  [ -n "$(find "${dirs[@]}" -newer "$stamp" -type f -print -quit 2>/dev/null)" ]
}

if [ -z "${DISPLAY:-}" ]; then
  "$repo/cmake/xvfb.sh" start "$xstate" >/dev/null
  started_xvfb=1
  export DISPLAY=:$(cat "$xstate/display")
  echo "watch: no display: the game plays on the private X display $DISPLAY"
fi
# The prefix's own processes start now, not as children of the game.
"$wine_run" --init

touch "$stamp"
if [ -n "$demo" ]; then prepare_demo; fi
if build_game; then start_game; fi
echo "watch: watching ${demo:-$src} (Ctrl+C ends)"
while true; do
  sleep "$poll"
  if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then
    rc=0
    wait "$game_pid" 2>/dev/null || rc=$?
    game_pid=
    event "game ended ($rc)"
  fi
  changed || continue
  # The stamp is taken before the build: a save during the build is seen
  # on the next look.
  touch "$stamp"
  event "changed"
  if [ -n "$demo" ]; then prepare_demo; fi
  if build_game; then start_game; fi
done
