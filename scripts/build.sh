#!/usr/bin/env bash
# Configures and builds into build/ (or $TINWING_BUILD_DIR). Extra arguments go to CMake.
# $TINWING_BUILD_TARGET builds one target (and what it needs) instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${TINWING_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
target=()
if [ -n "${TINWING_BUILD_TARGET:-}" ]; then target=(--target "$TINWING_BUILD_TARGET"); fi
cmake --build "$build_dir" --parallel "$(nproc)" "${target[@]}"
