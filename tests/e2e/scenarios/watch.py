"""Scenario "watch": edit, save, see. scripts/watch.sh (make run WATCH=1)
builds a game source folder with orvc build and plays it; the scenario then
saves changed scripts as a game maker's editor would and watches the window.

- a saved change of the fill colour is on screen in the restarted game; the
  time from the save to the new frame is printed;
- a save that does not compile leaves the running game alone (same window,
  same picture) and says so; the next good save brings the new picture;
- a change of a data file (a loose file the game reads) restarts it too;
- ending the watch ends the game.
The restarts go by turns to two game folders; a start from the folder the
game just ended in could find it still there (the engine runs once per
executable path) and end at once, which the restarts here would show."""

import os
import signal
import subprocess
import time

from harness.env import REPO, log
from harness.scenario import poll
from harness import xwin

TITLE = "Watch"
W, H = 160, 120

SOURCE = """importDll "orvdraw.dll"
import "draw.orv"

function Initialize() {
    Window::SetTitle("Watch");
    Window::SetSize(160, 120);
}

function main() {
    int scr;
    scr = Draw::Screen();
    loop {
        Draw::Fill(scr, 0, 0, 160, 120, COLOUR, DRAW_COPY);
        suspend;
    }
}

function Close() { Window::Exit(); }
"""


def program(colour):
    return SOURCE.replace("COLOUR", "0x%06X" % colour)


def save(path, text):
    """As an editor saves: the whole file written anew."""
    path.write_bytes(text.encode("ascii"))


def centre_colour(window, env, name):
    try:
        image = window.screenshot(env.work / f"watch-{name}.ppm")
    except Exception:  # the window went away while it was being read
        return None
    return image.pixel(W // 2, H // 2)


def wait_colour(env, colour, name, timeout):
    """The game's window showing colour, and when it was first seen."""
    found = []

    def seen():
        for wid in xwin.search(TITLE):
            window = xwin.Window(wid)
            if window.viewable() and centre_colour(window, env, name) == colour:
                found.append(window)
                return True
        return False
    poll(seen, timeout, 0.1)
    return (found[0] if found else None), time.monotonic()


def events(log_path):
    if not log_path.exists():
        return []
    return [line.split(" ", 1)[1] for line in log_path.read_text().splitlines()]


def run(env, checks):
    src = env.work / "watch-src"
    src.mkdir(exist_ok=True)
    for old in src.iterdir():
        old.unlink()
    (src / "draw.orv").write_bytes((env.bin / "draw.orv").read_bytes())
    save(src / "main.orv", program(0x2040A0))
    log_path = env.work / "watch-events.txt"
    if log_path.exists():
        log_path.unlink()

    environment = dict(os.environ, BUILD=str(env.build), OUT=str(env.work / "watch-out"),
                       WATCH_LOG=str(log_path), WATCH_POLL="0.2")
    output = open(env.work / "watch-output.txt", "wb")
    watch = subprocess.Popen([str(REPO / "scripts" / "watch.sh"), str(src)], env=environment,
                             stdout=output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             start_new_session=True)
    try:
        window, _ = wait_colour(env, 0x2040A0, "first", 240)
        checks.check(window is not None, "the watched game starts and shows its first colour",
                     "\n".join(events(log_path)))
        if window is None:
            return

        # 1. A saved change: the new colour on screen.
        time.sleep(1)
        saved = time.monotonic()
        save(src / "main.orv", program(0xC02020))
        window, shown = wait_colour(env, 0xC02020, "second", 120)
        checks.check(window is not None, "a saved change of the script is on screen after the restart",
                     "\n".join(events(log_path)))
        if window is not None:
            log(f"watch: from the save to the new frame: {shown - saved:.1f} s")
            print(f"edit-to-frame time: {shown - saved:.1f} s", flush=True)

        # 2. A save that does not compile: the game goes on as it was.
        before = len(events(log_path))
        save(src / "main.orv", program(0x20C020).replace("loop {", "loop {{"))
        failed = poll(lambda: "build failed" in events(log_path)[before:], 120, 0.2)
        checks.check(failed, "a save that does not compile is reported as a failed build",
                     "\n".join(events(log_path)))
        still = window is not None and window.exists() and centre_colour(window, env, "kept") == 0xC02020
        checks.check(still, "after a failed build the running game keeps its window and picture")
        messages = (env.work / "watch-output.txt").read_bytes().decode("utf-8", "replace")
        checks.check("main.orv(" in messages, "the failed build shows the compiler's message with the file "
                     "and line", messages[-2000:])

        # 3. The next good save.
        save(src / "main.orv", program(0x20C020))
        window, _ = wait_colour(env, 0x20C020, "third", 120)
        checks.check(window is not None, "the next good save is on screen", "\n".join(events(log_path)))

        # 4. A data file saved: the game is built and started again.
        before = len(events(log_path))
        (src / "notes.txt").write_bytes(b"level 2\r\n")
        restarted = poll(lambda: any(e.startswith("started") for e in events(log_path)[before:]), 120, 0.2)
        checks.check(restarted, "saving a data file restarts the game", "\n".join(events(log_path)))
        checks.check((env.work / "watch-out" / "game-current" / "notes.txt").read_bytes() == b"level 2\r\n",
                     "the saved data file is in the rebuilt game folder")
    finally:
        os.killpg(watch.pid, signal.SIGTERM)
        try:
            watch.wait(60)
        except subprocess.TimeoutExpired:
            os.killpg(watch.pid, signal.SIGKILL)
            watch.wait(10)
        output.close()
    gone = poll(lambda: not any(xwin.Window(w).viewable() for w in xwin.search(TITLE)), 60, 0.3)
    checks.check(gone, "ending the watch ends the game")
