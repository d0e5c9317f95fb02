#!/usr/bin/env bash
# Script VM benchmark: Orvane against Lua 5.4 on equivalent programs, by
# guest instruction count and by wall time.
#
#   bench/script/run.sh [REPETITIONS]      (default 3; run from anywhere)
#
# Environment: ORV_BENCH_BUILD, the build folder (default build/bench).
#
# Builds an optimised, non-sanitized 32-bit host orvc (the engine's script
# words are 32-bit addresses). The peer is Debian's 32-bit (i386) lua5.4 and
# luac5.4, so that both sides run the same kind of code under the same
# conditions. The i386 packages are fetched and unpacked into the build
# folder by bench/fetch-i386.sh (they cannot be installed beside the 64-bit
# lua5.4).
#
# Two measures for each program in programs/ (recursive fib, nested integer
# loops, array fill and sum, a sieve, calls with several arguments):
#  - guest instructions: the x86 instructions the program executes, counted by
#    qemu's insn plugin (scripts/qemu-plugin.sh builds it). The count is the
#    same on every run and on every machine, emulated or not: it is the
#    measure that says what a player's PC has to execute. Cache misses and
#    branch mispredictions are not in it.
#  - wall time: the best of REPETITIONS runs, through the same emulator the
#    tests use when the machine cannot run 32-bit code (where emulation
#    distorts it: translated code has its own costs), natively otherwise.
# Both subtract an empty program's figure (start-up and exit) and give the
# ratio Orvane / Lua with the geometric mean of the ratios. Each program's
# result is checked against Lua's (modulo 2^32). The goals (each ratio at or
# below 1.0, the geometric mean at or below 0.6) are marked.
#
# It then compares the compile speed of "orvc compile" on a generated program
# of 100,000 lines with "luac5.4 -p" on the equivalent Lua file, again by
# instructions and by time, net of compiling an empty program (goal: Orvane
# at least twice as fast, a ratio at or below 0.5).
#
# When the 64-bit lua5.4 is installed too, a last, separately labelled block
# gives time ratios against it, for reference only: it runs natively while
# the 32-bit side may be emulated, so those ratios do not compare like with
# like.
set -euo pipefail

REPS=${1:-3}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE="$ROOT/bench/script"
BUILD=${ORV_BENCH_BUILD:-$ROOT/build/bench}
WORK="$BUILD/script-bench"
CACHE=${ORV_DEPS_CACHE:-$HOME/.cache/orvane-deps}
QEMU_COUNT="$CACHE/qemu-plugin/bin/qemu-i386"
INSN_PLUGIN="$CACHE/qemu-plugin/lib/libinsn.so"

die() { echo "bench/script/run.sh: $*" >&2; exit 1; }

# --- preparation (outside the 32-bit runner: it may need root and the network)
if [ "${ORV_I386_READY:-}" != 1 ]; then
  LUA_DIR="$BUILD/lua-i386"
  if [ ! -x "$LUA_DIR/usr/bin/lua5.4" ] || [ ! -x "$LUA_DIR/usr/bin/luac5.4" ]; then
    "$ROOT/bench/fetch-i386.sh" "$LUA_DIR" lua5.4 liblua5.4-0 libreadline8 libtinfo6 \
      || die "cannot fetch Debian's i386 lua5.4"
  fi
  "$ROOT/scripts/qemu-plugin.sh" >/dev/null || die "cannot build the instruction-counting qemu (scripts/qemu-plugin.sh)"
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS="-m32 -O2" -DCMAKE_CXX_FLAGS="-m32 -O2" \
      -DCMAKE_EXE_LINKER_FLAGS=-m32 -DCMAKE_SHARED_LINKER_FLAGS=-m32 \
      -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build "$BUILD" --target orvc -j4 >/dev/null
  # The measurements run where 32-bit programs can be executed.
  exec "$ROOT/cmake/i386-run.sh" "$0" "$@"
fi

# --- measurement -------------------------------------------------------------
LUA_DIR="$BUILD/lua-i386"
LUA32="$LUA_DIR/usr/bin/lua5.4"
LUAC32="$LUA_DIR/usr/bin/luac5.4"
LUA_LIBS="$LUA_DIR/usr/lib/i386-linux-gnu:$LUA_DIR/lib/i386-linux-gnu"
ORVC="$BUILD/bin/orvc"
lua32() { env LD_LIBRARY_PATH="$LUA_LIBS" "$LUA32" "$@"; }
luac32() { env LD_LIBRARY_PATH="$LUA_LIBS" "$LUAC32" "$@"; }

