#!/usr/bin/env python3
"""Puts every card picture on its card tile, in a labelled grid, with one large
picture on the game's background below, into one PNG for looking the set over.

    contact_sheet.py --manifest M --resources R --large Images/x.png --output OUT

The sheet is an SVG with the built @2x pictures inlined, rendered by
rsvg-convert. Cards are drawn the way the game draws them: the picture at
1/1.15 of its size, centred on the 75-unit card (moved by the few offsets the
item records give), over the card background.
"""
import argparse
import base64
import os
import re
import subprocess
import sys
from xml.sax.saxutils import escape

PX = 2                 # pixels per content unit on the sheet (the @2x pictures)
CARD = 75              # card tile, units
CARD_SCALER = 1.15     # the game draws a card picture at its size / 1.15
COLUMNS = 10
CELL_W, CELL_H = 80, 96  # units per grid cell: the tile and its label
MARGIN, TITLE_H = 10, 26
SCREEN_W, SCREEN_H = 512, 384   # the part of the background every screen shows
TEXT = "#563d2d"

# Card pictures the item records move off the card centre, in units.
CARD_OFFSETS = {
    "pinkShoeSmall.png": (-1, 0), "pinkCandySmall.png": (1, -0.5),
    "blueBirdSmall.png": (0, 6), "orangeBallSmall.png": (-1.25, -20.75),
}
# Where the large pictures stand on the screen (most stand at 380, 192).
LARGE_PLACES = {
    "pinkPig.png": (364, 192), "blueBird.png": (364, 218),
    "orangeBall.png": (380, 88), "purpleBalloon.png": (412, 192),
}


def read_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.lstrip().startswith("#") or len(fields) != 5:
                continue
            try:
                rows.append((fields[0], float(fields[1]), float(fields[2]), fields[4]))
            except ValueError:
                continue
    return rows


def inline(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")


def density2(resources, file):
    """The @2x file if built, else the plain one, else None."""
    for name in (file[:-4] + "@2x.png", file):
        path = os.path.join(resources, name)
        if os.path.exists(path):
            return path
    return None


def item_word(file):
    m = re.match(r"^(?:.*/)?[a-z]+([A-Z][A-Za-z]*?)(?:Small)?\.png$", file)
    return m.group(1).upper() if m else os.path.basename(file)


def image(href, x, y, w, h):
    return (f'<image x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" '
            f'preserveAspectRatio="none" xlink:href="{href}"/>')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--large", required=True)
    ap.add_argument("--output", required=True)
    args = ap.parse_args()

    rows = read_manifest(args.manifest)
    cards = [r for r in rows if r[3] == "item-card"]
    sizes = {r[0]: (r[1], r[2]) for r in rows}
    card_bg = density2(args.resources, "Images/UI/cardBG.png")
    background = density2(args.resources, "Images/UI/bgWide.png")

    grid_rows = (len(cards) + COLUMNS - 1) // COLUMNS
    grid_top = MARGIN + TITLE_H
    screen_top = grid_top + grid_rows * CELL_H + TITLE_H
    width = 2 * MARGIN + COLUMNS * CELL_W
    height = screen_top + SCREEN_H + MARGIN
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           f'width="{width * PX}" height="{height * PX}" viewBox="0 0 {width} {height}">',
           f'<rect width="{width}" height="{height}" fill="#fdf8ee"/>',
           f'<g font-family="DejaVu Sans" fill="{TEXT}">',
           f'<text x="{MARGIN}" y="{MARGIN + 16}" font-size="15" font-weight="bold">'
           f'Card pictures ({len(cards)})</text>']

    # Cards and their labels; the labels go on last so an overhanging picture
    # (the ball) cannot hide one.
    labels = []
    for n, (file, w, h, _) in enumerate(cards, 1):
        col, row = (n - 1) % COLUMNS, (n - 1) // COLUMNS
        cx = MARGIN + col * CELL_W + CELL_W / 2
        cy = grid_top + row * CELL_H + CARD / 2 + 2
        if card_bg:
            out.append(image(inline(card_bg), cx - CARD / 2, cy - CARD / 2, CARD, CARD))
        pic = density2(args.resources, file)
        if pic:
            dx, dy = CARD_OFFSETS.get(os.path.basename(file), (0, 0))
            dw, dh = w / CARD_SCALER, h / CARD_SCALER
            out.append(image(inline(pic), cx + dx - dw / 2, cy + dy - dh / 2, dw, dh))
        else:
            out.append(f'<text x="{cx}" y="{cy + 10}" font-size="30" text-anchor="middle" '
                       f'fill="#d03030">?</text>')
        colour = "" if pic else ' fill="#d03030"'
        labels.append(f'<text x="{cx}" y="{cy + CARD / 2 + 13}" font-size="9.5" text-anchor="middle"'
                      f'{colour}>{n} {escape(item_word(file))}</text>')
    out += labels

    # One large picture where the game shows it, on the part of the background
    # every screen shows.
    name = os.path.basename(args.large)
    out.append(f'<text x="{MARGIN}" y="{screen_top - 8}" font-size="15" font-weight="bold">'
               f'Large picture {escape(args.large)} on the screen</text>')
    left = (width - SCREEN_W) / 2
    out.append(f'<svg x="{left}" y="{screen_top}" width="{SCREEN_W}" height="{SCREEN_H}" '
               f'viewBox="0 0 {SCREEN_W} {SCREEN_H}" overflow="hidden">')
    if background:
        out.append(image(inline(background), -(900 - SCREEN_W) / 2, 0, 900, 384))
    large = density2(args.resources, args.large)
    if large and args.large in sizes:
        w, h = sizes[args.large]
        x, y = LARGE_PLACES.get(name, (380, 192))
        out.append(image(inline(large), x - w / 2, y - h / 2, w, h))
    out.append(f'<text x="140" y="160" font-size="40" text-anchor="middle" font-weight="bold">'
               f'{escape(item_word(args.large))}</text>')
    out.append('</svg>')
    out.append(f'<rect x="{left}" y="{screen_top}" width="{SCREEN_W}" height="{SCREEN_H}" '
               f'fill="none" stroke="{TEXT}" stroke-width="1"/>')
    out.append('</g></svg>')

    tmp = args.output + ".tmp"
    result = subprocess.run(["rsvg-convert", "--format", "png", "--output", tmp],
                            input="\n".join(out).encode("utf-8"), stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.exit("contact_sheet: rsvg-convert failed:\n" + result.stderr.decode(errors="replace"))
    os.replace(tmp, args.output)
    print(f"contact sheet: {args.output} ({len(cards)} cards)")


if __name__ == "__main__":
    main()
