#!/usr/bin/env bash
# Sound benchmark: the streamed sound's cost and whether it keeps up.
#
#   bench/sound/run.sh [REPETITIONS]      (default 3; run from anywhere)
#
# Environment: ORV_BENCH_BUILD, the optimised host build (default
# build/bench, shared with bench/script); ORV_BENCH_WIN32_BUILD, the Windows
# build (default build/win32, configured with the win32 preset if missing);
# SOUND_SECONDS, the length of the streamed music (default 60).
#
# Three figures, each against its goal:
#  1. Decode speed of the engine's Ogg Vorbis decoder (COggVorbisStream,
#     read in half-second pieces as the worker reads it; bench program
#     sound_decode_bench of an optimised, non-sanitized 32-bit host build)
#     against Debian's 32-bit oggdec (vorbis-tools:i386, fetched and
#     unpacked into the build folder by bench/fetch-i386.sh) writing raw PCM
#     to /dev/null, on the same 44.1 kHz stereo file. Both use Debian's
#     i386 libvorbisfile. Measured as guest instructions (qemu's insn plugin,
#     deterministic) and as the best wall time of REPETITIONS runs, each net
#     of decoding a 1-second file (start-up and headers), so that the figure
#     is the cost of the sound itself. Goal: the engine within 5% of oggdec
#     (ratio at or below 1.05). The PCM of both is checked to be the same.
#  2. CPU time of the streaming worker as a share of one core while the
#     music plays: sound_stream_bench.exe (Windows build) plays the file
#     through the sound manager and Wine's DirectSound and reads the worker
#     thread's CPU time (GetThreadTimes). Goal: well under 1%. Where the
#     machine cannot run 32-bit code, Wine and the engine are emulated
#     (qemu-user) and this figure is the emulated one; figure 1's instruction
#     count gives the share the decoding alone takes on a real processor at a
#     stated speed.
#  3. Underruns in the SOUND_SECONDS-second stream: the sound device is an
#     ALSA file device; the recording, without the silent periods Wine's
#     emulated mixer inserts when it falls behind (tests/e2e/scenarios/
#     sound_capture.py), is compared 0.1 s by 0.1 s with vorbisfile's own
#     decoding (sox): every stretch that is not the next part of the music
#     (old bytes of the ring heard again, a part skipped) is an underrun of
#     the engine. Goal: 0.
set -euo pipefail

REPS=${1:-3}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE="$ROOT/bench/sound"
BUILD=${ORV_BENCH_BUILD:-$ROOT/build/bench}
WIN_BUILD=${ORV_BENCH_WIN32_BUILD:-$ROOT/build/win32}
WORK="$BUILD/sound-bench"
LONG=${SOUND_SECONDS:-60}
CACHE=${ORV_DEPS_CACHE:-$HOME/.cache/orvane-deps}
QEMU_COUNT="$CACHE/qemu-plugin/bin/qemu-i386"
INSN_PLUGIN="$CACHE/qemu-plugin/lib/libinsn.so"
OGGDEC_DIR="$BUILD/oggdec-i386"

die() { echo "bench/sound/run.sh: $*" >&2; exit 1; }

# --- preparation (outside the 32-bit runner: it may need root and the network)
if [ "${ORV_I386_READY:-}" != 1 ]; then
  command -v sox >/dev/null || die "sox is missing (scripts/deps.sh installs it)"
  if [ ! -x "$OGGDEC_DIR/usr/bin/oggdec" ]; then
    "$ROOT/bench/fetch-i386.sh" "$OGGDEC_DIR" vorbis-tools libvorbisfile3 libvorbis0a libogg0 \
      || die "cannot fetch Debian's i386 oggdec (vorbis-tools)"
  fi
  "$ROOT/scripts/qemu-plugin.sh" >/dev/null || die "cannot build the instruction-counting qemu (scripts/qemu-plugin.sh)"
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS="-m32 -O2" -DCMAKE_CXX_FLAGS="-m32 -O2" \
      -DCMAKE_EXE_LINKER_FLAGS=-m32 -DCMAKE_SHARED_LINKER_FLAGS=-m32 \
      -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build "$BUILD" --target sound_decode_bench -j4 >/dev/null
  if [ ! -f "$WIN_BUILD/CMakeCache.txt" ]; then
    cmake --preset win32 -B "$WIN_BUILD" >/dev/null
  fi
  cmake --build "$WIN_BUILD" --target sound_stream_bench -j4 >/dev/null
  # The measurements run where 32-bit programs can be executed.
  exec "$ROOT/cmake/i386-run.sh" "$0" "$@"
fi

# --- measurement -------------------------------------------------------------
OGGDEC="$OGGDEC_DIR/usr/bin/oggdec"
OGGDEC_LIBS="$OGGDEC_DIR/usr/lib/i386-linux-gnu"
DECODE="$BUILD/bin/sound_decode_bench"
oggdec32() { env LD_LIBRARY_PATH="$OGGDEC_LIBS" "$OGGDEC" "$@"; }

mkdir -p "$WORK"
cd "$WORK"

. "$ROOT/bench/measure.sh"

oggdec_env=(-E "LD_LIBRARY_PATH=$OGGDEC_LIBS")

ratio() { echo "scale = 4; $1 / $2" | bc -l; }
mark() { [ "$(echo "$1 > $2" | bc -l)" = 1 ] && echo " * above the goal" || echo ""; }

