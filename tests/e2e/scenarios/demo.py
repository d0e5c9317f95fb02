"""Scenario "demo": the demo game examples/demo as a player gets it and plays
it. Its pictures and sounds are made by examples/demo/make_assets.py, the
folder is made by "orvc build" (script compiled, data packed into data.pak,
Orvane.exe, orvdraw.dll and orvstd.dll copied), and a session through the keyboard and
the mouse goes from the title screen through play, a score and the end of the
round back to the title, and out. Screens are told apart by a few pixels of
their flat-coloured parts; the score is read from the window's title, which
the game keeps up to date. While the title music plays, the sound reaching
the ALSA device (a file here) is not silent."""

import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from harness.env import REPO, HarnessError
from harness.game import Game, GameFolder
from harness.scenario import poll, window_screenshot

DEMO = REPO / "examples" / "demo"
W, H = 480, 360
# Flat colours of main.orv and data/player.png (make_assets.py).
HUD_COLOUR, TITLE_BAND, OVER_PANEL, OVER_FRAME = 0x101828, 0x182860, 0x601818, 0xFFC040
TITLE_TEXT = 0xFFE060
TRAY_Y = 316 + 12  # a row through the tray's body

TITLE = "Star Catcher"
# The game samples keys and buttons once a frame, and a frame under
# emulation can take longer than a tap: presses are held this long.
HOLD = 0.5
SCORE_TITLE = re.compile(r"^Star Catcher - Score (\d+)$")
OVER_TITLE = re.compile(r"^Star Catcher - Game over, score (\d+)$")


def run(env, checks):
    folder = build_game(env, checks)
    audio_out = audio_to_file(env)
    with Game(folder) as game:
        window = game.window(TITLE, timeout=180)
        g = window.geometry()
        checks.equal((g.width, g.height), (W, H), "the demo's window is 480 x 360")
        title_screen(folder, game, window, audio_out, checks)
        play(folder, game, window, checks)
        game_over(folder, game, window, checks)
        # Space leaves the game-over screen once its pause of 60 frames is
        # over (pressed again until then); Esc on the title screen ends the
        # game.
        def back_to_title():
            hold_key(window, "space")
            return wait_title(game, window, lambda t: t == TITLE, 2)
        checks.check(poll(back_to_title, 90, 0.5), "Space goes back to the title screen", window_name(window))
        hold_key(window, "Escape")
        checks.equal(game.wait_exit(60), 0, "Esc on the title screen ends the game (exit code 0)")
    log_text = folder.debug_log().decode("cp932", "replace")
    checks.check("Draw::" not in log_text and "Sound::" not in log_text,
                 "no warnings of the drawing plug-in or the Sound library in debug.txt", log_text)


def build_game(env, checks):
    """The demo's source folder as a game maker has it, then orvc build."""
    src = env.work / "demo-src"
    if src.exists():
        shutil.rmtree(src)
    src.mkdir()
    for path in DEMO.glob("*.orv"):
        shutil.copy2(path, src / path.name)
    for names in ("draw.orv", "std.orv"):
        shutil.copy2(env.bin / names, src / names)
    made = subprocess.run([sys.executable, str(DEMO / "make_assets.py"), str(src / "data")],
                          capture_output=True, timeout=300)
    if made.returncode != 0:
        raise HarnessError(f"make_assets.py failed: {made.stderr.decode(errors='replace')}")

    folder = GameFolder(env, "demo")
    rc, out, err = env.wine([env.bin / "orvc.exe", "build", src, folder.path], cwd=env.work)
    text = out.decode("utf-8", "replace")
    if rc != 0:
        raise HarnessError(f"orvc build failed ({rc}): {text} {err.decode('utf-8', 'replace')}")
    shipped = sorted(p.name for p in folder.path.iterdir())
    checks.equal(shipped, ["Orvane.exe", "data.pak", "main.ac", "main.acd", "orvdraw.dll", "orvstd.dll"],
                 "orvc build: the engine, the program, the plug-ins and data.pak, nothing else")
    return folder


def audio_to_file(env):
    """ALSA's default device writes what Wine plays to a file (raw samples):
    the file sink the test run set up ($ORV_AUDIO_OUT), else one of the
    scenario's own, as the tests declared AUDIO have it."""
    given = os.environ.get("ORV_AUDIO_OUT")
    if given and os.environ.get("ALSA_CONFIG_PATH"):
        return Path(given)
    out = env.work / "demo-audio-out.raw"
    conf = env.work / "demo-asound.conf"
    conf.write_text("pcm.!default {\n  type file\n  slave.pcm { type null }\n"
                    f"  file \"{out}\"\n  format \"raw\"\n}}\n")
    out.unlink(missing_ok=True)
    os.environ["ALSA_CONFIG_PATH"] = str(conf)
    return out


def hold_key(window, key):
    window.key_down(key)
    time.sleep(HOLD)
    window.key_up(key)


