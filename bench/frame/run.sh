#!/usr/bin/env bash
# The engine's frame loop under Wine: a game whose script does nothing runs
# for FRAME_SECONDS (default 5) seconds at the engine's 60 fps, and the benchmark
# reports the mean frame rate, the frame times against the 60 fps grid
# (median, 99th percentile, frames later than 1.5 periods) and the CPU time
# the engine's main thread spends per frame.
#
#   bench/frame/run.sh [BUILD_DIR]   (default: build/win32; configured with
#                                     the win32 preset if it does not exist)
#   FRAME_SECONDS=10 RUNS=3 bench/frame/run.sh
#
# The game runs as the tests run it: 32-bit Wine, where the machine cannot
# execute 32-bit code through qemu-user (cmake/i386-run.sh), on a private
# Xvfb. Under emulation the frame rate and frame times still show whether
# the pacing holds; the CPU time per frame is that of the emulated engine,
# several times what the same code takes on a real processor. Most of it is
# the keyboard poller: Wine 8 answers every GetAsyncKeyState with a request
# to the wineserver, and 256 of them took about 5.7 ms per frame here.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/win32}
seconds=${FRAME_SECONDS:-5}
runs=${RUNS:-1}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset win32 -B "$build" >/dev/null
fi
cmake --build "$build" --target Orvane orvc dialogprobe windowctl orv_e2e_plugins -j"${JOBS:-4}" >/dev/null

echo "32-bit code runs here: $("$root/cmake/i386-run.sh" --mode)"
for run in $(seq "$runs"); do
  echo "run $run of $runs, $seconds s"
  # A display of its own, unless the caller gives one (ORV_DISPLAY_FILE).
  "$root/cmake/i386-run.sh" /usr/bin/python3 -B "$root/bench/frame/frame_bench.py" \
    --build "$build" --work "$build/bench-frame" --seconds "$seconds"
done