# Music-like test files: a sweep on one channel, brown noise on the other
# (44.1 kHz stereo, Vorbis quality 5).
music() { sox -q -n -r 44100 -c 2 -C 5 "$1" synth "$2" sine 220:1760 brownnoise vol 0.5; }
music long.ogg "$LONG"
music short.ogg 1

echo "sound_decode_bench: $(file -b "$DECODE" | cut -d, -f1-2); timed $(how_run "$DECODE" long.ogg)"
echo "oggdec: Debian's $(oggdec32 --version 2>&1 | head -n1) i386; timed $(how_run env LD_LIBRARY_PATH="$OGGDEC_LIBS" "$OGGDEC" -Q -R -o /dev/null long.ogg)"
echo "files: long.ogg ${LONG} s, $(stat -c %s long.ogg) bytes; short.ogg 1 s"

# 1. The same PCM from both.
"$DECODE" --sum long.ogg >sum.txt || die "sound_decode_bench failed on long.ogg"
oggdec32 -Q -R -o long.raw long.ogg || die "oggdec failed on long.ogg"
ours=$(awk '{ print $6 }' sum.txt)
theirs=$(python3 -c '
import sys
h = 2166136261
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 16777619) & 0xFFFFFFFF
print("%08x" % h)' long.raw)
[ "$ours" = "$theirs" ] || die "the decoders disagree: fnv1a $ours (engine) against $theirs (oggdec)"
echo "same PCM from both decoders (fnv1a $ours, $(stat -c %s long.raw) bytes)"
rm -f long.raw

echo
echo "1. decode speed, net of a 1-second file; ratio = engine / oggdec (goal: at or below 1.05)"
e_long=$(insns "$DECODE" long.ogg)
e_short=$(insns "$DECODE" short.ogg)
o_long=$(insns "${oggdec_env[@]}" "$OGGDEC" -Q -R -o /dev/null long.ogg)
o_short=$(insns "${oggdec_env[@]}" "$OGGDEC" -Q -R -o /dev/null short.ogg)
e_i=$((e_long - e_short))
o_i=$((o_long - o_short))
r_i=$(ratio "$e_i" "$o_i")
printf "   instructions: engine %s M, oggdec %s M, ratio %s%s\n" "$(mega "$e_i")" "$(mega "$o_i")" "$r_i" "$(mark "$r_i" 1.05)"
e_t=$(echo "$(best_time "$DECODE" long.ogg) - $(best_time "$DECODE" short.ogg)" | bc -l)
o_t=$(echo "$(best_time oggdec32 -Q -R -o /dev/null long.ogg) - $(best_time oggdec32 -Q -R -o /dev/null short.ogg)" | bc -l)
r_t=$(ratio "$e_t" "$o_t")
printf "   wall time (best of %d): engine %.3f s, oggdec %.3f s, ratio %s%s\n" "$REPS" "$e_t" "$o_t" "$r_t" "$(mark "$r_t" 1.05)"
per_second=$(echo "$e_i / ($LONG - 1)" | bc)
printf "   one second of music takes the engine %s M instructions to decode: %.2f %% of a core that executes\n" \
  "$(mega "$per_second")" "$(echo "$per_second / 10000000" | bc -l)"
printf "   10^9 instructions a second, %.2f %% of one that executes 3 x 10^9 (the worker's own share, below, adds\n" \
  "$(echo "$per_second / 30000000" | bc -l)"
printf "   a cursor read every 20 ms)\n"

# 2 and 3: the stream under Wine into an ALSA file device.
echo
echo "2. streaming worker's CPU time while ${LONG} s of music play (goal: well under 1% of one core)"
echo "   Wine runs $("$ROOT/cmake/i386-run.sh" --mode | cut -d' ' -f1) here"
cat >asound.conf <<EOF
pcm.!default {
  type file
  slave.pcm { type null }
  file "$WORK/recording.raw"
  format "raw"
}
EOF
rm -f recording.raw
xvfb_state="$WORK/xvfb"
own_xvfb=""
if [ -z "${ORV_DISPLAY_FILE:-}" ]; then
  "$ROOT/cmake/xvfb.sh" start "$xvfb_state" >/dev/null
  own_xvfb=1
  export ORV_DISPLAY_FILE="$xvfb_state/display"
fi
trap '[ -n "$own_xvfb" ] && "$ROOT/cmake/xvfb.sh" stop "$xvfb_state" >/dev/null 2>&1 || true' EXIT
[ -d "$WIN_BUILD/wineprefix" ] || WINEPREFIX="$WIN_BUILD/wineprefix" "$ROOT/cmake/wine-run.sh" --init >/dev/null
ALSA_CONFIG_PATH="$WORK/asound.conf" WINEPREFIX="$WIN_BUILD/wineprefix" \
  "$ROOT/cmake/wine-run.sh" "$WIN_BUILD/bin/sound_stream_bench.exe" long.ogg >stream.txt 2>stream.err \
  || { cat stream.err >&2; die "sound_stream_bench.exe failed"; }
echo "   $(cat stream.txt)"
share=$(sed -n 's/.*= \([0-9.]*\) % of one core.*/\1/p' stream.txt)
[ -n "$share" ] && [ "$(echo "$share >= 1" | bc -l)" = 1 ] && echo "   * at or above 1% (the emulated figure)"

echo
echo "3. underruns in the ${LONG}-second stream (goal: 0)"
sox -q long.ogg -D -t raw -e signed-integer -b 16 reference.raw
python3 -B "$HERE/check_recording.py" recording.raw reference.raw "$LONG"
