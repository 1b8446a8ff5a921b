#!/usr/bin/env python3
"""Checks of the built pictures.

    check_pictures.py CHECK MANIFEST RESOURCES

CHECK is one of:
  files     every manifest picture is built at 1x, @2x and @4x, decodes, and
            has the pixel size its content size gives (within one pixel);
  names     every picture the game loads is in the manifest, with the size and
            kind the game expects;
  tinted    pictures the game tints are neutral (white and greys), so the tint
            alone gives their colour;
  backdrops dimmers are black and partly transparent all over;
  items     item pictures have transparent corners (they sit on cards and on
            the background).
"""
import os
import sys
from concurrent.futures import ProcessPoolExecutor
from decimal import Decimal, ROUND_HALF_UP

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png  # noqa: E402

DENSITIES = (1, 2, 4)

# Every picture the game loads from Images/: (file, width, height, kind).
# A size of None is the item artist's choice.
UI = [
    ("UI/logo.png", 471, 178, "ui"),
    ("UI/bgWide.png", 900, 384, "ui"),
    ("UI/playButtonColorLogo.png", 390, 214, "ui"),
    ("UI/playArrow.png", 18, 27, "ui"),
    ("UI/underlineWide.png", 900, 240, "tinted"),
    ("UI/backButton.png", 64, 64, "ui"),
    ("UI/forParentsButton.png", 115, 75, "ui"),
    ("UI/cursorHand.png", 59, 59, "ui"),
    ("UI/cardBG.png", 75, 75, "ui"),
    ("UI/cardCircle.png", 67, 67, "tinted"),
    ("UI/cardX.png", 59, 50, "ui"),
    ("UI/bgCircle.png", 78, 78, "tinted"),
    ("UI/bgStar.png", 78, 78, "tinted"),
    ("UI/bgSquare.png", 78, 78, "tinted"),
    ("UI/bgTriangle.png", 78, 78, "tinted"),
    ("UI/bgHeart.png", 78, 78, "tinted"),
    ("UI/whatDoYouWant.png", 354, 199, "tinted"),
    ("UI/colorsButton.png", 163, 67, "ui"),
    ("UI/shapesButton.png", 163, 67, "ui"),
    ("UI/orImage.png", 27, 17, "ui"),
    ("UI/onButton.png", 74.5, 25, "ui"),
    ("UI/offButton.png", 74.5, 25, "ui"),
    ("UI/goButton.png", 77, 27, "ui"),
    ("UI/optionsLabel.png", 186, 222, "ui"),
    ("UI/stripesWide.png", 900, 90, "ui"),
    ("UI/dimBackdrop.png", 900, 384, "backdrop"),
    ("UI/dimBackdropWide.png", 980, 557.2, "backdrop"),
    ("UI/parentalGateFrame.png", 344, 312, "tinted"),
    ("UI/parentalGateBackground.png", 344, 312, "tinted"),
    ("UI/parentalGateButton.png", 52, 52, "tinted"),
    ("UI/upfrontXButtonX.png", 20, 20, "tinted"),
    ("UI/parentalGateTextbox.png", 224, 52, "ui"),
    ("UI/parentalGateTextboxUnderlines.png", 144, 8, "tinted"),
    ("UI/upfrontButtonFace.png", 304, 84, "tinted"),
    ("UI/promoUpfrontBG.png", 500, 368, "ui"),
    ("UI/promoVideoCover.png", 208, 156, "ui"),
    ("UI/promoBanner.png", 120, 50, "ui"),
    ("balloon.png", 121, 172, "tinted"),
    ("reflection.png", 62, 204, "ui"),
    ("star.png", 32, 32, "tinted"),
]

# The items in game order, four to a colour or shape.
ITEMS = {
    "pink": "Flower Shoe Candy Pig", "blue": "Guitar Crayon Jeans Bird",
    "orange": "Ball Pumpkin Cat Carrot", "green": "Frog Tractor Apple Toothbrush",
    "purple": "Balloon Backpack Hippo Grapes", "red": "Tomato Hat Ladybug Wagon",
    "yellow": "Bus Duck Banana Sun", "brown": "Bear Boot Puppy Coconut",
    "black": "Car Glasses Spider Shirt", "gray": "Bunny Cloud Elephant Sock",
    "square": "Snake Monster Waffle Robot", "circle": "Snake Monster Donut Train",
    "triangle": "Snake Monster Pie Xylophone", "rectangle": "Snake Monster Cake Bus",
    "oval": "Snake Monster Melon Baby", "star": "Snake Monster Cookie Badge",
    "heart": "Snake Monster Lollipop Pillow", "diamond": "Snake Monster Tortilla Gem",
    "pentagon": "Snake Monster Toast Maze", "octagon": "Snake Monster Pizza Puzzle",
}

# Item pictures whose size the game's item records already fix.
FIXED_ITEM_SIZES = {
    "pinkFlowerSmall.png": (59, 59), "pinkShoeSmall.png": (61, 42),
    "pinkCandySmall.png": (54, 59), "blueBirdSmall.png": (58, 51),
    "orangeBallSmall.png": (143, 111), "pinkFlower.png": (231, 231),
    "pinkPig.png": (265, 201), "blueBird.png": (265, 231),
    "orangeBall.png": (606, 468), "purpleBalloon.png": (169, 301),
}


