#!/usr/bin/env python3
"""Renders one SVG drawing into one PNG of the game.

    render.py SVG OUT WIDTH HEIGHT SCALE DEPFILE

WIDTH and HEIGHT are the picture's size in content units (they may have a
fraction, e.g. 74.5); the PNG gets round(WIDTH * SCALE) by round(HEIGHT * SCALE)
pixels, halves rounding up. The drawing is stretched to exactly that box, so an
SVG should have the aspect ratio of the pictures made from it.

DEPFILE receives the Makefile-style list of every file the drawing pulls in
(other SVGs through <use>, bitmaps through <image>, followed recursively), so
the build re-renders a picture when any of them changes.
"""
import os
import re
import subprocess
import sys
from decimal import Decimal, ROUND_HALF_UP
from urllib.parse import unquote

# href="..." or xlink:href="..." on any element; the part before '#' names a file.
HREF = re.compile(r'''(?:xlink:)?href\s*=\s*(["'])(.*?)\1''', re.S)


def pixels(units, scale):
    return int((Decimal(units) * Decimal(scale)).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def included_files(svg, seen=None):
    """Local files an SVG refers to, followed through included SVGs."""
    seen = set() if seen is None else seen
    try:
        text = open(svg, encoding="utf-8", errors="replace").read()
    except OSError:
        return seen
    base = os.path.dirname(os.path.abspath(svg))
    for _, ref in HREF.findall(text):
        ref = ref.strip()
        if ref.startswith("file://"):
            ref = ref[len("file://"):]
        elif not ref or ref.startswith("#") or re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", ref):
            continue  # a fragment of this file, data: or a remote address
        path = os.path.normpath(os.path.join(base, unquote(ref.split("#", 1)[0])))
        if path not in seen and os.path.isfile(path):
            seen.add(path)
            if path.endswith(".svg"):
                included_files(path, seen)
    return seen


def depfile_escape(path):
    return path.replace("\\", "\\\\").replace(" ", "\\ ").replace("#", "\\#").replace("$", "$$")


def main(argv):
    if len(argv) != 7:
        sys.exit(__doc__)
    svg, out, width, height, scale, depfile = argv[1:]
    w, h = pixels(width, scale), pixels(height, scale)
    if w < 1 or h < 1:
        sys.exit(f"render: {out}: size {width} x {height} at {scale}x gives no pixels")

    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    tmp = out + ".tmp"
    result = subprocess.run(
        ["rsvg-convert", "--width", str(w), "--height", str(h), "--format", "png",
         "--output", tmp, svg],
        stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        if os.path.exists(tmp):
            os.remove(tmp)
        sys.exit(f"render: rsvg-convert failed on {svg}:\n{result.stderr}")
    os.replace(tmp, out)

    os.makedirs(os.path.dirname(depfile) or ".", exist_ok=True)
    deps = [os.path.abspath(svg)] + sorted(included_files(svg))
    with open(depfile, "w", encoding="utf-8") as f:
        f.write(depfile_escape(os.path.abspath(out)) + ": "
                + " ".join(depfile_escape(d) for d in deps) + "\n")


if __name__ == "__main__":
    main(sys.argv)
