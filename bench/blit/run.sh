#!/usr/bin/env bash
# Builds the blitter benchmark optimised and without sanitizers in a build
# directory of its own, runs it RUNS times (default 3), and prints the median
# ratio of each case over the runs. Each run already reports the median of
# ROUNDS alternated rounds per side (default 9): the 32-bit code may run under
# user-mode emulation here, where single timings are noisy.
#   bench/blit/run.sh [BUILD_DIR]    (default: build/bench-blit)
#   RUNS=5 ROUNDS=11 bench/blit/run.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/bench-blit}
runs=${RUNS:-3}
rounds=${ROUNDS:-9}
cmake -S "$root" -B "$build" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="-m32" -DCMAKE_CXX_FLAGS="-m32" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-m32" -DCMAKE_SHARED_LINKER_FLAGS="-m32" \
  -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu > "$build.configure.log"
cmake --build "$build" --target blit_bench -j4 > "$build.build.log"
if [ "$(uname -m)" != i686 ] && [ "$(uname -m)" != x86_64 ]; then
  echo "note: $(uname -m) host; the 32-bit x86 benchmark runs emulated"
elif [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -q enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
  echo "note: 32-bit programs may run under user-mode emulation here; both sides run alike"
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for run in $(seq "$runs"); do
  echo "run $run of $runs"
  "$build/bin/blit_bench" "$rounds" | tee -a "$out"
done
echo "median ratio over $runs runs (Orvane / other; above 1 is slower):"
# Lines: case NAME... ours ms OTHER theirs ms ratio R [SLOWER]
awk '$1 == "case" {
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
         limit = key ~ /vs memcpy$/ ? 1.10 : 1.0
         printf "  %-34s %.3f%s\n", key, med, (med > limit ? "  SLOWER" : "")
         if (med > limit) missed = 1
       }
       print missed ? "some goals missed" : "all goals met"
     }' "$out"
