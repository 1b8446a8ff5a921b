#!/usr/bin/env python3
"""Checks of the music and sound effects, measured on the decoded MP3s.

  check_music.py files  --audio DIR            every file: decodes, length, level, header
  check_music.py loops  --audio DIR --scores D --wav W --synth EXE
                                               the looping pieces join end to start
  check_music.py sounds --audio DIR --scores D each effect sounds the way its use needs
  check_music.py synth  --synth EXE            the synthesiser itself: loops and score errors

Only the standard library, ffmpeg, and (through ctypes) the game's SDL_mixer are used.
"""
import argparse
import array
import math
import os
import re
import subprocess
import sys
import tempfile

RATE = 44100

# name: (shortest s, longest s, loops?, sound must start within ms)
FILES = {
    "zintaraGuitar": (16.0, 30.0, True, 10),
    "zintaraDrums": (4.0, 30.0, True, 10),
    "zintaraBass": (6.5, 7.5, False, 10),
    "zintaraTimer": (26.5, 28.5, False, 10),
    "bwip": (0.10, 0.50, False, 5),
    "tom1": (0.20, 1.00, False, 5),
    "tom2": (0.20, 1.00, False, 5),
    "crash": (1.20, 2.00, False, 5),
    "shake": (0.05, 0.30, False, 5),
    "xyloUp": (0.40, 1.50, False, 5),
    "click": (0.01, 0.15, False, 5),
    "applause": (11.0, 13.0, False, 100),
    "pop1": (0.05, 0.40, False, 5),
    "pop2": (0.05, 0.40, False, 5),
    "pop3": (0.05, 0.40, False, 5),
}
LOOPS = [name for name, row in FILES.items() if row[2]]

PEAK_LOW_DB, PEAK_HIGH_DB = -4.5, -1.5  # "about -3 dBFS"
FULL_SCALE = 32767


failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


def finish(what):
    for f in failures:
        print("FAIL:", f)
    if failures:
        print(f"{what}: {len(failures)} problem(s)")
        return 1
    print(f"{what}: ok")
    return 0


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def decode(path, channels=None, rate=None):
    """Decoded 16-bit samples (interleaved when stereo), or None."""
    cmd = ["ffmpeg", "-nostdin", "-v", "error", "-i", path]
    if channels:
        cmd += ["-ac", str(channels)]
    if rate:
        cmd += ["-ar", str(rate)]
    cmd += ["-f", "s16le", "-acodec", "pcm_s16le", "-"]
    out = subprocess.run(cmd, capture_output=True)
    if out.returncode != 0 or not out.stdout:
        return None
    samples = array.array("h")
    samples.frombytes(out.stdout)
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def sdl_mixer_decode(path):
    """Samples as the game's audio library (SDL_mixer) loads the file for a
    channel, at 44.1 kHz stereo 16-bit; None if it cannot."""
    import ctypes
    import ctypes.util
    os.environ["SDL_AUDIODRIVER"] = "dummy"  # never play anything, whatever the environment says
    names = [ctypes.util.find_library("SDL2-2.0") or "libSDL2-2.0.so.0",
             ctypes.util.find_library("SDL2_mixer-2.0") or "libSDL2_mixer-2.0.so.0"]
    try:
        sdl, mix = ctypes.CDLL(names[0]), ctypes.CDLL(names[1])
    except OSError as e:
        print("cannot load SDL_mixer:", e)
        return None

    class Chunk(ctypes.Structure):
        _fields_ = [("allocated", ctypes.c_int), ("abuf", ctypes.c_void_p), ("alen", ctypes.c_uint32),
                    ("volume", ctypes.c_uint8)]
    sdl.SDL_RWFromFile.restype = ctypes.c_void_p
    sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    mix.Mix_LoadWAV_RW.restype = ctypes.POINTER(Chunk)
    mix.Mix_LoadWAV_RW.argtypes = [ctypes.c_void_p, ctypes.c_int]
    mix.Mix_FreeChunk.argtypes = [ctypes.POINTER(Chunk)]
    audio_s16 = 0x8010
    if sdl.SDL_Init(0x10) != 0 or mix.Mix_OpenAudio(RATE, audio_s16, 2, 1024) != 0:
        return None
    try:
        chunk = mix.Mix_LoadWAV_RW(sdl.SDL_RWFromFile(path.encode(), b"rb"), 1)
        if not chunk:
            return None
        samples = array.array("h")
        samples.frombytes(ctypes.string_at(chunk.contents.abuf, chunk.contents.alen))
        mix.Mix_FreeChunk(chunk)
        return samples
    finally:
        mix.Mix_CloseAudio()
        sdl.SDL_Quit()


