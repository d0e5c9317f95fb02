"""Scenario "messages": one game run of messages.orv checking the WARNING
boxes of natives called with the wrong argument count (caption, Japanese
text, OK only, no owner, the game goes on), that a close request without a
script "Close" changes nothing, that a second start of the same executable
ends at once with 1, that the engine lives through a plug-in's misuse of the
plug-in manager, and that a main program that returns ends the game without
showing its last frame, then runs "Uninitialize" and releases the plug-in."""

from pathlib import Path

from harness import dialogs
from harness.env import HarnessError
from harness.game import Game, GameFolder
from harness.scenario import Sync, fields, index_of, poll, window_screenshot
from harness.xwin import search

TITLE = "Orvane E2E messages"
DARK, GREEN, MAGENTA = 0x101010, 0x00FF00, 0xFF00FF

# The boxes messages.orv brings up, in order.
BOXES = [
    "Mouse::GetLButtonの引数の数がおかしい",
    "Key::GetKeyの引数の数がおかしい",
    "Key::ResetKeyの引数の数がおかしい",
    "Window::SetTitleの引数の数がおかしい",
    "Window::Centerの引数の数がおかしい",
    "Mouse::IsDownWheelの引数の数がおかしい",
]


def run(env, checks):
    folder = GameFolder(env, "messages")
    folder.add_dlls("e2e_a.dll")
    folder.compile(Path(__file__).with_suffix(".orv").read_text(encoding="utf-8"))

    with Game(folder) as game:
        window = game.window(TITLE)
        sync = Sync(folder, game)
        sync.wait("ready", "ready")
        check_close_without_script(env, folder, game, window, sync, checks)
        check_second_instance(env, folder, game, checks)
        check_warning_boxes(env, folder, game, sync, checks)
        check_faulty_plugin(folder, game, window, sync, checks)
        check_main_returns(folder, game, window, sync, checks)


def check_close_without_script(env, folder, game, window, sync, checks):
    window.key("alt+F4")
    # A few frames, each with a pass of the message pump.
    for _ in range(3):
        sync.ping()
    checks.check(dialogs.probe(env, folder.path, timeout=3) is None,
                 "close request without a script Close: no dialog box")
    sync.token("boxes.tok", "alive")
    checks.check(game.process.alive() and window.viewable(),
                 "close request without a script Close: the game keeps running")


def check_second_instance(env, folder, game, checks):
    rc, out, err = env.wine([folder.path / "Orvane.exe"], cwd=folder.path, timeout=120)
    checks.equal(rc, 1, "a second start of the same executable ends at once with exit code 1")
    checks.equal(len(search(TITLE)), 1, "the second start opened no window; the first still runs")
    checks.check(game.process.alive(), "the first instance runs on")


def check_warning_boxes(env, folder, game, sync, checks):
    for number, text in enumerate(BOXES, start=1):
        box = dialogs.probe(env, folder.path, press="ok", timeout=90)
        if not checks.check(box is not None, f"box {number} ({text}) is shown"):
            return
        checks.equal((box["caption"], box["text"]), ("WARNING", text), f"box {number}: caption and text")
        checks.equal((box["button_ids"], box["owned"]), ([1], False), f"box {number}: OK only, no owner window")
        checks.check(box["closed"], f"box {number}: OK closes it")
        sync.wait(lambda line, n=number: line.startswith(f"after box {n}"), f"script goes on after box {number}")
    lines = folder.probe_lines()
    checks.equal(fields(lines, "after box 1"), [[0]], "Mouse::GetLButton(1) still returns the button state")
    checks.equal(len(search(TITLE)), 1, "Window::SetTitle with an extra argument keeps the title it was given")


# Probe::Abuse's kinds, in the order the script runs them: first what the
# plug-in interface allows, then the faults.
ABUSES = [
    "null handed to every destroy operation",
    "objects destroyed through another kind's destroy operation",
    "SetImageCodec(null)",
    "an image destroyed twice",
    "a timer destroyed twice",
    "a file destroyed twice",
]


def check_faulty_plugin(folder, game, window, sync, checks):
    folder.token("abuse.tok")
    try:
        sync.wait("after abuse", "after abuse", timeout=120)
    except HarnessError:
        pass
    survived = {f[0] for f in fields(folder.probe_lines(), "abuse") if f[1:] == [0]}
    crash = "" if game.process.alive() else "the game ended: " + game.process.text()[:600]
    for kind, what in enumerate(ABUSES):
        checks.check(kind in survived, f"a plug-in's misuse of the manager, {what}: the engine goes on", crash)
    if crash:
        raise HarnessError("the game ended during the plug-in's misuse of the manager")
    shown = poll(lambda: window_screenshot(window, folder, "after-abuse").pixel(100, 75) == GREEN, 30, 0.5)
    checks.check(shown, "after the plug-in's misuse the game still draws")


def check_main_returns(folder, game, window, sync, checks):
    sync.token("end.tok", "returning")
    sync.wait("Uninitialize", "Uninitialize after main returned")
    # The engine waits inside Uninitialize: the window shows the last
    # presented frame, not the one drawn just before main returned.
    shot = window_screenshot(window, folder, "held")
    checks.equal(shot.colours_in(0, 0, 200, 150), {GREEN},
                 "main returned: the loop ended without presenting that frame")
    folder.token("release.tok")
    code = game.wait_exit(120)
    checks.equal(code, 0, "the game ends with exit code 0 after main returned")
    lines = folder.probe_lines()
    after = lines[index_of(lines, "returning") + 1:]
    checks.equal([line.split(" ")[0] if line.startswith("Uninitialize ") else line for line in after],
                 ["Uninitialize", "held 1", "UninitializeScript e2e_a.dll", "release e2e_a.dll"],
                 "after main returned: Uninitialize, then the plug-in's UninitializeScript and release")
