"""Underruns of a streamed sound, from what the sound device recorded.

    check_recording.py RECORDING.raw REFERENCE.raw SECONDS

RECORDING.raw is what Wine's mixer wrote to the ALSA file device (32-bit
float stereo, 48 kHz); REFERENCE.raw is vorbisfile's decoding of the music
(16-bit stereo, 44.1 kHz). The recording's one sound, without the silent
periods Wine's emulated mixer inserts when it falls behind, is followed 0.1 s
at a time against the reference resampled to 48 kHz: a stretch that does not
continue the music where the last one ended (old bytes of the ring played
again, a part skipped) is an underrun of the engine. Prints the counts."""

import array
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))

from scenarios import sound_capture as cap  # noqa: E402


def main():
    recording, reference, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    capture = cap.Capture(Path(recording).read_bytes())
    sounds = capture.sounds()
    if len(sounds) != 1:
        print(f"   the recording holds {len(sounds)} sounds, not 1: "
              + ", ".join(f"{s.at():.2f} s: {s.seconds():.2f} s" for s in sounds))
        return 1
    sound = sounds[0]
    pcm = array.array("h")
    pcm.frombytes(Path(reference).read_bytes())
    mono = array.array("f", [(pcm[2 * i] + pcm[2 * i + 1]) / 32768.0 for i in range(len(pcm) // 2)])
    ref = cap.resample(mono, 44100)
    music = sound.mono()
    offset, c = cap.align(music, ref)
    blocks = cap.follow(music, ref, offset)
    # A run of blocks off the music's course is one underrun.
    underruns = 0
    off = False
    for _, lag, corr in blocks:
        bad = lag is None or abs(lag) > 1 or corr < 0.99
        if bad and not off:
            underruns += 1
        off = bad
    print(f"   heard {sound.seconds():.3f} s of music of {seconds:.0f} s; "
          f"{sound.dropouts} silent periods of Wine's mixer left out; "
          f"{len(blocks)} blocks of 0.1 s followed, lowest correlation {min(b[2] for b in blocks):.4f}")
    mark = "" if underruns == 0 else " * above the goal"
    print(f"   underruns: {underruns}{mark}")
    if abs(sound.seconds() - seconds) > 0.05:
        print(f"   * the music heard is {sound.seconds() - seconds:+.3f} s off its length")
    return 0


if __name__ == "__main__":
    sys.exit(main())
