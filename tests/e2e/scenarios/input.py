"""Scenario "input": one game run of input.orv checking that clicks and key
strokes shorter than a frame reach the script. `xdotool click` and `xdotool
key` press and release within a few milliseconds, so both land between two
frame ends: each must still give one frame down (a push edge) and a push-up
edge on the next frame. Held presses (button down, a wait, button up) must
give exactly one push edge and one push-up edge."""

import time
from pathlib import Path

from harness.game import Game, GameFolder
from harness.scenario import Sync, fields

TITLE = "Orvane E2E input"
QUICK_CLICKS = 5
# (xdotool key name, logical key of input.orv, taps)
TAPS = [("space", 0, 3), ("a", 1, 1), ("Left", 2, 1), ("Shift_L", 3, 1)]
# How long the harness waits for the edge of one stroke.
EDGE_TIMEOUT = 15


def run(env, checks):
    folder = GameFolder(env, "input")
    folder.add_dlls("e2e_a.dll")
    folder.compile(Path(__file__).with_suffix(".orv").read_text(encoding="utf-8"))

    with Game(folder) as game:
        window = game.window(TITLE)
        sync = Sync(folder, game)
        sync.wait("ready", "ready")
        window.focus()
        window.move_mouse(80, 60)
        sync.ping()
        check_quick_clicks(folder, window, sync, checks)
        check_key_taps(folder, window, sync, checks)
        check_held_button(folder, window, sync, checks)
        check_held_key(folder, window, sync, checks)
        folder.token("exit.tok")
        checks.equal(game.wait_exit(120), 0, "the game ends through Window::Exit")


def edges(lines, name, key=None):
    """The (count, frame) pairs of the script's edge lines "name [key] count
    frame"."""
    found = fields(lines, name)
    if key is None:
        return [tuple(f) for f in found if len(f) == 2]
    return [tuple(f[1:]) for f in found if len(f) == 3 and f[0] == key]


def one_frame_each(pushes, ups):
    """Every push edge is followed by its push-up edge on the next frame."""
    return len(pushes) == len(ups) and all(u[1] == p[1] + 1 for p, u in zip(pushes, ups))


def stroke(sync, send, push_line, what):
    """Sends one quick stroke and waits for the script's push edge of it (or
    gives up), then for one more frame, so that the next stroke comes after
    the frame end that turned this one into an edge."""
    send()
    sync.seen(push_line, what, timeout=EDGE_TIMEOUT)
    sync.ping()


def check_quick_clicks(folder, window, sync, checks):
    for button, name, count in ((1, "l", QUICK_CLICKS), (3, "r", 2)):
        start = len(folder.probe_lines())
        for i in range(1, count + 1):
            stroke(sync, lambda: window.click(button), f"{name}push {i}", f"{name}push of quick click {i}")
        sync.ping()
        lines = folder.probe_lines()[start:]
        pushes, ups = edges(lines, f"{name}push"), edges(lines, f"{name}pushup")
        checks.equal(len(pushes), count, f"{count} quick clicks of button {button}: {count} push edges")
        checks.check(one_frame_each(pushes, ups),
                     f"quick clicks of button {button}: each down one frame, push-up on the next frame",
                     f"pushes {pushes}, push-ups {ups}")
        if name == "l":
            downs = [f[0] for f in fields(lines, "ldown")]
            checks.equal(downs, [p[1] for p in pushes], "Mouse::GetLButton is 1 exactly on the push frames")


def check_key_taps(folder, window, sync, checks):
    start = len(folder.probe_lines())
    for xkey, logical, taps in TAPS:
        for i in range(1, taps + 1):
            stroke(sync, lambda: window.key(xkey), f"keypush {logical} {i}", f"push of {xkey} tap {i}")
    sync.ping()
    lines = folder.probe_lines()[start:]
    for xkey, logical, taps in TAPS:
        pushes, ups = edges(lines, "keypush", logical), edges(lines, "keypushup", logical)
        checks.equal(len(pushes), taps, f"{taps} quick tap(s) of {xkey}: as many push edges of logical key {logical}")
        checks.check(one_frame_each(pushes, ups),
                     f"taps of {xkey}: each down one frame, push-up on the next frame",
                     f"pushes {pushes}, push-ups {ups}")


def check_held_button(folder, window, sync, checks):
    start = len(folder.probe_lines())
    window.button_down(1)
    sync.wait(lambda line: line.startswith("lpush "), "push of the held button", after=start)
    time.sleep(0.3)
    sync.ping()
    sync.ping()
    window.button_up(1)
    sync.wait(lambda line: line.startswith("lpushup "), "push-up of the held button")
    sync.ping()
    lines = folder.probe_lines()[start:]
    pushes, ups = edges(lines, "lpush"), edges(lines, "lpushup")
    downs = [f[0] for f in fields(lines, "ldown")]
    checks.equal(len(pushes), 1, "a held press gives exactly one push edge")
    checks.equal(len(ups), 1, "a held press gives exactly one push-up edge")
    checks.check(pushes and ups and len(downs) >= 2 and downs == list(range(pushes[0][1], ups[0][1])),
                 "the held button is down on every frame from its push to its push-up",
                 f"pushes {pushes}, push-ups {ups}, down frames {downs}")


def check_held_key(folder, window, sync, checks):
    start = len(folder.probe_lines())
    window.key_down("space")
    sync.wait(lambda line: line.startswith("keypush 0 "), "push of the held space bar", after=start)
    time.sleep(0.3)
    sync.ping()
    sync.ping()
    window.key_up("space")
    sync.wait(lambda line: line.startswith("keypushup 0 "), "push-up of the held space bar")
    sync.ping()
    lines = folder.probe_lines()[start:]
    pushes, ups = edges(lines, "keypush", 0), edges(lines, "keypushup", 0)
    checks.equal(len(pushes), 1, "a held key gives exactly one push edge")
    checks.check(len(ups) == 1 and ups[0][1] > pushes[0][1] + 1 if pushes else False,
                 "a held key gives one push-up edge, frames after its push", f"pushes {pushes}, push-ups {ups}")
