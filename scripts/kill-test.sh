#!/usr/bin/env bash
# Kills a real headless game run at random moments, COUNT times (default 1000), and checks the
# preference store after every kill: integrity check, a bank that never goes down, a game that
# starts again. Prints the figures; exits non-zero on any failure.
#   scripts/kill-test.sh [COUNT] [SEED]
set -euo pipefail
count="${1:-1000}"
seed="${2:-$(date +%s)}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" -j8 -t tinwing tinwing_kill_test >/dev/null
exec "$build/tests/tinwing_kill_test" "$build/src/tinwing" "$count" "$seed"
