#!/usr/bin/env python3
"""Speaks the lines of the game's voice into MP3s.

festival says the text with its US English HTS voice (one festival process
for every line that needs making), sox shapes it (low cut, trim, level,
44.1 kHz mono), the end of the line's tune is lifted to suit its place in the
sentence, and lame encodes it, with an Info header so players know its
length and can skip the encoder's delay.

    synth.py LINES_TSV AUDIO_DIR STATE_FILE
        makes AUDIO_DIR/<name>.mp3 for every line whose row, or this
        script, changed since STATE_FILE was written (or whose file is
        missing), and removes the recordings of lines no longer in the table

    synth.py --lookup WORD
        prints how the voice pronounces WORD, the game's own words included

Each line is spoken at its own rate (the table's rate column, else the
house rate) so that it ends inside its window; a line that still comes out
too long is sped up with sox's tempo (pitch kept) just enough, never cut,
and the build says so.
"""
import array
import concurrent.futures
import hashlib
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import voicetable  # noqa: E402

VOICE = "voice_cmu_us_slt_arctic_hts"
HOUSE_RATE = 1.0      # the voice's own speed; the table slows or speeds lines
LOW_CUT_HZ = 100      # below this a synthetic voice has only rumble
PEAK_DB = -3.0
KEEP_S = 0.020        # silence kept at either end after the trim
# What counts as silence when trimming, in dB below full scale with the voice
# levelled to PEAK_DB first: low enough to keep the soft "th" or "s" that
# begins a word and the faint release of a final "t" or "k".
TRIM_START_DB = -50
TRIM_END_DB = -50
FIT_MARGIN_S = 0.010  # a fitted line ends this much before its window closes
MAX_TEMPO = 1.25      # beyond this give the row a faster rate instead
RATE_HZ = 44100
BITRATE_K = 96
JOBS = 4              # shaping and encoding run this many lines at once

# The voice's own tune ends level or falling on every line, whatever its
# punctuation, as at the end of a sentence read aloud. A child hears the
# game's sentence as a chain of separate recordings, so the ends are lifted:
# a word in mid-sentence (phrase, statement) ends a little up, as a speaker
# carrying on to the next word, and a question rises. (cents reached at the
# last voiced moment, gliding up over at most the last seconds of voice.)
# Much more than this on the words makes them harder to make out.
END_GLIDE = {
    "phrase": (200, 0.15),
    "statement": (200, 0.15),
    "question": (600, 0.30),
    "exclaim": None,      # bright and final: the voice's own fall
}
# Punctuation the voice phrases by.
TAKE_ENDINGS = {"statement": ",", "phrase": ",", "question": "?", "exclaim": "!"}

# Words of our own, in the voice's phone set: "zintara" is zin-TAH-rah.
LEXICON = {
    "zintara": "(((z ih n) 0) ((t aa) 1) ((r ax) 0))",
}

TOOLS = ("festival", "sox", "lame")


def fail(msg):
    sys.stderr.write(f"synth: {msg}\n")
    sys.exit(1)


def run(cmd, **kw):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd[:3])} ... failed: {r.stderr.strip()[-2000:]}")
    return r.stdout


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def scheme_prelude():
    lines = [f"({VOICE})",
             "(define house_params hts_engine_params)"]
    for word, syllables in LEXICON.items():
        lines.append(f"(lex.add.entry '({scheme_string(word)} n {syllables}))")
    lines.append("""(define (speak text rate file)
  (set! hts_engine_params (append house_params (list (list "-r" rate))))
  (let ((utt (eval (list 'Utterance 'Text text))))
    (utt.synth utt)
    (utt.save.wave utt file 'riff)))""")
    return "\n".join(lines) + "\n"


def spoken_text(row):
    text = row["text"]
    if text[-1] not in ",.?!":
        text += TAKE_ENDINGS[row["take"]]
    return text


def rate_of(row):
    return float(row["rate"]) if row["rate"] else HOUSE_RATE


