#!/usr/bin/env bash
# Installs what is missing, builds with ASan and UBSan and runs every test in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON -DTARVEX_BENCHMARKS=OFF
cmake --build build/test -j "$jobs"
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
cd build/test
ctest -j "$jobs" --output-on-failure --timeout 300
