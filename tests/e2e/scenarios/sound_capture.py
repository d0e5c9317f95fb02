"""What Wine's mixer wrote to the ALSA file device, as a listener would hear
it: the recording split into sounds at the silences between them, and the
measures the sound scenario checks (frequency by zero crossings, levels,
envelopes, and the alignment of a recording with a reference decoding by
normalised cross-correlation). Standard library only.

Wine 8 mixes everything DirectSound plays into 32-bit float stereo at
48,000 Hz for this device, whatever the sounds' own formats. Its mixer
writes one period (10 ms) at a time; when the emulated mixer falls behind,
the device gets whole periods of exact silence in the middle of a sound,
with the sound going on after them where it left off. Those dropouts are
Wine's, not the engine's: each sound's content is taken with them removed.
"""

import array
import math
import operator
import statistics

RATE = 48000


def _dot(a, b):
    return sum(map(operator.mul, a, b))


class Capture:
    def __init__(self, raw):
        samples = array.array("f")
        samples.frombytes(raw[:len(raw) // 8 * 8])
        self.left = samples[0::2]
        self.right = samples[1::2]
        self.frames = len(self.left)

    def levels(self, start, end, window, channel=None):
        """RMS of each window of `window` frames from start to end, of one
        channel or of the louder of the two."""
        out = []
        for at in range(start, end - window + 1, window):
            if channel is not None:
                out.append(rms(channel[at:at + window]))
            else:
                out.append(max(rms(self.left[at:at + window]), rms(self.right[at:at + window])))
        return out

    def sounds(self, threshold=0.004, window=480, min_gap=0.5, min_length=0.03):
        """Every stretch that is not silent, as a Sound; silences shorter
        than min_gap seconds (Wine's dropouts) do not split a sound."""
        found = []
        levels = self.levels(0, self.frames, window)
        gap_windows = int(min_gap * RATE / window)
        start = None
        quiet = 0
        for i, level in enumerate(levels):
            if level >= threshold:
                if start is None:
                    start = i
                quiet = 0
            elif start is not None:
                quiet += 1
                if quiet >= gap_windows:
                    found.append((start * window, (i - quiet + 1) * window))
                    start = None
                    quiet = 0
        if start is not None:
            found.append((start * window, (len(levels) - quiet) * window))
        return [Sound(self, s, e) for s, e in found if e - s >= min_length * RATE]


class Sound:
    """One sound of the recording: where it is, and its content (both
    channels) without Wine's dropouts."""

    # The shortest run of exact silence in both channels taken for a
    # dropout (half of one of Wine's periods).
    DROPOUT = 240

    def __init__(self, capture, start, end):
        self.start, self.end = start, end
        self.left = array.array("f")
        self.right = array.array("f")
        self.dropouts = 0
        left, right = capture.left, capture.right
        run = 0
        for i in range(start, end):
            if left[i] == 0.0 and right[i] == 0.0:
                run += 1
                continue
            if run:
                if run < self.DROPOUT:
                    self.left.extend(left[i - run:i])
                    self.right.extend(right[i - run:i])
                else:
                    self.dropouts += 1
                run = 0
            self.left.append(left[i])
            self.right.append(right[i])

    def seconds(self):
        """Length of the content."""
        return len(self.left) / RATE

    def at(self):
        """Where it starts in the recording, in seconds."""
        return self.start / RATE

    def mono(self):
        return array.array("f", map(operator.add, self.left, self.right))

    def levels(self, window, channel=None):
        """RMS of each window of the content, of one channel ("left",
        "right") or of the louder of the two."""
        out = []
        for at in range(0, len(self.left) - window + 1, window):
            if channel is not None:
                out.append(rms(getattr(self, channel)[at:at + window]))
            else:
                out.append(max(rms(self.left[at:at + window]), rms(self.right[at:at + window])))
        return out

    def middle(self, margin=0.05):
        """Both channels without the first and last margin seconds."""
        m = int(margin * RATE)
        return self.left[m:len(self.left) - m], self.right[m:len(self.right) - m]


def rms(samples):
    if not samples:
        return 0.0
    return math.sqrt(_dot(samples, samples) / len(samples))


def frequency(samples):
    """Hz from the rising zero crossings (interpolated between samples);
    0 when there are too few."""
    crossings = []
    for i in range(1, len(samples)):
        a, b = samples[i - 1], samples[i]
        if a < 0.0 <= b:
            crossings.append(i - 1 + (-a) / (b - a))
    if len(crossings) < 3:
        return 0.0
    return RATE * (len(crossings) - 1) / (crossings[-1] - crossings[0])


def onsets(samples, loud=0.25, quiet=0.05, hold=96, rise=48):
    """Indexes where the sound turns loud: the end of at least hold samples
    below quiet, followed within rise samples by one above loud."""
    found = []
    calm = 0
    woke = None  # where the last long calm ended
    for i, x in enumerate(samples):
        a = abs(x)
        if a < quiet:
            calm += 1
            continue
        if calm >= hold:
            woke = i
        calm = 0
        if a > loud and woke is not None and i - woke <= rise:
            found.append(woke)
            woke = None
    return found


def resample(samples, rate_from, rate_to=RATE):
    """Linear interpolation to rate_to."""
    step = rate_from / rate_to
    count = int((len(samples) - 1) / step)
    out = array.array("f", bytes(4 * count))
    for i in range(count):
        x = i * step
        j = int(x)
        f = x - j
        out[i] = samples[j] * (1.0 - f) + samples[j + 1] * f
    return out


def correlation(a, b):
    """Normalised correlation of two blocks of equal length."""
    denominator = math.sqrt(_dot(a, a) * _dot(b, b))
    return _dot(a, b) / denominator if denominator > 0 else 0.0


def best_lag(block, reference, at, lags):
    """(lag, correlation) of the lag in lags at which block matches
    reference[at + lag:] best."""
    best = (None, -2.0)
    n = len(block)
    for lag in lags:
        s = at + lag
        if s < 0 or s + n > len(reference):
            continue
        c = correlation(block, reference[s:s + n])
        if c > best[1]:
            best = (lag, c)
    return best


def align(recording, reference, block=4800, search=2400, coarse=4):
    """Offset o such that recording[i] matches reference[i - o], from a block
    of the recording search samples after its start (the recording may
    start up to that much before or after the reference): a coarse search on
    every `coarse`-th sample, then the exact lag around it."""
    head = recording[search:search + block:coarse]
    span = reference[:search * 2 + block:coarse]
    best = (0, -2.0)
    for lag in range(0, len(span) - len(head) + 1):
        c = correlation(head, span[lag:lag + len(head)])
        if c > best[1]:
            best = (lag, c)
    rough = best[0] * coarse
    lag, c = best_lag(recording[search:search + block], reference, rough, range(-2 * coarse, 2 * coarse + 1))
    return search - (rough + lag), c


def follow(recording, reference, offset, block=4800, slack=6):
    """For each whole block of the recording, the lag (relative to offset)
    and correlation of its best match in the reference within +-slack
    samples. A gap, a skipped or a repeated block moves every later block
    away from lag 0."""
    out = []
    for start in range(0, len(recording) - block + 1, block):
        if start - offset - slack < 0:
            continue  # the recording's lead-in, before the reference starts
        if start - offset + block + slack > len(reference):
            break
        piece = recording[start:start + block]
        lag, c = best_lag(piece, reference, start - offset, range(-slack, slack + 1))
        out.append((start, lag, c))
    return out


def locate(piece, reference, around, reach):
    """Where piece best matches the reference within +-reach samples of
    around, for reporting what went wrong with a block."""
    lag, c = best_lag(piece, reference, around, range(-reach, reach + 1, 8))
    return (around + lag if lag is not None else None), c


def median(values):
    return statistics.median(values) if values else 0.0
