"""A scratch game folder (Orvane.exe, main.ac compiled from a test script,
plug-in DLLs, data files) and the game running from it."""

import shutil
import time

from . import xwin
from .env import HarnessError, log

PROBE_LOG = "probe_log.txt"
DEBUG_LOG = "debug.txt"


class GameFolder:
    def __init__(self, env, name):
        self.env = env
        self.path = env.work / name
        if self.path.exists():
            shutil.rmtree(self.path)
        self.path.mkdir(parents=True)
        shutil.copy2(env.bin / "Orvane.exe", self.path / "Orvane.exe")

    def add_dlls(self, *names):
        for name in names:
            shutil.copy2(self.env.bin / name, self.path / name)

    def compile(self, source, name="main", check_names=True):
        """Compiles the script text with the build's orvc.exe into
        NAME.ac of the folder. The source is compiled in a subfolder, so the
        game folder holds only what a shipped game holds. check_names=False
        compiles a program whose plug-ins are meant to fail (orvc would
        refuse it)."""
        src = self.path / "src"
        src.mkdir(exist_ok=True)
        (src / f"{name}.orv").write_bytes(source.encode("cp932"))
        options = [] if check_names else ["--no-name-check"]
        rc, out, err = self.env.wine([self.env.bin / "orvc.exe", "compile"] + options + [f"{name}.orv"], cwd=src)
        if rc != 0:
            raise HarnessError(f"orvc compile failed ({rc}): {err.decode('utf-8', 'replace')}")
        shutil.move(str(src / f"{name}.ac"), str(self.path / f"{name}.ac"))
        shutil.rmtree(src)

    def write(self, name, data):
        (self.path / name).write_bytes(data)

    def token(self, name):
        """Creates the token file that the script waits for (Probe::Token)."""
        (self.path / name).write_bytes(b"")

    def probe_lines(self):
        try:
            text = (self.path / PROBE_LOG).read_bytes().decode("cp932", "replace")
        except FileNotFoundError:
            return []
        return [line.rstrip("\r") for line in text.split("\n") if line.rstrip("\r")]

    def debug_log(self):
        """debug.txt as bytes (Shift-JIS, CRLF), b"" when absent."""
        try:
            return (self.path / DEBUG_LOG).read_bytes()
        except FileNotFoundError:
            return b""

    def wait_line(self, predicate, timeout, after=0, what="", game=None):
        """The index and text of the first probe-log line at or after index
        `after` that satisfies predicate (a function or an exact text).
        Polls the file; gives up after timeout seconds or when game ends."""
        test = predicate if callable(predicate) else (lambda line: line == predicate)
        deadline = time.monotonic() + timeout
        while True:
            lines = self.probe_lines()
            for i in range(after, len(lines)):
                if test(lines[i]):
                    return i, lines[i]
            if time.monotonic() >= deadline:
                break
            if game is not None and not game.process.alive():
                # One more read: the line may have come just before the end.
                lines = self.probe_lines()
                for i in range(after, len(lines)):
                    if test(lines[i]):
                        return i, lines[i]
                break
            time.sleep(0.1)
        tail = "\n    ".join(self.probe_lines()[-15:])
        raise HarnessError(f"probe log: no line {what or predicate!r} within {timeout} s; last lines:\n    {tail}")


class Game:
    """Orvane.exe running from a game folder under the Wine runner."""

    def __init__(self, folder, log_name="orvane.out"):
        self.folder = folder
        self.process = folder.env.wine_background([folder.path / "Orvane.exe"], cwd=folder.path,
                                                  log_name=log_name)
        log(f"started Orvane.exe in {folder.path}")

    def window(self, title, timeout=120):
        return xwin.wait_for_window(title, timeout, self.process.alive)

    def wait_exit(self, timeout):
        """Exit code of the game, None if it still runs."""
        return self.process.wait(timeout)

    def kill(self):
        self.process.kill()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        # Whatever happened, nothing the scenario started outlives it.
        self.kill()
        return False
