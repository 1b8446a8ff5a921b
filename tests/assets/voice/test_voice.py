#!/usr/bin/env python3
"""Checks the game's voice recordings and the table they are made from.

    test_voice.py recordings AUDIO_DIR
        every voice file the game plays is there, decodes as 44.1 kHz MP3,
        lasts at least 0.15 s and no longer than the time before the next cue,
        is levelled to about -3 dBFS peak, and starts and ends on the voice;
        the counts the game must not speak have no file.

    test_voice.py table LINES_TSV
        the takes that trade names (pink/star), the plural question takes and
        the pronunciation of "zintara" are as the game needs them.

    test_voice.py delivery AUDIO_DIR
        the tune at the ends of the lines: the question takes rise, and the
        words said in mid-sentence (phrase and statement takes) do not fall
        as at the end of a sentence.

The expected files and their windows are listed here, on their own, so that a
line dropped from the table or made too long is caught.
"""
import array
import concurrent.futures
import json
import math
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import pitch  # noqa: E402

SOURCE = os.path.join(HERE, "..", "..", "..", "assets", "voice")
SYNTH = os.path.join(SOURCE, "synth.py")
TABLE = os.path.join(SOURCE, "lines.tsv")

# Seconds each line may last before the next cue of its chain begins.
OPENERS = ["this", "these", "sillySnake", "wennaMonster"]
VERBS = ["is", "isA", "isAn", "are"]
ITEMS = """flower shoe candy pig guitar crayon jeans bird ball pumpkin cat carrot
    frog tractor apple toothbrush balloon backpack hippo grapes tomato hat ladybug
    wagon bus duck banana sun bear boot puppy coconut car glasses spider shirt
    bunny cloud elephant sock snake monster waffle robot donut train pie xylophone
    cake melon baby cookie badge lollipop pillow tortilla gem toast maze pizza
    puzzle""".split()
CODES = """pink blue orange green purple red yellow brown black gray square circle
    triangle rectangle oval star heart diamond pentagon octagon""".split()
SWAPPED = {"pink", "star"}            # their plain name is the question take
PLURAL_QUESTIONS = {"triangle", "rectangle", "diamond", "pentagon", "octagon"}
SHORT_QUESTIONS = {"square", "circle", "oval", "star", "heart", "diamond"}
NUMBERS = """one two three four five six seven eight nine ten eleven twelve
    thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty
    twentyOne twentyTwo twentyThree twentyFour twentyFive twentySix twentySeven
    twentyNine thirty""".split()


def statement_file(code):
    return code + "2" if code in SWAPPED else code


def question_file(code):
    return code if code in SWAPPED else code + "2"


def expected_windows():
    w = {}
    for name in OPENERS + VERBS + ITEMS:
        w[name] = 0.50
    for code in CODES:
        w[statement_file(code)] = 0.90
        w[question_file(code)] = 0.78 if code in SHORT_QUESTIONS else 0.92
    w.update({
        "ifYouZintara": 1.90, "whatOther": 1.00,
        "thingsCanYouSee": 1.50, "shapesCanYouSee": 1.50, "canYouSee": 1.50,
        "whenISay": 1.60, "whenISayAShape": 1.60,
        "touchAsMany": 2.70, "pickAsMany": 2.70,
        "youTouched": 1.00, "youPicked": 1.00,
        "correctColors": 2.30, "correctShapes": 2.30, "goodJob": 2.00,
        "whatDoYouWantToPlay": 1.60, "colorsOrShapes": 2.00,
        "colors": 1.00, "shapes": 1.00,
    })
    for name in NUMBERS:
        w[name] = 1.00
    return w


# Counts of 28 and above 30 are shown but never spoken.
UNSPOKEN_COUNT = re.compile(
    r"(twentyEight|thirty[A-Z]\w*|(forty|fifty|sixty|seventy|eighty|ninety|hundred)\w*)\.mp3$")

RATE = 44100
MIN_SECONDS = 0.15
PEAK_DB, PEAK_TOLERANCE_DB = -3.0, 1.0
RMS_RANGE_DB = (-28.0, -10.0)   # a voice, not near-silence nor a square wave
SILENT_DB = -60.0               # below this counts as silence at the ends (the build
                                # trims at -50 dB: below it lie only the faint ends of
                                # a release, which levelling and encoding move)
