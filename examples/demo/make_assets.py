#!/usr/bin/env python3
"""Draws the pictures and makes the sounds of the demo game "Star Catcher".

    make_assets.py DATA_DIR

writes into DATA_DIR:
  bg.png       480 x 360 night sky (RGB)
  player.png   the catcher, 56 x 20 (RGBA, soft edges)
  star.png     a falling star, 24 x 24 (RGBA)
  bomb.png     a falling bomb, 24 x 24 (RGBA)
  bgm.ogg      a looping tune (Ogg Vorbis, through sox)
  catch.wav, miss.wav, bomb.wav, over.wav   sound effects (PCM WAVE)

Pictures are written with zlib alone; the music is made as PCM here and
encoded by sox, which the project's dependencies install. The output is the
same on every run, so a rebuilt game is the same game."""

import math
import os
import random
import struct
import subprocess
import sys
import wave
import zlib
from pathlib import Path

W, H = 480, 360
RATE = 22050

# Colours the game's script and its end-to-end test also know.
PLAYER_BODY = (0x30, 0xD0, 0xC0)


# --- pictures -------------------------------------------------------------

def write_png(path, width, height, rows, alpha):
    """rows: a list of height rows, each a list of (r, g, b[, a]) tuples."""
    colour_type = 6 if alpha else 2
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for px in row:
            raw.extend(max(0, min(255, int(v))) for v in (px[:4] if alpha else px[:3]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) \
        + chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def coverage(inside, x, y, samples=4):
    """Share of the pixel (x, y) that the shape covers, by supersampling."""
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def sprite(width, height, inside, colour_at):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            a = coverage(inside, x, y)
            r, g, b = colour_at(x, y)
            row.append((r, g, b, int(round(a * 255))))
        rows.append(row)
    return rows


def star_shape(cx, cy, outer, inner):
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        radius = outer if i % 2 == 0 else inner
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))

    def inside(x, y):
        # Even-odd rule over the polygon's edges.
        result = False
        for i in range(len(points)):
            (x1, y1), (x2, y2) = points[i], points[i - 1]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                result = not result
        return result
    return inside


def make_star(path):
    inside = star_shape(12, 12.5, 11.5, 5)

    def colour(x, y):
        d = math.hypot(x - 12, y - 12) / 12
        return (255, int(240 - 60 * d), int(120 - 100 * d))
    write_png(path, 24, 24, sprite(24, 24, inside, colour), alpha=True)


def make_bomb(path):
    def inside(x, y):
        body = (x - 11) ** 2 + (y - 14) ** 2 <= 9.5 ** 2
        fuse = 14 <= x <= 17 and 2 <= y <= 6
        spark = (x - 19) ** 2 + (y - 3) ** 2 <= 2.6 ** 2
        return body or fuse or spark

    def colour(x, y):
        if (x - 19) ** 2 + (y - 3) ** 2 <= 2.6 ** 2:
            return (255, 90, 40)
        if 14 <= x <= 17 and y <= 6:
            return (200, 180, 140)
        shine = max(0.0, 1 - math.hypot(x - 8, y - 10) / 6)
        v = int(50 + 120 * shine)
        return (v, v, v + 10)
    write_png(path, 24, 24, sprite(24, 24, inside, colour), alpha=True)


def make_player(path):
    def inside(x, y):
        # A rounded tray: a bar with round ends and two raised lips.
        if 6 <= y <= 19:
            left = 6 if y < 13 else 6 + (y - 13) * 0.8
            right = 50 if y < 13 else 50 - (y - 13) * 0.8
            if left <= x <= right:
                return True
        lip = (x - 4) ** 2 + (y - 7) ** 2 <= 4 ** 2 or (x - 52) ** 2 + (y - 7) ** 2 <= 4 ** 2
        return lip

    def colour(x, y):
        if y < 9:
            return (0xA0, 0xFF, 0xF0)
        return PLAYER_BODY
    write_png(path, 56, 20, sprite(56, 20, inside, colour), alpha=True)


