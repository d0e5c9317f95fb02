#!/usr/bin/env bash
# A private X server for the tests that open windows.
#
#   xvfb.sh start STATE_DIR           start Xvfb on a free display; its number
#                                     goes to STATE_DIR/display
#   xvfb.sh stop STATE_DIR            stop it
#   xvfb.sh exec STATE_DIR PROG ARGS  run PROG with DISPLAY set from STATE_DIR
set -euo pipefail

cmd=${1:?usage: xvfb.sh start|stop|exec STATE_DIR [PROG ARGS...]}
dir=${2:?usage: xvfb.sh start|stop|exec STATE_DIR [PROG ARGS...]}
shift 2

stop() {
  if [ -f "$dir/pid" ]; then
    local pid
    pid=$(cat "$dir/pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$dir/pid"
  fi
  rm -f "$dir/display"
}

case $cmd in
  start)
    command -v Xvfb >/dev/null || { echo "xvfb.sh: Xvfb is not installed (run scripts/deps.sh)" >&2; exit 1; }
    mkdir -p "$dir"
    stop
    # Xvfb picks a free display itself and writes its number to the pipe once
    # it accepts connections.
    rm -f "$dir/fifo"
    mkfifo "$dir/fifo"
    # Detached, with its output in a file, so that ctest does not wait on it.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
      3>"$dir/fifo" </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    display=
    if read -r -t 30 display <"$dir/fifo" && [ -n "$display" ]; then
      rm -f "$dir/fifo"
      echo "$display" >"$dir/display"
      echo "xvfb.sh: Xvfb on :$display (pid $(cat "$dir/pid"))"
    else
      rm -f "$dir/fifo"
      cat "$dir/xvfb.log" >&2
      stop
      echo "xvfb.sh: Xvfb did not start" >&2
      exit 1
    fi ;;
  stop)
    stop ;;
  exec)
    [ -s "$dir/display" ] || { echo "xvfb.sh: no X display in $dir (the Xvfb fixture did not run)" >&2; exit 2; }
    DISPLAY=:$(cat "$dir/display")
    export DISPLAY
    exec "$@" ;;
  *)
    echo "xvfb.sh: unknown command $cmd" >&2; exit 2 ;;
esac
