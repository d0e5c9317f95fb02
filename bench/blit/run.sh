#!/usr/bin/env bash
# Builds the blitter benchmark optimised and without sanitizers in a build
# directory of its own, then runs it.
#   bench/blit/run.sh [BUILD_DIR]    (default: build/bench-blit)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/bench-blit}
cmake -S "$root" -B "$build" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="-m32" -DCMAKE_CXX_FLAGS="-m32" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-m32" -DCMAKE_SHARED_LINKER_FLAGS="-m32" \
  -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu > "$build.configure.log"
cmake --build "$build" --target blit_bench -j4 > "$build.build.log"
"$build/bin/blit_bench"
