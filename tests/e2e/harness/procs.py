"""Processes the harness starts, and ending them with everything they
started, except the Wine prefix's shared services, which later programs of
the same prefix reuse."""

import os
import signal
import subprocess
import time
from pathlib import Path

# Wine's per-prefix processes: started on the side by whichever program needs
# them first and shared by every later program of the prefix.
SHARED = ("wineserver", "services.exe", "explorer.exe", "winedevice.exe", "plugplay.exe",
          "svchost.exe", "rpcss.exe", "tabtip.exe")


def _stat_fields(pid):
    """(state, ppid, pgid, sid) of a process, None when it is gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    # The command name is in parentheses and may hold blanks.
    rest = stat.rsplit(")", 1)[1].split()
    return rest[0], int(rest[1]), int(rest[2]), int(rest[3])


def _all_pids():
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit()]


def _command_line(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode("utf-8", "replace")
    except OSError:
        return ""


def family(leader):
    """The processes of the session that leader (started with a session of
    its own) leads, and its descendants. Wine's loader of a 32-bit program
    leaves its parent (its parent is then init), but it stays in the session."""
    found = {leader}
    stats = {pid: _stat_fields(pid) for pid in _all_pids()}
    stats = {pid: s for pid, s in stats.items() if s is not None}
    for pid, (_, _, _, sid) in stats.items():
        if sid == leader:
            found.add(pid)
    grew = True
    while grew:
        grew = False
        for pid, (_, ppid, _, _) in stats.items():
            if ppid in found and pid not in found:
                found.add(pid)
                grew = True
    return sorted(found)


def kill_tree(leader, grace=3.0):
    """Ends the family of leader, sparing Wine's shared services."""
    victims = [p for p in family(leader)
               if not any(name in _command_line(p) for name in SHARED)]
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for p in victims:
            try:
                os.kill(p, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            if all(_is_zombie(p) for p in victims):
                return
            time.sleep(0.1)


def _is_zombie(pid):
    """Gone, or ended and waiting to be reaped."""
    fields = _stat_fields(pid)
    return fields is None or fields[0] in ("Z", "X")


def run(args, cwd, timeout):
    """Runs args to its end: (exit code, stdout, stderr) as bytes; on timeout
    the whole tree is ended and the code is None."""
    proc = subprocess.Popen(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = proc.communicate(timeout=timeout)
        return proc.returncode, out, err
    except subprocess.TimeoutExpired:
        kill_tree(proc.pid)
        out, err = proc.communicate()
        return None, out, err


class Background:
    """A program running while the harness goes on; its output goes to a file."""

    def __init__(self, args, cwd, output):
        self.output = Path(output)
        with open(self.output, "wb") as out:
            self.proc = subprocess.Popen(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                         stderr=subprocess.STDOUT, start_new_session=True)
        self.started = time.monotonic()

    def alive(self):
        return self.proc.poll() is None

    def wait(self, timeout):
        """The exit code, or None if it still runs after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.alive():
            kill_tree(self.proc.pid)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass

    def text(self):
        try:
            return self.output.read_text(errors="replace")
        except OSError:
            return ""
