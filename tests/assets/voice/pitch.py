#!/usr/bin/env python3
"""Pitch and loudness of a spoken line, measured with the standard library.

    pitch.py FILE...     prints each file's end-of-line pitch move, its pitch
                         range and the loudness spread between its words

The pitch is found frame by frame (10 ms steps, 40 ms frames) from the
normalised difference function of the decoded voice at 8 kHz, searched
between 90 and 500 Hz; a frame counts as voiced when its best lag explains
most of the frame (the dip is deep) and the frame is loud enough.
"""
import array
import math
import subprocess
import sys

RATE = 8000
STEP = RATE // 100          # 10 ms
FRAME = RATE * 40 // 1000   # 40 ms
MIN_HZ, MAX_HZ = 90.0, 500.0
VOICED_DIP = 0.35           # difference left at the best lag, as a share
QUIET_DB = -40.0            # frames quieter than this are not voiced
END_S = 0.150               # the end of a line: its last 150 ms of voice...
EDGE_S = 0.030              # ...but for frames that reach past it into the silence


def decode(path, rate=RATE):
    """Mono 16-bit samples of any file sox reads, at the given rate."""
    r = subprocess.run(["sox", "-D", "-V1", path, "-t", "raw", "-r", str(rate), "-e", "signed",
                        "-b", "16", "-c", "1", "-L", "-"], capture_output=True)
    if r.returncode != 0:
        raise RuntimeError(f"{path}: {r.stderr.decode(errors='replace').strip()}")
    samples = array.array("h")
    samples.frombytes(r.stdout)
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def db(rms):
    return 20 * math.log10(max(rms, 1e-9) / 32768)


def frame_f0(x):
    """The pitch of one frame in Hz, or None when it is not voiced."""
    n = len(x) // 2
    lo, hi = int(RATE / MAX_HZ), int(RATE / MIN_HZ)
    head = x[:n]
    squares = [0.0]
    for v in x:
        squares.append(squares[-1] + v * v)
    energy0 = squares[n]
    if energy0 == 0:
        return None
    # YIN's cumulative-mean-normalised difference:
    # d(tau) = sum (x[i] - x[i + tau])^2 over the first half of the frame
    running = 0.0
    cmnd = [1.0] * (hi + 2)
    for tau in range(1, hi + 2):
        cross = sum(map(float.__mul__, head, x[tau:tau + n]))
        d = energy0 + squares[tau + n] - squares[tau] - 2 * cross
        running += d
        cmnd[tau] = d * tau / running if running else 1.0
    best = None
    for tau in range(lo, hi + 1):
        if cmnd[tau] < VOICED_DIP and cmnd[tau] <= cmnd[tau - 1] and cmnd[tau] <= cmnd[tau + 1]:
            best = tau
            break
    if best is None:
        return None
    a, b, c = cmnd[best - 1], cmnd[best], cmnd[best + 1]
    shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c else 0.0
    return RATE / (best + shift)


def analyse(samples):
    """Frames as (time s, rms dBFS, f0 Hz or None)."""
    x = [float(v) for v in samples]
    frames = []
    for start in range(0, max(len(x) - FRAME, 0) + 1, STEP):
        chunk = x[start:start + FRAME]
        rms = math.sqrt(sum(v * v for v in chunk) / len(chunk)) if chunk else 0.0
        level = db(rms)
        f0 = frame_f0(chunk) if level > QUIET_DB and len(chunk) == FRAME else None
        frames.append(((start + FRAME / 2) / RATE, level, f0))
    return frames


def median(values):
    v = sorted(values)
    return v[len(v) // 2] if v else None


def semitones(a, b):
    return 12 * math.log2(b / a)


def end_move(frames):
    """How far the pitch moves over the last END_S of the voice, in
    semitones: the straight line fitted to those frames' pitch (frames an
    octave slip away from their median left out), from its first frame to its
    last. Positive when the line ends rising, negative when it ends falling;
    None without enough voice."""
    voiced = [(t, f) for t, _, f in frames if f]
    if len(voiced) < 6:
        return None
    end = voiced[-1][0]
    tail = [(t, 12 * math.log2(f)) for t, f in voiced
            if end - END_S - EDGE_S <= t <= end - EDGE_S]
    mid = median([st for _, st in tail])
    tail = [(t, st) for t, st in tail if abs(st - mid) < 6]
    if len(tail) < 5:
        return None
    n = len(tail)
    mt = sum(t for t, _ in tail) / n
    ms = sum(st for _, st in tail) / n
    var = sum((t - mt) ** 2 for t, _ in tail)
    slope = sum((t - mt) * (st - ms) for t, st in tail) / var
    return slope * (tail[-1][0] - tail[0][0])


def pitch_range(frames):
    voiced = sorted(f for _, _, f in frames if f)
    if len(voiced) < 4:
        return None
    lo, hi = voiced[len(voiced) // 10], voiced[-1 - len(voiced) // 10]
    return lo, hi


def word_levels(frames, gap_s=0.06, quiet_db=-35.0):
    """The RMS level of each stretch of voice separated by at least gap_s of
    quiet: roughly one a word (or a syllable group)."""
    groups, current, quiet_run = [], [], 0
    for _, level, _ in frames:
        if level > quiet_db:
            current.append(level)
            quiet_run = 0
        else:
            quiet_run += 1
            if current and quiet_run * STEP / RATE >= gap_s:
                groups.append(current)
                current = []
    if current:
        groups.append(current)
    out = []
    for g in groups:
        if len(g) >= 5:
            power = sum(10 ** (level / 10) for level in g) / len(g)
            out.append(10 * math.log10(power))
    return out


def main(argv):
    for path in argv[1:]:
        frames = analyse(decode(path))
        move = end_move(frames)
        rng = pitch_range(frames)
        levels = word_levels(frames)
        spread = max(levels) - min(levels) if len(levels) > 1 else 0.0
        print(f"{path}: end {'%+.1f' % move if move is not None else '-'} st; "
              f"range {'%.0f-%.0f Hz' % rng if rng else '-'}; "
              f"{len(levels)} stretches, spread {spread:.1f} dB")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
