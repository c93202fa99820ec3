#!/usr/bin/env bash
# Times .ci/run on clean clones of HEAD, pinned to two cores as on a small CI machine: first with an empty compiler
# cache (cold), then in a second clone with the cache the first run filled (warm, as CI meets it after a session's
# own build). Prints each step's wall and processor time and the totals; the budget is 30 minutes cold and 10 warm.
#   tools/ci-time.sh [--cores LIST] [--warm]
#     --cores   the cores to pin to (taskset list, default 0,1)
#     --warm    only a warm run, on this machine's own compiler cache
set -euo pipefail
cd "$(dirname "$0")/.."
cores=0,1
warm_only=false
while [[ $# -gt 0 ]]; do
  case $1 in
    --cores) cores=${2:?a core list}; shift 2 ;;
    --warm) warm_only=true; shift ;;
    *) echo "usage: tools/ci-time.sh [--cores LIST] [--warm]" >&2; exit 2 ;;
  esac
done
command -v taskset >/dev/null || { echo "tools/ci-time.sh needs taskset (util-linux)" >&2; exit 2; }

work=$(mktemp -d /tmp/tarvex-ci-time.XXXXXX)
trap 'rm -rf "$work"' EXIT

run() { # label
  local label=$1 log=$work/$1.log
  git clone -q "$PWD" "$work/$label"
  local commit
  commit=$(git -C "$work/$label" rev-parse --short HEAD)
  local TIMEFORMAT="total: %R s wall, %U s user, %S s system"
  if ! { time taskset -c "$cores" "$work/$label/.ci/run" >"$log" 2>&1; } 2>>"$log"; then
    echo "$label run failed; the end of its log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  echo "$label (cores $cores, $commit):"
  grep -E '^(step |total: )' "$log" | sed 's/^/  /'
}

if $warm_only; then
  run warm
else
  export CCACHE_DIR=$work/ccache
  run cold
  run warm
fi
