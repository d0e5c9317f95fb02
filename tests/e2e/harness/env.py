"""Where everything is: the build's programs, the runners of cmake/, the Wine
prefix and the X display the harness and the game share."""

import os
import subprocess
import sys
from pathlib import Path

from . import procs

REPO = Path(__file__).resolve().parents[3]


class HarnessError(Exception):
    """A set-up step failed: the scenario cannot go on."""


class Env:
    def __init__(self, build, work):
        self.build = Path(build).resolve()
        self.work = Path(work).resolve()
        self.work.mkdir(parents=True, exist_ok=True)
        self.bin = self.build / "bin"
        self.wine_run = REPO / "cmake" / "wine-run.sh"
        self.xvfb = REPO / "cmake" / "xvfb.sh"
        self._own_xvfb = None
        os.environ.setdefault("WINEPREFIX", str(self.build / "wineprefix"))
        for name in ("Orvane.exe", "orvc.exe", "dialogprobe.exe", "windowctl.exe", "e2e_a.dll"):
            if not (self.bin / name).is_file():
                raise HarnessError(f"{self.bin / name} is missing: build the win32 preset first")
        self._set_display()

    def _set_display(self):
        """The display of ORV_DISPLAY_FILE (the tests' Xvfb), else a private
        Xvfb started here and stopped by close()."""
        display_file = os.environ.get("ORV_DISPLAY_FILE")
        if not display_file:
            state = self.work / "xvfb"
            subprocess.run([str(self.xvfb), "start", str(state)], check=True,
                           stdout=subprocess.DEVNULL)
            self._own_xvfb = state
            display_file = str(state / "display")
            os.environ["ORV_DISPLAY_FILE"] = display_file
        number = Path(display_file).read_text().strip()
        if not number:
            raise HarnessError(f"no X display in {display_file}")
        os.environ["DISPLAY"] = ":" + number

    def close(self):
        if self._own_xvfb is not None:
            subprocess.run([str(self.xvfb), "stop", str(self._own_xvfb)], check=False)
            self._own_xvfb = None

    def wine(self, args, cwd, timeout=300):
        """Runs a Windows program to its end: (exit code, stdout, stderr)."""
        return procs.run([str(self.wine_run), *map(str, args)], cwd=cwd, timeout=timeout)

    def wine_background(self, args, cwd, log_name):
        """Starts a Windows program and returns its procs.Background."""
        return procs.Background([str(self.wine_run), *map(str, args)], cwd=cwd,
                                output=Path(cwd) / log_name)


def log(*parts):
    print(*parts, flush=True, file=sys.stdout)
