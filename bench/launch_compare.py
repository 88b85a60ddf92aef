#!/usr/bin/env python3
"""Start-up time of the game against a bare SDL2 + GL program (bench/bare_window.cpp): each is
launched in turn, N times, and timed from the launch to its first frame shown (both print the
CLOCK_MONOTONIC time of that frame). Prints the medians and their ratio.

  xvfb-run -a -s "-screen 0 1280x720x24" python3 bench/launch_compare.py build [runs] [scene]

Without a display it uses SDL_VIDEODRIVER=offscreen. Runs alternate, so both see the same load.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def first_frame_ms(command, env):
    start = time.monotonic()
    out = subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)
    lines = [l for l in out.stdout.splitlines() if l.startswith("{") and "first_frame_clock" in l]
    if out.returncode != 0 or not lines:
        sys.exit(f"{command[0]} failed ({out.returncode}): {out.stderr.strip()[-400:]}")
    return (json.loads(lines[-1])["first_frame_clock"] - start) * 1000


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    scene = sys.argv[3] if len(sys.argv) > 3 else "0"
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    if "DISPLAY" not in env:
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
    game, bare = [], []
    with tempfile.TemporaryDirectory() as data:
        game_cmd = [os.path.join(build, "src", "tinwing"), "--scene", scene, "--frames", "1",
                    "--data-dir", data, "--frame-times", "--vsync", "off"]
        bare_cmd = [os.path.join(build, "bench", "bare_window")]
        first_frame_ms(game_cmd, env)  # warm the file cache for both
        first_frame_ms(bare_cmd, env)
        for _ in range(runs):
            game.append(first_frame_ms(game_cmd, env))
            bare.append(first_frame_ms(bare_cmd, env))
    g, b = statistics.median(game), statistics.median(bare)
    print(f"scene {scene}: game {g:.0f} ms, bare {b:.0f} ms (medians of {runs}), ratio {g / b:.2f}")
    print("  game:", " ".join(f"{x:.0f}" for x in game))
    print("  bare:", " ".join(f"{x:.0f}" for x in bare))


if __name__ == "__main__":
    main()
