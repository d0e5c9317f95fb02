"""Scenario "play": one game run of play.orv checking what a player sees and
does: the picture the script and both plug-ins drew, a cover and a
minimise/restore of the window, keys, mouse moves, buttons and the wheel
through the Mouse and Key libraries, Window::ChangeScreen and Alt+Enter where
the display refuses 800 x 600 x 32, closing through the script's Close, and
the order in which the engine calls the plug-ins and the script."""

from pathlib import Path

from harness import xwin
from harness.game import Game, GameFolder
from harness.scenario import Sync, fields, index_of, lines_of, poll, window_screenshot

TITLE = "Orvane E2E play"
W, H = 320, 240
BACKGROUND, RED, GREEN, WHITE, BLUE, ORANGE = 0x203040, 0xFF0000, 0x00FF00, 0xFFFFFF, 0x0000FF, 0xFF8000
CURSOR_MESSAGE = "カーソルファイルがロードできませんでした".encode("cp932")


def run(env, checks):
    folder = GameFolder(env, "play")
    folder.add_dlls("e2e_a.dll", "e2e_b.dll")
    folder.compile(Path(__file__).with_suffix(".orv").read_text(encoding="utf-8"))

    with Game(folder) as game:
        window = game.window(TITLE)
        sync = Sync(folder, game)
        folder.wait_line("ready", 120, game=game)
        check_start(folder, checks)
        check_window(window, checks)
        check_picture(env, folder, game, window, sync, checks)
        check_keys(folder, game, window, sync, checks)
        check_mouse(folder, game, window, sync, checks)
        check_screen_modes(env, folder, game, window, sync, checks)
        check_close(folder, game, window, sync, checks)

    checks.check(CURSOR_MESSAGE not in folder.debug_log(), "the cursor resource loaded (no debug-log complaint)",
                 folder.debug_log().decode("cp932", "replace"))


def check_start(folder, checks):
    lines = folder.probe_lines()
    start = lines[:lines.index("Initialize") + 1] if "Initialize" in lines else lines
    checks.equal(start, ["register e2e_a.dll", "register e2e_b.dll", "SetPlugInManager e2e_a.dll",
                         "SetPlugInManager e2e_b.dll", "Initialize"],
                 "start-up: registration and SetPlugInManager in import order, then Initialize")
    # Same image object after two resizes, of the new size, cleared to black.
    checks.equal(fields(lines, "backbuffer"), [[1, W, H, 0, 0]],
                 "Window::SetSize: the same back buffer object, resized and cleared to black")
    checks.equal(fields(lines, "fullscreen"), [[0]], "Window::IsFullScreen is 0 in a window")


def check_window(window, checks):
    g = window.geometry()
    checks.equal((g.width, g.height), (W, H), "Window::SetSize: the client area is exactly 320 x 240")
    # Window::Center: the frame is centred on the screen (1024 x 768); the
    # client area sits inside the frame, so allow for the frame's parts.
    centre_x, centre_y = g.x + g.width / 2, g.y + g.height / 2
    checks.check(abs(centre_x - 512) <= 8 and abs(centre_y - 384) <= 32, "Window::Center centres the window",
                 f"client area at {g}")


