#!/usr/bin/env python3
"""How clearly the voice speaks, as an off-the-shelf recogniser hears it.

    clarity.py AUDIO_DIR [--runs N] [--min-words PCT] [--max-wer PCT] [--verbose]

A child who cannot read learns each word from the voice, so a change to the
voice must not make it harder to understand. pocketsphinx with its US English
model listens to every recording at 16 kHz with its default front end:

- each single-word line (an item, a code word in either take, an opener, a
  count, "is", "are", "Colors!") against the closed set of the game's own
  words: the line passes when the recogniser picks its word;
- each line of several words against the general US English language model:
  the word error rate over all of them.

The front end carries its noise and cepstral-mean estimates from one
recording to the next, so its answers depend on the order it hears the
lines in. The check therefore runs several passes, each in its own seeded
order and in parallel, and averages them.

The words each file must say are listed here, on their own, so that the check
does not trust the table the voice is made from.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_voice  # noqa: E402  (the file lists and take names)

MODEL_DIR = "/usr/share/pocketsphinx/model/en-us"
HMM = os.path.join(MODEL_DIR, "en-us")
LM = os.path.join(MODEL_DIR, "en-us.lm.bin")
DICT = os.path.join(MODEL_DIR, "cmudict-en-us.dict")
# Words of the game that the stock dictionary lacks.
EXTRA_PRONUNCIATIONS = {
    "wenna": "W EH N AH",
    "zintara": "Z IH N T AA R AH",
    "octagons": "AA K T AH G AA N Z",
}

MIN_WORD_ACCURACY = 80.0   # per cent of single-word lines recognised
MAX_SENTENCE_WER = 30.0    # per cent word error over the multi-word lines
RUNS = 3

NUMBER_WORDS = {
    "twentyOne": "twenty one", "twentyTwo": "twenty two", "twentyThree": "twenty three",
    "twentyFour": "twenty four", "twentyFive": "twenty five", "twentySix": "twenty six",
    "twentySeven": "twenty seven", "twentyNine": "twenty nine",
}
SENTENCES = {
    "isA": "is a", "isAn": "is an",
    "ifYouZintara": "if you zintara",
    "whatOther": "what other",
    "thingsCanYouSee": "things can you see",
    "shapesCanYouSee": "shapes can you see",
    "canYouSee": "can you see",
    "whenISay": "when i say a color",
    "whenISayAShape": "when i say a shape",
    "touchAsMany": "touch as many as you can",
    "pickAsMany": "pick as many as you can",
    "youTouched": "you touched", "youPicked": "you picked",
    "correctColors": "correct colors", "correctShapes": "correct shapes",
    "goodJob": "good job",
    "whatDoYouWantToPlay": "what do you want to play",
    "colorsOrShapes": "colors or shapes",
}


def single_words():
    """File name -> the word (or count) it says."""
    words = {"this": "this", "these": "these", "sillySnake": "silly",
             "wennaMonster": "wenna", "is": "is", "are": "are",
             "colors": "colors", "shapes": "shapes"}
    for item in test_voice.ITEMS:
        words[item] = item
    for code in test_voice.CODES:
        words[test_voice.statement_file(code)] = code
        plural = code in test_voice.PLURAL_QUESTIONS
        words[test_voice.question_file(code)] = code + "s" if plural else code
    for name in test_voice.NUMBERS:
        words[name] = NUMBER_WORDS.get(name, name)
    return words


def write_dictionary(path, words):
    """The stock pronunciations of the given words (all of them when words is
    None), plus the game's own."""
    with open(DICT, encoding="utf-8") as src, open(path, "w", encoding="utf-8") as out:
        for line in src:
            head = line.split(" ", 1)[0]
            base = head.split("(", 1)[0]
            if words is None or base in words:
                if base not in EXTRA_PRONUNCIATIONS:
                    out.write(line)
        for word, phones in EXTRA_PRONUNCIATIONS.items():
            out.write(f"{word} {phones}\n")


def write_grammar(path, phrases):
    alternatives = " | ".join(sorted(phrases))
    with open(path, "w", encoding="utf-8") as f:
        f.write("#JSGF V1.0;\ngrammar words;\n")
        f.write(f"public <word> = {alternatives};\n")


def to_16k(src, dst):
    r = subprocess.run(["sox", "-V1", src, "-t", "raw", "-r", "16000", "-e", "signed",
                        "-b", "16", "-c", "1", "-L", dst], capture_output=True)
    if r.returncode != 0:
        raise RuntimeError(f"{src}: {r.stderr.decode(errors='replace').strip()}")