def make_background(path):
    rnd = random.Random(7)
    rows = []
    for y in range(H):
        t = y / (H - 1)
        base = (int(8 + 30 * t), int(10 + 20 * t), int(40 + 50 * t))
        rows.append([base] * W)
    for _ in range(120):
        x, y = rnd.randrange(W), rnd.randrange(24, H - 40)
        v = rnd.randrange(120, 256)
        rows[y][x] = (v, v, min(255, v + 30))
    # Hills at the bottom.
    for x in range(W):
        top = int(H - 28 - 10 * math.sin(x / 37.0) - 6 * math.sin(x / 13.0))
        for y in range(top, H):
            rows[y][x] = (20, 50 + (y - top), 30)
    write_png(path, W, H, rows, alpha=False)


# --- sounds ---------------------------------------------------------------

def write_wav(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def tone(freq_from, freq_to, seconds, volume=0.5, shape="square"):
    n = int(RATE * seconds)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        freq = freq_from + (freq_to - freq_from) * t
        phase += freq / RATE
        p = phase % 1.0
        if shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        else:
            v = math.sin(2 * math.pi * p)
        envelope = min(1.0, i / 200) * (1 - t) ** 1.5
        out.append(v * volume * envelope)
    return out


def noise(seconds, volume=0.6, seed=3):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    out, last = [], 0.0
    for i in range(n):
        last = 0.7 * last + 0.3 * rnd.uniform(-1, 1)
        out.append(last * volume * (1 - i / n) ** 2 * 2.5)
    return out


NOTE = {name: 440.0 * 2 ** ((i - 9) / 12) for i, name in
        enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def freq(note):
    """'E5' -> Hz."""
    return NOTE[note[:-1]] * 2 ** (int(note[-1]) - 4)


def make_music(path_ogg, work_dir):
    """Eight bars of a bright tune over a bass line, made to loop seamlessly."""
    beat = 0.2
    melody = ("E5 G5 A5 G5 E5 D5 C5 D5 " "E5 E5 G5 E5 D5 C5 D5 - "
              "C5 E5 G5 C6 B5 G5 A5 G5 " "E5 G5 D5 E5 C5 - C5 -").split()
    bass = ("C3 C3 G2 G2 A2 A2 F2 G2 " "C3 C3 G2 G2 F2 F2 G2 G2 "
            "A2 A2 E2 E2 F2 F2 G2 G2 " "F2 F2 G2 G2 C3 C3 C3 C3").split()
    n = int(RATE * beat)
    total = [0.0] * (n * len(melody))
    for voice, notes, shape, volume in ((0, melody, "square", 0.18), (1, bass, "triangle", 0.35)):
        for i, note in enumerate(notes):
            if note == "-":
                continue
            f = freq(note)
            for k in range(n):
                t = k / n
                p = (f * k / RATE) % 1.0
                v = (1.0 if p < 0.5 else -1.0) if shape == "square" else 4 * abs(p - 0.5) - 1
                env = min(1.0, k / 100) * (1 - 0.6 * t)
                total[i * n + k] += v * volume * env
    wav = Path(work_dir) / "bgm.wav"
    write_wav(wav, total)
    try:
        subprocess.run(["sox", str(wav), "-C", "3", str(path_ogg)], check=True)
    except FileNotFoundError:
        sys.exit("make_assets.py: sox is missing (scripts/deps.sh installs it)")
    finally:
        wav.unlink()


def make_effects(out):
    write_wav(out / "catch.wav", tone(660, 1320, 0.12, 0.4) + tone(1320, 1760, 0.08, 0.3))
    write_wav(out / "miss.wav", tone(300, 150, 0.25, 0.4, "triangle"))
    write_wav(out / "bomb.wav", noise(0.45))
    jingle = []
    for note in ("G4", "E4", "C4"):
        jingle += tone(freq(note), freq(note), 0.22, 0.35, "triangle")
    write_wav(out / "over.wav", jingle + tone(freq("G3"), freq("C3"), 0.5, 0.35, "triangle"))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_assets.py DATA_DIR")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    make_background(out / "bg.png")
    make_player(out / "player.png")
    make_star(out / "star.png")
    make_bomb(out / "bomb.png")
    make_effects(out)
    make_music(out / "bgm.ogg", out)
    print(f"make_assets.py: pictures and sounds of the demo in {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