def check_picture(env, folder, game, window, sync, checks):
    shot = window_screenshot(window, folder, "picture")
    expected = {
        "background": ((5, 5), BACKGROUND),
        "red rectangle, top left": ((20, 20), RED),
        "red rectangle, bottom right (inclusive)": ((119, 79), RED),
        "right of the red rectangle (exclusive)": ((120, 50), BACKGROUND),
        "below the red rectangle (exclusive)": ((50, 80), BACKGROUND),
        "green rectangle": ((230, 170), GREEN),
        "white square of the second plug-in": ((150, 30), WHITE),
        "bottom-right pixel": ((W - 1, H - 1), BACKGROUND),
    }
    for what, ((x, y), colour) in expected.items():
        checks.equal(hex(shot.pixel(x, y)), hex(colour), f"picture: {what}")

    # Another window over part of the game and away again: the picture is
    # whole again.
    g = window.geometry()
    cover = xwin.Cover(g.x + 10, g.y + 10, 150, 100)
    try:
        # The other program paints its window a moment after mapping it.
        # It is mostly its yellow background (its text and button aside).
        share = [0.0]

        def covered():
            shot = window_screenshot(xwin.Window("root"), folder, "covered-root")
            yellow = sum(1 for y in range(g.y + 10, g.y + 110) for x in range(g.x + 10, g.x + 160)
                         if shot.pixel(x, y) == 0xFFFF00)
            share[0] = yellow / (150 * 100)
            return share[0] >= 0.8

        checks.check(poll(covered, 20, interval=0.5), "cover: the other window is on top of the game",
                     f"game at {g}, {share[0]:.0%} of the covered part yellow")
    finally:
        cover.close()
    sync.ping()
    shot = window_screenshot(window, folder, "uncovered")
    checks.check(shot.colours_in(20, 20, 100, 60) == {RED} and shot.pixel(5, 5) == BACKGROUND,
                 "cover: after the other window went away the game's picture is whole",
                 f"colours {sorted(map(hex, shot.colours_in(20, 20, 100, 60)))}")

    # Drawn without a dirty rectangle: not presented ...
    at = sync.token("hidden.tok", "hidden drawn")
    checks.equal(fields(folder.probe_lines()[at:at + 1], "hidden drawn"), [[BLUE]],
                 "the back buffer holds the hidden drawing")
    sync.ping()
    sync.ping()
    shot = window_screenshot(window, folder, "hidden")
    checks.equal(hex(shot.pixel(30, 30)), hex(RED), "a frame with an empty dirty list presents nothing")
    # ... until the window must be painted again: WM_PAINT copies the back
    # buffer.
    rc, out, err = env.wine([env.bin / "windowctl.exe", "minimize-restore", TITLE, "1500"], cwd=folder.path)
    checks.equal(rc, 0, "windowctl minimised and restored the game window")
    sync.ping()
    shot = window_screenshot(window, folder, "restored")
    checks.check(shot.colours_in(20, 20, 100, 60) == {BLUE} and shot.pixel(5, 5) == BACKGROUND
                 and shot.pixel(230, 170) == GREEN,
                 "restored window repainted from the back buffer (hidden drawing now shown, rest unchanged)",
                 f"colours {sorted(map(hex, shot.colours_in(20, 20, 100, 60)))}, "
                 f"background {hex(shot.pixel(5, 5))}")

    sync.token("redraw.tok", "redrawn")
    sync.ping()
    shot = window_screenshot(window, folder, "redrawn")
    checks.check(shot.colours_in(20, 20, 100, 60) == {ORANGE}, "a dirty rectangle is presented on the next frame",
                 f"colours {sorted(map(hex, shot.colours_in(20, 20, 100, 60)))}")


def key_lines(folder, key, after):
    return [f[1:4] for f in fields(folder.probe_lines()[after:], "key") if f[0] == key]


def press_and_release(folder, window, sync, xkey, logical):
    """Holds xkey until the script saw it, releases it; the script's
    (GetKey, IsPushKey, IsPushUpKey) reports for the logical key."""
    start = len(folder.probe_lines())
    window.key_down(xkey)
    sync.wait(lambda line: line.startswith(f"key {logical} 1 "), f"key {logical} down")
    sync.ping()
    sync.ping()
    window.key_up(xkey)
    sync.wait(lambda line: line.startswith(f"key {logical} 0 "), f"key {logical} up")
    return key_lines(folder, logical, start)


def check_keys(folder, game, window, sync, checks):
    window.focus()
    sync.ping()
    checks.equal(press_and_release(folder, window, sync, "space", 3), [[1, 1, 0], [0, 0, 1]],
                 "Key::RegKey(3, VK_SPACE): one push edge, held, one push-up edge")
    checks.equal(press_and_release(folder, window, sync, "a", 4), [[1, 1, 0], [0, 0, 1]],
                 "logical key 4 goes down with A")
    checks.equal(press_and_release(folder, window, sync, "Left", 4), [[1, 1, 0], [0, 0, 1]],
                 "logical key 4 also goes down with the left arrow (second mapping)")

    # Key::Reset while the key is held: a new push on the next frame.
    start = len(folder.probe_lines())
    window.key_down("space")
    sync.wait(lambda line: line.startswith("key 3 1 1 "), "space pushed")
    reset = sync.token("keyreset.tok", "key reset 0")
    sync.wait(lambda line: line.startswith("key 3 1 1 "), "space pushed again after Key::Reset", after=reset)
    window.key_up("space")
    sync.wait(lambda line: line.startswith("key 3 0 "), "space released")
    # The reset clears both frames; the next update sees the key down
    # against a previous state of up: a second push edge.
    checks.equal(key_lines(folder, 3, start), [[1, 1, 0], [1, 1, 0], [0, 0, 1]],
                 "Key::Reset while held: up at once, a new push edge on the next frame")
    checks.equal(key_lines(folder, 5, 0), [], "a logical key without mappings never goes down")


