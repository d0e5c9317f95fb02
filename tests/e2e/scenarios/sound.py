"""Scenario "sound": one game run of sound.orv checking what is heard. Wine's
DirectSound plays into the ALSA file device of the test ($ORV_AUDIO_OUT, 32-bit
float stereo at 48 kHz); after the game the recording is split into its
sounds at the silences between them, one per audible case of the script, in
order:

  1. a 440 Hz sine comes out at 440 Hz in both channels, for its length;
  2. panned fully left, the right channel is silent;
  3. a volume step to 5000 (-10 dB) lowers the level to about 0.316 of it;
  4. a looped 0.3 s ping repeats every 0.3 s;
  5. a stopped sound goes silent about 0.1 s later with a falling envelope;
  6. 20 s of streamed Ogg Vorbis play through in order, with no gap and no
     repeated or skipped block: every 0.1 s of the recording matches
     vorbisfile's own decoding (sox) at one constant offset;
  7. a WAVE file and an Ogg file inside se.pak play like loose files;
  8. missing, empty, damaged and header-only files and a handle used after
     Close or Release play nothing (and the log says why, where the engine
     says anything: a missing file is not named);
  9. a WAVE file whose data stops early plays what is there and no more;
 10. streamed WAVE files (read from disk as they play) cut short or emptied
     while playing (one looping) end by themselves, without replaying old
     bytes; one deleted while open plays to its end; an Ogg file cut short
     while playing plays whole (it was read into memory at load);
 11. a last sound closes the list.

Wine resamples to 48 kHz and, when its emulated mixer falls behind, puts
whole periods of silence into a sound; lengths are those of the sounds'
content without these dropouts (see sound_capture), and the stream's
reference is resampled to 48 kHz before the comparison."""

import array
import math
import os
import random
import shutil
import struct
import subprocess
import time
import wave
from pathlib import Path

from harness.env import HarnessError, log
from harness.game import Game, GameFolder
from harness.scenario import Sync, fields

from scenarios import sound_capture as cap

SOURCE_RATE = 44100
STREAM_SECONDS = 20.0


# ---- Test sounds ---------------------------------------------------------


def tone(seconds, hz, amplitude=0.5, envelope=None):
    """Stereo 16-bit frames of a sine; envelope(t) scales it."""
    frames = int(SOURCE_RATE * seconds)
    out = array.array("h", bytes(4 * frames))
    for i in range(frames):
        t = i / SOURCE_RATE
        gain = envelope(t) if envelope else 1.0
        v = int(round(32767 * amplitude * gain * math.sin(2 * math.pi * hz * t)))
        out[2 * i] = v
        out[2 * i + 1] = v
    return out.tobytes()


def write_wave(path, pcm, declared=None):
    """A 44.1 kHz 16-bit stereo RIFF/WAVE file; declared overrides the data
    chunk's size."""
    data_size = len(pcm) if declared is None else declared
    header = b"RIFF" + struct.pack("<I", 36 + data_size) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, SOURCE_RATE, SOURCE_RATE * 4, 4, 16)
    header += b"data" + struct.pack("<I", data_size)
    Path(path).write_bytes(header + pcm)


def sox(*args):
    result = subprocess.run(["sox", *map(str, args)], capture_output=True)
    if result.returncode != 0:
        raise HarnessError(f"sox {' '.join(map(str, args))} failed: {result.stderr.decode(errors='replace')}")


def make_ogg(path, seconds, *synth):
    """Ogg Vorbis of a sox synth (44.1 kHz stereo)."""
    sox("-q", "-n", "-r", SOURCE_RATE, "-c", 2, "-C", 5, path, "synth", seconds, *synth)


