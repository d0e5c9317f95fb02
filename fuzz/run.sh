#!/usr/bin/env bash
# Builds and runs the fuzz harnesses.
#
#   fuzz/run.sh build               configure and build the native harnesses
#                                   (clang, x86-64) and the 32-bit script
#                                   harnesses (clang -m32)
#   fuzz/run.sh seeds               write the seed corpora (fuzz/make_seeds.py)
#   fuzz/run.sh fuzz SECONDS [NAME...]
#                                   fuzz each harness (all by default) for
#                                   SECONDS, FUZZ_JOBS at a time
#   fuzz/run.sh replay [NAME...]    run each harness once over its
#                                   regression files and seeds
#
# FUZZ_BUILD (default build/fuzz) holds the builds, the growing corpora
# (corpus/NAME), crash and hang files (artifacts/NAME) and logs (logs/NAME.log).
# FUZZ_JOBS (default 3) caps the harnesses run at once; FUZZ_CPUS, if set, is
# a taskset CPU list to keep them on; FUZZ_RUNS, if set, ends each harness
# after that many executions (or SECONDS, whichever comes first). Harnesses
# run at the lowest priority (nice 19).
#
# The 32-bit harnesses read their corpus folders from a copy on tmpfs
# (/dev/shm): a 32-bit readdir fails (EOVERFLOW) on file systems whose
# directory offsets are 64-bit hashes, such as ext4, and libFuzzer would
# silently start from nothing. New inputs are copied back afterwards.
#
# A harness that finds a crash, a sanitizer report, a hang (over 10 s per
# input) or a runaway allocation (over 2 GiB) stops, leaves the input in
# artifacts/NAME and makes the script fail. Copy such a file into
# fuzz/regressions/NAME/ once it is fixed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD:-$ROOT/build/fuzz}"
# Absolute: the harnesses run in folders of their own.
mkdir -p "$BUILD"
BUILD="$(cd "$BUILD" && pwd)"
JOBS="${FUZZ_JOBS:-3}"
NATIVE_HARNESSES=(pak_fuzz bmp_fuzz png_fuzz jpeg_fuzz image_codec_fuzz wave_fuzz ogg_fuzz)
SCRIPT_HARNESSES=(precompiled_fuzz compiler_fuzz)

dict_of() {
    case "$1" in
        pak_fuzz) echo pak ;; bmp_fuzz) echo bmp ;; png_fuzz) echo png ;; jpeg_fuzz) echo jpeg ;;
        wave_fuzz) echo wave ;; ogg_fuzz) echo ogg ;; compiler_fuzz) echo script ;; *) echo "" ;;
    esac
}

binary_of() {
    local name="$1" h
    for h in "${SCRIPT_HARNESSES[@]}"; do
        if [[ "$h" == "$name" ]]; then
            # env: LeakSanitizer hangs at exit under qemu's user-mode emulation.
            echo "env ASAN_OPTIONS=detect_leaks=0 $ROOT/cmake/i386-run.sh $BUILD/script/$name"
            return
        fi
    done
    echo "$BUILD/native/$name"
}

build() {
    CC=clang CXX=clang++ cmake -S "$ROOT/fuzz/native" -B "$BUILD/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD/native" -j"$JOBS"
    if [[ -f "$ROOT/fuzz/script/CMakeLists.txt" ]]; then
        CC=clang CXX=clang++ cmake -S "$ROOT/fuzz/script" -B "$BUILD/script" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu >/dev/null
        cmake --build "$BUILD/script" -j"$JOBS"
    fi
}

# Precompiled seeds need a host orvc: the one of the build that holds
# FUZZ_BUILD (the host tests' build/NAME/fuzz), else build/host's.
seeds() {
    local orvc=() candidate
    for candidate in "$BUILD/../bin/orvc" "$ROOT/build/host/bin/orvc"; do
        if [[ -x "$candidate" ]]; then
            orvc=(--orvc "env ASAN_OPTIONS=detect_leaks=0 $ROOT/cmake/i386-run.sh $candidate")
            break
        fi
    done
    python3 "$ROOT/fuzz/make_seeds.py" "$BUILD/seeds" "${orvc[@]}"
}

# Every harness starts in a folder of its own: the engine's debug.txt there
# leads to /dev/null.
workdir() {
    local dir="$BUILD/work/$1"
    mkdir -p "$dir"
    ln -sfn /dev/null "$dir/debug.txt"
    echo "$dir"
}