MAX_EDGE_SILENCE_S = 0.060
# What a player is told the file lasts also counts the encoder's start-up
# delay and end padding (silence, well under 0.1 s).
MAX_CONTAINER_EXTRA_S = 0.08


def probe(path):
    r = subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries",
         "format=duration,format_name:stream=codec_name,sample_rate,channels",
         "-of", "json", path], capture_output=True, text=True)
    if r.returncode != 0:
        return None
    info = json.loads(r.stdout)
    streams = info.get("streams") or [{}]
    return {**streams[0], **info.get("format", {})}


def decode(path):
    """Samples as 16-bit mono at the file's own rate, the encoder's delay and
    padding skipped as the Info header says."""
    r = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le",
                        "-acodec", "pcm_s16le", "-ac", "1", "-"], capture_output=True)
    if r.returncode != 0:
        return None
    samples = array.array("h")
    samples.frombytes(r.stdout)
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def db(x):
    return 20 * math.log10(max(x, 1e-9) / 32768)


def check_recording(path, window):
    """The faults of one file, as a list of messages."""
    name = os.path.basename(path)
    if not os.path.isfile(path):
        return [f"{name}: missing"]
    info = probe(path)
    if info is None or info.get("codec_name") != "mp3":
        return [f"{name}: does not decode as MP3 ({info})"]
    faults = []
    rate = int(info.get("sample_rate") or RATE)
    if rate != RATE:
        faults.append(f"{name}: {info.get('sample_rate')} Hz, not {RATE}")
    if int(info.get("channels", 0)) != 1:
        faults.append(f"{name}: {info.get('channels')} channels, not mono")
    samples = decode(path)
    if not samples:
        return faults + [f"{name}: decodes to nothing"]
    seconds = len(samples) / rate
    if not MIN_SECONDS <= seconds <= window:
        faults.append(f"{name}: lasts {seconds:.3f} s, not within {MIN_SECONDS}..{window} s")
    container = float(info.get("duration", 0))
    if not seconds - 0.001 <= container <= seconds + MAX_CONTAINER_EXTRA_S:
        faults.append(f"{name}: its header says {container:.3f} s for {seconds:.3f} s of sound")
    peak = db(max(map(abs, samples)))
    if abs(peak - PEAK_DB) > PEAK_TOLERANCE_DB:
        faults.append(f"{name}: peak {peak:.1f} dBFS, not about {PEAK_DB}")
    rms = db(math.sqrt(sum(s * s for s in samples) / len(samples)))
    if not RMS_RANGE_DB[0] <= rms <= RMS_RANGE_DB[1]:
        faults.append(f"{name}: RMS {rms:.1f} dBFS, outside {RMS_RANGE_DB}")
    threshold = 32768 * 10 ** (SILENT_DB / 20)
    loud = [i for i, s in enumerate(samples) if abs(s) > threshold]
    if loud:
        lead, trail = loud[0] / rate, (len(samples) - 1 - loud[-1]) / rate
        for end, gap in (("start", lead), ("end", trail)):
            if gap > MAX_EDGE_SILENCE_S:
                faults.append(f"{name}: {gap * 1000:.0f} ms of silence at the {end}")
    return faults


def check_recordings(audio_dir):
    windows = expected_windows()
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        jobs = {name: pool.submit(check_recording, os.path.join(audio_dir, name + ".mp3"), w)
                for name, w in windows.items()}
        for name in sorted(jobs):
            faults += jobs[name].result()
    present = os.listdir(audio_dir) if os.path.isdir(audio_dir) else []
    faults += [f"{f}: a count the game never speaks has a recording"
               for f in sorted(present) if UNSPOKEN_COUNT.match(f)]
    return faults