def speak_all(rows, raw_dir):
    """One festival process says every row into raw_dir/<name>.wav."""
    script = [scheme_prelude()]
    for row in rows:
        out = os.path.join(raw_dir, row["name"] + ".wav")
        script.append(f"(speak {scheme_string(spoken_text(row))} {rate_of(row):.4f} "
                      f"{scheme_string(out)})\n")
    path = os.path.join(raw_dir, "lines.scm")
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(script)
    run(["festival", "-b", path])
    for row in rows:
        if not os.path.isfile(os.path.join(raw_dir, row["name"] + ".wav")):
            raise RuntimeError(f"festival said nothing for {row['name']}")


def wav_seconds(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / w.getframerate()


def shape(row, raw, work, tempo):
    """Low cut, optional tempo, trim both ends to the voice with a short fade,
    lift the end of the line's tune, keep a breath of silence, resample and
    level. Dither is off so that the same row always gives the same file."""
    trimmed = os.path.join(work, "trimmed.wav")
    shaped = os.path.join(work, "shaped.wav")
    # Levelled before the trim, so that what counts as silence is measured
    # from the voice's own peak: a soft "th" or "s" at the start of a line
    # is voice, not silence.
    effects = ["highpass", str(LOW_CUT_HZ), "norm", str(PEAK_DB)]
    if tempo != 1.0:
        effects += ["tempo", "-s", f"{tempo:.4f}"]
    effects += [
        "silence", "1", "0.005", f"{TRIM_START_DB}d", "fade", "t", "0.004",
        "reverse",
        "silence", "1", "0.005", f"{TRIM_END_DB}d", "fade", "t", "0.010",
        "reverse",
    ]
    run(["sox", "-D", "-V1", raw, "-b", "16", "-c", "1", trimmed] + effects)
    glide = END_GLIDE[row["take"]]
    if glide:
        glided = os.path.join(work, "glided.wav")
        glide_end(trimmed, glided, *glide)
        trimmed = glided
    run(["sox", "-D", "-V1", trimmed, "-b", "16", "-c", "1", shaped,
         "pad", str(KEEP_S), str(KEEP_S), "rate", "-v", str(RATE_HZ), "norm", str(PEAK_DB)])
    return shaped


def read_wav(path):
    with wave.open(path, "rb") as w:
        params = w.getparams()
        frames = w.readframes(w.getnframes())
    if params.sampwidth != 2 or params.nchannels != 1:
        raise RuntimeError(f"{path}: expected 16-bit mono")
    x = array.array("h")
    x.frombytes(frames)
    if sys.byteorder != "little":
        x.byteswap()
    return params, x


def write_wav(path, params, samples):
    out = array.array("h", (max(-32768, min(32767, int(round(v)))) for v in samples))
    if sys.byteorder != "little":
        out.byteswap()
    with wave.open(path, "wb") as w:
        w.setparams(params)
        w.writeframes(out.tobytes())


PITCH_HZ = 8000         # the pitch is found on the voice boxed down to this rate


def periods(x, rate, start):
    """The voice's pitch period in samples every 10 ms from sample start on
    (None where it is not voiced), found with the cumulative-mean-normalised
    difference of the voice boxed down to PITCH_HZ."""
    down = max(1, rate // PITCH_HZ)
    y = [sum(x[i:i + down]) / down for i in range(start, len(x) - down + 1, down)]
    r = rate / down
    step, n = int(r / 100), int(r * 0.02)
    lo, hi = int(r / 500), int(r / 90)
    out = []
    for s0 in range(0, len(y), step):
        seg = y[s0:s0 + n + hi + 1]
        if len(seg) < n + hi + 1:
            out.append(None)
            continue
        head = seg[:n]
        squares = [0.0]
        for v in seg:
            squares.append(squares[-1] + v * v)
        e0 = squares[n]
        if e0 < n * 100.0 ** 2:      # quieter than about -50 dBFS
            out.append(None)
            continue
        running, cmnd = 0.0, [1.0]
        for tau in range(1, hi + 1):
            cross = sum(map(float.__mul__, head, seg[tau:tau + n]))
            d = e0 + squares[tau + n] - squares[tau] - 2 * cross
            running += d
            cmnd.append(d * tau / running if running else 1.0)
        best = None
        for tau in range(lo, hi):
            if cmnd[tau] < 0.35 and cmnd[tau] <= cmnd[tau - 1] and cmnd[tau] <= cmnd[tau + 1]:
                a, b, c = cmnd[tau - 1], cmnd[tau], cmnd[tau + 1]
                shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c else 0.0
                best = (tau + shift) * down
                break
        out.append(best)
    return out


def glide_end(src, dst, cents, span):
    """Raises the pitch over the last span seconds of the voiced sound,
    gliding from none to cents at the last voiced moment (and holding there
    over what follows), by pitch-synchronous overlap-add: the voice's own
    pitch periods, cut out with a two-period window, laid closer together.
    Its formants and its length stay as they were; only the end of the line
    is touched, joined to the rest by a short crossfade."""
    params, x = read_wav(src)
    rate = params.framerate
    step = rate // 100
    region = max(0, len(x) - int((span + 0.3) * rate))
    per = periods(x, rate, region)
    voiced = [region + k * step for k, p in enumerate(per) if p]
    if len(voiced) < 3:
        write_wav(dst, params, x)
        return
    # the glide lies on the last stretch of voice, however short its vowel
    stretch = len(voiced) - 1
    while stretch > 0 and voiced[stretch] - voiced[stretch - 1] <= 2 * step:
        stretch -= 1
    peak = voiced[-1] + step
    glide_from = max(region, voiced[stretch], peak - int(span * rate))
    unvoiced = rate // 200

    def period_at(i):
        k = (i - region) // step
        return per[k] if 0 <= k < len(per) and per[k] else None

    def factor_at(i):
        share = min(1.0, max(0.0, (i - glide_from) / max(1, peak - glide_from)))
        return 2 ** (cents * share / 1200)

    # Analysis marks: one on each pitch pulse (the strongest sample near
    # where the last period says the next pulse falls) where voiced, every
    # 5 ms where not.
    marks, i = [], region
    while i < len(x):
        p = period_at(i)
        if p and marks:
            reach = int(p / 3)
            near = range(max(marks[-1] + 1, i - reach), min(len(x), i + reach + 1))
            if near:
                i = max(near, key=lambda j: abs(x[j]))
        marks.append(i)
        p = period_at(i)
        i += int(round(p)) if p else unvoiced
    out = [0.0] * (len(x) - region)
    weight = [0.0] * len(out)
    t, k = float(region), 0
    while t < len(x):
        while k + 1 < len(marks) and abs(marks[k + 1] - t) <= abs(marks[k] - t):
            k += 1
        centre = marks[k]
        p = period_at(centre)
        half = int(round(p)) if p else unvoiced
        base = int(t) - region
        for j in range(-half, half):
            src_i, dst_i = centre + j, base + j
            if 0 <= src_i < len(x) and 0 <= dst_i < len(out):
                w = 0.5 + 0.5 * math.cos(math.pi * j / half)
                out[dst_i] += w * x[src_i]
                weight[dst_i] += w
        t += p / factor_at(int(t)) if p else unvoiced
    tail = [o / w if w > 1e-3 else float(x[region + i]) for i, (o, w) in enumerate(zip(out, weight))]
    # crossfade from the untouched voice into the re-laid one before the glide
    fade_at, fade_len = glide_from - region, max(1, rate // 100)
    y = list(x[:region])
    for i, v in enumerate(tail):
        a = min(1.0, max(0.0, (i - (fade_at - fade_len)) / fade_len))
        y.append((1 - a) * x[region + i] + a * v)
    write_wav(dst, params, y)


def fit(row, raw, work):
    """Shapes the line, sped up with sox only if its rate leaves it too long
    for its window. Returns the shaped file and the tempo used."""
    target = float(row["window"]) - FIT_MARGIN_S
    tempo = 1.0
    for _ in range(4):
        shaped = shape(row, raw, work, tempo)
        length = wav_seconds(shaped)
        if length <= target:
            return shaped, tempo
        # The kept silence does not shrink with the voice: aim the voice
        # alone at what is left of the window.
        tempo *= (length - 2 * KEEP_S) / (target - 2 * KEEP_S - 0.003)
        if tempo > MAX_TEMPO:
            raise RuntimeError(
                f"{row['name']}: {length:.3f} s at rate {rate_of(row)} would need tempo "
                f"{tempo:.2f} to fit {row['window']} s; give it a faster rate in lines.tsv")
    raise RuntimeError(f"{row['name']}: could not fit {length:.3f} s into {row['window']} s")


def finish(row, raw_dir, audio_dir):
    """Shapes and encodes one line; returns a note when it had to be sped up."""
    with tempfile.TemporaryDirectory(prefix="voice-") as work:
        shaped, tempo = fit(row, os.path.join(raw_dir, row["name"] + ".wav"), work)
        out = os.path.join(audio_dir, row["name"] + ".mp3")
        part = out + ".part"
        run(["lame", "--quiet", "--nohist", "--noreplaygain", "-b", str(BITRATE_K),
             "-m", "m", "-q", "2", shaped, part])
        os.replace(part, out)
        if tempo != 1.0:
            return (f"voice: {row['name']} sped up {tempo:.2f}x to fit its "
                    f"{row['window']} s ({wav_seconds(shaped):.3f} s)")
    return None


def scripts_digest():
    h = hashlib.sha256()
    here = os.path.dirname(os.path.abspath(__file__))
    for name in ("synth.py", "voicetable.py"):
        with open(os.path.join(here, name), "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def line_key(row, digest):
    return hashlib.sha256((digest + voicetable.row_text(row)).encode()).hexdigest()


def read_state(path):
    try:
        with open(path, encoding="utf-8") as f:
            state = json.load(f)
        return state if isinstance(state, dict) else {}
    except (OSError, ValueError):
        return {}


def write_state(path, state):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(state, f, indent=0, sort_keys=True)
    os.replace(tmp, path)


def build(table, audio_dir, state_file):
    rows = voicetable.read_table(table)
    digest = scripts_digest()
    state = read_state(state_file)
    os.makedirs(audio_dir, exist_ok=True)
    names = {row["name"] for row in rows}
    for gone in sorted(set(state) - names):
        path = os.path.join(audio_dir, gone + ".mp3")
        if os.path.exists(path):
            os.remove(path)
            print(f"voice: removed {gone}.mp3 (no longer in the table)")
        del state[gone]
    todo = [row for row in rows
            if state.get(row["name"]) != line_key(row, digest)
            or not os.path.isfile(os.path.join(audio_dir, row["name"] + ".mp3"))]
    if todo:
        print(f"voice: speaking {len(todo)} of {len(rows)} lines", flush=True)
        with tempfile.TemporaryDirectory(prefix="voice-raw-") as raw_dir:
            speak_all(todo, raw_dir)
            with concurrent.futures.ProcessPoolExecutor(max_workers=JOBS) as pool:
                jobs = {pool.submit(finish, row, raw_dir, audio_dir): row for row in todo}
                faults = []
                for job in concurrent.futures.as_completed(jobs):
                    row = jobs[job]
                    try:
                        note = job.result()
                    except RuntimeError as e:
                        faults.append(str(e))
                        state.pop(row["name"], None)
                        continue
                    if note:
                        print(note)
                    state[row["name"]] = line_key(row, digest)
        write_state(state_file, state)
        if faults:
            fail("\n".join(sorted(faults)))
    else:
        write_state(state_file, state)


def lookup(word):
    script = scheme_prelude() + f"(print (lex.lookup {scheme_string(word)}))\n"
    with tempfile.NamedTemporaryFile("w", suffix=".scm", delete=False) as f:
        f.write(script)
    try:
        print(run(["festival", "-b", f.name]).strip())
    finally:
        os.remove(f.name)


def main(argv):
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        fail(f"{', '.join(missing)} not installed (scripts/setup installs it)")
    try:
        if len(argv) == 3 and argv[1] == "--lookup":
            lookup(argv[2])
        elif len(argv) == 4:
            build(*argv[1:])
        else:
            fail("usage: synth.py LINES_TSV AUDIO_DIR STATE_FILE | synth.py --lookup WORD")
    except (voicetable.TableError, RuntimeError) as e:
        fail(str(e))


if __name__ == "__main__":
    main(sys.argv)