mkdir -p "$WORK"
cd "$WORK"

. "$ROOT/bench/measure.sh"
lua_env=(-E "LD_LIBRARY_PATH=$LUA_LIBS")

to_int32() { python3 -c "v=int('$1') & 0xFFFFFFFF; print(v - (1 << 32) if v >= 1 << 31 else v)"; }

busy_lua=$(mktemp)
trap 'rm -f "$busy_lua"' EXIT
echo 'local t = os.clock() while os.clock() - t < 0.5 do end' >"$busy_lua"
cat >busy.txt <<'ORV'
function main() { int i; for (i = 0; i < 20000000; i++) ; return 0; }
ORV
"$ORVC" compile busy.txt
echo "orvane: orvc, $(file -b "$ORVC" | cut -d, -f1-2); timed $(how_run "$ORVC" run busy.ac)"
echo "lua:    Debian's $(lua32 -v 2>&1 | cut -d' ' -f1-2) i386, $(file -b "$LUA32" | cut -d, -f1-2); timed $(how_run env LD_LIBRARY_PATH="$LUA_LIBS" "$LUA32" "$busy_lua")"
echo "instructions: $("$QEMU_COUNT" --version | head -n1) with qemu's insn plugin (deterministic)"

for p in empty fib loops arrays sieve calls; do
  cp "$HERE/programs/$p.orv" "$p.txt"
  "$ORVC" compile "$p.txt"
done

PROGRAMS="fib loops arrays sieve calls"
declare -A orv_net

# net A B: A - B, at least 1 (a ratio needs a positive figure).
net() { echo "t = $1 - $2; if (t < 0.001) t = 0.001; t" | bc -l; }
net_count() { local n=$(($1 - $2)); echo $((n < 1 ? 1 : n)); }
goal_mark() { [ "$(echo "$1 > $2" | bc -l)" = 1 ] && echo " *" || echo ""; }

orv_base_i=$(insns "$ORVC" run empty.ac)
lua_base_i=$(insns "${lua_env[@]}" "$LUA32" "$HERE/programs/empty.lua")
orv_base=$(best_time "$ORVC" run empty.ac)
lua_base=$(best_time lua32 "$HERE/programs/empty.lua")

echo
echo "net of an empty program (orvane $(mega "$orv_base_i") M instructions, $(printf %.3f "$orv_base") s;" \
     "lua $(mega "$lua_base_i") M, $(printf %.3f "$lua_base") s); ratio = Orvane / Lua; * above the goal of 1.0"
printf "%-8s %14s %14s %8s   %10s %10s %8s\n" program "orvane Minsn" "lua Minsn" ratio "orvane s" "lua s" ratio
log_i=0
log_t=0
count=0
for p in $PROGRAMS; do
  oi=$(insns "$ORVC" run "$p.ac")
  orv_value=$(cat out.txt)
  li=$(insns "${lua_env[@]}" "$LUA32" "$HERE/programs/$p.lua")
  lua_value=$(to_int32 "$(cat out.txt)")
  if [ "$orv_value" != "$lua_value" ]; then
    die "$p: results differ (orvane $orv_value, lua $lua_value)"
  fi
  to=$(best_time "$ORVC" run "$p.ac")
  [ "$(cat out.txt)" = "$orv_value" ] || die "$p: orvane printed $(cat out.txt) when timed, $orv_value when counted"
  tl=$(best_time lua32 "$HERE/programs/$p.lua")
  oi=$(net_count "$oi" "$orv_base_i")
  li=$(net_count "$li" "$lua_base_i")
  orv_net[$p]=$(net "$to" "$orv_base")
  lt=$(net "$tl" "$lua_base")
  ri=$(echo "$oi / $li" | bc -l)
  rt=$(echo "${orv_net[$p]} / $lt" | bc -l)
  log_i=$(echo "$log_i + l($ri)" | bc -l)
  log_t=$(echo "$log_t + l($rt)" | bc -l)
  count=$((count + 1))
  printf "%-8s %14.1f %14.1f %8.3f%-2s %10.3f %10.3f %8.3f%s\n" "$p" "$(mega "$oi")" "$(mega "$li")" \
    "$ri" "$(goal_mark "$ri" 1.0)" "${orv_net[$p]}" "$lt" "$rt" "$(goal_mark "$rt" 1.0)"
