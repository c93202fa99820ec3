#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: with ASan and UBSan (clang, Debug; this build
# also holds the fuzz targets) and optimized (RelWithDebInfo; it also compiles the benchmarks, without running
# them). Each step prints its wall and processor time on a "step" line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1

step() { # name command...
  local name=$1
  shift
  local TIMEFORMAT="step $name: %R s wall, %U s user, %S s system"
  time "$@"
}

# A shard takes one of the cores (a resource of as many slots as there are cores), but for the road programs': their
# cases wait on the client and the scripted servers for much of their time, so one of them at a time runs beside the
# others (a resource of one slot).
run_tests() {
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}], %s}]}\n' "$jobs" \
    '"beside": [{"id": "0", "slots": 1}]' >"$1/cores.json"
  (cd "$1" && ctest -j "$((jobs + 1))" --resource-spec-file cores.json --output-on-failure)
}

step "layers self-test" python3 tools/check-layers.py --self-test
step "standalone self-test" python3 tools/check-standalone.py --self-test
step "unity names" python3 tools/unity-names.py
# The checks read each file's includes from the compiler, with the compile commands of the configured sanitizer
# build, before it builds.
step "sanitizer configure" bash tools/build.sh sanitize --configure
step "layers" python3 tools/check-layers.py
# The files that the changes since the recorded passes reach, each compiled alone: the unity units and the precompiled
# headers can hide a missing include or a name that only a neighbour declares.
step "standalone" python3 tools/check-standalone.py
step "sanitizer build" bash tools/build.sh sanitize
step "sanitizer tests" run_tests build/test
step "optimized build" bash tools/build.sh optimized
step "optimized tests" run_tests build/test-opt
