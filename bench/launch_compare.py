#!/usr/bin/env python3
"""Start-up time of the game against a bare SDL2 + GL program (bench/bare_window.cpp): each is
launched in turn, N times, and timed from the launch to its first frame shown (both print the
CLOCK_MONOTONIC time of that frame). Prints the medians and their ratio.

  xvfb-run -a -s "-screen 0 1280x720x24" python3 bench/launch_compare.py build [runs] [scene]
      [baseline-build] [--cold]

Without a display it uses SDL_VIDEODRIVER=offscreen. Runs alternate, so all see the same load.
With a second build directory (an older commit's build), its game is launched in turn too, for a
before/after figure under the same load. Each program gets min / median / max.

A first launch of each program, not counted, warms the file cache and leaves the data directory
as a player's would be after one run (the store, the stored video figures that let the splash
show without waiting for FFmpeg). With --cold every game launch gets a fresh data directory
instead: the very first launch on a machine.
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


def game_command(build, scene, data):
    return [os.path.join(build, "src", "tinwing"), "--scene", scene, "--frames", "1",
            "--data-dir", data, "--frame-times", "--vsync", "off"]


def with_data_dir(command, data):
    at = command.index("--data-dir")
    return command[:at + 1] + [data] + command[at + 2:]


def spread(times):
    return (f"min {min(times):.0f} / median {statistics.median(times):.0f} / "
            f"max {max(times):.0f} ms")


def main():
    cold = "--cold" in sys.argv[1:]
    # --json FILE: also write the figures as a benchmark result (scripts/bench.sh reads it).
    json_out = None
    args = []
    rest = iter(sys.argv[1:])
    for a in rest:
        if a == "--json":
            json_out = next(rest, None)
        elif a != "--cold":
            args.append(a)
    build = args[0] if len(args) > 0 else "build"
    runs = int(args[1]) if len(args) > 1 else 10
    scene = args[2] if len(args) > 2 else "0"
    baseline = args[3] if len(args) > 3 else None
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    if "DISPLAY" not in env:
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
    print("display:", f"X {env['DISPLAY']}" if "DISPLAY" in env else env["SDL_VIDEODRIVER"])
    with tempfile.TemporaryDirectory() as data, tempfile.TemporaryDirectory() as old_data:
        programs = {"game": game_command(build, scene, data),
                    "bare": [os.path.join(build, "bench", "bare_window")]}
        if baseline:
            programs["baseline game"] = game_command(baseline, scene, old_data)
        for command in programs.values():
            first_frame_ms(command, env)  # warms the file cache and makes the store
        times = {name: [] for name in programs}
        for _ in range(runs):
            for name, command in programs.items():
                if cold and name != "bare":
                    with tempfile.TemporaryDirectory() as fresh:
                        times[name].append(first_frame_ms(with_data_dir(command, fresh), env))
                else:
                    times[name].append(first_frame_ms(command, env))
    bare = statistics.median(times["bare"])
    print(f"scene {scene}, {runs} launches each{' (game: first launch, fresh data)' if cold else ''},"
          " launch to first frame shown:")
    for name, t in times.items():
        ratio = statistics.median(t) / bare
        print(f"  {name:>13}: {spread(t)}, median {ratio:.2f}x bare")
        print(f"  {'':>13}  " + " ".join(f"{x:.0f}" for x in t))
    if json_out:
        game = statistics.median(times["game"])
        name = f"ColdStart/{'first_launch' if cold else 'launch'}/scene:{scene}"
        with open(json_out, "w") as f:
            json.dump({"benchmarks": [{"name": name, "run_type": "iteration",
                                       "game_ms": game, "bare_ms": bare,
                                       "ratio_vs_bare": game / bare}]}, f)


if __name__ == "__main__":
    main()