done
gi=$(echo "e($log_i / $count)" | bc -l)
gt=$(echo "e($log_t / $count)" | bc -l)
printf "%-8s %14s %14s %8.3f%-2s %10s %10s %8.3f%s   (goal: at or below 0.6)\n" geomean "" "" \
  "$gi" "$(goal_mark "$gi" 0.6)" "" "" "$gt" "$(goal_mark "$gt" 0.6)"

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
oc_base_i=$(insns "$ORVC" compile empty.txt)
lc_base_i=$(insns "${lua_env[@]}" "$LUAC32" -p "$HERE/programs/empty.lua")
oc_i=$(insns "$ORVC" compile big.txt)
lc_i=$(insns "${lua_env[@]}" "$LUAC32" -p big.lua)
oc_i=$(net_count "$oc_i" "$oc_base_i")
lc_i=$(net_count "$lc_i" "$lc_base_i")
oc_base=$(best_time "$ORVC" compile empty.txt)
lc_base=$(best_time luac32 -p "$HERE/programs/empty.lua")
oc_t=$(best_time "$ORVC" compile big.txt)
lc_t=$(best_time luac32 -p big.lua)
oc_t=$(net "$oc_t" "$oc_base")
lc_t=$(net "$lc_t" "$lc_base")
echo
echo "compile, net of compiling an empty program; ratio = Orvane / luac (goal: at or below 0.5)"
printf "%-24s %8s %12s %10s %12s\n" "" lines "Minsn" "s" "lines/s"
printf "%-24s %8d %12.1f %10.3f %12.0f\n" "orvc compile" "$big_lines" "$(mega "$oc_i")" "$oc_t" \
  "$(echo "$big_lines / $oc_t" | bc -l)"
printf "%-24s %8d %12.1f %10.3f %12.0f\n" "luac5.4 -p (i386)" "$lua_lines" "$(mega "$lc_i")" "$lc_t" \
  "$(echo "$lua_lines / $lc_t" | bc -l)"
ci=$(echo "$oc_i / $lc_i" | bc -l)
ct=$(echo "$oc_t / $lc_t" | bc -l)
printf "%-24s %8s %12.3f %10.3f%s\n" "ratio" "" "$ci" "$ct" \
  "$( { [ -n "$(goal_mark "$ci" 0.5)" ] || [ -n "$(goal_mark "$ct" 0.5)" ]; } && echo "   * above the goal")"

# For reference only: the native 64-bit lua5.4, when installed.
if command -v lua5.4 >/dev/null && [ "$(file -b -L "$(command -v lua5.4)" | cut -d' ' -f2)" = 64-bit ]; then
  echo
  echo "reference only, NOT like for like: native 64-bit lua5.4 ($(how_run lua5.4 "$busy_lua")), wall time"
  printf "%-8s %12s %14s %10s\n" program "orvane (s)" "lua x86-64 (s)" "ratio"
  lua64_base=$(best_time lua5.4 "$HERE/programs/empty.lua")
  log_t=0
  count=0
  for p in $PROGRAMS; do
    tl=$(best_time lua5.4 "$HERE/programs/$p.lua")
    tl=$(net "$tl" "$lua64_base")
    r=$(echo "${orv_net[$p]} / $tl" | bc -l)
    log_t=$(echo "$log_t + l($r)" | bc -l)
    count=$((count + 1))
    printf "%-8s %12.3f %14.3f %10.3f\n" "$p" "${orv_net[$p]}" "$tl" "$r"
  done
  printf "%-8s %38.3f\n" "geomean" "$(echo "e($log_t / $count)" | bc -l)"
  if command -v luac5.4 >/dev/null; then
    tlc=$(best_time luac5.4 -p big.lua)
    printf "compile: native 64-bit luac5.4 %d lines in %.3f s (%.0f lines/s)\n" \
      "$lua_lines" "$tlc" "$(echo "$lua_lines / $tlc" | bc -l)"
  fi
fi