def decode(work, names, order_seed, search_args, tag):
    """One pass of pocketsphinx_batch over the files, in a seeded order.
    Returns file name -> recognised words."""
    order = list(names)
    random.Random(order_seed).shuffle(order)
    ctl = os.path.join(work, f"{tag}.ctl")
    hyp = os.path.join(work, f"{tag}.hyp")
    with open(ctl, "w", encoding="utf-8") as f:
        f.write("".join(f"{n}\n" for n in order))
    cmd = ["pocketsphinx_batch", "-hmm", HMM, "-adcin", "yes", "-cepdir", work,
           "-cepext", ".raw", "-ctl", ctl, "-hyp", hyp,
           "-logfn", os.path.join(work, f"{tag}.log")] + search_args
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"pocketsphinx_batch failed ({r.returncode}); see {tag}.log")
    heard = {}
    with open(hyp, encoding="utf-8") as f:
        for line in f:
            # "words words (name score)"
            text, _, rest = line.rstrip("\n").rpartition(" (")
            name = rest.split(" ", 1)[0]
            heard[name] = " ".join(w for w in text.split() if not w.startswith(("<", "[")))
    return heard


def edit_distance(ref, hyp):
    row = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        prev, row[0] = row[0], i
        for j, h in enumerate(hyp, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (r != h))
    return row[-1]


def measure(audio_dir, runs, verbose=False):
    words = single_words()
    missing = [n for n in list(words) + list(SENTENCES)
               if not os.path.isfile(os.path.join(audio_dir, n + ".mp3"))]
    if missing:
        raise RuntimeError("missing recordings: " + ", ".join(sorted(missing)))
    with tempfile.TemporaryDirectory(prefix="voice-clarity-") as work:
        vocabulary = {w for phrase in words.values() for w in phrase.split()}
        write_dictionary(os.path.join(work, "words.dict"), vocabulary)
        write_grammar(os.path.join(work, "words.gram"), set(words.values()))
        write_dictionary(os.path.join(work, "all.dict"), None)
        names = list(words) + list(SENTENCES)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            # Each pass decodes the recordings afresh: sox dithers as it
            # converts, so no two passes hear quite the same noise floor.
            for run in range(runs):
                os.mkdir(os.path.join(work, f"p{run}"))
            list(pool.map(lambda job: to_16k(os.path.join(audio_dir, job[1] + ".mp3"),
                                             os.path.join(work, f"p{job[0]}", job[1] + ".raw")),
                          [(run, n) for run in range(runs) for n in names]))
            word_args = ["-jsgf", os.path.join(work, "words.gram"),
                         "-dict", os.path.join(work, "words.dict")]
            sentence_args = ["-lm", LM, "-dict", os.path.join(work, "all.dict")]
            jobs = []
            for run in range(runs):
                pass_dir = os.path.join(work, f"p{run}")
                jobs.append(pool.submit(decode, pass_dir, words, 1000 + run, word_args, "w"))
                jobs.append(pool.submit(decode, pass_dir, SENTENCES, 2000 + run, sentence_args,
                                        "s"))
            results = [j.result() for j in jobs]
    accuracies, wers, misses = [], [], {}
    for run in range(runs):
        heard_words, heard_sentences = results[2 * run], results[2 * run + 1]
        right = 0
        for name, word in words.items():
            got = heard_words.get(name, "")
            if got == word:
                right += 1
            else:
                misses.setdefault(name, []).append(got or "-")
        accuracies.append(100.0 * right / len(words))
        errors = total = 0
        for name, sentence in SENTENCES.items():
            ref, hyp = sentence.split(), heard_sentences.get(name, "").split()
            errors += edit_distance(ref, hyp)
            total += len(ref)
            if verbose and ref != hyp:
                print(f"  pass {run + 1}: {name}: heard {' '.join(hyp) or '-'!r}")
        wers.append(100.0 * errors / total)
    if verbose:
        for name in sorted(misses):
            print(f"  {name} ({words[name]}): heard {', '.join(misses[name])}")
    return accuracies, wers


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("audio_dir")
    p.add_argument("--runs", type=int, default=RUNS)
    p.add_argument("--min-words", type=float, default=MIN_WORD_ACCURACY)
    p.add_argument("--max-wer", type=float, default=MAX_SENTENCE_WER)
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args(argv[1:])
    missing = [t for t in ("pocketsphinx_batch", "sox") if shutil.which(t) is None]
    if missing or not os.path.isfile(os.path.join(HMM, "mdef")):
        print(f"FAIL {', '.join(missing) or 'the US English model'} not installed "
              "(scripts/setup installs pocketsphinx and pocketsphinx-en-us)")
        return 1
    try:
        accuracies, wers = measure(args.audio_dir, args.runs, args.verbose)
    except RuntimeError as e:
        print("FAIL", e)
        return 1
    accuracy = sum(accuracies) / len(accuracies)
    wer = sum(wers) / len(wers)
    print("single words recognised: " + ", ".join(f"{a:.1f} %" for a in accuracies)
          + f"; mean {accuracy:.1f} % (at least {args.min_words:.0f} %)")
    print("sentence word error rate: " + ", ".join(f"{w:.1f} %" for w in wers)
          + f"; mean {wer:.1f} % (below {args.max_wer:.0f} %)")
    faults = []
    if accuracy < args.min_words:
        faults.append(f"only {accuracy:.1f} % of the single words were recognised")
    if wer >= args.max_wer:
        faults.append(f"the sentences' word error rate is {wer:.1f} %")
    for fault in faults:
        print("FAIL", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
