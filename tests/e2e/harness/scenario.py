"""Helpers the scenarios share: stepping a running game in lock-step with
its script through token files, and reading the probe log's lines."""

import time

from .env import HarnessError


def matcher(predicate):
    """A line test: a function, or a text that the line equals or starts
    with followed by a blank (the numbers a script logged after it)."""
    if callable(predicate):
        return predicate
    return lambda line: line == predicate or line.startswith(predicate + " ")


def _ints(words):
    try:
        return [int(w) for w in words]
    except ValueError:
        return None


def fields(lines, prefix):
    """The numbers after prefix, as int lists, of every line that has only
    numbers after it ("key 3 1" is a "key" line, "key reset 0" is not)."""
    test = matcher(prefix)
    found = []
    for line in lines:
        if test(line):
            numbers = _ints(line[len(prefix):].split())
            if numbers is not None:
                found.append(numbers)
    return found


def lines_of(lines, prefix):
    return sum(1 for line in lines if matcher(prefix)(line))


def index_of(lines, predicate):
    test = matcher(predicate)
    for i, line in enumerate(lines):
        if test(line):
            return i
    raise HarnessError(f"no line {predicate!r} in the probe log")


def window_screenshot(window, folder, name):
    shots = folder.env.work / "shots"
    shots.mkdir(exist_ok=True)
    return window.screenshot(shots / f"{folder.path.name}-{name}.ppm")


class Sync:
    """Waits for the script's reports. Each wait starts after the line the
    previous one found, so an answer is never taken from before the action
    that caused it."""

    def __init__(self, folder, game, timeout=90):
        self.folder, self.game, self.timeout = folder, game, timeout
        self.mark = 0

    def wait(self, predicate, what, after=None, timeout=None):
        """Index of the first line matching predicate at or after `after`
        (default: after the previous wait's line)."""
        start = self.mark if after is None else after
        index, _ = self.folder.wait_line(matcher(predicate), timeout or self.timeout, after=start, what=what,
                                         game=self.game)
        self.mark = index + 1
        return index

    def seen(self, predicate, what, after=None, timeout=None):
        """As wait, but answers whether the line came instead of failing."""
        try:
            self.wait(predicate, what, after=after, timeout=timeout)
            return True
        except HarnessError:
            return False

    def token(self, name, answer, timeout=None):
        """Creates the token file name and waits for the script's answer."""
        self.mark = len(self.folder.probe_lines())
        self.folder.token(name)
        return self.wait(answer, f"{answer} (answer to {name})", timeout=timeout)

    def ping(self):
        """Returns once the script has run at least one more frame."""
        return self.token("ping.tok", "pong")


def poll(condition, timeout, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(interval)
    return condition()
