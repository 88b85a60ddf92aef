#!/usr/bin/env bash
# Builds the game and runs it in a window. Arguments go to the game (see `tinwing --help`).
# With no arguments the game opens at its splash, then the main menu.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${TINWING_BUILD_DIR:-build}/src/tinwing" "$@"
