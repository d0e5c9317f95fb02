#!/usr/bin/env bash
# Script VM benchmark: Orvane against Lua 5.4 on equivalent programs.
#
#   bench/script/run.sh [REPETITIONS]      (default 3; run from anywhere)
#
# Builds an optimised, non-sanitized 32-bit host orvc in build/bench (the
# engine's script words are 32-bit addresses), installs lua5.4 and luac5.4
# with apt-get when they are missing, then for each program in programs/
# (recursive fib, nested integer loops, array fill and sum, a sieve, calls
# with several arguments) runs both sides REPETITIONS times, keeps the best
# time, subtracts the start-up time of an empty program, checks that both
# sides computed the same value (modulo 2^32) and prints the ratio
# Orvane / Lua with the geometric mean of the ratios. It then compares the
# compile speed (lines per second) of "orvc compile" on a generated program
# of 100,000 lines with "luac5.4 -p" on the equivalent Lua file.
set -euo pipefail

REPS=${1:-3}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE="$ROOT/bench/script"
BUILD="$ROOT/build/bench"
WORK="$BUILD/script-bench"

if ! command -v lua5.4 >/dev/null || ! command -v luac5.4 >/dev/null; then
  echo "installing lua5.4 ..."
  apt-get install -y lua5.4 >/dev/null
fi

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-m32 -O2" -DCMAKE_CXX_FLAGS="-m32 -O2" \
    -DCMAKE_EXE_LINKER_FLAGS=-m32 -DCMAKE_SHARED_LINKER_FLAGS=-m32 \
    -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$BUILD" --target orvc -j4 >/dev/null
ORVC="$BUILD/bin/orvc"

mkdir -p "$WORK"
cd "$WORK"

now() { date +%s.%N; }

# best_time CMD...: the best wall time of REPS runs, in seconds; the output of
# the last run is left in $WORK/out.txt.
best_time() {
  local best="" start end t
  for ((r = 0; r < REPS; r++)); do
    start=$(now)
    "$@" >out.txt 2>err.txt
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

to_int32() { python3 -c "v=int('$1') & 0xFFFFFFFF; print(v - (1 << 32) if v >= 1 << 31 else v)"; }

for p in empty fib loops arrays sieve calls; do
  cp "$HERE/programs/$p.orv" "$p.txt"
  "$ORVC" compile "$p.txt"
done

orv_base=$(best_time "$ORVC" run empty.ac)
lua_base=$(best_time lua5.4 "$HERE/programs/empty.lua")

printf "%-8s %12s %12s %10s\n" program "orvane (s)" "lua (s)" "ratio"
log_sum=0
count=0
for p in fib loops arrays sieve calls; do
  to=$(best_time "$ORVC" run "$p.ac")
  orv_value=$(cat out.txt)
  tl=$(best_time lua5.4 "$HERE/programs/$p.lua")
  lua_value=$(to_int32 "$(cat out.txt)")
  if [ "$orv_value" != "$lua_value" ]; then
    echo "$p: results differ (orvane $orv_value, lua $lua_value)" >&2
    exit 1
  fi
  net_o=$(echo "t = $to - $orv_base; if (t < 0.001) t = 0.001; t" | bc -l)
  net_l=$(echo "t = $tl - $lua_base; if (t < 0.001) t = 0.001; t" | bc -l)
  ratio=$(echo "$net_o / $net_l" | bc -l)
  log_sum=$(echo "$log_sum + l($ratio)" | bc -l)
  count=$((count + 1))
  printf "%-8s %12.3f %12.3f %10.3f\n" "$p" "$net_o" "$net_l" "$ratio"
done
printf "%-8s %36.3f\n" "geomean" "$(echo "e($log_sum / $count)" | bc -l)"

# Compile speed on 100,000 generated lines.
python3 - <<'PY'
lines = 100000
per = 10
with open("big.txt", "w") as o, open("big.lua", "w") as l:
    for f in range(lines // (per + 2)):
        o.write("function f%d(int x, int y) {\n" % f)
        l.write("function f%d(x, y)\n" % f)
        for i in range(per):
            o.write("  x = x + %d * 3 - (y >> 1);\n" % i)
            l.write("  x = x + %d * 3 - (y >> 1)\n" % i)
        o.write("}\n")
        l.write("end\n")
    o.write("function main() { return 0; }\n")
    l.write("return 0\n")
PY
big_lines=$(wc -l <big.txt)
lua_lines=$(wc -l <big.lua)
tc=$(best_time "$ORVC" compile big.txt)
tlc=$(best_time luac5.4 -p big.lua)
printf "compile: orvane %d lines in %.3f s (%.0f lines/s); luac5.4 %d lines in %.3f s (%.0f lines/s)\n" \
  "$big_lines" "$tc" "$(echo "$big_lines / $tc" | bc -l)" "$lua_lines" "$tlc" "$(echo "$lua_lines / $tlc" | bc -l)"
