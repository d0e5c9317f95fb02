#!/usr/bin/env bash
# The rasteriser against pixman and memcpy, in two builds of the benchmark:
#
#  1. native x86-64: bench/blit/native/ compiles the rasteriser's files
#     (portable and SSE2 loops) with the machine's compiler at -O2 against the
#     machine's pixman. These are the figures that say how a real processor
#     runs the loops, and the ones the goals apply to: every operation at or
#     below pixman's time, Copy within 5% of memcpy.
#  2. the product's 32-bit code (i386, -O2, no sanitizers, against the i386
#     pixman), run through cmake/i386-run.sh. Where the machine cannot run
#     32-bit code this is user-mode emulation, whose translation of SIMD code
#     has costs of its own: shown for reference, with no goal.
#
# Each build runs RUNS times (default 3); each run reports the median of
# ROUNDS alternated rounds per side (default 9). The tables give the median
# ratio (Orvane / other; above 1 is slower) of each case over the runs.
#
#   bench/blit/run.sh [BUILD_DIR]    (default: build/bench-blit; the native
#                                     build goes to BUILD_DIR-native)
#   RUNS=5 ROUNDS=11 bench/blit/run.sh
#
# Needs libpixman-1-dev (amd64) for the first table, libpixman-1-dev:i386 for
# the second.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/bench-blit}
native=$build-native
runs=${RUNS:-3}
rounds=${ROUNDS:-9}

# summarise FILE GOALS: the median ratio of each case over the runs in FILE
# (lines "case NAME... ours ms OTHER theirs ms ratio R [SLOWER]"). With GOALS
# "goals", cases above their goal are marked and a last line says whether all
# were met.
summarise() {
  awk -v goals="$2" '$1 == "case" {
       for (i = 1; i <= NF; ++i) if ($i == "ratio") r = $(i + 1)
       key = ""; for (i = 2; i <= NF && $i !~ /^[0-9.]+$/; ++i) key = key (key ? " " : "") $i
       key = key " vs " $(i + 2)
       if (!(key in n)) order[++k] = key
       v[key, ++n[key]] = r
     }
     END {
       missed = 0
       for (j = 1; j <= k; ++j) {
         key = order[j]; m = n[key]
         for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b)
           if (v[key, b] < v[key, a]) { t = v[key, a]; v[key, a] = v[key, b]; v[key, b] = t }
         med = m % 2 ? v[key, (m + 1) / 2] : (v[key, m / 2] + v[key, m / 2 + 1]) / 2
         limit = key ~ /vs memcpy$/ ? 1.05 : 1.0
         slower = goals == "goals" && med > limit
         printf "  %-34s %.3f%s\n", key, med, (slower ? "  SLOWER" : "")
         if (slower) missed = 1
       }
       if (goals == "goals") print missed ? "some goals missed" : "all goals met"
     }' "$1"
}

# run_bench FILE CMD...: runs the benchmark RUNS times, every line to the
# terminal and to FILE.
run_bench() {
  local file=$1
  shift
  for run in $(seq "$runs"); do
    echo "run $run of $runs"
    "$@" "$rounds" | tee -a "$file"
  done
}

out_native=$(mktemp)
out_i386=$(mktemp)
trap 'rm -f "$out_native" "$out_i386"' EXIT

# 1. native x86-64
cmake -S "$root/bench/blit/native" -B "$native" > "$native.configure.log" \
  || { cat "$native.configure.log" >&2; echo "bench/blit: configuring the native build failed" >&2; exit 1; }
cmake --build "$native" -j4 > "$native.build.log" \
  || { cat "$native.build.log" >&2; echo "bench/blit: the native build failed" >&2; exit 1; }
echo "== native build ($(uname -m)), the figures the goals apply to"
run_bench "$out_native" "$native/blit_bench"

# 2. the product's 32-bit code
cmake -S "$root" -B "$build" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="-m32" -DCMAKE_CXX_FLAGS="-m32" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-m32" -DCMAKE_SHARED_LINKER_FLAGS="-m32" \
  -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu -DBUILD_TESTING=OFF > "$build.configure.log" \
  || { cat "$build.configure.log" >&2; echo "bench/blit: configuring the i386 build failed" >&2; exit 1; }
cmake --build "$build" --target blit_bench -j4 > "$build.build.log" \
  || { cat "$build.build.log" >&2; echo "bench/blit: the i386 build failed" >&2; exit 1; }
mode=$("$root/cmake/i386-run.sh" --mode)
case $mode in
  native) how="run natively" ;;
  *) how="emulated by ${mode#qemu }: SIMD is translated, for reference only" ;;
esac
echo
echo "== i386 build, $how"
run_bench "$out_i386" "$root/cmake/i386-run.sh" "$build/bin/blit_bench"

echo
echo "native x86-64: median ratio over $runs runs (Orvane / other; above 1 is slower)"
summarise "$out_native" goals
echo
echo "i386 ($how): median ratio over $runs runs"
summarise "$out_i386" ""
