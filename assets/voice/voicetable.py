#!/usr/bin/env python3
"""Reads lines.tsv, the table of every spoken line, and checks it.

As a program (run by CMake when it configures):

    voicetable.py lines.tsv NAMES_FILE

checks the table and writes the names of its lines, one a line, to
NAMES_FILE (only when they changed), so that the build knows the recordings
it makes.
"""
import os
import re
import sys

COLUMNS = ["name", "text", "take", "window", "rate"]
TAKES = ("phrase", "statement", "question", "exclaim")
NAME = re.compile(r"[a-z][A-Za-z0-9]*$")
MIN_RATE, MAX_RATE = 0.7, 1.6   # slower or faster than this stops sounding natural


class TableError(Exception):
    pass


def parse_row(line, where="row"):
    fields = [f.strip() for f in line.rstrip("\n").split("\t")]
    if not 4 <= len(fields) <= len(COLUMNS):
        raise TableError(f"{where}: expected 4 to {len(COLUMNS)} tab-separated fields: {line!r}")
    fields += [""] * (len(COLUMNS) - len(fields))
    row = dict(zip(COLUMNS, fields))
    name = row["name"]
    if not NAME.match(name):
        raise TableError(f"{where}: bad file name {name!r}")
    if not row["text"]:
        raise TableError(f"{where}: {name} has no text")
    bad = sorted(set(row["text"]) & set(';"\\[]<>'))
    if bad:
        raise TableError(f"{where}: {name}: the text may not hold {' '.join(bad)}")
    if row["take"] not in TAKES:
        raise TableError(f"{where}: {name}: take must be one of {', '.join(TAKES)}")
    try:
        window = float(row["window"])
    except ValueError:
        window = 0.0
    if not 0.2 <= window <= 10:
        raise TableError(f"{where}: {name}: window {row['window']!r} is not a length in seconds")
    if row["rate"]:
        try:
            rate = float(row["rate"])
        except ValueError:
            rate = 0.0
        if not MIN_RATE <= rate <= MAX_RATE:
            raise TableError(f"{where}: {name}: rate must be a speed {MIN_RATE}..{MAX_RATE} "
                             "(1 is the voice's own)")
    return row


def read_table(path):
    """The rows of the table in order; comments (#) and blank lines skipped."""
    rows, seen = [], set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            row = parse_row(line, f"{os.path.basename(path)}:{number}")
            if row["name"] in seen:
                raise TableError(f"{path}:{number}: {row['name']} appears twice")
            seen.add(row["name"])
            rows.append(row)
    return rows


def row_text(row):
    return "\t".join(row[c] for c in COLUMNS) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: voicetable.py lines.tsv NAMES_FILE\n")
        return 2
    table, names_file = argv[1:]
    try:
        rows = read_table(table)
    except TableError as e:
        sys.stderr.write(f"voice table: {e}\n")
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(names_file)), exist_ok=True)
    write_if_changed(names_file, "".join(row["name"] + "\n" for row in rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