def make_sounds(env, folder):
    p = folder.path
    write_wave(p / "sine440.wav", tone(0.6, 440))
    write_wave(p / "step.wav", tone(3.0, 550))
    # 198 whole cycles: the loop joins without a click; the decay makes each
    # turn of the loop stand out.
    write_wave(p / "ping.wav", tone(0.3, 660, envelope=lambda t: math.exp(-t / 0.08)))
    write_wave(p / "hum.wav", tone(1.0, 330))
    write_wave(p / "end.wav", tone(0.3, 1000))
    # Says 2 s of data; holds 0.25 s.
    write_wave(p / "truncated.wav", tone(0.25, 1200), declared=2 * SOURCE_RATE * 4)
    write_wave(p / "headeronly.wav", b"")
    (p / "empty.wav").write_bytes(b"")
    (p / "garbage.ogg").write_bytes(bytes(random.Random(5).randrange(256) for _ in range(6000)))
    # The stream: a sweep on the left, brown noise on the right, so that
    # every stretch of it is unlike every other.
    make_ogg(p / "stream.ogg", STREAM_SECONDS, "sine", "220-1760", "brownnoise", "vol", "0.5")
    # Streamed WAVE files are read from disk as they play.
    hum8 = tone(8.0, 300, amplitude=0.4)
    for name in ("cut", "wiped", "gone"):
        write_wave(p / f"{name}.wav", hum8)
    make_ogg(p / "oggcut.ogg", 8, "sine", "300", "sine", "300", "vol", "0.4")
    # se.pak: a WAVE file and an Ogg file, no loose copies.
    se = p / "se"
    se.mkdir()
    write_wave(se / "beep.wav", tone(0.4, 880))
    make_ogg(se / "chime.ogg", 0.8, "sine", "1320", "sine", "1320", "vol", "0.5")
    rc, out, err = env.wine([env.bin / "orvpak.exe", "create", "se.pak", "se"], cwd=p)
    if rc != 0:
        raise HarnessError(f"orvpak create failed ({rc}): {err.decode(errors='replace')}")
    shutil.rmtree(se)


def reference_pcm(path):
    """vorbisfile's decoding of the Ogg file (sox reads Ogg Vorbis through
    it), as interleaved 16-bit stereo samples."""
    raw = Path(str(path) + ".raw")
    sox("-q", path, "-D", "-t", "raw", "-e", "signed-integer", "-b", "16", raw)
    samples = array.array("h")
    samples.frombytes(raw.read_bytes())
    return samples


