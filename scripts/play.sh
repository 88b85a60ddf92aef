#!/usr/bin/env bash
# Builds the game and runs it in a window. Arguments go to the game (see `tinwing --help`).
# Until the splash and menu scenes are built, it opens the city run directly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
TINWING_BUILD_TARGET=tinwing bash scripts/build.sh  # the game only; tests build in test.sh
args=("$@")
if [ ${#args[@]} -eq 0 ]; then args=(--scene S3_CityToy); fi
exec "${TINWING_BUILD_DIR:-build}/src/tinwing" "${args[@]}"
