"""Scenario "movie": one game run of movie.orv checking what a player sees
of movies. The test movies are made here with ffmpeg: a 4-second 320 x 240
AVI of raw (uncompressed) video whose whole picture changes colour every half
second, the first second of it as Motion JPEG in AVI and as Ogg Theora, the
AVI cut off in its header and cut off half-way through its data, and a text
file named .avi. The window's client area is 400 x 300 and the back buffer is
painted magenta, a colour no movie holds.

  1. files that cannot be played (no name, missing, not a movie, a header cut
     short): Play returns 1, nothing plays, debug.txt says why, the picture
     stays the back buffer's;
  2. the colour movie: while it plays every point of the client area shows
     the movie (stretched over the whole area), never the back buffer, which
     the script paints every frame, and the colours change; after the end
     Update returns 1 and IsPlay stays 1 with the movie still shown, until
     Stop gives the window back to the back buffer;
  3. Stop in mid-play;
  4. Motion JPEG and Theora play to their end; an AVI cut off half-way plays
     and ends;
  5. a close request while a movie plays shows "終了しますか？" with the
     window's title as caption, OK and Cancel, owned by the game's window:
     Cancel keeps the game and the movie going; Alt+Enter (refused by this
     display) leaves the video over the whole client area; OK ends the game
     after "Uninitialize", and the script's Close is never called.

A second game (movie_damaged.orv) plays a Motion JPEG AVI whose frames are
damaged from the sixth on: one bit of the picture height in each frame's JPEG
header is flipped, the AVI around them stays valid. Wine's DirectShow plays
the first frames, then its decoder gives up without ever reporting the end,
and the graph never finishes stopping. Movie::Stop after about two seconds
still returns within its limit (3 s) with nothing playing and one line in
debug.txt; the back buffer is presented again; the undamaged movie then
plays and stops at once; the game ends normally.

Wine's DirectShow decodes through GStreamer, emulated with the rest of the
32-bit process: the first movie of the run takes tens of seconds to render
and playback may run slower than real time, so waits are long and the checks
do not depend on the movie's timing."""

import subprocess
import struct
from pathlib import Path

from harness import dialogs
from harness.env import HarnessError, log
from harness.game import Game, GameFolder
from harness.scenario import Sync, fields, poll, window_screenshot

TITLE = "Orvane E2E movie"
W, H = 400, 300
MAGENTA, GREEN, BLUE_SQUARE = 0xFF00FF, 0x00FF00, 0x0000FF
# The colour movie's phases, half a second each.
MOVIE_COLOURS = {"red": 0xFF0000, "lime": 0x00FF00, "blue": 0x0000FF, "yellow": 0xFFFF00, "cyan": 0x00FFFF,
                 "white": 0xFFFFFF, "gray": 0x808080, "orange": 0xFF8000}
