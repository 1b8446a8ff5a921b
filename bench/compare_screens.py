#!/usr/bin/env python3
"""Compares what two builds of the game show, pixel by pixel, on every screen: the title, the
select screen, a question's sentence, the deal, the dealt cards, a found card, the whack grid,
the tally, the balloons, the parental gate, the parents' menu and both start-up windows (the
rate window and the promotion window), at each screen size asked for.

The roads are played in engine time by build/bench/zintara_plan; each executable replays them
headless with the same input script and takes a screenshot at each marked moment (headless
screenshots are drawn whole by the software renderer). Exit status 0 when every screenshot is
the same, 1 otherwise.

usage: bench/compare_screens.py --before EXE --after EXE [--build DIR] [--screen WxH]...
                                [--out DIR]
"""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The moments of each road that are screens, by the name of their mark (the first of a name).
ROADS = {
    "game": ["titleScreen", "selectScreen", "sentence", "deal", "dealt", "found", "whackGrid", "tally", "balloons"],
    "parents": ["gate", "parentsMenu"],
    "rate": ["startWindow"],
    "promo": ["startWindow"],
}


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    w, h, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB/RGBA non-interlaced PNGs are read")
    bpp = 4 if color == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line) if bpp == 4 else bytes(
            v for i in range(0, stride, 3) for v in (line[i], line[i + 1], line[i + 2], 255)))
        prev = line
    return w, h, rows


def compare(a, b):
    """None when the two PNGs are the same picture; else a description of the difference."""
    (wa, ha, ra), (wb, hb, rb) = read_png(a), read_png(b)
    if (wa, ha) != (wb, hb):
        return f"sizes differ: {wa}x{ha} and {wb}x{hb}"
    differing, largest, first = 0, 0, None
    for y, (x_row, y_row) in enumerate(zip(ra, rb)):
        if x_row == y_row:
            continue
        for x in range(wa):
            p, q = x_row[4 * x:4 * x + 4], y_row[4 * x:4 * x + 4]
            if p != q:
                differing += 1
                largest = max(largest, max(abs(i - j) for i, j in zip(p, q)))
                first = first or (x, y)
    if not differing:
        return None
    return f"{differing} pixels differ (first at {first}, at most by {largest} in a channel)"


def screenshots(exe, build, plan_dir, plan, names, out_dir, tag):
    """Replays a road headless and saves the screenshots; returns {name: file}."""
    docs = tempfile.mkdtemp(prefix="docs-", dir=out_dir)
    shutil.copy(os.path.join(plan_dir, "savedData.txt"), os.path.join(docs, "savedData.txt"))
    moments = {}
    for m in plan["marks"]:
        if m["name"] in names and m["name"] not in moments:
            moments[m["name"]] = m["from"]
    shots, files = [], {}
    for name, ms in moments.items():
        files[name] = os.path.join(out_dir, f"{plan['road']}-{name}-{plan['screen']}-{tag}.png")
        shots += ["--screenshot", f"{ms:.3f}:{files[name]}"]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([exe, "--headless", "--resources", os.path.join(build, "resources"), "--documents", docs,
                    "--promo-server", plan["promoServer"], "--epoch", str(plan["epoch"]), "--screen", plan["screen"],
                    "--run-ms", str(plan["runMs"]), "--script", os.path.join(plan_dir, "script.txt"), *shots],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--before", required=True, help="the executable before the change")
    ap.add_argument("--after", required=True, help="the executable after it")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--screen", action="append", default=[], help="screen sizes (default 1280x720 and 1024x768)")
    ap.add_argument("--out", help="keep the screenshots here")
    args = ap.parse_args()
    out = args.out or tempfile.mkdtemp(prefix="zintara-screens-")
    os.makedirs(out, exist_ok=True)
    failures = total = 0
    for screen in args.screen or ["1280x720", "1024x768"]:
        for road, names in ROADS.items():
            plan_dir = os.path.join(out, f"plan-{road}-{screen}")
            subprocess.run([os.path.join(args.build, "bench", "zintara_plan"), "--road", road, "--out", plan_dir,
                            "--screen", screen, "--resources", os.path.join(args.build, "resources")], check=True)
            with open(os.path.join(plan_dir, "plan.json")) as f:
                plan = json.load(f)
            before = screenshots(args.before, args.build, plan_dir, plan, names, out, "before")
            after = screenshots(args.after, args.build, plan_dir, plan, names, out, "after")
            for name in names:
                if name not in before:
                    print(f"{screen} {road:8} {name:13} not on this road", file=sys.stderr)
                    continue
                total += 1
                a, b = before[name], after[name]
                if not (os.path.exists(a) and os.path.exists(b)):
                    verdict = "no screenshot"
                else:
                    verdict = compare(a, b)
                failures += verdict is not None
                print(f"{screen} {road:8} {name:13} {verdict or 'the same'}")
    print(f"{total - failures} of {total} screens the same" + (f" (screenshots in {out})" if failures else ""))
    if not args.out and not failures:
        shutil.rmtree(out, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