def cut_short(path):
    with open(path, "r+b") as f:
        f.truncate(path.stat().st_size // 4)


def empty(path):
    with open(path, "r+b") as f:
        f.truncate(0)


def delete(path):
    path.unlink()


# ---- The run -------------------------------------------------------------


def run(env, checks):
    out = os.environ.get("ORV_AUDIO_OUT")
    if not out:
        raise HarnessError("ORV_AUDIO_OUT is not set: run as the ctest test e2e_sound (ALSA file device)")
    out = Path(out)
    folder = GameFolder(env, "sound")
    folder.add_dlls("e2e_a.dll")
    make_sounds(env, folder)
    folder.compile(Path(__file__).with_suffix(".orv").read_text(encoding="utf-8"))
    if out.exists():
        out.unlink()

    with Game(folder) as game:
        sync = Sync(folder, game, timeout=300)
        sync.wait("ready", "ready")
        # Damage the streamed files as they play.
        for name, damage in (("cut", cut_short), ("wiped", empty), ("gone", delete), ("oggcut", cut_short)):
            sync.wait(name, f"{name} playing")
            time.sleep(0.5)
            damage(folder.path / (name + (".ogg" if name == "oggcut" else ".wav")))
        sync.wait("done", "done")
        code = game.wait_exit(120)
    checks.equal(code, 0, "the game ran every case and ended normally")

    lines = folder.probe_lines()
    log_text = folder.debug_log().decode("cp932", "replace")
    check_results(lines, log_text, checks)
    if not out.exists():
        checks.check(False, "the sound device recorded something", str(out))
        return
    capture = cap.Capture(out.read_bytes())
    log(f"recording: {capture.frames / cap.RATE:.1f} s")
    check_recording(capture, folder, checks)


def one(lines, prefix):
    found = fields(lines, prefix)
    return found[0] if len(found) == 1 else found


def check_results(lines, log_text, checks):
    """What the Sound library answered to the script."""
    checks.equal(one(lines, "sine play"), [0, 1], "Play of a loaded sound: 0, and it plays")
    checks.equal(one(lines, "pan set"), [0], "SetPan of a loaded sound: 0")
    checks.equal(one(lines, "step volume"), [0], "SetVolume while playing: 0")
    checks.equal(one(lines, "loop set"), [0, 1], "SetLoop: 0, and IsLoop says 1")
    checks.equal(one(lines, "loop still playing"), [1], "a looped sound still plays long after its length")
    checks.equal(one(lines, "fade stop"), [0, 1], "Stop: 0, and the sound still plays while it fades")
    fade = one(lines, "fade frames")
    checks.check(len(fade) == 1 and 1 <= fade[0] < 60, "the fade ends a few frames after Stop", f"frames {fade}")
    checks.equal(one(lines, "stream load"), [0], "Load of the Ogg stream: 0")
    checks.equal(one(lines, "stream play"), [0], "Play of the stream: 0")
    stream = one(lines, "stream frames")
    checks.check(len(stream) == 2 and stream[1] == 0 and stream[0] < 3600, "the stream ends by itself",
                 f"{stream}")
    checks.equal(fields(lines, "load"), [[0]] * 12, "every sound that exists loads (0)")
    checks.equal(one(lines, "pak beep play"), [0], "a WAVE file inside se.pak plays")
    checks.equal(one(lines, "pak chime load"), [0], "an Ogg file inside se.pak loads streamed")
    checks.equal(one(lines, "pak chime play"), [0], "an Ogg file inside se.pak plays")
    # Load 1 (neither .ogg nor .wav), Play 0 (the null sound), not playing.
    for name, times in (("missing", 1), ("empty", 2), ("garbage", 2), ("headeronly", 1)):
        checks.equal(fields(lines, name), [[1, 0, 0]] * times,
                     f"{name}: Load fails (1), Play of the null sound 0, nothing plays")
    checks.equal(one(lines, "closed"), [0, 1, 0, 1],
                 "after Close: Play 1 (nothing loaded), not playing, the handle keeps its loop setting")
    checks.equal(one(lines, "closed later"), [0], "after Close: still nothing plays")
    checks.equal(one(lines, "released"), [1, 1, 0], "after Release the handle is unknown: Play 1, Load 1")
    checks.equal(one(lines, "truncated play"), [0], "a WAVE file cut short plays")
    for name in ("cut", "wiped", "gone", "oggcut"):
        result = fields(lines, name)
        checks.check(len(result) == 2 and result[0] == [0] and len(result[1]) == 2 and result[1][1] == 0
                     and result[1][0] < 1800, f"{name}: the streamed sound plays, then ends by itself",
                     f"{result}")

    # Each damaged file says what is wrong with it, per decoder tried; a
    # missing file is skipped without a word (an Ogg file is looked for
    # before every WAVE file).
    expected_counts = {
        "CWaveStream : WAVE Chunkが見つかりません": 4,  # empty.wav twice, garbage.ogg twice
        "CACMStream : WAVE Chunkが見つかりません": 4,
        "CWaveStaticSound : バッファの作成に失敗": 1,  # headeronly.wav: no data to hold
        "CWaveStream : truncated.wav data Chunkが途中で切れています": 1,
    }
    log_lines = [line for line in log_text.splitlines() if line]
    for text, count in expected_counts.items():
        checks.equal(log_lines.count(text), count, f"debug.txt says {text!r}")
    unexpected = [line for line in log_lines if line not in expected_counts]
    checks.equal(unexpected, [], "debug.txt says nothing else (no missing file, no pak member, no device fault)")


# What each sound of the recording is, in order.
CASES = ["sine", "pan", "step", "loop", "fade", "stream", "pak beep", "pak chime", "truncated",
         "cut", "wiped", "gone", "oggcut", "end"]


def check_recording(capture, folder, checks):
    sounds = capture.sounds()
    found = ", ".join(f"{s.at():.1f} s: {s.seconds():.2f} s" for s in sounds)
    log(f"sounds: {found}")
    dropouts = sum(s.dropouts for s in sounds)
    log(f"Wine's mixer dropouts inside sounds: {dropouts}")
    if not checks.equal(len(sounds), len(CASES), "the recording holds one sound per audible case, nothing else"):
        return
    named = dict(zip(CASES, sounds))
    check_tone(named["sine"], 440, 0.6, "sine", checks)
    check_level(named["sine"], checks)
    check_pan(named["pan"], checks)
    check_step(named["step"], checks)
    check_loop(named["loop"], checks)
    check_fade(named["fade"], checks)
    check_stream(named["stream"], folder, checks)
    check_tone(named["pak beep"], 880, 0.4, "the WAVE file from se.pak", checks)
    check_tone(named["pak chime"], 1320, 0.8, "the Ogg file from se.pak", checks)
    check_tone(named["truncated"], 1200, 0.25, "the WAVE file cut short (only its data)", checks)
    check_damaged(named, checks)
    check_tone(named["end"], 1000, 0.3, "the last sound", checks)


def check_tone(sound, hz, length, what, checks):
    left, right = sound.middle()
    fl, fr = cap.frequency(left), cap.frequency(right)
    checks.check(abs(fl - hz) < hz * 0.005 and abs(fr - hz) < hz * 0.005,
                 f"{what}: {hz} Hz in both channels", f"left {fl:.1f} Hz, right {fr:.1f} Hz")
    checks.check(abs(sound.seconds() - length) < 0.02, f"{what}: lasts {length} s", f"{sound.seconds():.3f} s")


def check_level(sound, checks):
    left, right = sound.middle()
    l, r = cap.rms(left), cap.rms(right)
    # A 0.5 full-scale sine has an RMS of 0.354.
    checks.check(abs(l - 0.3536) < 0.01 and abs(r - 0.3536) < 0.01,
                 "sine: at the file's own level in both channels (full volume, centred)", f"{l:.4f} {r:.4f}")


def check_pan(sound, checks):
    left, right = sound.middle()
    l, r = cap.rms(left), cap.rms(right)
    checks.check(abs(l - 0.3536) < 0.01 and r < l * 0.001, "full left pan: the right channel is silent",
                 f"left {l:.4f}, right {r:.6f}")
    hz = cap.frequency(left)
    checks.check(abs(hz - 440) < 2.2, "full left pan: 440 Hz on the left", f"{hz:.1f} Hz")
    checks.check(abs(sound.seconds() - 0.6) < 0.02, "full left pan: the whole sound", f"{sound.seconds():.3f} s")


def check_step(sound, checks):
    levels = sound.levels(960)  # 20 ms
    drops = [levels[i - 1] / levels[i] if levels[i] > 0 else 0 for i in range(1, len(levels))]
    step = max(range(len(drops)), key=lambda i: drops[i]) + 1
    before = cap.median(levels[2:step - 1])
    after = cap.median(levels[step + 1:-2])
    ratio = after / before if before > 0 else 0
    checks.check(abs(ratio - 10 ** (-1000 / 2000)) < 0.01,
                 "SetVolume 5000: the level drops to 0.316 of it (-10 dB) at once", f"ratio {ratio:.4f}")
    checks.check(abs(sound.seconds() - 3.0) < 0.02, "the stepped sound plays its 3 s", f"{sound.seconds():.3f} s")


def check_loop(sound, checks):
    # Each turn of the loop starts loud after the decay of the last one.
    starts = cap.onsets(sound.left)
    spacing = [round((b - a) / cap.RATE, 4) for a, b in zip(starts, starts[1:])]
    checks.check(len(starts) >= 4, "the looped ping repeats", f"{len(starts)} starts in {sound.seconds():.2f} s")
    checks.check(spacing and all(abs(d - 0.3) < 0.001 for d in spacing),
                 "the looped ping repeats every 0.3 s", f"{spacing}")


def check_fade(sound, checks):
    window = 240  # 5 ms
    levels = sound.levels(window)
    steady = cap.median(levels[: len(levels) // 2])
    # The fade begins after the last window at the steady level.
    begin = max(i for i, level in enumerate(levels) if level > steady * 0.9) + 1
    fade = levels[begin:]
    duration = len(fade) * window / cap.RATE
    shown = [round(x, 4) for x in fade]
    checks.check(0.03 <= duration <= 0.3, "Stop: silence about 0.1 s after the level starts to fall",
                 f"{duration:.3f} s: {shown}")
    rising = [i for i in range(1, len(fade)) if fade[i] > fade[i - 1] * 1.1 + 1e-4]
    checks.check(not rising, "Stop: the envelope only falls", f"{shown}")
    between = [x for x in fade if steady * 0.01 < x < steady * 0.7]
    checks.check(len(between) >= 2, "Stop: fades through levels in between, not a cut", f"{shown}")


def check_stream(sound, folder, checks):
    checks.check(abs(sound.seconds() - STREAM_SECONDS) < 0.02, "the stream lasts its 20 s, no more, no less",
                 f"{sound.seconds():.3f} s")
    ref = reference_pcm(folder.path / "stream.ogg")
    ref_mono = array.array("f", [(ref[2 * i] + ref[2 * i + 1]) / 32768.0 for i in range(len(ref) // 2)])
    reference = cap.resample(ref_mono, SOURCE_RATE)
    recording = sound.mono()
    offset, c = cap.align(recording, reference)
    checks.check(c > 0.99, "the stream's start is vorbisfile's decoding", f"correlation {c:.4f}")
    blocks = cap.follow(recording, reference, offset)
    bad = [(start, lag, c) for start, lag, c in blocks if lag is None or abs(lag) > 1 or c < 0.99]
    detail = ""
    if bad:
        start, lag, c = bad[0]
        where, cc = cap.locate(recording[start:start + 4800], reference, start - offset, cap.RATE)
        detail = (f"{len(bad)} of {len(blocks)} blocks off; the first at {start / cap.RATE:.2f} s (lag {lag}, "
                  f"correlation {c:.3f}) matches the reference best at "
                  f"{(where or 0) / cap.RATE:.2f} s (correlation {cc:.3f}), not at "
                  f"{(start - offset) / cap.RATE:.2f} s")
    checks.check(not bad and len(blocks) >= int(STREAM_SECONDS * 10) - 2,
                 "every 0.1 s of the stream is vorbisfile's decoding at one offset: no gap, no repeated or "
                 "skipped block", detail)
    worst = min(c for _, _, c in blocks) if blocks else 0
    log(f"stream: offset {offset} samples, {len(blocks)} blocks, lowest correlation {worst:.5f}")


def check_damaged(named, checks):
    # Cut to a quarter 0.5 s (and a bit) into the 8 s: what was read or is
    # left plays, up to the ring's 3 s ahead.
    cut = named["cut"].seconds()
    checks.check(0.5 < cut < 5.5, "cut while streaming: plays on to the cut, then stops", f"{cut:.2f} s")
    wiped = named["wiped"].seconds()
    checks.check(0.5 < wiped < 5.0, "emptied while looping: plays what it had, then stops (no old bytes again)",
                 f"{wiped:.2f} s")
    hz = cap.frequency(named["wiped"].middle()[0])
    checks.check(abs(hz - 300) < 1.5, "emptied while looping: what played was the file's 300 Hz", f"{hz:.1f} Hz")
    gone = named["gone"].seconds()
    checks.check(abs(gone - 8.0) < 0.02, "deleted while open: still plays its 8 s to the end", f"{gone:.3f} s")
    ogg = named["oggcut"].seconds()
    checks.check(abs(ogg - 8.0) < 0.02, "an Ogg file cut while playing plays whole (read at load)", f"{ogg:.3f} s")