def lame_header(data):
    """(frames, encoder delay, padding) from the Xing/Info and LAME tags, or None."""
    for tag in (b"Info", b"Xing"):
        at = data.find(tag, 0, 200)
        if at >= 0:
            break
    else:
        return None
    flags = int.from_bytes(data[at + 4:at + 8], "big")
    pos = at + 8
    frames = None
    if flags & 1:
        frames = int.from_bytes(data[pos:pos + 4], "big")
        pos += 4
    pos += 4 if flags & 2 else 0
    pos += 100 if flags & 4 else 0
    pos += 4 if flags & 8 else 0
    encoder = data[pos:pos + 4]
    if frames is None or encoder not in (b"LAME", b"Lavc", b"Lavf"):
        return None
    dp = data[pos + 21:pos + 24]
    delay = (dp[0] << 4) | (dp[1] >> 4)
    padding = ((dp[1] & 0x0F) << 8) | dp[2]
    return frames, delay, padding


def first_frame(data):
    """(MPEG version bits, layer bits, kbit/s, Hz, channels) of the first MP3 frame."""
    if len(data) < 4 or data[0] != 0xFF or (data[1] & 0xE0) != 0xE0:
        return None
    version, layer = (data[1] >> 3) & 3, (data[1] >> 1) & 3
    kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0][data[2] >> 4]
    hz = [44100, 48000, 32000, 0][(data[2] >> 2) & 3]
    channels = 1 if data[3] >> 6 == 3 else 2
    return version, layer, kbps, hz, channels


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x))) / 32768


def channels_of(samples, n):
    return [samples[c::n] for c in range(n)]


def load_score_timing(scores, name):
    """tempo, beats per bar and length (value, unit) read from a score."""
    path = os.path.join(scores, "scores", name + ".score")
    text = open(path, encoding="utf-8").read()
    tempo = float(re.search(r"^tempo\s+(\S+)", text, re.M).group(1))
    meter = int(re.search(r"^meter\s+(\d+)", text, re.M).group(1))
    m = re.search(r"^length\s+(\S+)\s+(\S+)", text, re.M)
    return tempo, meter, float(m.group(1)), m.group(2)


