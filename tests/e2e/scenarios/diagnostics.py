"""Scenario "diagnostics": games made with orvc build from a source folder.
A division by zero shows its WARNING box with the place in the source on a
second line ("main.orv(3) : Divide") when the folder has main.acd, the side
file of debug information, and the exact text alone when the game was built
with --release; debug.txt gets the text and the place. A main loop that
forgot its suspend is reported after a few seconds with the place where the
script runs: No lets it run on and asks again, Yes ends the game."""

import shutil

from harness import dialogs
from harness.env import HarnessError
from harness.game import Game, GameFolder

DIVISION = "0除算が起きました"

DIVIDING = """function Divide(int d) {
  int x;
  x = 100 / d;
  return x;
}
function main() {
  Divide(0);
  return 0;
}
"""

SPINNING = """function main() {
  int i;
  while (1) { i = i + 1; }
}
function Uninitialize() {
  int z;
  z = 1 / 0;
}
"""

IDYES, IDNO = 6, 7


def run(env, checks):
    check_division(env, checks)
    check_watchdog(env, checks)


def build(env, name, source, release=False):
    """orvc build [--release] of a source folder holding main.orv alone."""
    src = env.work / f"{name}-src"
    if src.exists():
        shutil.rmtree(src)
    src.mkdir()
    (src / "main.orv").write_bytes(source.encode("cp932"))
    folder = GameFolder(env, name)
    args = [env.bin / "orvc.exe", "build"] + (["--release"] if release else []) + [src, folder.path]
    rc, out, err = env.wine(args, cwd=env.work)
    if rc != 0:
        raise HarnessError(f"orvc build failed ({rc}): {out.decode('utf-8', 'replace')} "
                           f"{err.decode('utf-8', 'replace')}")
    return folder


def check_division(env, checks):
    for release in (False, True):
        kind = "built with --release" if release else "built with its side file"
        folder = build(env, "division-release" if release else "division", DIVIDING, release)
        checks.equal((folder.path / "main.acd").exists(), not release, f"{kind}: main.acd in the folder")
        expected = DIVISION if release else DIVISION + "\nmain.orv(3) : Divide"
        with Game(folder) as game:
            box = dialogs.probe(env, folder.path, press="ok", timeout=120)
            if not checks.check(box is not None, f"{kind}: the division by zero shows a box"):
                continue
            checks.equal((box["caption"], box["text"]), ("WARNING", expected), f"{kind}: caption and text")
            checks.equal(box["button_ids"], [1], f"{kind}: OK only")
            checks.equal(game.wait_exit(120), 0, f"{kind}: after OK main returns and the game ends")
        log = folder.debug_log().decode("cp932", "replace").replace("\r\n", "\n")
        if release:
            checks.check(DIVISION not in log, f"{kind}: debug.txt as before, without the warning", log)
        else:
            checks.check(f"{DIVISION}\nmain.orv(3) : Divide\n" in log,
                         f"{kind}: debug.txt has the text and then the place", log)


def check_watchdog(env, checks):
    folder = build(env, "spinning", SPINNING)
    with Game(folder) as game:
        asked = []
        for answer in ("no", "yes"):
            box = dialogs.probe(env, folder.path, press=answer, timeout=180)
            if not checks.check(box is not None, f"a main loop without suspend is reported ({answer})"):
                return
            asked.append(box)
            checks.equal(box["caption"], "WARNING", f"watchdog box ({answer}): caption")
            checks.check("main.orv(3) : main" in box["text"], f"watchdog box ({answer}): names the place",
                         box["text"])
            checks.equal(box["button_ids"], [IDYES, IDNO], f"watchdog box ({answer}): Yes and No")
            checks.check(box["closed"], f"watchdog box ({answer}): the answer closes it")
            if answer == "no":
                checks.check(game.process.alive(), "No: the game runs on")
        code = game.wait_exit(120)
        checks.equal(code, 0, "Yes: the game ends (exit code 0)")
        # Uninitialize divides by zero: had it run, a box would have come.
        checks.check(DIVISION not in folder.debug_log().decode("cp932", "replace"),
                     "Yes: the stuck scripts are not called again (no Uninitialize)")
