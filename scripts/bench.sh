#!/usr/bin/env bash
# Builds Release in its own directory and runs every benchmark in bench/ RUNS times (default 3),
# then prints one table: each figure that has a goal, with min / median / max over the runs and
# the goal beside it ("n/a" when no benchmark reports it), followed by every other ratio and
# allocation count the benchmarks report.
#   scripts/bench.sh [RUNS]            BUILD_DIR overrides the build directory (build-bench)
#   BENCH_FILTER=regex scripts/bench.sh   only the benchmark executables whose name matches
set -euo pipefail
runs="${1:-3}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
command -v python3 >/dev/null || { echo "bench.sh needs python3 to read the results" >&2; exit 1; }

names=()
for src in "$root"/bench/bench_*.cpp; do
  name="$(basename "$src" .cpp)"
  [[ -z "${BENCH_FILTER:-}" || "$name" =~ ${BENCH_FILTER} ]] && names+=("$name")
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The scenes use generated sounds and videos: their targets are built with the benchmarks.
mapfile -t generated < <(cmake --build "$build" -t help | grep -o '^generated_[A-Za-z0-9_]*' || true)
# The start-up comparison launches the game and the bare window program.
cmake --build "$build" -j8 -t "${names[@]}" "${generated[@]}" tinwing bare_window >/dev/null

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export LIBGL_ALWAYS_SOFTWARE=1
# The benchmarks write their stores and files in the working directory: a real disk.
cd "$build"
for ((run = 1; run <= runs; ++run)); do
  for name in "${names[@]}"; do
    echo "run $run/$runs: $name" >&2
    rc=0
    "$build/bench/$name" --benchmark_format=json >"$results/$name.$run.json" \
      2>"$results/$name.$run.err" || rc=$?
    if ((rc != 0)); then
      echo "  $name failed (exit $rc); its figures count as missing:" >&2
      tail -3 "$results/$name.$run.err" >&2
    fi
  done
  if [[ -z "${BENCH_FILTER:-}" || "launch" =~ ${BENCH_FILTER} ]]; then
    echo "run $run/$runs: launch to first frame, game against the bare window" >&2
    python3 "$root/bench/launch_compare.py" "$build" 10 0 --json "$results/launch.$run.json" \
      >"$results/launch.$run.err" 2>&1 || echo "  the launch comparison failed; see its figures as missing" >&2
  fi
done

python3 - "$results" "$runs" <<'EOF'
import glob, json, os, re, statistics, sys

results, runs = sys.argv[1], int(sys.argv[2])
# figure -> list of values, one per run that reported it
values = {}
for path in sorted(glob.glob(os.path.join(results, "*.json"))):
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        for key, value in b.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                values.setdefault((b["name"], key), []).append(float(value))

# (figure, benchmark name pattern, counter pattern, goal test, goal text). The first benchmark
# and counter matching both patterns answers; several matches (one benchmark per scene, say)
# each get a row.
goals = [
    ("frame with a coin / without, p99", r"CityFrameCoin", r"p99_ratio$", lambda v: v <= 1.10, "<= 1.10"),
    ("physics wrapper / bare, asleep", r"WrapperAgainstBare/awake:0", r"ratio_vs_bare$", lambda v: v <= 1.05, "<= 1.05"),
    ("physics wrapper / bare, awake", r"WrapperAgainstBare/awake:1", r"ratio_vs_bare$", lambda v: v <= 1.05, "<= 1.05"),
    ("render engine / bare GL", r"Render.*Bare|VsBare", r"^ratio$", lambda v: v <= 1.25, "<= 1.25"),
    # The city's bare frame draws the same picture, HUD included; this one leaves the HUD out,
    # so that the HUD's rasterising counts against the engine.
    ("city engine / bare meshes, no HUD", r"CityVsBare", r"^ratio_meshes_only$", None, "-"),
    # One iteration of Copy/1000_coin_silver is 1,000 copies with the 200 frames that remove them,
    # timed in ms; net_ms takes out those frames' own cost (the same frames without copies). The
    # goal is the silver coin's (4 objects); the gold coin (7, its colour-blind marks included)
    # is shown beside it.
    ("copies of 1,000 silver coins, ms", r"Copy/1000_coin_silver", r"^net_ms$", lambda v: v <= 1.0, "<= 1 ms"),
    ("copies of 1,000 gold coins, ms", r"Copy/1000_coin_gold", r"^net_ms$", None, "-"),
    ("copies of 1,000 coins with their frames, ms", r"Copy/1000_coin", r"^real_time$", None, "-"),
    ("allocations per copy", r"[Cc]opy", r"alloc.*per_copy", lambda v: v <= 4, "<= 4"),
    ("allocations per steady frame", r"Frame", r"allocs?_per_frame$", lambda v: v == 0, "0"),
    ("allocations per steady frame", r"SteadyAllocations", r"allocations_per_frame$", lambda v: v == 0, "0"),
    ("worst frame of ten scene changes, ms", r"FadedChanges", r"worst_frame_ms$", lambda v: v <= 50, "<= 50 ms"),
    # Launch to the first frame shown, median of 10 launches, against a bare SDL2 + GL window.
    ("start-up / bare window", r"ColdStart", r"ratio_vs_bare$", lambda v: v <= 1.5, "<= 1.5"),
]

def summary(vals):
    return min(vals), statistics.median(vals), max(vals)

def fmt(v):
    return f"{v:.3g}" if abs(v) < 1000 else f"{v:.0f}"

rows, used = [], set()
for label, bench, counter, ok, goal in goals:
    found = [(n, k) for (n, k) in values if re.search(bench, n) and re.search(counter, k)]
    if not found:
        rows.append((label, "n/a", "", "n/a", "n/a", "n/a", goal, "n/a"))
        continue
    for n, k in sorted(found):
        used.add((n, k))
        lo, med, hi = summary(values[(n, k)])
        status = "" if ok is None else "met" if ok(med) else "NOT MET"
        rows.append((label, n, k, fmt(lo), fmt(med), fmt(hi), goal, status))
others = sorted(nk for nk in values if nk not in used and re.search(r"(^|_)ratio|alloc", nk[1]))
for n, k in others:
    lo, med, hi = summary(values[(n, k)])
    rows.append(("", n, k, fmt(lo), fmt(med), fmt(hi), "", ""))

header = ("figure", "benchmark", "counter", "min", "median", "max", "goal", "median vs goal")
widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
print(f"{runs} run(s); min / median / max over the runs that reported each figure")
for r in [header, tuple("-" * w for w in widths)] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
EOF
