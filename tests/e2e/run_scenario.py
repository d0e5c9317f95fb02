#!/usr/bin/env python3
"""Runs one end-to-end scenario of Orvane.exe (scenarios/NAME.py).

    run_scenario.py NAME --build BUILD_DIR --work WORK_DIR

BUILD_DIR is a build of the win32 preset (Orvane.exe, orvc.exe, the helper
programs and the e2e plug-ins in its bin/). Run it inside cmake/i386-run.sh
where 32-bit programs need emulation, as ctest does. The X display comes
from ORV_DISPLAY_FILE (the tests' Xvfb); without it a private Xvfb is
started. Prints one line per check and "N passed, N failed"; the exit code
is 0 only when every check passed."""

import argparse
import importlib
import sys
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness.checks import Checks  # noqa: E402
from harness.env import Env, HarnessError, log  # noqa: E402


def warm_up(env):
    """Starts the prefix's shared services and desktop (with this display)
    before the game, so that they are not the game's children and its
    start-up time is not theirs."""
    env.wine([env.bin / "dialogprobe.exe", "--pid", "0", "--timeout", "0"], cwd=env.work, timeout=300)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("name")
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--attempts", type=int, default=1)
    args = parser.parse_args()

    status = 1
    for attempt in range(1, args.attempts + 1):
        if attempt > 1:
            log(f"scenario {args.name}: attempt {attempt} of {args.attempts} (the one before failed)")
        status = run_once(args)
        if status == 0:
            break
    return status


def run_once(args):
    checks = Checks()
    env = None
    try:
        env = Env(args.build, args.work)
        scenario = importlib.import_module(f"scenarios.{args.name}")
        warm_up(env)
        log(f"scenario {args.name}")
        scenario.run(env, checks)
    except HarnessError as error:
        checks.check(False, f"scenario {args.name} ran to its end", str(error))
    except Exception:  # a fault of the harness itself: show where
        checks.check(False, f"scenario {args.name} ran to its end", traceback.format_exc())
    finally:
        if env is not None:
            env.close()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