def expected_pictures():
    rows = [("Images/" + f, w, h, k) for f, w, h, k in UI]
    for prefix, words in ITEMS.items():
        for word in words.split():
            for name, kind in ((f"{prefix}{word}Small.png", "item-card"),
                               (f"{prefix}{word}.png", "item-large")):
                w, h = FIXED_ITEM_SIZES.get(name, (None, None))
                rows.append(("Images/" + name, w, h, kind))
    return rows


def read_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 5:
                rows.append((n, None, None, None, None, None))
                continue
            file, w, h, source, kind = fields
            try:
                w, h = Decimal(w), Decimal(h)
            except ArithmeticError:
                w = h = None
            rows.append((n, file, w, h, source, kind))
    return rows


def pixels(units, scale):
    return int((units * scale).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def density_file(file, density):
    return file if density == 1 else f"{file[:-4]}@{density}x.png"


def check_file(job):
    resources, file, w, h = job
    faults = []
    for d in DENSITIES:
        name = density_file(file, d)
        path = os.path.join(resources, name)
        if not os.path.exists(path):
            faults.append(f"{name}: not built")
            continue
        try:
            pic = png.read(path, keep_data=False)
        except (png.PngError, OSError) as e:
            faults.append(f"{name}: {e}")
            continue
        want = (pixels(w, d), pixels(h, d))
        if abs(pic.width - want[0]) > 1 or abs(pic.height - want[1]) > 1:
            faults.append(f"{name}: {pic.width} x {pic.height} pixels, {want[0]} x {want[1]} expected")
    return faults


def neutral_faults(job):
    """Pixels of a tinted picture that carry a colour of their own."""
    resources, file = job
    pic = png.read(os.path.join(resources, file))
    bad, worst = 0, None
    for y, row in enumerate(pic.rows()):
        for x in range(pic.width):
            r, g, b, a = row[4 * x:4 * x + 4]
            if a < 16:
                continue
            # Faint pixels are stored un-premultiplied, so allow their rounding.
            if max(r, g, b) - min(r, g, b) > 2 + 255 // a:
                bad += 1
                worst = worst or (x, y, (r, g, b, a))
    if bad:
        return [f"{file}: {bad} coloured pixel(s), first at {worst[:2]}: RGBA {worst[2]}"]
    return []


def backdrop_faults(job):
    resources, file = job
    pic = png.read(os.path.join(resources, file))
    alphas = set()
    for row in pic.rows():
        alphas.update(row[3::4])
        if max(max(row[0::4]), max(row[1::4]), max(row[2::4])) > 8:
            return [f"{file}: not black"]
    lo, hi = min(alphas), max(alphas)
    # Faded in to full alpha, it must still let the screen show through.
    if lo < 0.4 * 255 or hi > 0.85 * 255:
        return [f"{file}: opacity from {lo / 255:.2f} to {hi / 255:.2f}, 0.40 to 0.85 expected"]
    return []


def corner_faults(job):
    resources, file = job
    pic = png.read(os.path.join(resources, file))
    w, h = pic.width - 1, pic.height - 1
    opaque = [(x, y) for x, y in ((0, 0), (w, 0), (0, h), (w, h)) if pic.pixel(x, y)[3] > 8]
    return [f"{file}: corner(s) {opaque} not transparent"] if opaque else []


def run(check, jobs):
    with ProcessPoolExecutor() as pool:
        return [f for faults in pool.map(check, jobs, chunksize=4) for f in faults]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    check, manifest, resources = argv[1:]
    rows = read_manifest(manifest)
    good = [r for r in rows if r[1] and r[2] is not None]
    faults = [f"manifest.tsv:{r[0]}: malformed row" for r in rows if r not in good]

    if check == "files":
        faults += run(check_file, [(resources, r[1], r[2], r[3]) for r in good])
    elif check == "names":
        listed = {r[1]: r for r in good}
        for file, w, h, kind in expected_pictures():
            row = listed.get(file)
            if row is None:
                faults.append(f"{file}: not in the manifest")
                continue
            if row[5] != kind:
                faults.append(f"{file}: kind {row[5]}, {kind} expected")
            if w is not None and (row[2], row[3]) != (Decimal(str(w)), Decimal(str(h))):
                faults.append(f"{file}: size {row[2]} x {row[3]}, {w} x {h} expected")
    elif check in ("tinted", "backdrops", "items"):
        kinds, fn = {"tinted": (("tinted",), neutral_faults),
                     "backdrops": (("backdrop",), backdrop_faults),
                     "items": (("item-card", "item-large"), corner_faults)}[check]
        jobs = []
        for r in good:
            if r[5] in kinds:
                if os.path.exists(os.path.join(resources, r[1])):
                    jobs.append((resources, r[1]))
                else:
                    faults.append(f"{r[1]}: not built")
        if not jobs:
            faults.append(f"no {'/'.join(kinds)} pictures to check")
        faults += run(fn, jobs)
    else:
        sys.exit(__doc__)

    for f in faults:
        print(f)
    print(f"{check}: {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
