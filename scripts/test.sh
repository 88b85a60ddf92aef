#!/usr/bin/env bash
# Builds and runs every test. Rendering tests use Mesa's software renderer through SDL's offscreen
# video driver, audio uses SDL's dummy driver, so no display or sound card is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
bash scripts/build.sh -DTINWING_WERROR=$werror
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
ctest --test-dir "${TINWING_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 600
