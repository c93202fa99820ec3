#!/usr/bin/env bash
# Builds the benchmarks (Release, own folder), runs each program with repetitions, pinned to one core where
# taskset exists, and prints one table of roads against their baselines, one of the memory roads' bytes per item
# against their baselines', one of the flood roads' peak memory against their baselines', then the per-item growth
# tables.
#   tools/bench.sh [repetitions]      (default 5; BENCH_CPU picks the core, BENCH_JOBS the build jobs,
#                                      BENCH_BUILD the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-5}
build=${BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF -DTARVEX_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-4}" >/dev/null

export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "${BENCH_CPU:-$(($(nproc) - 1))}")
fi
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

run() { # name program [benchmark arguments...]
  local name=$1 program=$2
  shift 2
  "${pin[@]}" "$build/bench/$program" --benchmark_format=json --benchmark_out_format=json \
    --benchmark_out="$results/$name.json" "$@" >/dev/null 2>"$results/$name.log" \
    || echo "$name failed: $(tail -n 3 "$results/$name.log")" >&2
}

for program in "$build"/bench/bench_*; do
  name=$(basename "$program")
  tests=$("$program" --benchmark_list_tests 2>/dev/null || true)
  if grep -qv 'Cold_' <<<"$tests"; then
    run "$name" "$name" --benchmark_filter='-Cold_' --benchmark_repetitions="$repetitions"
  fi
  # A cold benchmark is one run in a fresh process: each alone, once per repetition.
  for test in $(grep 'Cold_' <<<"$tests" || true); do
    for i in $(seq "$repetitions"); do
      run "$name-${test//[^A-Za-z0-9_]/_}-$i" "$name" --benchmark_filter="^$test\$"
    done
  done
done

python3 - "$results" <<'PY'
import json, math, pathlib, re, statistics, sys
from collections import defaultdict

# Goal per road: the most its time may be as a multiple of its baseline's. A road with arguments takes the goal
# of its own arguments ("FramePack/1024") before its family's ("FramePack"); one with neither has none.
GOALS = {"Stream": 3.0, "FramePack/1024": 1.2, "FramePack/16384": 1.2, "FrameUnpack/1024": 1.2,
         "FrameUnpack/16384": 1.2, "XMLLoaderCold": 3.0, "FirstFrame": 3.0, "FirstScreen": 2.0,
         "RouteWaveOpen": 1.5, "RouteWaveMaze": 1.5, "MapGenerate": 10.0, "ChatWordFilter": 3.0, "BattleReplay": 1.5,
         "GlobalMapBuild": 2.0, "ChatWindow": 3.0, "BattleFrame": 1.5,
         "LobbyFrame": 1.5, "LobbyRefill": 3.0,
         "StorageOpen": 2.0, "StorageMove": 2.0, "ShopGoods": 2.0,
         "LobbyDispatch": 3.0, "XMLLoader": 2.0, "EditBoxAppend": 3.0}
# Growth goal: the most the time per item may grow from the smallest to the largest n; for a road with a
# baseline at the same n, the most it may grow beyond the baseline's own growth, which is the caches' share (the
# ratio is what counts). A linear road is judged by the power of n its total time follows (fitted on all n):
# its time per item still grows a little as its data leaves the caches, while a quadratic road's follows n
# squared.
# Memory goal per road: the most its bytes per item (the counter) may be as a multiple of its baseline's, at each n;
# such a road is judged by its memory alone. Memory growth: the most its bytes per item may grow from the smallest to
# the largest n.
MEMORY = {"ChatMemoryCold": ("bytes_per_line", 10.0)}
MEMORY_GROWTH = {"ChatMemoryCold_Road": ("bytes_per_line", 1.1)}
# Peak goal per road: the most the growth of its resident size at its peak over its size before the work may be, as
# a multiple of its baseline's and in MiB, at each n; such a road is judged by its peak alone.
PEAK = {"ChatFloodCold": ("peak_MiB", 6.0, 16.0)}
LINEAR = "linear"
MAX_LINEAR_POWER = 1.2
GROWTH = {"CutSmallFrames": 1.3, "ParticlePurge": LINEAR, "NestedNodeFile": LINEAR, "NestedClone": LINEAR,
          "RouteWaveOpen_Road": 1.5, "RouteWaveMaze_Road": 1.5, "MapGenerate_Road": 1.5, "ChatWordFilter_Road": 1.3,
          "BattleReplay_Road": 1.3, "GlobalMapBuild_Road": 1.3, "ChatWindow_Road": 1.3, "ShopGoods_Road": 1.1}

runs = defaultdict(list)
counters = defaultdict(lambda: defaultdict(list))
for path in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    try:
        data = json.loads(path.read_text())
    except ValueError:
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        name = re.sub(r"/(iterations|repeats|manual_time|min_time)[^/]*", "", b["run_name"])
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        # Processor time resists the load of other programs; hand-timed runs only have their own clock.
        clock = "real_time" if "manual_time" in b["run_name"] else "cpu_time"
        runs[name].append(b[clock] * scale)
        for key in ("peak_MiB", "tree_per_file", "bytes_per_line", "held_lines"):
            if key in b:
                counters[name][key].append(b[key])

median = {name: statistics.median(times) for name, times in runs.items()}

def show(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}"
    return f"{ns:.3g} ns"

