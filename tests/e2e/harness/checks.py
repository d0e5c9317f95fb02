"""Checks of a scenario: every one is reported, and the scenario fails at
the end if any failed, so one run shows all that went wrong."""

import sys


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, condition, what, detail=""):
        if condition:
            self.passed += 1
            print(f"ok    {what}", flush=True)
        else:
            self.failed.append(what)
            print(f"FAIL  {what}" + (f": {detail}" if detail else ""), flush=True)
        return bool(condition)

    def equal(self, actual, expected, what):
        return self.check(actual == expected, what, f"got {actual!r}, expected {expected!r}")

    def summary(self):
        print(f"{self.passed} passed, {len(self.failed)} failed", flush=True)
        for what in self.failed:
            print(f"  failed: {what}", file=sys.stderr, flush=True)
        return 0 if not self.failed else 1
