#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, address and undefined-behaviour
# sanitizers) into build-fuzz/ (or $TINWING_FUZZ_BUILD_DIR) and runs each for SECONDS (default
# 60), from its seeds and what earlier runs kept, with its dictionary.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: scene template resource mixer store best_run
#
# TINWING_FUZZ_PARALLEL=1 runs the targets at once, one process each.
# Prints each target's executions, speed and coverage. An input that crashes, leaks or hangs a
# target is copied into fuzz/regressions/TARGET/, where ctest replays it from then on, and the
# script fails once every target has run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(scene template resource mixer store best_run); fi

bash scripts/install-deps.sh
build_dir="${TINWING_FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINWING_FUZZ=ON -DTINWING_BUILD_TESTS=OFF -DTINWING_BUILD_BENCH=OFF >/dev/null
build_targets=(fuzz_inputs)
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" -t "${build_targets[@]}"

# The dictionary of content words and the generated seeds.
inputs="$build_dir/fuzz-inputs"
"$build_dir/fuzz/fuzz_inputs" "$inputs"

# Scratch files (the store's database, the stand-in content files) go to memory when it can.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

seeds_of() {
  case "$1" in
    scene) echo "$inputs/seeds/scene" ;;
    template) echo content/templates ;;
    resource) echo content/resources ;;
    mixer) echo content/audio ;;
    store) echo "$inputs/seeds/store" ;;
    best_run) echo fuzz/regressions/best_run ;;  # a recorded path and a short one
    *) echo "unknown fuzz target: $1" >&2; return 1 ;;
  esac
}
dict_of() {
  case "$1" in
    scene | template | resource) echo "$inputs/content.dict" ;;
    mixer) echo fuzz/dict/mixer.dict ;;
    store) echo fuzz/dict/store.dict ;;
    best_run) echo fuzz/dict/best_run.dict ;;
  esac
}

# Runs one target; its summary line goes to $build_dir/fuzz-logs/TARGET.result.
run_target() {
  local t="$1"
  local corpus="$build_dir/fuzz-corpus/$t"
  local artifacts="$build_dir/fuzz-artifacts/$t"
  local log="$build_dir/fuzz-logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  rm -f "$artifacts"/*
  find "$(seeds_of "$t")" -type f \( -name '*.json' -o -name '*.db' -o -name '*.twg' \) -exec cp -f {} "$corpus"/ \;
  if [ -d "fuzz/regressions/$t" ]; then cp -f "fuzz/regressions/$t"/* "$corpus"/ 2>/dev/null || true; fi
  echo "== fuzz_$t: ${seconds} s from $(find "$corpus" -type f | wc -l) inputs"
  local rc=0
  # The outer limit catches a fuzzer stuck in its own crash report (a stack overflow inside the
  # allocator can leave its lock held); libFuzzer's -timeout only covers single inputs.
  timeout -k 10 "$((seconds + seconds / 2 + 300))" \
    "$build_dir/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
    -dict="$(dict_of "$t")" -artifact_prefix="$artifacts/" -timeout=30 -rss_limit_mb=3072 \
    >"$log" 2>&1 || rc=$?
  local runs speed cov ft line
  runs="$(grep -o 'stat::number_of_executed_units:[[:space:]]*[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  speed="$(grep -o 'stat::average_exec_per_sec:[[:space:]]*[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
  ft="$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
  line="fuzz_$t: ${runs:-?} executions (${speed:-?}/s), cov: ${cov:-?}, ft: ${ft:-?}"
  local kept=("$artifacts"/*)
  if [ "$rc" -ne 0 ] || [ -e "${kept[0]}" ]; then
    mkdir -p "fuzz/regressions/$t"
    local a
    for a in "${kept[@]}"; do [ -e "$a" ] && cp -f "$a" "fuzz/regressions/$t/"; done
    line="$line -- FAILED (exit $rc); kept in fuzz/regressions/$t/, log $log"
    grep -E -m1 -A25 'ERROR: |runtime error|SUMMARY' "$log" || tail -30 "$log"
  fi
  echo "$line" | tee "$build_dir/fuzz-logs/$t.result"
  [ "$rc" -eq 0 ] && [ ! -e "${kept[0]}" ]
}

# One target after the other, or all at once (one process each) with TINWING_FUZZ_PARALLEL=1.
failed=()
if [ "${TINWING_FUZZ_PARALLEL:-0}" = "1" ]; then
  pids=()
  for t in "${targets[@]}"; do
    run_target "$t" &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do wait "${pids[$i]}" || failed+=("${targets[$i]}"); done
else
  for t in "${targets[@]}"; do run_target "$t" || failed+=("$t"); done
fi

echo "== fuzz summary (${seconds} s each)"
for t in "${targets[@]}"; do cat "$build_dir/fuzz-logs/$t.result"; done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