def loud_samples(raw):
    """Signed 16-bit samples far from silence."""
    count = 0
    for i in range(0, len(raw) - 1, 2):
        s = int.from_bytes(raw[i:i + 2], "little", signed=True)
        if s > 2000 or s < -2000:
            count += 1
    return count


def window_name(window):
    result = subprocess.run(["xdotool", "getwindowname", str(window.id)], capture_output=True, timeout=30)
    return result.stdout.decode("utf-8", "replace").strip()


def wait_title(game, window, test, timeout):
    return poll(lambda: test(window_name(window)) or not game.process.alive(), timeout, 0.2) \
        and test(window_name(window))


def wait_screen(folder, window, name, test, timeout=60):
    """The first screenshot within timeout that passes test (or the last)."""
    shot = [None]

    def take():
        shot[0] = window_screenshot(window, folder, name)
        return test(shot[0])
    poll(take, timeout, 0.5)
    return shot[0]


def is_tray(colour):
    """The tray's cyan body, also while it flashes white after a catch or
    the screen flashes red after a lost life; the sky, the hills, the stars
    and the bombs are never that, flashing or not."""
    r, g, b = colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF
    return g >= 0x80 and b >= 0x70 and g >= r + 0x10


def tray_columns(shot):
    return [x for x in range(W) if is_tray(shot.pixel(x, TRAY_Y))]


def title_screen(folder, game, window, audio_out, checks):
    shot = wait_screen(folder, window, "title", lambda s: s.pixel(4, 74) == TITLE_BAND)
    checks.equal(hex(shot.pixel(4, 74)), hex(TITLE_BAND), "title screen: the title band (left)")
    checks.equal(hex(shot.pixel(W - 4, 165)), hex(TITLE_BAND), "title screen: the title band (right)")
    checks.check(TITLE_TEXT in shot.colours_in(60, 96, W - 120, 50),
                 "title screen: the game's name in yellow on the band")
    checks.check(not tray_columns(shot), "title screen: no tray yet")

    # The music streams while the title shows: samples well away from
    # silence reach the device.
    start = audio_out.stat().st_size if audio_out.exists() else 0
    loud = [0]

    def heard():
        raw = audio_out.read_bytes()[start:] if audio_out.exists() else b""
        loud[0] = loud_samples(raw)
        return loud[0] >= 20000
    checks.check(poll(heard, 60, 1.0), "title music: the sound output is not silent",
                 f"{loud[0]} loud samples in {audio_out}")


def play(folder, game, window, checks):
    # A click starts the round (and the tray goes under the pointer).
    window.move_mouse(W // 2, H // 2)
    window.button_down(1)
    time.sleep(HOLD)
    window.button_up(1)
    checks.check(wait_title(game, window, lambda t: SCORE_TITLE.match(t) is not None, 60),
                 "a click on the title screen starts a round (score 0 in the title)", window_name(window))
    shot = wait_screen(folder, window, "play", lambda s: s.pixel(W // 2, 2) == HUD_COLOUR, 30)
    checks.equal(hex(shot.pixel(W // 2, 2)), hex(HUD_COLOUR), "play screen: the score bar")
    checks.check(shot.pixel(4, 74) != TITLE_BAND, "play screen: the title band is gone")
    columns = tray_columns(shot)
    checks.check(columns and abs((columns[0] + columns[-1]) // 2 - W // 2) <= 4,
                 "play screen: the tray in the middle, under the pointer", f"tray columns {columns[:3]}...")

    # The first star falls into the tray that stays put.
    checks.check(wait_title(game, window, lambda t: t == "Star Catcher - Score 10", 120),
                 "the first star caught: score 10", window_name(window))

    # The right arrow moves the tray right.
    window.key_down("Right")
    time.sleep(1.0)
    window.key_up("Right")
    shot = window_screenshot(window, folder, "moved")
    moved = tray_columns(shot)
    checks.check(moved and (moved[0] + moved[-1]) // 2 >= W // 2 + 20, "the right arrow moves the tray right",
                 f"tray columns {moved[:1]}..{moved[-1:]}")


def game_over(folder, game, window, checks):
    # Standing still, the tray misses stars until the lives are gone.
    checks.check(wait_title(game, window, lambda t: OVER_TITLE.match(t) is not None, 400),
                 "missed stars end the round (game over in the title)", window_name(window))
    m = OVER_TITLE.match(window_name(window))
    checks.check(m is not None and int(m.group(1)) >= 10, "the final score counts the caught stars",
                 window_name(window))
    shot = wait_screen(folder, window, "over", lambda s: s.pixel(84, 114) == OVER_PANEL, 30)
    checks.equal(hex(shot.pixel(84, 114)), hex(OVER_PANEL), "game-over screen: the panel")
    checks.equal(hex(shot.pixel(81, 111)), hex(OVER_FRAME), "game-over screen: the panel's frame")
    checks.check(0xFFFFFF in shot.colours_in(100, 126, 280, 44), "game-over screen: GAME OVER in white")