def read_table(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                fields = line.rstrip("\n").split("\t")
                rows[fields[0]] = {"text": fields[1], "take": fields[2]}
    return rows


def check_table(path):
    rows = read_table(path)
    faults = []

    def want(name, take, text=None):
        row = rows.get(name)
        if row is None:
            faults.append(f"{name}: not in the table")
        elif row["take"] != take:
            faults.append(f"{name}: take {row['take']!r}, wanted {take!r}")
        elif text is not None and row["text"].lower().rstrip(",.?!") != text:
            faults.append(f"{name}: says {row['text']!r}, wanted {text!r}")

    for code in CODES:
        want(statement_file(code), "statement", code)
        want(question_file(code), "question", code + "s" if code in PLURAL_QUESTIONS else code)
    for name in ("thingsCanYouSee", "shapesCanYouSee", "canYouSee",
                 "whatDoYouWantToPlay", "colorsOrShapes"):
        want(name, "question")
    # "zintara" is said zin-TAH-rah: the stress on the open "ah" of the second
    # syllable, as the voice's lexicon holds it.
    if "zintara" not in rows.get("ifYouZintara", {}).get("text", "").lower():
        faults.append("ifYouZintara: the tagline does not say zintara")
    r = subprocess.run([sys.executable, "-B", SYNTH, "--lookup", "zintara"],
                       capture_output=True, text=True)
    if not re.search(r"\(\(z ih n\) 0\) \(\(t aa\) 1\) \(\(r ax\) 0\)", r.stdout):
        faults.append(f"zintara is pronounced {r.stdout.strip() or r.stderr.strip()!r}, "
                      "not zin-TAH-rah")
    return faults


# The tune at the end of a line, in semitones over its last 150 ms of voice
# (pitch.end_move). Questions rise; a word in mid-sentence carries on.
QUESTION_RISE_ST = 2.0        # the median question ends at least this far up
QUESTIONS_RISING = 0.8        # and this share of the questions end rising
MID_SENTENCE_MEDIAN_ST = 0.0  # the median mid-sentence word does not fall


def end_move_of(path):
    return pitch.end_move(pitch.analyse(pitch.decode(path)))


def check_delivery(audio_dir):
    rows = read_table(TABLE)
    takes = {}
    for name, row in rows.items():
        takes.setdefault(row["take"], []).append(name)
    with concurrent.futures.ProcessPoolExecutor(max_workers=4) as pool:
        moves = dict(zip(rows, pool.map(end_move_of, [os.path.join(audio_dir, n + ".mp3")
                                                      for n in rows])))
    faults = []

    def summary(names):
        # a line with too little voice to measure counts as not rising
        found = sorted(moves[n] if moves[n] is not None else -99.0 for n in names)
        return found, (found[len(found) // 2] if found else -99.0)

    questions, q_median = summary(takes.get("question", []))
    rising = sum(m > 0 for m in questions) / max(1, len(questions))
    print(f"questions: median end {q_median:+.1f} st, {rising:.0%} rising")
    if q_median < QUESTION_RISE_ST:
        faults.append(f"the questions end {q_median:+.1f} st in the median, "
                      f"not at least {QUESTION_RISE_ST:+.1f}")
    if rising < QUESTIONS_RISING:
        faults.append(f"only {rising:.0%} of the questions end rising")
    mid, m_median = summary(takes.get("phrase", []) + takes.get("statement", []))
    print(f"mid-sentence words: median end {m_median:+.1f} st, "
          f"{sum(m > 0 for m in mid) / max(1, len(mid)):.0%} rising")
    if m_median < MID_SENTENCE_MEDIAN_ST:
        faults.append(f"the mid-sentence words end {m_median:+.1f} st in the median: they fall")
    return faults


CHECKS = {
    "recordings": (check_recordings, ("ffprobe", "ffmpeg")),
    "table": (check_table, ("festival",)),
    "delivery": (check_delivery, ("sox",)),
}


def main(argv):
    if len(argv) != 3 or argv[1] not in CHECKS:
        sys.stderr.write(__doc__)
        return 2
    check, tools = CHECKS[argv[1]]
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print(f"FAIL {', '.join(missing)} not installed (scripts/setup installs it)")
        return 1
    faults = check(argv[2])
    for fault in faults:
        print("FAIL", fault)
    print(f"voice {argv[1]}: {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
