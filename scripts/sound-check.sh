#!/usr/bin/env bash
# Checks the game's sound mix on a seeded autopilot run of the city level, played in real time in
# an offscreen window with SDL's disk audio driver capturing what the device would play:
#   - integrated loudness (EBU R128) within -16 LUFS +/- 2, true peak at most -1 dBTP;
#   - every coin, battery, power-up and crash sound at least 6 dB above the bed (music + engine)
#     in the 100 ms after it starts (tools/soundcheck/sound_events, from the game's --sound-log).
#
#   scripts/sound-check.sh [SECONDS]      (default 60; 15 is enough for CI)
#
# Needs a built tree (TINWING_BUILD_DIR, default build) and ffmpeg. Leaves the capture, the sound
# log and the reports in $TINWING_BUILD_DIR/sound-check/. Exits 1 when a figure is out of range.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${TINWING_BUILD_DIR:-build}"
game="$build/src/tinwing"
meter="$build/tools/soundcheck/sound_events"
for tool in "$game" "$meter"; do
  [ -x "$tool" ] || { echo "sound-check: $tool is not built" >&2; exit 2; }
done
command -v ffmpeg > /dev/null || { echo "sound-check: ffmpeg is missing" >&2; exit 2; }

out="${SOUND_CHECK_DIR:-$build/sound-check}"
rm -rf "$out"
mkdir -p "$out/data"
echo "sound-check: ${seconds} s autopilot run, capturing to $out/out.raw"
# The game runs until stopped; SIGINT asks it to quit, SIGKILL follows if it does not.
set +e
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/out.raw" \
  timeout -s INT -k 10 "$seconds" "$game" --scene S3_CityToy --autopilot --seed 7 \
  --data-dir "$out/data" --sound-log "$out/sound.log" > "$out/game.log" 2>&1
status=$?
set -e
if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
  echo "sound-check: the game failed (exit $status):" >&2
  tail -n 20 "$out/game.log" >&2
  exit 1
fi
captured=$(stat -c %s "$out/out.raw" 2>/dev/null || echo 0)
if [ "$captured" -lt $((48000 * 4 * seconds / 2)) ]; then
  echo "sound-check: only $captured bytes captured (expected about $((48000 * 4 * seconds)))" >&2
  exit 1
fi

ffmpeg -hide_banner -nostats -f s16le -ar 48000 -ac 2 -i "$out/out.raw" \
  -af ebur128=peak=true -f null - > "$out/ebur128.txt" 2>&1
summary=$(sed -n '/Summary:/,$p' "$out/ebur128.txt")
loudness=$(awk '/^ *I:/ {print $2}' <<< "$summary")
peak=$(awk '/^ *Peak:/ {print $2}' <<< "$summary")
if [ -z "$loudness" ] || [ -z "$peak" ]; then
  echo "sound-check: no EBU R128 summary from ffmpeg (see $out/ebur128.txt)" >&2
  exit 1
fi

failed=0
echo "integrated loudness: $loudness LUFS (allowed -18 .. -14)"
echo "true peak:           $peak dBTP (allowed up to -1)"
awk -v l="$loudness" 'BEGIN {exit !(l >= -18 && l <= -14)}' || { echo "  FAIL: loudness"; failed=1; }
awk -v p="$peak" 'BEGIN {exit !(p <= -1)}' || { echo "  FAIL: true peak"; failed=1; }

echo
# Coins come in every row, so a run of any length must have them; the rest are checked when
# they happen (a short run may see no crash).
if ! "$meter" "$out/out.raw" "$out/sound.log" --require coin | tee "$out/events.txt"; then
  echo "  FAIL: a sound stands less than 6 dB above the bed, or no coin was heard"
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "sound-check: FAILED"
  exit 1
fi
echo "sound-check: ok"