is_script_harness() {
    local h
    for h in "${SCRIPT_HARNESSES[@]}"; do [[ "$h" == "$1" ]] && return 0; done
    return 1
}

fuzz_one() {
    local name="$1" seconds="$2"
    local dict
    dict="$(dict_of "$name")"
    mkdir -p "$BUILD/corpus/$name" "$BUILD/artifacts/$name" "$BUILD/logs" "$BUILD/seeds/$name" \
        "$ROOT/fuzz/regressions/$name"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$BUILD/artifacts/$name/")
    [[ -n "$dict" ]] && args+=(-dict="$ROOT/fuzz/dict/$dict.dict")
    [[ -n "${FUZZ_RUNS:-}" ]] && args+=(-runs="$FUZZ_RUNS")
    local pin=()
    [[ -n "${FUZZ_CPUS:-}" ]] && pin=(taskset -c "$FUZZ_CPUS")
    local dirs=("$BUILD/corpus/$name" "$BUILD/seeds/$name" "$ROOT/fuzz/regressions/$name") stage=""
    if is_script_harness "$name"; then
        stage="$(mktemp -d /dev/shm/orvfuzz-corpus.XXXXXX)"
        local d i=0
        for d in "${dirs[@]}"; do
            mkdir -p "$stage/$i"
            cp -p "$d"/. "$stage/$i/" -R 2>/dev/null || true
            i=$((i + 1))
        done
        dirs=("$stage/0" "$stage/1" "$stage/2")
    fi
    # The harness's scratch folder, removed here: libFuzzer ends the process
    # without running its exit handlers when it stops on a fault or a limit.
    local scratch
    scratch="$(mktemp -d /dev/shm/orvfuzz-scratch.XXXXXX)"
    local status=0
    (cd "$(workdir "$name")" && export ORV_FUZZ_SCRATCH="$scratch" &&
        nice -n 19 "${pin[@]}" $(binary_of "$name") "${args[@]}" "${dirs[@]}") >"$BUILD/logs/$name.log" 2>&1 ||
        status=$?
    rm -rf "$scratch"
    if [[ -n "$stage" ]]; then
        cp -p -n "$stage/0"/. "$BUILD/corpus/$name/" -R 2>/dev/null || true
        rm -rf "$stage"
    fi
    return $status
}

replay_one() {
    local name="$1" files=()
    shopt -s nullglob
    files=("$ROOT/fuzz/regressions/$name"/* "$BUILD/seeds/$name"/*)
    shopt -u nullglob
    [[ ${#files[@]} -eq 0 ]] && return 0
    (cd "$(workdir "$name")" && $(binary_of "$name") -timeout=10 -rss_limit_mb=2048 "${files[@]}")
}

select_names() {
    if [[ $# -gt 0 ]]; then printf '%s\n' "$@"; return; fi
    printf '%s\n' "${NATIVE_HARNESSES[@]}"
    [[ -d "$BUILD/script" ]] && printf '%s\n' "${SCRIPT_HARNESSES[@]}"
    return 0
}

cmd="${1:-}"
shift || true
case "$cmd" in
    build) build ;;
    seeds) seeds ;;
    fuzz)
        seconds="${1:?fuzz/run.sh fuzz SECONDS [NAME...]}"
        shift
        status=0
        running=0
        pids=()
        names=()
        for name in $(select_names "$@"); do
            fuzz_one "$name" "$seconds" &
            pids+=($!)
            names+=("$name")
            running=$((running + 1))
            if [[ $running -ge $JOBS ]]; then
                wait -n || status=1
                running=$((running - 1))
            fi
        done
        while [[ $running -gt 0 ]]; do
            wait -n || status=1
            running=$((running - 1))
        done
        for name in "${names[@]}"; do
            printf '%-18s ' "$name"
            grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$BUILD/logs/$name.log" | tr '\n' ' '
            grep -oE 'cov: [0-9]+ ft: [0-9]+' "$BUILD/logs/$name.log" | tail -1 | tr '\n' ' '
            grep -qE 'ERROR: |SUMMARY: |runtime error' "$BUILD/logs/$name.log" && printf 'FAULT (see %s)' "$BUILD/logs/$name.log"
            echo
        done
        exit $status
        ;;
    replay)
        status=0
        mkdir -p "$BUILD/logs"
        for name in $(select_names "$@"); do
            replay_one "$name" >"$BUILD/logs/$name.replay.log" 2>&1 || { echo "$name: replay FAILED"; status=1; }
        done
        exit $status
        ;;
    *)
        sed -n '2,33p' "$0"
        exit 2
        ;;
esac
