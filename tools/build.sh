#!/usr/bin/env bash
# Configures and builds one of the two test builds, sharing one compiler cache with every clone:
#   tools/build.sh sanitize  [ninja targets...]   build/test: clang-16, ASan and UBSan, Debug, with the fuzz targets
#   tools/build.sh optimized [ninja targets...]   build/test-opt: the system's compiler, RelWithDebInfo, benchmarks
#   tools/build.sh sanitize|optimized --configure  only configure it: the compile commands and generated sources,
#                                                  which tools/check-layers.py and tools/check-standalone.py read
# BUILD_JOBS sets the build jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?sanitize or optimized}
shift
case $kind in
  sanitize)
    folder=build/test
    options=(-DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON -DTARVEX_FUZZ=ON -DTARVEX_BENCHMARKS=OFF
      -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16) ;;
  optimized)
    folder=build/test-opt
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_SANITIZE=OFF -DTARVEX_FUZZ=OFF -DTARVEX_BENCHMARKS=ON) ;;
  *)
    echo "tools/build.sh: unknown build '$kind' (sanitize or optimized)" >&2
    exit 2 ;;
esac
# A folder configured with another compiler is configured afresh.
if [[ -f $folder/CMakeCache.txt ]] && ! grep -q "^TARVEX_FUZZ:BOOL=$([[ $kind == sanitize ]] && echo ON || echo OFF)" \
    "$folder/CMakeCache.txt"; then
  rm -rf "$folder"
fi
cmake -S . -B "$folder" -G Ninja "${options[@]}" >/dev/null
[[ ${1:-} == --configure ]] && exit 0
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
cmake --build "$folder" -j "${BUILD_JOBS:-$(nproc)}" "${targets[@]}"
