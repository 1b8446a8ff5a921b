#!/usr/bin/env python3
"""Plants single faults in a scratch copy of the game and runs the app and soak tests on each.

Each fault (a "mutant") changes one thing in app/: a transition's duration, easing or value, a
timer's time, a channel, a number in a table, a reset dropped, two statements swapped, a
condition, a flag, a word. The tests should fail for every one that a child or parent could see
or hear. A mutant ends as:
  caught    some test failed, and no test binary crashed or hung;
  survived  every test passed;
  crashed   a test binary died (a signal): the issue wants a failing test, not this;
  hung      a test binary ran past its time (the mutant loops forever; ctest's time-out fails
            it, so it counts as caught);
  invalid   the mutant does not build (nothing to learn).

The committed tree is never touched: the sources are copied to SCRATCH/w1, w2, ... (--workers
copies, brought up to date with the worktree at every run, uncommitted files included), each
built in its own folder on the content already built in ./build/resources, and each mutant is
undone after its run. The copies mutate side by side; every compile, link and test binary takes
its cores from one budget of ZINTARA_JOBS (4 unless set), and the copies share their compiles
through ccache. Results go to SCRATCH/results.jsonl, one line per mutant; a mutant with a result
is not run again unless --again.

  tests/tools/plant.py list [--kind K] [--file SUBSTR] [--hand FILE] [-v]
  tests/tools/plant.py show ID... [--hand FILE]
  tests/tools/plant.py run [--scratch DIR] [--sample N] [--seed S] [--kind K] [--file SUBSTR]
                           [--ids ID,...] [--hand FILE] [--results FILE] [--again] [--e2e]
                           [--workers N] [--build-jobs N]
  tests/tools/plant.py report [--results FILE] [--hand FILE] [--judged FILE] [--all] [-v]

A run with --hand runs the hand-picked plants and, unless --kind/--file/--sample narrow them,
every generated mutant too; `--hand tests/tools/plants.json --kind hand` gives the hand-picked
ones alone (their kinds all start with "hand"; --kind takes a comma list or a prefix).

A hand-picked plant file (--hand) holds a JSON list of {"file", "find", "replace", "kind",
"desc"[, "nth"]}: the nth (from 1) occurrence of `find` in `file` becomes `replace`.
"""

import argparse
import concurrent.futures as cf
import contextlib
import hashlib
import json
import os
import random
import re
import shutil
import queue
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, asdict, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_SCRATCH = Path("/tmp/zintara-plant")
JOBS = int(os.environ.get("ZINTARA_JOBS", "4"))

# Tests that wait on the real clock (a kit server's late answer, the 10 s time-out): run only
# for the files that can reach them.
SLOW_TESTS = ["Kit.LateAnswerAfterTheTimeOutChangesNothing", "Startup/StartTimeline.*"]
SLOW_FILES = ("app/screens/vantle.cpp", "app/start/app.cpp", ".hpp")


@dataclass
class Mutant:
    id: str
    kind: str
    file: str
    line: int  # 1-based, of the first changed character
    start: int  # offset in the file
    old: str
    new: str
    desc: str


# ---------------------------------------------------------------- reading C++ ----

def code_mask(text):
    """The text with comments and string/char literals blanked (same length), and the spans of
    the string literals (start, end) including their quotes."""
    out = list(text)
    strings = []
    i, n = 0, len(text)

    def blank_to(end_mark, skip, extra):
        """Blanks from i to the end mark (kept lines); returns the offset after it."""
        j = text.find(end_mark, i + skip)
        j = n if j < 0 else j + extra
        for k in range(i, j):
            if out[k] != "\n":
                out[k] = " "
        return j

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = blank_to("\n", 0, 0)
        elif text.startswith("/*", i):
            i = blank_to("*/", 2, 2)
        elif text.startswith('R"(', i):
            i = blank_to(')"', 3, 2)
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            if c == '"':
                strings.append((i, j))
            for k in range(i + 1, j - 1):
                out[k] = " "
            i = j
        else:
            i += 1
    return "".join(out), strings


