#!/usr/bin/env python3
"""Runs the frame benchmark's game (empty.orv) under Wine and reports the
frame rate, the frame times against the 60 fps grid and the engine thread's
CPU time per frame. Started by bench/frame/run.sh."""

import argparse
import statistics
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e"))

from harness.env import Env, HarnessError  # noqa: E402
from harness.game import Game, GameFolder  # noqa: E402

GRID_MS = 1000 / 60
WARM_UP_FRAMES = 30  # the first half second: the window settling, caches filling


def percentile(sorted_values, p):
    k = (len(sorted_values) - 1) * p / 100
    low = int(k)
    high = min(low + 1, len(sorted_values) - 1)
    return sorted_values[low] + (sorted_values[high] - sorted_values[low]) * (k - low)


def report(stamps):
    stamps = stamps[WARM_UP_FRAMES:]
    walls = [w for w, _ in stamps]
    cpus = [c for _, c in stamps]
    frames = len(stamps) - 1
    times = sorted((b - a) / 1000 for a, b in zip(walls, walls[1:]))
    span_s = (walls[-1] - walls[0]) / 1e6
    cpu_ms = (cpus[-1] - cpus[0]) / 1000 / frames
    late = sum(1 for t in times if t > 1.5 * GRID_MS)
    print(f"frames measured          {frames} (after {WARM_UP_FRAMES} warm-up frames), {span_s:.2f} s")
    print(f"mean frame rate          {frames / span_s:.2f} fps (goal 60)")
    print(f"frame time               median {statistics.median(times):.2f} ms, "
          f"99th percentile {percentile(times, 99):.2f} ms, max {times[-1]:.2f} ms "
          f"(grid {GRID_MS:.2f} ms; 99th percentile = {percentile(times, 99) / GRID_MS:.2f} grid periods)")
    print(f"frames over 1.5 periods  {late} ({late / frames:.1%})")
    print(f"engine CPU per frame     {cpu_ms:.3f} ms ({cpu_ms / GRID_MS:.1%} of a 60 fps frame), "
          "main thread, user + kernel, empty script")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seconds", type=float, default=5)
    args = parser.parse_args()

    env = Env(args.build, args.work)
    try:
        frames = int(args.seconds * 60) + WARM_UP_FRAMES
        folder = GameFolder(env, "frame-bench")
        folder.add_dlls("e2e_a.dll")
        folder.compile((HERE / "empty.orv").read_text(encoding="utf-8").replace("@FRAMES@", str(frames)))
        with Game(folder) as game:
            code = game.wait_exit(args.seconds * 20 + 300)
        if code != 0:
            raise HarnessError(f"the game ended with {code}: {game.process.text()[-2000:]}")
        lines = (folder.path / "stamps.txt").read_text().split()
        stamps = [(int(w), int(c)) for w, c in zip(lines[0::2], lines[1::2])]
        if len(stamps) != frames:
            raise HarnessError(f"{len(stamps)} stamps for {frames} frames")
        report(stamps)
    finally:
        env.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except HarnessError as error:
        print(f"frame_bench: {error}", file=sys.stderr)
        sys.exit(1)
