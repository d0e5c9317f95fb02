#!/usr/bin/env bash
# Script VM benchmark: Orvane against Lua 5.4 on equivalent programs.
#
#   bench/script/run.sh [REPETITIONS]      (default 3; run from anywhere)
#
# Builds an optimised, non-sanitized 32-bit host orvc in build/bench (the
# engine's script words are 32-bit addresses). The peer is Debian's 32-bit
# (i386) lua5.4 and luac5.4, so that both sides run the same kind of code
# under the same conditions: when the machine runs 32-bit programs through
# user-mode emulation, both sides are emulated alike. The i386 packages are
# fetched with apt-get download and unpacked into build/bench/lua-i386 (they
# cannot be installed beside the 64-bit lua5.4). For each program in
# programs/ (recursive fib, nested integer loops, array fill and sum, a sieve,
# calls with several arguments) it runs both sides REPETITIONS times, keeps
# the best time, subtracts the start-up time of an empty program, checks that
# both sides computed the same value (modulo 2^32) and prints the ratio
# Orvane / Lua with the geometric mean of the ratios. It then compares the
# compile speed (lines per second) of "orvc compile" on a generated program
# of 100,000 lines with "luac5.4 -p" on the equivalent Lua file.
#
# When the 64-bit lua5.4 is installed too, a last, separately labelled block
# gives the ratios against it, for reference only: it runs natively while the
# 32-bit side may be emulated, so those ratios do not compare like with like.
set -euo pipefail

REPS=${1:-3}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE="$ROOT/bench/script"
BUILD="$ROOT/build/bench"
WORK="$BUILD/script-bench"

LUA_DIR="$BUILD/lua-i386"
LUA32="$LUA_DIR/usr/bin/lua5.4"
LUAC32="$LUA_DIR/usr/bin/luac5.4"
if [ ! -x "$LUA32" ] || [ ! -x "$LUAC32" ]; then
  echo "fetching Debian's i386 lua5.4 ..."
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update >/dev/null
  fi
  mkdir -p "$LUA_DIR/debs"
  (cd "$LUA_DIR/debs" &&
    apt-get download lua5.4:i386 liblua5.4-0:i386 libreadline8:i386 libtinfo6:i386 >/dev/null 2>&1 ||
    { apt-get update >/dev/null &&
      apt-get download lua5.4:i386 liblua5.4-0:i386 libreadline8:i386 libtinfo6:i386 >/dev/null; })
  for deb in "$LUA_DIR"/debs/*.deb; do dpkg -x "$deb" "$LUA_DIR"; done
fi
LUA_LIBS="$LUA_DIR/usr/lib/i386-linux-gnu:$LUA_DIR/lib/i386-linux-gnu"
lua32() { env LD_LIBRARY_PATH="$LUA_LIBS" "$LUA32" "$@"; }
luac32() { env LD_LIBRARY_PATH="$LUA_LIBS" "$LUAC32" "$@"; }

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

# how_run CMD...: what actually executes CMD. A short busy program is started
# and the executable of its process read from /proc: an emulator there means
# user-mode emulation.
how_run() {
  "$@" >/dev/null 2>&1 &
  local pid=$! exe
  sleep 0.2
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || echo "?")
  wait "$pid" || true
  case "$exe" in
    *qemu*) echo "emulated by $exe" ;;
    *) echo "native" ;;
  esac
}
busy_lua=$(mktemp)
trap 'rm -f "$busy_lua"' EXIT
echo 'local t = os.clock() while os.clock() - t < 0.5 do end' >"$busy_lua"
cat >busy.txt <<'ORV'
function main() { int i; for (i = 0; i < 20000000; i++) ; return 0; }
ORV
"$ORVC" compile busy.txt
echo "orvane: orvc, $(file -b "$ORVC" | cut -d, -f1-2); $(how_run "$ORVC" run busy.ac)"
echo "lua:    Debian's $(lua32 -v 2>&1 | cut -d' ' -f1-2) i386, $(file -b "$LUA32" | cut -d, -f1-2); $(how_run env LD_LIBRARY_PATH="$LUA_LIBS" "$LUA32" "$busy_lua")"

for p in empty fib loops arrays sieve calls; do
  cp "$HERE/programs/$p.orv" "$p.txt"
  "$ORVC" compile "$p.txt"
done

PROGRAMS="fib loops arrays sieve calls"
declare -A orv_net

orv_base=$(best_time "$ORVC" run empty.ac)
lua_base=$(best_time lua32 "$HERE/programs/empty.lua")

# ratio_line NAME ORV_NET LUA_NET: prints one row, adds to the log sum.
ratio_row() {
  local ratio
  ratio=$(echo "$2 / $3" | bc -l)
  log_sum=$(echo "$log_sum + l($ratio)" | bc -l)
  count=$((count + 1))
  printf "%-8s %12.3f %12.3f %10.3f\n" "$1" "$2" "$3" "$ratio"
}

net() { echo "t = $1 - $2; if (t < 0.001) t = 0.001; t" | bc -l; }

printf "%-8s %12s %12s %10s\n" program "orvane (s)" "lua i386 (s)" "ratio"
log_sum=0
count=0
for p in $PROGRAMS; do
  to=$(best_time "$ORVC" run "$p.ac")
  orv_value=$(cat out.txt)
  tl=$(best_time lua32 "$HERE/programs/$p.lua")
  lua_value=$(to_int32 "$(cat out.txt)")
  if [ "$orv_value" != "$lua_value" ]; then
    echo "$p: results differ (orvane $orv_value, lua $lua_value)" >&2
    exit 1
  fi
  orv_net[$p]=$(net "$to" "$orv_base")
  ratio_row "$p" "${orv_net[$p]}" "$(net "$tl" "$lua_base")"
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
tlc=$(best_time luac32 -p big.lua)
printf "compile: orvane %d lines in %.3f s (%.0f lines/s); luac5.4 i386 %d lines in %.3f s (%.0f lines/s)\n" \
  "$big_lines" "$tc" "$(echo "$big_lines / $tc" | bc -l)" "$lua_lines" "$tlc" "$(echo "$lua_lines / $tlc" | bc -l)"

# For reference only: the native 64-bit lua5.4, when installed.
if command -v lua5.4 >/dev/null && [ "$(file -b -L "$(command -v lua5.4)" | cut -d' ' -f2)" = 64-bit ]; then
  echo
  echo "reference only, NOT like for like: native 64-bit lua5.4 ($(how_run lua5.4 "$busy_lua"))"
  printf "%-8s %12s %12s %10s\n" program "orvane (s)" "lua x86-64 (s)" "ratio"
  lua64_base=$(best_time lua5.4 "$HERE/programs/empty.lua")
  log_sum=0
  count=0
  for p in $PROGRAMS; do
    tl=$(best_time lua5.4 "$HERE/programs/$p.lua")
    ratio_row "$p" "${orv_net[$p]}" "$(net "$tl" "$lua64_base")"
  done
  printf "%-8s %36.3f\n" "geomean" "$(echo "e($log_sum / $count)" | bc -l)"
  if command -v luac5.4 >/dev/null; then
    tlc=$(best_time luac5.4 -p big.lua)
    printf "compile: native 64-bit luac5.4 %d lines in %.3f s (%.0f lines/s)\n" \
      "$lua_lines" "$tlc" "$(echo "$lua_lines / $tlc" | bc -l)"
  fi
fi