PHASES = list(MOVIE_COLOURS)
# Points of the client area that must all show the movie: the corners, the
# edges' middles and the centre.
POINTS = [(x, y) for x in (1, W // 2, W - 2) for y in (1, H // 2, H - 2)]
# Colours decoded from YUV (Motion JPEG, Theora) are near, not equal.
TOLERANCE = 48
CONFIRM = "終了しますか？"


def ffmpeg(*args):
    result = subprocess.run(["ffmpeg", "-v", "error", "-y", *map(str, args)], capture_output=True)
    if result.returncode != 0:
        raise HarnessError(f"ffmpeg {' '.join(map(str, args))} failed: {result.stderr.decode(errors='replace')}")


def colour_source(phases, rate):
    """An ffmpeg filter graph of solid 320 x 240 pictures, half a second per
    phase, joined into the output [v]."""
    parts = [f"color=c=0x{MOVIE_COLOURS[c]:06X}:s=320x240:r={rate}:d=0.5[p{i}]" for i, c in enumerate(phases)]
    joined = "".join(f"[p{i}]" for i in range(len(phases)))
    return ";".join(parts) + f";{joined}concat=n={len(phases)}:v=1:a=0[v]"


def make_movies(folder):
    p = folder.path
    ffmpeg("-filter_complex", colour_source(PHASES, 10), "-map", "[v]", "-c:v", "rawvideo", "-pix_fmt", "bgr24",
           p / "colours.avi")
    ffmpeg("-filter_complex", colour_source(PHASES[:2], 10), "-map", "[v]", "-c:v", "mjpeg", "-q:v", "2",
           p / "mjpeg.avi")
    ffmpeg("-filter_complex", colour_source(PHASES[:2], 10), "-map", "[v]", "-c:v", "libtheora", "-q:v", "8",
           p / "theora.ogv")
    whole = (p / "colours.avi").read_bytes()
    # Cut inside the main header; cut half-way through the frames.
    (p / "header.avi").write_bytes(whole[:100])
    (p / "cut.avi").write_bytes(whole[:len(whole) // 2])
    (p / "notes.avi").write_bytes(b"These are notes, not a movie.\r\n" * 40)


def near(colour, target, tolerance=TOLERANCE):
    return all(abs(((colour >> s) & 0xFF) - ((target >> s) & 0xFF)) <= tolerance for s in (16, 8, 0))


def movie_colour(colour):
    """The name of the movie colour this pixel shows, or None."""
    for name, value in MOVIE_COLOURS.items():
        if near(colour, value):
            return name
    return None


def describe(shot):
    return ", ".join(f"({x},{y}) {shot.pixel(x, y):06x}" for x, y in POINTS)


def shows_movie(shot):
    """The one movie colour every point shows, or None."""
    names = {movie_colour(shot.pixel(x, y)) for x, y in POINTS}
    return names.pop() if len(names) == 1 and None not in names else None


def shows_back_buffer(shot):
    return any(shot.pixel(x, y) == MAGENTA for x, y in POINTS)


def run(env, checks):
    folder = GameFolder(env, "movie")
    folder.add_dlls("e2e_a.dll")
    make_movies(folder)
    folder.compile(Path(__file__).with_suffix(".orv").read_text(encoding="utf-8"))

    with Game(folder) as game:
        window = game.window(TITLE)
        sync = Sync(folder, game, timeout=300)
        sync.wait("ready", "ready")
        check_bad_files(folder, window, sync, checks)
        check_colours(folder, window, sync, checks)
        check_midway(folder, window, sync, checks)
        check_formats(folder, window, sync, checks)
        check_close(env, folder, game, window, sync, checks)
    check_damaged(env, checks)


def one(lines, prefix):
    found = fields(lines, prefix)
    return found[0] if len(found) == 1 else found


def check_bad_files(folder, window, sync, checks):
    sync.wait("bad done", "the files that cannot be played were tried")
    lines = folder.probe_lines()
    checks.equal(one(lines, "bad noname"), [1, 0, 1], "Play without Open: 1, not playing, Update 1")
    checks.equal(one(lines, "bad missing"), [1, 0], "a missing file: Play 1, not playing")
    checks.equal(one(lines, "bad missing update"), [1], "Update when nothing plays: 1")
    checks.equal(one(lines, "bad text"), [1, 0], "a text file named .avi: Play 1, not playing")
    checks.equal(one(lines, "bad header"), [1, 0], "an AVI cut off in its header: Play 1, not playing")
    log_lines = [line for line in folder.debug_log().decode("cp932", "replace").splitlines()
                 if line.startswith("CMoviePlayer")]
    log("debug.txt: " + " | ".join(log_lines))
    checks.equal(len(log_lines), 4, "one debug.txt line per failed Play")
    expected = [("CMoviePlayer :  ", "no name"), ("CMoviePlayer : missing.avi が見つかりません (0x", "missing"),
                ("CMoviePlayer : notes.avi を再生できません (0x", "not a movie"),
                ("CMoviePlayer : header.avi を再生できません (0x", "header cut short")]
    for (start, what), line in zip(expected, log_lines + [""] * 4):
        checks.check(line.startswith(start), f"debug.txt says why ({what})", line)
    sync.ping()
    shot = window_screenshot(window, folder, "bad")
    checks.check(all(shot.pixel(x, y) == MAGENTA for x, y in POINTS),
                 "after the failed Plays the window shows the back buffer", describe(shot))


def check_colours(folder, window, sync, checks):
    at = sync.token("play.tok", "colours", timeout=600)
    checks.equal(fields(folder.probe_lines()[at:at + 1], "colours"), [[0, 1]], "Play of the colour movie: 0, playing")
    # Screenshots until the script sees the end.
    seen, frames, back = [], 0, []
    while True:
        ended = any(line.startswith("colours ended ") for line in folder.probe_lines())
        shot = window_screenshot(window, folder, f"colours-{frames}")
        frames += 1
        name = shows_movie(shot)
        if name and (not seen or seen[-1] != name):
            seen.append(name)
        if shows_back_buffer(shot):
            back.append(describe(shot))
        if ended or frames > 200:
            break
    log(f"colour movie: {frames} screenshots, colours in turn {seen}")
    checks.check(len(seen) >= 2 and all(name in PHASES for name in seen),
                 "while the movie plays the whole client area shows it, in changing colours",
                 f"colours seen {seen} in {frames} screenshots")
    checks.equal(back, [], "while the movie plays the back buffer (painted every frame) is never shown")
    # Phases come in the movie's order (a phase may be missed between two
    # screenshots, never one shown out of turn).
    order = [PHASES.index(name) for name in seen]
    checks.check(order == sorted(order), "the colours come in the movie's order", f"{seen}")

    sync.wait("colours after end", "the end of the colour movie")
    lines = folder.probe_lines()
    ended = one(lines, "colours ended")
    checks.check(len(ended) == 2 and ended[0] < 3600 and ended[1] == 1,
                 "Update returns 1 at the end of the movie; IsPlay is still 1", f"{ended}")
    shot = window_screenshot(window, folder, "colours-ended")
    checks.check(not shows_back_buffer(shot),
                 "after the end, before Stop, the back buffer is still not shown (the video window covers it)",
                 describe(shot))
    at = sync.token("stop.tok", "colours back")
    lines = folder.probe_lines()
    checks.equal(one(lines, "colours held"), [1, 1], "later, still before Stop: Update 1, IsPlay 1")
    checks.equal(one(lines, "colours stop"), [0, 0, 1], "Stop: 0; then IsPlay 0 and Update 1")
    shown = poll(lambda: back_buffer_with_square(window, folder, "colours-stopped", GREEN), 30, 0.5)
    checks.check(shown, "after Stop the back buffer is presented again (magenta with the new green square)")


def back_buffer_with_square(window, folder, name, colour):
    shot = window_screenshot(window, folder, name)
    return (shot.colours_in(20, 20, 40, 30) == {colour} and shot.pixel(100, 100) == MAGENTA
            and all(shot.pixel(x, y) == MAGENTA for x, y in POINTS))


def check_midway(folder, window, sync, checks):
    at = sync.token("again.tok", "midway playing")
    lines = folder.probe_lines()
    checks.equal(one(lines, "midway"), [0, 1], "the colour movie again: Play 0, playing")
    checks.equal(one(lines, "midway playing"), [0], "Update in mid-play: 0")
    shown = poll(lambda: shows_movie(window_screenshot(window, folder, "midway")) is not None, 20, 0.2)
    checks.check(shown, "in mid-play the movie covers the client area")
    sync.token("midstop.tok", "midway back")
    checks.equal(one(folder.probe_lines(), "midway stop"), [0, 0], "Stop in mid-play: 0, then not playing")
    shown = poll(lambda: back_buffer_with_square(window, folder, "midway-stopped", BLUE_SQUARE), 30, 0.5)
    checks.check(shown, "after Stop in mid-play the back buffer is presented again (with the new blue square)")


def check_formats(folder, window, sync, checks):
    sync.token("formats.tok", "mjpeg", timeout=600)
    shown = poll(lambda: shows_movie(window_screenshot(window, folder, "mjpeg")) in ("red", "lime"), 30, 0.2)
    checks.check(shown, "Motion JPEG: the movie's colours are shown over the client area")
    sync.wait("formats done", "the other formats", timeout=900)
    lines = folder.probe_lines()
    for tag, what in (("mjpeg", "Motion JPEG in AVI"), ("theora", "Ogg Theora"),
                      ("cut", "an AVI cut off half-way through its frames")):
        checks.equal(one(lines, tag), [0, 1], f"{what}: Play 0, playing")
        ended = one(lines, f"{tag} ended")
        checks.check(len(ended) == 2 and ended[0] < 3600 and ended[1] == 1, f"{what}: plays to its end",
                     f"{ended}")


def check_close(env, folder, game, window, sync, checks):
    at = sync.token("close.tok", "closing", timeout=600)
    checks.equal(fields(folder.probe_lines()[at:at + 1], "closing"), [[0, 1]], "the last movie: Play 0, playing")

    window.key("alt+F4")
    box = dialogs.probe(env, folder.path, press="cancel", timeout=120)
    if checks.check(box is not None, "a close request while a movie plays shows a box"):
        checks.equal((box["caption"], box["text"]), (TITLE, CONFIRM),
                     "the box asks 終了しますか？ with the window's title as caption")
        checks.equal((box["button_ids"], box["owned"]), ([1, 2], True), "the box has OK and Cancel, owned by the game")
        checks.check(box["closed"], "Cancel closes the box")
    sync.token("alive.tok", "alive")
    checks.equal(fields(folder.probe_lines()[sync.mark - 1:sync.mark], "alive"), [[1]],
                 "after Cancel the game runs on and the movie still plays")

    window.key("alt+Return")
    sync.ping()
    sync.ping()
    shot = window_screenshot(window, folder, "after-alt-enter")
    checks.check(not shows_back_buffer(shot) and window.geometry().width == W,
                 "after Alt+Enter the video still covers the whole client area", describe(shot))

    window.key("alt+F4")
    box = dialogs.probe(env, folder.path, press="ok", timeout=120)
    checks.check(box is not None and box["text"] == CONFIRM and box["closed"], "the second close request: OK")
    code = game.wait_exit(120)
    checks.equal(code, 0, "OK ends the game, exit code 0")
    lines = folder.probe_lines()
    ending = [line.split(" ")[0] for line in lines[-3:]]
    checks.equal(ending, ["Uninitialize", "UninitializeScript", "release"],
                 "OK ends the game after Uninitialize, then the plug-in is released")
    checks.equal([line for line in lines if line.startswith("Close ")], [],
                 "the script's Close is never called while a movie plays")


# The player's longest wait for a graph to stop, in seconds, and what the
# emulated process may add to it.
STOP_LIMIT = 3
STOP_SLACK = 3
DAMAGED_TITLE = "Orvane E2E damaged movie"
STOP_TIMED_OUT = " の再生が 3000 ミリ秒以内に止まりませんでした"


def riff_chunks(data, start, end):
    """(id, data offset, size) of the RIFF chunks between start and end."""
    pos = start
    while pos + 8 <= end:
        size = struct.unpack_from("<I", data, pos + 4)[0]
        yield bytes(data[pos:pos + 4]), pos + 8, size
        pos += 8 + size + (size & 1)


def damage_frames(avi, first):
    """The AVI with one bit of the picture height flipped in the JPEG header
    (SOF0) of every video frame from index `first` on; chunk sizes, index and
    headers of the AVI stay as they were."""
    data = bytearray(avi)
    movi = data.find(b"movi")
    end = movi + struct.unpack_from("<I", data, movi - 4)[0]
    damaged = 0
    for index, (cid, at, size) in enumerate(c for c in riff_chunks(data, movi + 4, end) if c[0][2:] == b"dc"):
        sof = data.find(b"\xff\xc0", at, at + size)
        if index < first or sof < 0:
            continue
        data[sof + 6] ^= 0x01  # low byte of the height
        damaged += 1
    if damaged == 0:
        raise HarnessError("no Motion JPEG frame to damage")
    return bytes(data)


def stop_seconds(folder):
    """How long each timed Stop took, from the script's stamp pairs."""
    lines = (folder.path / "stop_stamps.txt").read_text().split()
    walls = [int(w) for w in lines[0::2]]
    return [(walls[i + 1] - walls[i]) / 1e6 for i in range(0, len(walls) - 1, 2)]


def check_damaged(env, checks):
    folder = GameFolder(env, "movie_damaged")
    folder.add_dlls("e2e_a.dll")
    good = folder.path / "good.avi"
    ffmpeg("-filter_complex", colour_source(PHASES, 10), "-map", "[v]", "-c:v", "mjpeg", "-q:v", "2", good)
    folder.write("damaged.avi", damage_frames(good.read_bytes(), 5))
    folder.compile((Path(__file__).parent / "movie_damaged.orv").read_text(encoding="utf-8"))

    with Game(folder, log_name="damaged.out") as game:
        window = game.window(DAMAGED_TITLE)
        sync = Sync(folder, game, timeout=300)
        sync.wait("ready", "ready")
        sync.token("damaged.tok", "damaged", timeout=600)
        lines = folder.probe_lines()
        checks.equal(one(lines, "damaged"), [0, 1], "the damaged movie: Play 0, playing")
        sync.wait("damaged watched", "two seconds of the damaged movie", timeout=600)
        log(f"damaged movie: frames and last Update {one(folder.probe_lines(), 'damaged watched')}")
        stopped = sync.seen("damaged stop", "Stop of the damaged movie",
                            timeout=60 + STOP_LIMIT + STOP_SLACK)
        if not checks.check(stopped, "Stop of the damaged movie returns"):
            return
        checks.equal(one(folder.probe_lines(), "damaged stop"), [0, 0, 1],
                     "after Stop of the damaged movie: Stop 0, IsPlay 0, Update 1")
        sync.wait("damaged back", "the frame after Stop")
        shown = poll(lambda: back_buffer_with_square(window, folder, "damaged-stopped", GREEN), 30, 0.5)
        checks.check(shown, "after Stop of the damaged movie the back buffer is presented again")
        log_lines = [line for line in folder.debug_log().decode("cp932", "replace").splitlines()
                     if line.startswith("CMoviePlayer")]
        checks.equal(log_lines, ["CMoviePlayer : damaged.avi" + STOP_TIMED_OUT],
                     "debug.txt: the damaged movie did not stop within the limit")

        sync.token("good.tok", "good watched", timeout=600)
        checks.equal(one(folder.probe_lines(), "good"), [0, 1], "then the undamaged movie: Play 0, playing")
        shown = poll(lambda: shows_movie(window_screenshot(window, folder, "good")) is not None, 30, 0.2)
        checks.check(shown, "the undamaged movie covers the client area")
        sync.token("goodstop.tok", "good back")
        lines = folder.probe_lines()
        checks.equal(one(lines, "good stop"), [0, 0, 1], "Stop of the undamaged movie: 0, not playing, Update 1")
        took = stop_seconds(folder)
        log(f"Stop took {took} s (damaged, undamaged)")
        if checks.equal(len(took), 2, "both Stops were timed"):
            checks.check(STOP_LIMIT - 0.5 <= took[0] < STOP_LIMIT + STOP_SLACK,
                         f"Stop of the damaged movie gives up after its limit ({STOP_LIMIT} s)", f"{took[0]:.2f} s")
            checks.check(took[1] < STOP_LIMIT - 0.5, "Stop of the undamaged movie does not wait for the limit",
                         f"{took[1]:.2f} s")
        shown = poll(lambda: back_buffer_with_square(window, folder, "good-stopped", BLUE_SQUARE), 30, 0.5)
        checks.check(shown, "after Stop of the undamaged movie the back buffer is presented again")

        folder.token("exit.tok")
        code = game.wait_exit(120)
        checks.equal(code, 0, "the game ends normally (exit code 0) with the damaged graph still stopping")
        checks.equal(folder.probe_lines()[-3].split(" ")[0], "Uninitialize", "Uninitialize ran at the end")
