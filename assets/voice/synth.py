#!/usr/bin/env python3
"""Speaks one line of the game's voice into an MP3.

espeak-ng says the text, sox shapes it (pitch, low cut, trim, level, 44.1 kHz
mono) and lame encodes it, with an Info header so players know its length and
can skip the encoder's delay. A line that comes out longer than its window is
sped up with sox's tempo (pitch kept) just enough to fit, never cut.

    synth.py ROW_FILE OUT.mp3

ROW_FILE holds one row of lines.tsv (voicetable.py writes one file per row,
so changing a line re-makes only its own recording).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import voicetable  # noqa: E402

# The house voice: a bright female variant, a little slower than espeak's
# default and pitched up, so a small child can follow it word by word.
VOICE = "en-us+f3"
RATE = 145            # words a minute
PITCH = 60            # espeak's 0..99 (its default is 50)
RANGE = 70            # intonation range 0..100 (default 50): a livelier tune
SHIFT_CENTS = 100     # sox pitch shift after synthesis: a younger colour
LOW_CUT_HZ = 100      # below this a synthetic voice has only rumble
PEAK_DB = -3.0
KEEP_S = 0.020        # silence kept at either end after the trim
TRIM_DB = -45         # what counts as silence when trimming
FIT_MARGIN_S = 0.010  # a fitted line ends this much before its window closes
MAX_TEMPO = 1.35      # faster than this gabbles: give the row a faster rate
RATE_HZ = 44100
BITRATE_K = 96

# Punctuation gives espeak its intonation: a comma keeps the voice up as in
# the middle of a sentence, "?" rises at the end, "!" is bright and final.
TAKE_ENDINGS = {
    "statement": ",",
    "phrase": ",",
    "question": "?",
    "exclaim": "!",
}


def fail(msg):
    sys.stderr.write(f"synth: {msg}\n")
    sys.exit(1)


def ssml(row):
    """The text as espeak reads it: the take's ending added; a statement take
    is the stressed word of its sentence ("This flower is PINK ...")."""
    text = row["text"]
    if not re.search(r"[,.?!]$", text):
        text += TAKE_ENDINGS[row["take"]]
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    if row["take"] == "statement":
        text = f'<emphasis level="moderate">{text}</emphasis>'
    return f'<speak><prosody range="{RANGE}">{text}</prosody></speak>'


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        fail(f"{' '.join(cmd)} failed: {r.stderr.strip()}")
    return r.stdout


def speak(row, wav):
    run(["espeak-ng", "-v", VOICE, "-s", row["rate"] or str(RATE),
         "-p", row["pitch"] or str(PITCH), "-m", "-z", "-w", wav, "--", ssml(row)])


def shape(raw, out, tempo):
    """Up-shift, low cut, optional tempo, trim both ends to the voice with a
    short fade, keep a breath of silence, resample and level. Dither is off so
    that the same row always gives the same file."""
    effects = ["highpass", str(LOW_CUT_HZ), "pitch", str(SHIFT_CENTS)]
    if tempo != 1.0:
        effects += ["tempo", "-s", f"{tempo:.4f}"]
    effects += [
        "silence", "1", "0.005", f"{TRIM_DB}d", "fade", "t", "0.004",
        "reverse",
        "silence", "1", "0.005", f"{TRIM_DB}d", "fade", "t", "0.010",
        "reverse",
        "pad", str(KEEP_S), str(KEEP_S),
        "rate", "-v", str(RATE_HZ),
        "norm", str(PEAK_DB),
    ]
    run(["sox", "-D", "-V1", raw, "-b", "16", "-c", "1", out] + effects)


def wav_seconds(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / w.getframerate()


def fit(row, raw, shaped):
    """Shapes the line, sped up as little as needed to end inside its window.
    Returns the tempo used."""
    target = float(row["window"]) - FIT_MARGIN_S
    tempo = 1.0
    for _ in range(4):
        shape(raw, shaped, tempo)
        length = wav_seconds(shaped)
        if length <= target:
            return tempo
        # The kept silence does not shrink with the voice: aim the voice
        # alone at what is left of the window.
        tempo *= (length - 2 * KEEP_S) / (target - 2 * KEEP_S - 0.003)
        if tempo > MAX_TEMPO:
            fail(f"{row['name']}: {length:.3f} s would need tempo {tempo:.2f} to fit "
                 f"{row['window']} s; give it a faster rate in lines.tsv")
    fail(f"{row['name']}: could not fit {length:.3f} s into {row['window']} s")


def synth(row, out_mp3):
    with tempfile.TemporaryDirectory(prefix="voice-") as tmp:
        raw = os.path.join(tmp, "raw.wav")
        shaped = os.path.join(tmp, "shaped.wav")
        speak(row, raw)
        tempo = fit(row, raw, shaped)
        if tempo != 1.0:
            print(f"voice: {row['name']} sped up {tempo:.2f}x to fit its "
                  f"{row['window']} s ({wav_seconds(shaped):.3f} s)")
        part = out_mp3 + ".part"
        run(["lame", "--quiet", "--nohist", "--noreplaygain", "-b", str(BITRATE_K),
             "-m", "m", "-q", "2", shaped, part])
        os.replace(part, out_mp3)


def main(argv):
    if len(argv) != 3:
        fail("usage: synth.py ROW_FILE OUT.mp3")
    with open(argv[1], encoding="utf-8") as f:
        try:
            row = voicetable.parse_row(f.read(), argv[1])
        except voicetable.TableError as e:
            fail(str(e))
    for tool in ("espeak-ng", "sox", "lame"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup installs it)")
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    synth(row, argv[2])


if __name__ == "__main__":
    main(sys.argv)
