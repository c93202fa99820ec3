#!/usr/bin/env bash
# Builds the libFuzzer targets of tools/fuzz in the sanitizer build (build/test, through tools/build.sh; one program,
# tarvex_fuzz, with a link per target) and runs each for the given seconds (default 10). Any crash, leak, sanitizer
# report, time-out or out-of-memory makes it exit non-zero; the input is kept under build/test/fuzz/artifacts/<target>/.
# Environment: FUZZ_PARALLEL (targets run at once, default two per core: each target gets half a core for its
# time), FUZZ_TARGETS (names to run, default all); BUILD_JOBS as for tools/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
parallel=${FUZZ_PARALLEL:-$((2 * $(nproc)))}
build=$PWD/build/test/fuzz
rss_limit_mb=2048
max_len=65536
timeout_seconds=20

bash tools/install-deps.sh

export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for symbolizer in /usr/lib/llvm-16/bin/llvm-symbolizer "$(command -v llvm-symbolizer || true)"; do
  [[ -x $symbolizer ]] && export ASAN_SYMBOLIZER_PATH=$symbolizer && break
done

if [[ -n ${FUZZ_TARGETS:-} ]]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for source in tools/fuzz/*Fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
bash tools/build.sh sanitize tarvex_fuzz

# libFuzzer stops once the whole seconds since its start exceed -max_total_time, a second late: it is given one
# second less, so that a target runs the given seconds.
fuzz_seconds=$((seconds > 1 ? seconds - 1 : seconds))

# One target: seeds from tools/fuzz/corpus/<name without "Fuzz">, new inputs kept in build/test/fuzz/work/<name>.
run_target() {
  local name=$1
  local seeds="$PWD/tools/fuzz/corpus/${name%Fuzz}" work="$build/work/$name" artifacts="$build/artifacts/$name"
  mkdir -p "$seeds" "$work" "$artifacts"
  "$build/$name" "$work" "$seeds" -max_total_time="$fuzz_seconds" -rss_limit_mb="$rss_limit_mb" -max_len="$max_len" \
    -timeout="$timeout_seconds" -artifact_prefix="$artifacts/" -print_final_stats=1 >"$build/$name.log" 2>&1
}

# The targets that took longest in the last run start first (a slow target replays its corpus before it fuzzes),
# and a slot takes the next target as soon as any target in it ends.
if [[ ${#targets[@]} -gt 1 ]]; then
  mapfile -t targets < <(for name in "${targets[@]}"; do
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$build/$name.log" 2>/dev/null || true)
    echo "${took:-0} $name"
  done | sort -s -k1,1nr | cut -d' ' -f2)
fi

failed=()
declare -A running=()
wait_any() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  if [[ $status -ne 0 ]]; then
    failed+=("${running[$pid]}")
  fi
  unset "running[$pid]"
}
for name in "${targets[@]}"; do
  [[ ${#running[@]} -ge $parallel ]] && wait_any
  run_target "$name" &
  running[$!]=$name
done
while [[ ${#running[@]} -gt 0 ]]; do
  wait_any
done

for name in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/$name.log" | tail -1 | grep -o '[0-9]*$' || echo 0)
  echo "fuzz $name: $runs runs"
done
for name in "${failed[@]}"; do
  echo "fuzz $name FAILED: see $build/$name.log and $build/artifacts/$name/" >&2
  grep -m 20 -E 'ERROR|runtime error|SUMMARY|Test unit written' "$build/$name.log" >&2 || true
done
echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
[[ ${#failed[@]} -eq 0 ]]
