#!/usr/bin/env bash
# Builds with address and undefined-behaviour sanitizers into build-sanitize/ and runs every
# test. Mesa's driver and libdbus leak on purpose at exit, so the rendering tests run without
# leak checks; everything else keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export TINWING_BUILD_DIR="${TINWING_SANITIZE_BUILD_DIR:-build-sanitize}"
bash scripts/build.sh -DTINWING_SANITIZE=ON -DTINWING_BUILD_BENCH=OFF
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$TINWING_BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 -LE render
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$TINWING_BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 -L render