print(f"{'road':<34} {'road time':>11} {'baseline':>11} {'ratio':>7} {'goal':>6}  met")
for name in sorted(median):
    m = re.match(r"BM_(\w+?)_Road(/.*)?$", name)
    if not m:
        continue
    base = f"BM_{m.group(1)}_Baseline{m.group(2) or ''}"
    if base not in median or m.group(1) in MEMORY or m.group(1) in PEAK:
        continue
    ratio = median[name] / median[base]
    goal = GOALS.get(m.group(1) + (m.group(2) or ""), GOALS.get(m.group(1)))
    met = "-" if goal is None else ("yes" if ratio <= goal else "NO")
    goal_text = "-" if goal is None else f"{goal:g}x"
    print(f"{name:<34} {show(median[name]):>11} {show(median[base]):>11} {ratio:>6.2f}x {goal_text:>6}  {met}")
    # A reference is a floor under the baseline, shown for scale rather than judged.
    for reference in sorted(r for r in median if re.match(rf"BM_{m.group(1)}_(?!Road|Baseline)\w+{re.escape(m.group(2) or '')}$", r)):
        print(f"    against {reference}: {median[name] / median[reference]:.2f}x")
    for key, values in sorted(counters[name].items()):
        base_values = counters[base].get(key)
        extra = f" (baseline {statistics.median(base_values):.3g})" if base_values else ""
        print(f"    {key} = {statistics.median(values):.3g}{extra}")

def counter(name, key):
    values = counters[name].get(key)
    return statistics.median(values) if values else None

def show_bytes(count):
    for unit, size in (("MiB", 1024 * 1024), ("KiB", 1024)):
        if count >= size:
            return f"{count / size:.3g} {unit}"
    return f"{count:.3g} B"

memory_rows = []
def by_arguments(name):
    return [(0, int(part), "") if part.isdigit() else (1, 0, part) for part in name.split("/")]

for name in sorted(list(counters), key=by_arguments):
    m = re.match(r"BM_(\w+?)_Road(/.*)?$", name)
    if not m or m.group(1) not in MEMORY:
        continue
    key, goal = MEMORY[m.group(1)]
    road, base = counter(name, key), counter(f"BM_{m.group(1)}_Baseline{m.group(2) or ''}", key)
    if road is None or not base:
        continue
    ratio = road / base
    memory_rows.append(f"{name:<34} {show_bytes(road):>11} {show_bytes(base):>11} {ratio:>6.2f}x {goal:>5g}x  "
                       f"{'yes' if ratio <= goal else 'NO'}")
if memory_rows:
    print(f"\n{'road (memory per item)':<34} {'road':>11} {'baseline':>11} {'ratio':>7} {'goal':>6}  met")
    print("\n".join(memory_rows))

peak_rows = []
for name in sorted(list(counters), key=by_arguments):
    m = re.match(r"BM_(\w+?)_Road(/.*)?$", name)
    if not m or m.group(1) not in PEAK:
        continue
    key, goal, ceiling = PEAK[m.group(1)]
    road, base = counter(name, key), counter(f"BM_{m.group(1)}_Baseline{m.group(2) or ''}", key)
    if road is None or not base:
        continue
    ratio = road / base
    met = ratio <= goal and road <= ceiling
    peak_rows.append(f"{name:<34} {road:>7.3g} MiB {base:>7.3g} MiB {ratio:>6.2f}x {goal:>5g}x {ceiling:>5g} MiB  "
                     f"{'yes' if met else 'NO'}")
if peak_rows:
    print(f"\n{'road (peak growth)':<34} {'road':>11} {'baseline':>11} {'ratio':>7} {'goal':>6} {'ceiling':>9}  met")
    print("\n".join(peak_rows))

for family, (key, goal) in MEMORY_GROWTH.items():
    points = sorted((int(n.split("/")[1]), counter(n, key)) for n in list(counters) if re.match(rf"BM_{family}/\d+$", n))
    points = [(n, value) for n, value in points if value is not None]
    if len(points) < 2 or not points[0][1]:
        continue
    print(f"\n{family}: {key}")
    for n, value in points:
        print(f"  n = {n:<8} {show_bytes(value):>10}  {value / points[0][1]:5.2f}x")
    growth = points[-1][1] / points[0][1]
    print(f"  growth {growth:.2f}x, goal {goal:g}x: {'yes' if growth <= goal else 'NO'}")

for family, goal in GROWTH.items():
    points = sorted((int(n.split("/")[1]), t) for n, t in median.items() if re.match(rf"BM_{family}/\d+$", n))
    if not points:
        continue
    print(f"\n{family}: time per item")
    first = points[0][1] / points[0][0]
    for n, t in points:
        per = t / n
        print(f"  n = {n:<8} {show(per):>10}  {per / first:5.2f}x")
    growth = points[-1][1] / points[-1][0] / first
    if goal == LINEAR:
        xs = [math.log(n) for n, _ in points]
        ys = [math.log(t) for _, t in points]
        mx, my = statistics.fmean(xs), statistics.fmean(ys)
        power = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
        verdict = "yes" if power <= MAX_LINEAR_POWER else "NO"
        print(f"  growth {growth:.2f}x, time ~ n^{power:.2f}, goal linear (n^{MAX_LINEAR_POWER:g} at most): {verdict}")
        continue
    base_family = family.replace("_Road", "_Baseline")
    base_points = [median.get(f"BM_{base_family}/{n}") for n, _ in points]
    if base_family != family and None not in base_points:
        base_growth = base_points[-1] / points[-1][0] / (base_points[0] / points[0][0])
        beyond = growth / max(1.0, base_growth)
        verdict = "yes" if beyond <= goal else "NO"
        print(f"  growth {growth:.2f}x, baseline {base_growth:.2f}x, beyond it {beyond:.2f}x, goal {goal:g}x: {verdict}")
        continue
    verdict = "yes" if growth <= goal else "NO"
    print(f"  growth {growth:.2f}x, goal {goal:g}x: {verdict}")
PY