def check_mouse(folder, game, window, sync, checks):
    for x, y in ((100, 80), (7, 9)):
        window.move_mouse(x, y)
        checks.check(sync.seen(f"pos {x} {y}", f"pointer at ({x}, {y})"),
                     f"Mouse::GetPos follows the pointer to client point ({x}, {y})")

    for button, name in ((1, "lbutton"), (3, "rbutton")):
        start = len(folder.probe_lines())
        window.button_down(button)
        sync.wait(lambda line, n=name: line.startswith(f"{n} 1 "), f"{name} down")
        sync.ping()
        window.button_up(button)
        sync.wait(lambda line, n=name: line.startswith(f"{n} 0 "), f"{name} up")
        seen = [f[:3] for f in fields(folder.probe_lines()[start:], name)]
        checks.equal(seen, [[1, 1, 0], [0, 0, 1]], f"Mouse {name}: one push edge, held, one push-up edge")

    # Three notches sent back to back: the last message before an update
    # wins, so every frame reports exactly one notch.
    for button, sign, flags in ((4, 1, [1, 0]), (5, -1, [0, 1])):
        start = len(folder.probe_lines())
        window.click(button, repeat=3)
        sync.wait(lambda line: line.startswith("wheel "), f"wheel button {button}")
        sync.ping()
        seen = fields(folder.probe_lines()[start:], "wheel")
        checks.check(seen and all(f[0] == sign * 120 and f[1:3] == flags for f in seen),
                     f"wheel {'up' if sign > 0 else 'down'}: GetWheel {sign * 120} per frame (never added up), "
                     f"IsUpWheel/IsDownWheel {flags}", f"lines {seen}")

    at = sync.token("setpos.tok", "setpos")
    checks.equal(fields(folder.probe_lines()[at:at + 1], "setpos"), [[50, 60]],
                 "Mouse::SetPos(50, 60) then GetPos gives 50, 60 at once")
    g = window.geometry()
    checks.equal(xwin.pointer(), (g.x + 50, g.y + 60), "Mouse::SetPos moves the pointer to client point (50, 60)")


def check_screen_modes(env, folder, game, window, sync, checks):
    before = window.geometry()
    at = sync.token("fs.tok", "changescreen")
    lines = folder.probe_lines()
    checks.equal(fields(lines[at:at + 1], "changescreen"), [[1, 0]],
                 "Window::ChangeScreen(1) where the display refuses the mode: 1, still windowed")
    checks.equal(fields(lines, "ChangeScreen callback"), [],
                 "a refused Window::ChangeScreen does not call the script's ChangeScreen")

    # Alt+Enter while A is held: the toggle is refused, the script's
    # ChangeScreen still runs, the input devices are reset (a new push).
    window.key_down("a")
    pushed = sync.wait(lambda line: line.startswith("key 4 1 1 "), "A pushed")
    window.key("alt+Return")
    called = sync.wait(lambda line: line.startswith("ChangeScreen callback "), "ChangeScreen callback",
                       after=pushed)
    checks.equal(fields(folder.probe_lines()[called:called + 1], "ChangeScreen callback")[0][:1], [0],
                 "Alt+Enter: the script's ChangeScreen runs and the window is still not full screen")
    checks.check(sync.seen(lambda line: line.startswith("key 4 1 1 "), "A pushed again after the toggle",
                           after=called, timeout=60),
                 "Alt+Enter resets the keyboard: a held key is pushed again")
    window.key_up("a")
    sync.wait(lambda line: line.startswith("key 4 0 "), "A released")
    sync.ping()
    after = window.geometry()
    checks.equal(after.rect(), before.rect(), "Alt+Enter refused: the window keeps its place and size")
    shot = window_screenshot(window, folder, "after-alt-enter")
    checks.check(shot.colours_in(20, 20, 100, 60) == {ORANGE} and shot.pixel(230, 170) == GREEN,
                 "Alt+Enter refused: the picture is unchanged")


def check_close(folder, game, window, sync, checks):
    window.key("alt+F4")
    first = sync.wait(lambda line: line.startswith("Close 1 "), "the script's Close")
    sync.ping()
    checks.check(game.process.alive(), "a Close that does not call Window::Exit keeps the game running")

    window.key("alt+F4")
    sync.wait(lambda line: line.startswith("Close 2 "), "the script's second Close", after=first)
    code = game.wait_exit(120)
    checks.equal(code, 0, "Window::Exit in Close ends the game, exit code 0")
    lines = folder.probe_lines()
    closing = lines[index_of(lines, lambda line: line.startswith("Close 2 ")):]
    checks.equal([line.split(" ")[0] if line.startswith("Uninitialize ") else line for line in closing[1:]],
                 ["exit called", "Uninitialize", "second plug-in still loaded",
                  "UninitializeScript e2e_b.dll", "UninitializeScript e2e_a.dll",
                  "release e2e_b.dll", "release e2e_a.dll"],
                 "shutdown: Uninitialize, then UninitializeScript and release in reverse import order")
    checks.check(not window.viewable(), "the game's window is gone")
    checks.equal(lines_of(lines, "Close"), 2, "Close ran once per close request")
