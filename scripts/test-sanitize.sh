#!/usr/bin/env bash
# Builds with address and undefined-behaviour sanitizers (float-cast-overflow included) into
# build-sanitize/, runs every test (the kept fuzz inputs among them), then an autopilot soak.
# Mesa's driver and libdbus leak on purpose at exit, so the rendering tests run without leak
# checks; everything else keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export TINWING_BUILD_DIR="${TINWING_SANITIZE_BUILD_DIR:-build-sanitize}"
bash scripts/build.sh -DTINWING_SANITIZE=ON -DTINWING_BUILD_BENCH=OFF
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$TINWING_BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 -LE render
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$TINWING_BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 -L render

# An autopilot soak of the city run, ten minutes of play (36,000 frames) on each of three seeds at
# once, under the same sanitizers; any sanitizer report fails the job. Logs stay in the build
# directory.
soak_dir="$TINWING_BUILD_DIR/soak"
rm -rf "$soak_dir"
mkdir -p "$soak_dir"
seeds=(1 2 3)
pids=()
for seed in "${seeds[@]}"; do
  ASAN_OPTIONS=detect_leaks=1 "$TINWING_BUILD_DIR/src/tinwing" --headless --scene S3_CityToy \
    --autopilot --frames 36000 --dt 0.0166667 --seed "$seed" --data-dir "$soak_dir/data-$seed" \
    >"$soak_dir/seed-$seed.log" 2>&1 &
  pids+=($!)
done
soak_failed=()
for i in "${!seeds[@]}"; do
  seed="${seeds[$i]}"
  log="$soak_dir/seed-$seed.log"
  rc=0
  wait "${pids[$i]}" || rc=$?
  if [ "$rc" -ne 0 ] || grep -qE 'runtime error|ERROR: (Address|Leak)Sanitizer' "$log"; then
    echo "soak, seed $seed: FAILED (exit $rc), log $log"
    grep -E -m1 -A40 'runtime error|ERROR: (Address|Leak)Sanitizer' "$log" || tail -40 "$log"
    soak_failed+=("$seed")
  else
    echo "soak, seed $seed: $(tail -1 "$log")"
  fi
done
if [ ${#soak_failed[@]} -gt 0 ]; then
  echo "the autopilot soak failed for seeds: ${soak_failed[*]}" >&2
  exit 1
fi
