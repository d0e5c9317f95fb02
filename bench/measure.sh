# Measuring helpers of the benchmarks that compare the engine with a 32-bit
# peer program; sourced by their run.sh after they have set
#   REPS         repetitions of each timed run
#   QEMU_COUNT   the instruction-counting qemu-i386 (scripts/qemu-plugin.sh)
#   INSN_PLUGIN  its libinsn.so
# and defined die MESSAGE. Each helper works in the current directory, where
# it leaves the output of the last run in out.txt.

now() { date +%s.%N; }

# best_time CMD...: the best wall time of REPS runs, in seconds.
best_time() {
  local best="" start end t
  for ((r = 0; r < REPS; r++)); do
    start=$(now)
    "$@" >out.txt 2>err.txt || { cat err.txt >&2; die "failed: $*"; }
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# insns [QEMU_OPTION...] PROGRAM ARGS...: the guest instructions one run of
# the i386 PROGRAM executes, from start to exit. Options such as
# -E VAR=VALUE set the guest's environment (the counting qemu itself is a
# 64-bit program and keeps the caller's).
insns() {
  env -u LD_LIBRARY_PATH "$QEMU_COUNT" -plugin "$INSN_PLUGIN,inline=on" -d plugin -D insns.log "$@" \
    >out.txt 2>err.txt || { cat err.txt >&2; die "failed under the counting qemu: $*"; }
  awk '/^total insns:/ { n = $3 } END { if (n == "") exit 1; print n }' insns.log \
    || die "no instruction count for: $*"
}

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

# mega N: N in millions, one decimal.
mega() { echo "scale = 1; $1 / 1000000" | bc -l; }