# --- files -------------------------------------------------------------------
def check_files(args):
    for name, (shortest, longest, loops, start_ms) in FILES.items():
        path = os.path.join(args.audio, name + ".mp3")
        if not check(os.path.isfile(path), f"{name}.mp3 is missing"):
            continue
        data = open(path, "rb").read()
        frame = first_frame(data)
        if not check(frame is not None and frame[:4] == (3, 1, 128, 44100),
                     f"{name}: not an MPEG-1 layer III 128 kbit/s 44.1 kHz stream: {frame}"):
            continue
        n = frame[4]
        samples = decode(path)
        if not check(samples is not None, f"{name}: does not decode"):
            continue
        frames = len(samples) // n
        seconds = frames / RATE
        check(shortest <= seconds <= longest, f"{name}: lasts {seconds:.3f} s, wanted {shortest}-{longest} s")

        # The LAME header must say exactly how many samples there are, so that
        # the game's decoder drops the encoder's delay and padding.
        header = lame_header(data)
        if check(header is not None, f"{name}: no Xing/LAME header with the encoder delay"):
            declared = header[0] * 1152 - header[1] - header[2]
            check(declared == frames, f"{name}: header declares {declared} samples, decoded {frames}")

        peak = max(max(samples), -min(samples))
        check(PEAK_LOW_DB <= db(peak / 32768) <= PEAK_HIGH_DB,
              f"{name}: peak {db(peak / 32768):.2f} dBFS, wanted about -3")
        clipped = samples.count(FULL_SCALE) + samples.count(-FULL_SCALE) + samples.count(-FULL_SCALE - 1)
        check(clipped == 0, f"{name}: {clipped} clipped samples")

        # Sound from the very start: the game cues effects on the beat.
        head = samples[:int(0.2 * RATE) * n]
        first = next((i // n for i, v in enumerate(head) if abs(v) > 328), None)  # -40 dBFS
        check(first is not None and first <= start_ms * RATE / 1000,
              f"{name}: first sound at {None if first is None else round(first * 1000 / RATE, 1)} ms, wanted within {start_ms} ms")

        if not loops:
            # Played once: it must die away, not stop with a click.
            tail = samples[-int(0.01 * RATE) * n:]
            tail_peak = max(abs(v) for v in tail)
            check(db(tail_peak / 32768) < -40, f"{name}: ends abruptly (last 10 ms peak {db(tail_peak / 32768):.1f} dBFS)")
    return finish("music files")


# --- loops -------------------------------------------------------------------
def seam_problems(x, window):
    """How the end of x runs into its start, against the steps around the seam."""
    around = list(x[-window:]) + list(x[:window])
    steps = [around[i + 1] - around[i] for i in range(len(around) - 1)]
    seam = window - 1  # index of the step from the last sample to the first
    step_max = max(abs(s) for i, s in enumerate(steps) if i != seam)
    bends = [steps[i + 1] - steps[i] for i in range(len(steps) - 1)]
    bend_max = max(abs(b) for i, b in enumerate(bends) if i not in (seam - 1, seam))
    problems = []
    if abs(steps[seam]) > 1.5 * step_max + 8:
        problems.append(f"jumps by {steps[seam]} at the seam (largest step near it {step_max})")
    seam_bend = max(abs(bends[seam - 1]), abs(bends[seam]))
    if seam_bend > 1.5 * bend_max + 8:
        problems.append(f"changes slope by {seam_bend} at the seam (largest near it {bend_max})")
    return problems


def misalignment(decoded, rendered, at_end, width=4410):
    """Problems if the decoded samples are shifted against the rendered ones at one end."""
    def residual(lag):
        if at_end:
            a = decoded[len(decoded) - width - max(lag, 0):len(decoded) - max(lag, 0)]
            b = rendered[len(rendered) - width - max(-lag, 0):len(rendered) - max(-lag, 0)]
        else:
            a = decoded[max(lag, 0):max(lag, 0) + width]
            b = rendered[max(-lag, 0):max(-lag, 0) + width]
        return sum((p - q) ** 2 for p, q in zip(a, b))
    signal = sum(v * v for v in (rendered[-width:] if at_end else rendered[:width])) or 1
    best = residual(0)
    problems = []
    # Shifts an encoder's delay or padding would cause, and small ones.
    shifts = [sign * lag for lag in (1, 2, 3, 10, 50, 529, 576, 1105, 1152) for sign in (1, -1)]
    better = min(shifts, key=residual)
    if residual(better) < best:
        problems.append(f"does not line up with the render (shifted {better:+d} samples it matches better)")
        return problems
    if 10 * math.log10(signal / max(best, 1)) < 10:
        problems.append(f"differs from the render (only {10 * math.log10(signal / max(best, 1)):.1f} dB below it)")
    return problems


def check_loops(args):
    for name in LOOPS:
        path = os.path.join(args.audio, name + ".mp3")
        frame = first_frame(open(path, "rb").read(4)) if os.path.isfile(path) else None
        samples = decode(path) if frame else None
        if not check(samples is not None, f"{name}: missing or does not decode"):
            continue
        n = frame[4]
        frames = len(samples) // n
        tempo, meter, value, unit = load_score_timing(args.scores, name)
        bar = meter * 60 / tempo * RATE
        check(unit == "bars", f"{name}: the score's loop length is not in bars")
        expected = round(value * bar)
        # Exactly the rendered length: any sample more or less is a gap or a jump each time round.
        check(frames == expected, f"{name}: {frames} samples, the loop is {expected} ({value:g} bars)")
        check(abs(frames / bar - round(frames / bar)) < 1e-9, f"{name}: {frames} samples is not a whole number of bars")
        rendered, rn = read_wav(os.path.join(args.wav, name + ".wav"))
        check(rn == n, f"{name}: {n} channels decoded, {rn} rendered")

        # The render, repeated, must be the piece played twice through: render
        # that (without wrapping) and compare it across the seam.
        with tempfile.TemporaryDirectory() as tmp:
            twice = os.path.join(tmp, "twice.wav")
            out = subprocess.run([args.synth, os.path.join(args.scores, "scores", name + ".score"), twice, "--unroll", "2"],
                                 capture_output=True, text=True)
            if check(out.returncode == 0, f"{name}: cannot render it twice through: {out.stderr.strip()}"):
                reference, _ = read_wav(twice)
                for c, (r, t) in enumerate(zip(channels_of(rendered, rn), channels_of(reference, rn))):
                    w = 2205
                    joined = list(r[-w:]) + list(r[:w])
                    truth = t[expected - w:expected + w]
                    noise = sum((p - q) ** 2 for p, q in zip(joined, truth))
                    level = sum(q * q for q in truth) or 1
                    snr = 10 * math.log10(level / max(noise, 1))
                    check(snr >= 40, f"{name} channel {c}: round the seam it is not the piece played on ({snr:.1f} dB)")
        for c, (x, r) in enumerate(zip(channels_of(samples, n), channels_of(rendered, rn))):
            for p in seam_problems(x, 441):
                check(False, f"{name} channel {c}: {p}")
            # Nothing added or lost by the encoder at either end.
            for at_end in (False, True):
                for p in misalignment(x, r, at_end):
                    check(False, f"{name} channel {c} at the {'end' if at_end else 'start'}: {p}")

        # And as the game itself loads it for a looping channel: SDL_mixer must
        # drop the encoder's delay and padding too, or the loop has a gap.
        game = sdl_mixer_decode(path)
        if check(game is not None, f"{name}: SDL_mixer cannot load it"):
            check(len(game) // 2 == expected, f"{name}: SDL_mixer gives {len(game) // 2} samples, the loop is {expected}")
            for c, (x, r) in enumerate(zip(channels_of(game, 2), channels_of(rendered, rn))):
                for at_end in (False, True):
                    for p in misalignment(x, r, at_end):
                        check(False, f"{name} as SDL_mixer loads it, channel {c} at the {'end' if at_end else 'start'}: {p}")
    return finish("music loops")


# --- sounds ------------------------------------------------------------------
LOW_RATE = 11025


def strongest_semitone(x, lo=45, hi=100):
    """MIDI note (on a semitone grid) with the most energy in x (at LOW_RATE)."""
    n = len(x)
    w = [x[i] * (0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))) for i in range(n)]
    best, best_power = None, -1.0
    for midi in range(lo, hi + 1):
        f = 440 * 2 ** ((midi - 69) / 12)
        if f >= LOW_RATE / 2:
            break
        k = 2 * math.cos(2 * math.pi * f / LOW_RATE)
        s1 = s2 = 0.0
        for v in w:
            s1, s2 = v + k * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - k * s1 * s2
        if power > best_power:
            best, best_power = midi, power
    return best


def window(x, start_s, end_s, rate=LOW_RATE):
    return x[int(start_s * rate):int(end_s * rate)]


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    num = sum(p * q for p, q in zip(a, b))
    den = math.sqrt(sum(p * p for p in a) * sum(q * q for q in b)) or 1.0
    return num / den


def check_sounds(args):
    low = {}
    for name in ("tom1", "tom2", "bwip", "xyloUp", "pop1", "pop2", "pop3"):
        s = decode(os.path.join(args.audio, name + ".mp3"), channels=1, rate=LOW_RATE)
        if not check(s is not None, f"{name}: does not decode"):
            return finish("music sounds")
        low[name] = s

    # Two toms of clearly different pitch, the first the higher.
    t1 = strongest_semitone(window(low["tom1"], 0.02, 0.12))
    t2 = strongest_semitone(window(low["tom2"], 0.02, 0.12))
    check(t1 - t2 >= 2, f"tom1 (MIDI {t1}) is not clearly higher than tom2 (MIDI {t2})")

    # A wrong pick falls: its end is lower than its start.
    b0 = strongest_semitone(window(low["bwip"], 0.005, 0.045))
    b1 = strongest_semitone(window(low["bwip"], 0.15, 0.19))
    check(b0 - b1 >= 3, f"bwip does not fall: MIDI {b0} then {b1}")

    # The gate run rises note by note: find its strikes and take each one's pitch.
    x = low["xyloUp"]
    frame = int(0.005 * LOW_RATE)
    energy = [rms(x[i:i + frame]) for i in range(0, int(0.4 * LOW_RATE), frame)]
    strikes = [i for i in range(1, len(energy)) if energy[i] > 1.35 * energy[i - 1] and energy[i] > 0.02]
    starts = []
    for i in strikes:
        if not starts or i - starts[-1] > 4:
            starts.append(i)
    pitches = [strongest_semitone(x[i * frame:i * frame + int(0.035 * LOW_RATE)], 60, 100) for i in starts]
    check(len(pitches) >= 3, f"xyloUp: {len(pitches)} strikes found, wanted a run")
    check(all(b > a for a, b in zip(pitches, pitches[1:])), f"xyloUp does not rise: {pitches}")

    # Three different pops: no two are the same sound.
    names = ["pop1", "pop2", "pop3"]
    for i in range(3):
        for j in range(i + 1, 3):
            a, b = low[names[i]], low[names[j]]
            c = max(abs(correlation(a[lag:], b)) for lag in range(0, 40, 2))
            c = max(c, max(abs(correlation(a, b[lag:])) for lag in range(0, 40, 2)))
            check(c < 0.8, f"{names[i]} and {names[j]} are nearly the same sound (correlation {c:.2f})")

    # The crash rings and dies away; the applause thins out to a gentle end.
    for name, early, late, drop in (("crash", (0.0, 0.2), (-0.25, None), 30), ("applause", (4.0, 7.0), (-0.6, None), 15)):
        s = decode(os.path.join(args.audio, name + ".mp3"), channels=1)
        if not check(s is not None, f"{name}: does not decode"):
            continue
        e = rms(s[int(early[0] * RATE):int(early[1] * RATE)])
        l = rms(s[int(late[0] * RATE):])
        check(db(e) - db(l) >= drop, f"{name}: end only {db(e) - db(l):.1f} dB below its body, wanted {drop}")
    s = decode(os.path.join(args.audio, "applause.mp3"), channels=1)
    if s is not None:
        # Not a fade of one noise: claps come and go, a fresh burst every few ms.
        frame = int(0.005 * RATE)
        body = [rms(s[i:i + frame]) for i in range(4 * RATE, 7 * RATE, frame)]
        bursts = sum(1 for a, b in zip(body, body[1:]) if b > 1.25 * a)
        check(bursts >= 60, f"applause: only {bursts} clap onsets in 3 s")

    # The bass comes in with the drums: same tempo, so their beats stay together.
    drums, bass = load_score_timing(args.scores, "zintaraDrums"), load_score_timing(args.scores, "zintaraBass")
    check(drums[0] == bass[0], f"drums at {drums[0]} bpm, bass at {bass[0]} bpm")
    return finish("music sounds")


# --- the synthesiser ----------------------------------------------------------
BAD_SCORES = [
    # (what, score text, the error must mention)
    ("misspelt parameter", "tempo 60\nlength 1 s\ninstrument g pluck brightness=1\nnote g 0 1 C4\n", "no parameter 'brightness'"),
    ("unknown instrument", "tempo 60\nlength 1 s\nnote g 0 1 C4\n", "no instrument named 'g'"),
    ("bad note name", "tempo 60\nlength 1 s\ninstrument g pluck\nseq g 0 1 : C4 H4\n", "not a note name: 'H4'"),
    ("hold with nothing", "tempo 60\nlength 1 s\ninstrument g pluck\nseq g 0 1 : - C4\n", "'-' with nothing to hold"),
    ("loop of part of a bar", "tempo 120\nmeter 4\nlength 6 beats\nloop\ninstrument g pluck\nnote g 0 1 C4\n", "whole number of bars"),
    ("loop bar not whole samples", "tempo 110\nmeter 4\nlength 1 bars\nloop\ninstrument g pluck\nnote g 0 1 C4\n", "not a whole number of samples"),
    ("note after the end", "tempo 60\nlength 1 s\ninstrument g pluck\nnote g 2 1 C4\n", "after the end"),
    ("missing include", "include nowhere.inst\n", "cannot open"),
]


def read_wav(path):
    import wave
    with wave.open(path) as w:
        n = w.getnchannels()
        s = array.array("h")
        s.frombytes(w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            s.byteswap()
        return s, n


def check_synth(args):
    with tempfile.TemporaryDirectory() as tmp:
        for what, text, needle in BAD_SCORES:
            score = os.path.join(tmp, "bad.score")
            open(score, "w").write(text)
            out = subprocess.run([args.synth, score, os.path.join(tmp, "bad.wav")], capture_output=True, text=True)
            check(out.returncode != 0, f"{what}: accepted")
            check(needle in out.stderr, f"{what}: message '{out.stderr.strip()}' does not say '{needle}'")
            check(re.search(r"\.(score|inst):\d+: |bad\.score: ", out.stderr) is not None,
                  f"{what}: message '{out.stderr.strip()}' does not name the file and line")
            check(not os.path.exists(os.path.join(tmp, "bad.wav")), f"{what}: wrote a file anyway")

        # A loop carries the tail of its last note round to its start, and is
        # exactly its bars long; a piece played once is cut at its length.
        for loop in (True, False):
            score = os.path.join(tmp, "ring.score")
            open(score, "w").write(
                "tempo 120\nmeter 4\nlength 1 bars\n" + ("loop\n" if loop else "") +
                "channels 1\ninstrument g pluck decay=3 release=1\nnote g 3.5 2 A3\n")
            wav = os.path.join(tmp, "ring.wav")
            out = subprocess.run([args.synth, score, wav], capture_output=True, text=True)
            if not check(out.returncode == 0, f"ring score failed: {out.stderr.strip()}"):
                continue
            s, n = read_wav(wav)
            check(n == 1 and len(s) == 88200, f"one bar at 120 bpm should be 88200 samples, got {len(s)}")
            head = db(rms(s[:4410]))
            if loop:
                check(head > -30, f"loop: the ringing note does not carry round to the start ({head:.1f} dBFS)")
                for p in seam_problems(s, 441):
                    check(False, f"loop seam: {p}")
            else:
                check(head < -80, f"once: sound before the first note ({head:.1f} dBFS)")
    return finish("music synthesiser")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=["files", "loops", "sounds", "synth"])
    ap.add_argument("--audio")
    ap.add_argument("--scores")
    ap.add_argument("--synth")
    ap.add_argument("--wav", help="the rendered WAVs the MP3s were encoded from")
    args = ap.parse_args()
    return {"files": check_files, "loops": check_loops, "sounds": check_sounds, "synth": check_synth}[args.what](args)


if __name__ == "__main__":
    sys.exit(main())
