#!/usr/bin/env python3
"""Reads lines.tsv, the table of every spoken line, and checks it.

As a program (run by CMake when it configures):

    voicetable.py lines.tsv ROW_DIR NAMES_FILE

writes one file per row into ROW_DIR (only where its content changed, so the
build re-makes only the recordings whose row changed), removes row files of
lines no longer in the table, and writes the names, one a line, to NAMES_FILE.
"""
import os
import re
import sys

COLUMNS = ["name", "text", "take", "window", "rate", "pitch"]
TAKES = ("phrase", "statement", "question", "exclaim")
NAME = re.compile(r"[a-z][A-Za-z0-9]*$")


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
    if ";" in row["text"]:
        raise TableError(f"{where}: {name}: no ';' in a text (the build passes rows as lists)")
    if row["take"] not in TAKES:
        raise TableError(f"{where}: {name}: take must be one of {', '.join(TAKES)}")
    try:
        window = float(row["window"])
    except ValueError:
        window = 0.0
    if not 0.2 <= window <= 10:
        raise TableError(f"{where}: {name}: window {row['window']!r} is not a length in seconds")
    for key, lo, hi in (("rate", 80, 450), ("pitch", 0, 99)):
        if row[key] and not (row[key].isdigit() and lo <= int(row[key]) <= hi):
            raise TableError(f"{where}: {name}: {key} must be a whole number {lo}..{hi}")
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
    if len(argv) != 4:
        sys.stderr.write("usage: voicetable.py lines.tsv ROW_DIR NAMES_FILE\n")
        return 2
    table, row_dir, names_file = argv[1:]
    try:
        rows = read_table(table)
    except TableError as e:
        sys.stderr.write(f"voice table: {e}\n")
        return 1
    os.makedirs(row_dir, exist_ok=True)
    wanted = {row["name"] + ".row" for row in rows}
    for stale in set(os.listdir(row_dir)) - wanted:
        os.remove(os.path.join(row_dir, stale))
    for row in rows:
        write_if_changed(os.path.join(row_dir, row["name"] + ".row"), row_text(row))
    write_if_changed(names_file, "".join(row["name"] + "\n" for row in rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
