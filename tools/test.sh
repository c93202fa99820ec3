#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in parallel twice: with ASan and UBSan (Debug)
# and optimized (RelWithDebInfo). The optimized build also compiles the benchmarks, without running them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1

run_suite() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja "$@"
    cmake --build "$folder" -j "$jobs"
    (cd "$folder" && ctest -j "$jobs" --output-on-failure --timeout 300)
}

run_suite build/test -DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON -DTARVEX_BENCHMARKS=OFF
run_suite build/test-opt -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_SANITIZE=OFF -DTARVEX_BENCHMARKS=ON