def match_close(code, open_pos):
    """Offset of the bracket closing the one at open_pos."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    stack = []
    for i in range(open_pos, len(code)):
        c = code[i]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")}]":
            if not stack or stack[-1] != c:
                return -1
            stack.pop()
            if not stack:
                return i
    return -1


def split_args(code, open_pos, close_pos):
    """The (start, end) spans of the top-level comma-separated parts inside a bracket pair."""
    parts, depth, start = [], 0, open_pos + 1
    for i in range(open_pos + 1, close_pos):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append((start, i))
            start = i + 1
    parts.append((start, close_pos))
    return parts


NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\d*\.\d+|\d+)(?![\w.])")


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def fmt_number(v, like):
    if "." in like or not float(v).is_integer():
        s = f"{v:.4f}".rstrip("0")
        return s + "0" if s.endswith(".") else s
    return str(int(v))


def changed_number(lit, direction, colour=False):
    """A clearly different value for a literal: durations by 40 % down or up, small counts
    doubled, colours by 20 within 0..255, other numbers by 15 % (at least 1)."""
    v = float(lit)
    if colour:
        nv = v - 20 if v >= 128 else v + 20
    elif direction == "time":
        nv = round(v * 0.6) if v >= 100 else (v * 2 if v > 0 else 100)
    elif direction == "time-up":
        nv = round(v * 1.4) if v >= 100 else (v * 2 if v > 0 else 100)
    else:
        d = max(1, round(abs(v) * 0.15)) if "." not in lit else max(0.1, abs(v) * 0.15)
        nv = v + d
    return fmt_number(nv, lit)


def stable_id(*parts):
    return hashlib.sha1("|".join(map(str, parts)).encode()).hexdigest()[:8]


# ---------------------------------------------------------------- generating ----

TWEEN_CALL = re.compile(r"\.to\(")
TIMER_CALLS = {
    # call name: {argument index: kind}
    "after": {0: "timer"},
    "every": {0: "timer", 1: "timer-count"},
    "cueSound": {0: "timer"},
    "fadeReservedChannel": {0: "channel", 1: "timer"},
    "fade": {0: "channel", 1: "volume", 2: "timer"},
    "stopWithDelay": {0: "timer", 1: "channel"},
    "setVolume": {0: "volume", 1: "channel"},
    "play": {1: "channel", 2: "loops"},
    "playReservedChannel": {1: "channel", 2: "loops"},
    "click": {0: "channel"},
    "startColorMorph": {0: "timer", 1: "morph"},
    "range": {0: "random", 1: "random"},
}
CALL = re.compile(r"\b(" + "|".join(TIMER_CALLS) + r")\(")
EASINGS = ["linear", "inExpo", "outExpo"]
EASING_SWAP = {"outExpo": "linear", "inExpo": "outExpo", "linear": "inExpo"}
COMPARISONS = [(" <= ", " < "), (" >= ", " > "), (" < ", " <= "), (" > ", " >= "), (" == ", " != "),
               (" != ", " == "), (" && ", " || "), (" || ", " && ")]
DECL = re.compile(r"^\s*(const |auto |int |double |bool |std::|engine::|static |constexpr |struct |using |"
                  r"return|case |default:|namespace|template|#|AnswerCard|Balloon|ItemText|Row |Size )")
CONSTANT = r"(false|true|-?\d+(\.\d+)?|\"[^\"]*\"|nullptr|kDefaultRgb)"
RESET = re.compile(r"^\s*(if \([^;]*\) )?[\w.\->\[\]()*:]+ = " + CONSTANT + r";\s*$|\.clear\(\);\s*$|cancel\(|"
                   r"stopBouncing\(\);|removeFrameListener\(|removeSelf\(\);|hideCursorHand\(\);")
SOURCE_DIRS = ["app/content", "app/games", "app/navigation", "app/screens", "app/start"]
SKIP_FILES = {"app/start/config.hpp", "app/start/version.cpp", "app/start/traced.hpp"}
# Headers whose numbers are the game's own (other headers declare only).
HEADER_NUMBERS = {"app/games/channels.hpp", "app/start/globals.hpp"}


def statement_lines(text, code):
    """Lines that hold one whole statement, safe to drop or swap: (index, start, end, text)."""
    lines = code.split("\n")
    real = text.split("\n")
    offsets, pos = [], 0
    for ln in lines:
        offsets.append(pos)
        pos += len(ln) + 1
    out = []
    for i, ln in enumerate(lines):
        s = ln.strip()
        if not s.endswith(";") or DECL.match(ln) or s.startswith(("}", "{", ".", "?", ":", "(")):
            continue
        if ln.count("(") != ln.count(")") or ln.count("{") != ln.count("}") or ln.count("[") != ln.count("]"):
            continue
        if s.startswith(("else", "for ", "while ")):
            continue
        # The line before must end a statement or open a block; a body of an if without braces
        # is not dropped on its own.
        j = i - 1
        while j >= 0 and not lines[j].strip():
            j -= 1
        prev = lines[j].strip() if j >= 0 else ""
        if not (prev.endswith(";") or prev.endswith("{") or prev.endswith("}")):
            continue
        if i + 1 < len(lines) and lines[i + 1].strip().startswith(("else", ".", "?", ":")):
            continue
        out.append((i, offsets[i], offsets[i] + len(ln), real[i]))
    return out


def mutants_of(rel, text):
    code, strings = code_mask(text)
    muts = []
    taken = set()  # literal offsets given a kind already

    def add(kind, start, old, new, desc):
        if old == new:
            return
        muts.append(Mutant(stable_id(rel, start, kind, old, new), kind, rel, line_of(text, start), start, old, new,
                           desc))

    def excerpt(start, end):
        return " ".join(text[start:end].split())[:90]

    is_header = rel.endswith(".hpp")
    if is_header and rel not in HEADER_NUMBERS:
        return muts

    if rel == "app/games/channels.hpp":
        for m in re.finditer(r"inline constexpr int (\w+) = (\d+);", code):
            if m.group(1) == "reserved":
                continue
            v = int(m.group(2))
            nv = v + 1 if v < 31 else v - 1
            add("channel", m.start(2), m.group(2), str(nv), f"ch::{m.group(1)} {v} -> {nv}")
        return muts

    # Transition records: .to(target, {.time = ..., ...}).
    for m in TWEEN_CALL.finditer(code):
        open_paren = m.end() - 1
        close_paren = match_close(code, open_paren)
        if close_paren < 0:
            continue
        brace = code.find("{", open_paren, close_paren)
        if brace < 0 or ".time" not in code[brace:brace + 20]:
            continue
        end = match_close(code, brace)
        # Fields at the record's own level, with their value spans.
        depth, fields, i = 0, [], brace + 1
        while i < end:
            c = code[i]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
            elif depth == 0 and c == ".":
                fm = re.match(r"\.(\w+) = ", code[i:])
                if fm:
                    vstart = i + fm.end()
                    j, d = vstart, 0
                    while j < end:
                        if code[j] in "([{":
                            d += 1
                        elif code[j] in ")]}":
                            d -= 1
                        elif code[j] == "," and d == 0:
                            break
                        j += 1
                    fields.append((fm.group(1), vstart, j))
                    i = j
                    continue
            i += 1
        record = excerpt(m.start(), min(end + 1, m.start() + 120))
        names = [f for f, _, _ in fields]
        for fname, vs, ve in fields:
            if fname == "onComplete":
                continue
            value = code[vs:ve]
            if fname == "easing":
                em = re.search(r"Easing::(\w+)", value)
                if em:
                    new = EASING_SWAP[em.group(1)]
                    add("easing", vs + em.start(1), em.group(1), new, f"{em.group(1)} -> {new} in {record}")
                continue
            for nm in NUMBER.finditer(value):
                pos = vs + nm.start()
                # Not an index ([k - 1]): that reads outside the array, it plants nothing a child sees.
                if code.rfind("[", vs, pos) > code.rfind("]", vs, pos):
                    continue
                taken.add(pos)
                lit = nm.group(1)
                if fname in ("time", "delay"):
                    direction = "time" if int(stable_id(rel, pos), 16) % 2 == 0 else "time-up"
                    add("duration", pos, lit, changed_number(lit, direction), f".{fname} {lit} -> "
                        f"{changed_number(lit, direction)} in {record}")
                else:
                    # An alpha of 2 shows as 1: a fade goes to half instead.
                    new = "0.5" if fname == "alpha" and float(lit) != 0.5 else changed_number(lit, "value")
                    add("tween-value", pos, lit, new, f".{fname} {lit} -> {new} in {record}")
        if "easing" not in names and "time" in names:
            tvs, tve = next((s, e) for f, s, e in fields if f == "time")
            after = "delay" if "delay" in names else "time"
            _, _, ae = next(x for x in fields if x[0] == after)
            add("easing", ae, "", ", .easing = engine::Easing::outExpo",
                f"linear -> outExpo in {record}")

    # Timers, sound cues, fades and channels in calls.
    for m in CALL.finditer(code):
        name = m.group(1)
        open_paren = m.end() - 1
        close_paren = match_close(code, open_paren)
        if close_paren < 0:
            continue
        parts = split_args(code, open_paren, close_paren)
        call = excerpt(m.start(), close_paren + 1)
        for index, kind in TIMER_CALLS[name].items():
            if index >= len(parts):
                continue
            ps, pe = parts[index]
            arg = code[ps:pe]
            for nm in NUMBER.finditer(arg):
                pos = ps + nm.start()
                if pos in taken:
                    continue
                if code.rfind("[", ps, pos) > code.rfind("]", ps, pos):
                    continue
                taken.add(pos)
                lit = nm.group(1)
                if kind == "timer":
                    direction = "time" if int(stable_id(rel, pos), 16) % 2 == 0 else "time-up"
                    new = changed_number(lit, direction)
                    add("timer", pos, lit, new, f"{name} {lit} -> {new}: {call}")
                elif kind == "channel":
                    v = int(lit)
                    new = str(v + 1 if v < 31 else v - 1)
                    add("channel", pos, lit, new, f"channel {lit} -> {new}: {call}")
                elif kind == "random":
                    new = changed_number(lit, "value")
                    add("random", pos, lit, new, f"range {lit} -> {new}: {call}")
                else:
                    new = changed_number(lit, "value")
                    add("number", pos, lit, new, f"{kind} {lit} -> {new}: {call}")
            if kind == "timer":
                sd = re.search(r" - g\.soundDelay", arg)
                if sd:
                    add("timer", ps + sd.start(), sd.group(0), "", f"no soundDelay: {call}")
            if kind == "channel":
                cm = re.search(r"ch::(\w+)", arg)
                if cm:
                    add("channel", ps + cm.start(), "ch::" + cm.group(1), "(ch::" + cm.group(1) + " + 1)",
                        f"channel ch::{cm.group(1)} + 1 at one call: {call}")

    # Every other number: positions, sizes, counts, tables, colours, thresholds.
    for nm in NUMBER.finditer(code):
        pos = nm.start()
        if pos in taken:
            continue
        lit = nm.group(1)
        line_start = code.rfind("\n", 0, pos) + 1
        line_end = code.find("\n", pos)
        ln = code[line_start:line_end]
        if ln.lstrip().startswith("#") or "std::array<" in ln and pos < line_start + ln.find(">"):
            continue
        before = code[max(0, pos - 12):pos]
        if re.search(r"(\[|<|\bk - |\bi - |\bn - |- 1\)|\+ 1\))\s*$", before):
            continue
        # A literal used as an index or a loop bound offset ([k - 1], i <= 6) is counted too.
        colour = bool(re.search(r"Rgb|rgb|\{\s*\d+, \d+, \d+\}|setFillColor", ln)) and float(lit) <= 255 and "/" not in code[pos:pos + 8][:3]
        kind = "table" if re.match(r"^\s*\{", ln) or ln.count("{") >= 2 else "number"
        if colour:
            kind = "colour"
        new = changed_number(lit, "value", colour=colour and float(lit).is_integer())
        add(kind, pos, lit, new, f"{lit} -> {new}: {excerpt(line_start, line_end)}")

    if is_header:
        return muts

    # Conditions.
    for mline in re.finditer(r"[^\n]*", code):
        ln = mline.group(0)
        if not re.search(r"\bif \(|\bwhile \(|\bfor \(| \? |return ", ln):
            continue
        for old, new in COMPARISONS:
            for cm in re.finditer(re.escape(old), ln):
                pos = mline.start() + cm.start()
                if old == " < " and code[pos + 3:pos + 4] == "<":
                    continue
                real = text[mline.start():mline.end()]
                add("condition", pos, old, new, f"'{old.strip()}' -> '{new.strip()}': {' '.join(real.split())[:90]}")

    # Flags passed or set.
    for bm in re.finditer(r"\b(true|false)\b", code):
        ln_start = code.rfind("\n", 0, bm.start()) + 1
        ln = code[ln_start:code.find("\n", bm.start())]
        if RESET.search(ln) and re.search(r"= (true|false);", ln):
            continue  # a reset line: dropped below
        new = "false" if bm.group(1) == "true" else "true"
        add("bool", bm.start(), bm.group(1), new, f"{bm.group(1)} -> {new}: {' '.join(ln.split())[:90]}")

    # Resets and calls dropped; adjacent statements swapped.
    stmts = statement_lines(text, code)
    for idx, (i, s, e, real) in enumerate(stmts):
        kind = "reset" if RESET.search(code[s:e]) else "drop"
        add(kind, s, real + "\n", "", f"drop: {' '.join(real.split())[:100]}")
        if idx + 1 < len(stmts):
            j, s2, e2, real2 = stmts[idx + 1]
            indent = len(real) - len(real.lstrip())
            indent2 = len(real2) - len(real2.lstrip())
            assignment = re.compile(r"^\s*[\w.\->\[\]]+ = [^(]*;\s*$")
            # Two plain assignments (no call) of different values rarely depend on each other.
            both_assign = assignment.match(code[s:e]) and assignment.match(code[s2:e2])
            if j == i + 1 and indent == indent2 and real.strip() != real2.strip() and not both_assign:
                add("order", s, real + "\n" + real2 + "\n", real2 + "\n" + real + "\n",
                    f"swap: {' '.join(real.split())[:50]} <-> {' '.join(real2.split())[:50]}")

    # Words: every string literal, one vowel changed (or an S added).
    swap = {"A": "E", "E": "A", "I": "O", "O": "U", "U": "I", "a": "e", "e": "a", "i": "o", "o": "u", "u": "i"}
    for ss, se in strings:
        lit = text[ss:se]
        body = lit[1:-1]
        if len(body) < 2 or "\\" in body:
            continue
        prefix = text[max(0, ss - 40):ss]
        if text[text.rfind("\n", 0, ss) + 1:ss].lstrip().startswith("#"):
            continue  # an #include: the mutant would not build
        if re.search(r"(print|warn|debug|emit|logAnalyticEvent|showAlert)\([^()]*$", prefix):
            continue
        k = next((i for i, ch in enumerate(body) if ch in swap and i > 0), None)
        newbody = body[:k] + swap[body[k]] + body[k + 1:] if k is not None else body + "S"
        kind = "file" if re.search(r"\.(png|mp3|mp4|txt|ttf)$", body) else "word"
        add(kind, ss, lit, '"' + newbody + '"', f"{lit} -> \"{newbody}\"")
    return muts


def all_mutants(root=ROOT):
    muts = []
    for d in SOURCE_DIRS:
        for p in sorted((root / d).glob("*.[ch]pp")):
            rel = str(p.relative_to(root))
            if rel in SKIP_FILES:
                continue
            muts.extend(mutants_of(rel, p.read_text()))
    # One mutant per place and change.
    seen, out = set(), []
    for m in muts:
        if m.id not in seen:
            seen.add(m.id)
            out.append(m)
    return out


def hand_mutants(path, root=ROOT):
    out = []
    for h in json.loads(Path(path).read_text()):
        text = (root / h["file"]).read_text()
        pos, nth = -1, h.get("nth", 1)
        for _ in range(nth):
            pos = text.find(h["find"], pos + 1)
            if pos < 0:
                break
        if pos < 0:
            print(f"hand plant not found: {h['file']}: {h['find']!r}", file=sys.stderr)
            continue
        out.append(Mutant(stable_id("hand", h["file"], h["find"], h["replace"], nth), h.get("kind", "hand"), h["file"],
                          line_of(text, pos), pos, h["find"], h["replace"], h.get("desc", "")))
    return out


def apply(text, m):
    if text[m.start:m.start + len(m.old)] != m.old:
        raise ValueError(f"{m.id}: the source no longer holds {m.old!r} at {m.file}:{m.line}")
    return text[:m.start] + m.new + text[m.start + len(m.old):]


# ---------------------------------------------------------------- the scratch copies ----

class Cores:
    """The machine's share for this tool: every compile, link and test binary takes cores from
    one budget, so that several workers together never run more than ZINTARA_JOBS at once."""

    def __init__(self, n):
        self.free = n
        self.total = n
        self.cv = threading.Condition()

    @contextlib.contextmanager
    def take(self, n=1):
        n = min(n, self.total)
        with self.cv:
            self.cv.wait_for(lambda: self.free >= n)
            self.free -= n
        try:
            yield n
        finally:
            with self.cv:
                self.free += n
                self.cv.notify_all()


def tracked_files(root=ROOT):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True, capture_output=True).stdout
    files = [f for f in out.decode().split("\0") if f]
    # New files not yet committed (a test being written) come along too.
    extra = subprocess.run(["git", "-C", str(root), "ls-files", "-z", "--others", "--exclude-standard"], check=True,
                           capture_output=True).stdout
    return files + [f for f in extra.decode().split("\0") if f]


def sync_scratch(scratch, copy, root=ROOT):
    """Makes COPY/src the worktree's sources as they are now and configures COPY/build once; all
    copies build on the content already built in ./build, copied once to SCRATCH/resources."""
    src = copy / "src"
    changed = 0
    for f in tracked_files(root):
        a, b = root / f, src / f
        if not a.is_file():
            continue
        if not b.exists() or a.read_bytes() != b.read_bytes():
            b.parent.mkdir(parents=True, exist_ok=True)
            # A fresh time stamp, so that the build sees a file put back after a stopped run.
            shutil.copyfile(a, b)
            changed += 1
    resources = scratch / "resources"
    if not resources.exists():
        built = root / "build" / "resources"
        if not built.is_dir():
            sys.exit("no built content: run ZINTARA_JOBS=4 ./scripts/build first")
        shutil.copytree(built, resources)
    build_dir = copy / "build"
    if not (build_dir / "build.ninja").exists():
        # Without debug information, so that a mutant links quickly; optimised as the suite is.
        subprocess.run(["cmake", "-S", str(src), "-B", str(build_dir), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG",
                        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG", f"-DZINTARA_RESOURCES_FROM={resources}"],
                       check=True, stdout=subprocess.DEVNULL, env=build_env(scratch))
    return changed


def build_env(scratch):
    # Paths under the scratch folder are hashed relative to each build, so the copies share
    # their compiles in ccache (and a file put back after a mutant is a cache hit).
    return dict(os.environ, CCACHE_BASEDIR=str(scratch), CCACHE_NOHASHDIR="1")


def build(scratch, copy, targets, log, cores, jobs):
    with cores.take(jobs) as n:
        r = subprocess.run(["ninja", "-C", str(copy / "build"), f"-j{n}", *targets], capture_output=True, text=True,
                           env=build_env(scratch))
    if r.returncode != 0:
        log.write_text(r.stdout[-20000:] + r.stderr[-5000:])
    return r.returncode == 0


def gtest_run(binary, extra_env, filt, timeout, out_path):
    """Runs one gtest binary; returns (status, failed tests, crashed test)."""
    env = dict(os.environ, **extra_env)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    cmd = [str(binary), f"--gtest_filter={filt}"]
    with open(out_path, "w") as out:
        try:
            p = subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT, env=env, timeout=timeout)
            rc = p.returncode
        except subprocess.TimeoutExpired:
            rc = "timeout"
    text = Path(out_path).read_text(errors="replace")
    failed = sorted(set(re.findall(r"^\[  FAILED  \] ([\w/.]+)(?: \(| ?,|$)", text, re.M)))
    running = None
    for mm in re.finditer(r"^\[ RUN      \] ([\w/.]+)|^\[       OK \] ([\w/.]+)|^\[  FAILED  \] ([\w/.]+)", text, re.M):
        if mm.group(1):
            running = mm.group(1)
        elif running in (mm.group(2), mm.group(3)):
            running = None
    if rc == "timeout":
        return "hung", failed, running or "?"
    if (isinstance(rc, int) and rc < 0) or (rc not in (0, 1) and running):
        return "crashed", failed, running or "?"
    return ("failed" if failed or rc != 0 else "passed"), failed, None


def run_tests(copy, m, work, cores, e2e=False):
    """The app tests (three shards), the soak and, for some files, the tests that wait on the
    real clock, side by side as the cores allow; a binary that crashes runs again without the
    test that crashed."""
    b = copy / "build"
    slow = any(m.file.endswith(s) or m.file == s for s in SLOW_FILES)
    fast_filter = "-" + ":".join(SLOW_TESTS)
    jobs = [("app0", b / "tests/app/app_tests", {"GTEST_TOTAL_SHARDS": "3", "GTEST_SHARD_INDEX": "0"}, fast_filter),
            ("app1", b / "tests/app/app_tests", {"GTEST_TOTAL_SHARDS": "3", "GTEST_SHARD_INDEX": "1"}, fast_filter),
            ("app2", b / "tests/app/app_tests", {"GTEST_TOTAL_SHARDS": "3", "GTEST_SHARD_INDEX": "2"}, fast_filter),
            ("soak", b / "tests/soak/soak_tests", {}, "*")]
    if slow:
        jobs.append(("slow", b / "tests/app/app_tests", {}, ":".join(SLOW_TESTS)))
    if e2e:
        jobs.append(("e2e", b / "tests/e2e/game_e2e_tests", {}, "*"))
        jobs.append(("e2e_runner", b / "tests/e2e/e2e_tests", {}, "*"))
    failed, crashed, hung = [], [], []

    def one(job):
        name, binary, env, filt = job
        excluded, stuck = [], []
        f = []
        for attempt in range(4):
            if not excluded:
                flt = filt
            elif filt.startswith("-"):
                flt = filt + ":" + ":".join(excluded)
            else:
                flt = filt + "-" + ":".join(excluded)
            # A shard takes a few seconds; the tests that wait on the real clock about 20.
            with cores.take(1):
                status, f2, c = gtest_run(binary, env, flt, 120 if name == "slow" else 60,
                                          work / f"{name}.{attempt}.log")
            f += f2
            if status == "hung":
                stuck.append(c)  # not run again: each try would hold a core for the whole time-out
                break
            if status != "crashed":
                break
            excluded.append(c)
        return f, excluded, stuck

    with cf.ThreadPoolExecutor(max_workers=len(jobs)) as ex:
        for f, c, h in ex.map(one, jobs):
            failed += f
            crashed += c
            hung += h
    return sorted(set(failed) - set(crashed) - set(hung)), crashed, hung


def run(args):
    scratch = Path(args.scratch)
    scratch.mkdir(parents=True, exist_ok=True)
    results_path = Path(args.results) if args.results else scratch / "results.jsonl"
    done = {}
    if results_path.exists():
        for line in results_path.read_text().splitlines():
            if line.strip():
                r = json.loads(line)
                done[r["id"]] = r
    cores = Cores(JOBS)
    copies = [scratch / f"w{k}" for k in range(1, args.workers + 1)]
    targets = ["app_tests", "soak_tests"] + (["zintara", "game_e2e_tests", "e2e_tests"] if args.e2e else [])
    for copy in copies:
        n = sync_scratch(scratch, copy)
        print(f"copy {copy}: {n} files brought up to date", flush=True)
        # The first build of a copy uses every core; the later copies mostly hit ccache.
        if not build(scratch, copy, targets, copy / "base-build.log", cores, JOBS):
            sys.exit(f"the unmutated copy does not build: see {copy / 'base-build.log'}")
    muts = select(args, copies[0] / "src")
    if not args.again:
        muts = [m for m in muts if m.id not in done]
    for k, copy in enumerate(copies):
        work = copy / "work"
        work.mkdir(exist_ok=True)
        # Each copy must pass as it is (a stopped run may have left a mutated build behind); the
        # tests that wait on the real clock run on the first only.
        base = run_tests(copy, Mutant("base", "", "app/x.hpp" if k == 0 else "app/x.cpp", 0, 0, "", "", ""), work,
                         cores, args.e2e)
        if any(base):
            sys.exit(f"the unmutated copy {copy} fails: {base}")
    print(f"{len(muts)} mutants to run on {len(copies)} copies, {JOBS} cores in all", flush=True)
    pending = queue.Queue()
    for k, m in enumerate(muts, 1):
        pending.put((k, m))
    lock = threading.Lock()

    def worker(copy):
        work = copy / "work"
        work.mkdir(exist_ok=True)
        src = copy / "src"
        while True:
            try:
                k, m = pending.get_nowait()
            except queue.Empty:
                return
            t0 = time.time()
            path = src / m.file
            original = path.read_text()
            # A header rebuilds many files: it gets two cores to build with.
            jobs = 2 if m.file.endswith(".hpp") else args.build_jobs
            try:
                path.write_text(apply(original, m))
                if not build(scratch, copy, targets, work / "build.log", cores, jobs):
                    status, failed, crashed, hung = "invalid", [], [], []
                else:
                    failed, crashed, hung = run_tests(copy, m, work, cores, args.e2e)
                    status = "crashed" if crashed else "hung" if hung else "caught" if failed else "survived"
            except ValueError as err:
                print(err, file=sys.stderr)
                continue
            finally:
                path.write_text(original)
            r = dict(asdict(m), status=status, failed=failed[:12], nfailed=len(failed), crashed=crashed + hung,
                     seconds=round(time.time() - t0, 1))
            mark = {"caught": ".", "survived": "S", "crashed": "C", "hung": "H", "invalid": "-"}[status]
            with lock:
                with open(results_path, "a") as results:
                    results.write(json.dumps(r) + "\n")
                print(f"[{k}/{len(muts)}] {mark} {m.id} {m.kind:11} {m.file}:{m.line} {m.desc[:110]}"
                      + (f"  {status} in {crashed + hung}" if crashed or hung else ""), flush=True)

    threads = [threading.Thread(target=worker, args=(c,)) for c in copies]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    # Each copy is left as the worktree is; its next build holds the unmutated code again.


def select(args, root):
    muts = all_mutants(root)
    if args.hand:
        muts += hand_mutants(args.hand, root)
    if args.ids:
        wanted = set(args.ids.split(","))
        return [m for m in muts if m.id in wanted]
    if args.kind:
        kinds = args.kind.split(",")
        muts = [m for m in muts if any(m.kind == k or m.kind.startswith(k + "-") for k in kinds)]
    if args.file:
        muts = [m for m in muts if args.file in m.file]
    if args.sample and args.sample < len(muts):
        rng = random.Random(args.seed)
        # Spread over kinds and files: shuffle within each (kind, file), then take in turn.
        groups = {}
        for m in muts:
            groups.setdefault((m.kind, m.file), []).append(m)
        for g in groups.values():
            rng.shuffle(g)
        order = sorted(groups)
        rng.shuffle(order)
        picked = []
        while len(picked) < args.sample:
            for key in order:
                if groups[key] and len(picked) < args.sample:
                    picked.append(groups[key].pop())
        muts = sorted(picked, key=lambda m: (m.file, m.start))
    return muts


def list_cmd(args):
    args.ids = None
    args.sample = None
    muts = select(args, ROOT)
    if args.verbose:
        for m in muts:
            print(f"{m.id} {m.kind:11} {m.file}:{m.line} {m.desc}")
    by = {}
    for m in muts:
        by.setdefault(m.kind, 0)
        by[m.kind] += 1
    print(json.dumps(by, indent=1, sort_keys=True), f"total {len(muts)}")


def show_cmd(args):
    muts = {m.id: m for m in all_mutants(ROOT) + (hand_mutants(args.hand) if args.hand else [])}
    for i in args.ids:
        m = muts.get(i)
        if not m:
            print(f"{i}: no such mutant")
            continue
        text = (ROOT / m.file).read_text()
        new = apply(text, m)
        a, b = text.splitlines(), new.splitlines()
        ctx = range(max(0, m.line - 3), min(len(a), m.line + 3))
        print(f"{m.id} {m.kind} {m.file}:{m.line} {m.desc}")
        import difflib
        for dl in difflib.unified_diff(a, b, m.file, m.file, n=2, lineterm=""):
            print(dl)


def report_cmd(args):
    path = Path(args.results or DEFAULT_SCRATCH / "results.jsonl")
    current = {m.id for m in all_mutants(ROOT)}
    if args.hand:
        current |= {m.id for m in hand_mutants(args.hand)}
    # Survivors judged by hand: {"id": ["eq" | "hole", "why"]}; equivalent ones are no hole.
    judged = json.loads(Path(args.judged).read_text()) if args.judged else {}
    rows = {}
    for line in path.read_text().splitlines():
        if line.strip():
            r = json.loads(line)
            if r["id"] in current or args.all:
                rows[r["id"]] = r  # the latest run of each counts
    states = ["caught", "survived", "equivalent", "crashed", "hung", "invalid"]
    table = {}
    for r in rows.values():
        status = r["status"]
        if status == "survived" and judged.get(r["id"], [""])[0] == "eq":
            status = "equivalent"
        table.setdefault(r["kind"], dict.fromkeys(states, 0))[status] += 1
    print(f"{'kind':15}" + "".join(f"{s:>11}" for s in states))
    tot = dict.fromkeys(states, 0)
    for k in sorted(table):
        for s_ in states:
            tot[s_] += table[k][s_]
        print(f"{k:15}" + "".join(f"{table[k][s_]:11}" for s_ in states))
    print(f"{'all':15}" + "".join(f"{tot[s_]:11}" for s_ in states))
    if args.verbose:
        for r in sorted(rows.values(), key=lambda r: (r["status"], r["file"], r["line"])):
            if r["status"] in ("survived", "crashed"):
                j = judged.get(r["id"])
                if j and j[0] == "eq" and not args.all:
                    continue
                note = f" [{j[0]}: {j[1]}]" if j else ""
                print(f"{r['status']:8} {r['id']} {r['kind']:11} {r['file']}:{r['line']} {r['desc'][:110]}"
                      + (f" [{', '.join(r['crashed'])}]" if r["crashed"] else "") + note)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    for name in ("list", "run"):
        p = sub.add_parser(name)
        p.add_argument("--kind")
        p.add_argument("--file")
        p.add_argument("--hand")
        p.add_argument("-v", "--verbose", action="store_true")
        if name == "run":
            p.add_argument("--scratch", default=str(DEFAULT_SCRATCH))
            p.add_argument("--sample", type=int)
            p.add_argument("--seed", type=int, default=15)
            p.add_argument("--ids")
            p.add_argument("--results")
            p.add_argument("--again", action="store_true", help="run mutants that have a result already")
            p.add_argument("--e2e", action="store_true", help="also the end-to-end tests (links the game)")
            p.add_argument("--workers", type=int, default=3, help="scratch copies mutated at once (default 3)")
            p.add_argument("--build-jobs", type=int, default=1, help="cores for each mutant's build (default 1)")
    p = sub.add_parser("show")
    p.add_argument("ids", nargs="+")
    p.add_argument("--hand")
    p = sub.add_parser("report")
    p.add_argument("--results")
    p.add_argument("--hand")
    p.add_argument("--judged", help="a JSON file of survivors judged by hand")
    p.add_argument("--all", action="store_true", help="also results of mutants no longer generated")
    p.add_argument("-v", "--verbose", action="store_true")
    args = ap.parse_args()
    {"list": list_cmd, "run": run, "show": show_cmd, "report": report_cmd}[args.cmd](args)


if __name__ == "__main__":
    main()
