#!/usr/bin/env python3
"""Checks the two built-in settings files and copies them into the resources.

parentsDefaults.txt is what a first start reads as the saved settings;
vantleDefaults.txt is the promotion kit's built-in settings document, used
until (and whenever) the promotion server cannot be reached. Both are read by
the game without a second chance, so a slip here (a key spelled wrong, a store
missing, a link the app refuses to open) shows up only on a child's first
start: the build refuses to ship them.

  check_defaults.py [--copy-to DIR] [--pictures MANIFEST] parentsDefaults.txt vantleDefaults.txt

--pictures also checks that every banner picture a store names from the
resource folder is one of the game's pictures (listed in the picture
manifest), at the size the option gives it.
"""

import argparse
import json
import math
import os
import re
import shutil
import struct
import sys

STORES = ("Google Play", "iTunes", "Amazon", "Amazon FTV", "Samsung", "Ouya")

# Files the app itself writes into the documents folder: a download must never
# take one of these names.
APP_FILES = {"savedData.txt", "vantleSettings.txt"}
PLAIN_NAME = re.compile(r"[A-Za-z0-9_.@-]{1,100}")


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def is_https(v):
    return (isinstance(v, str) and len(v) <= 2048 and v.startswith("https://")
            and len(v) > len("https://") and not any(ord(c) < 0x20 or ord(c) == 0x7F for c in v)
            and " " not in v)


def is_plain_name(v):
    return (isinstance(v, str) and PLAIN_NAME.fullmatch(v) is not None
            and not v.startswith(".") and v not in APP_FILES)


def check_parents(doc):
    faults = []
    if not isinstance(doc, dict):
        return ["parentsDefaults: not a JSON object"]
    kinds = {
        "enableSounds": ("boolean", lambda v: isinstance(v, bool), True),
        "enableMusic": ("boolean", lambda v: isinstance(v, bool), True),
        "enablePromo": ("boolean", lambda v: isinstance(v, bool), True),
        "appOpenNum": ("number", is_number, True),
        "showPopupAt": ("number", is_number, True),
        "showRateUpfront": ("boolean", lambda v: isinstance(v, bool), False),
        "showPromoUpfront": ("number or boolean", lambda v: isinstance(v, bool) or is_number(v), False),
    }
    for key, (kind, ok, required) in kinds.items():
        if key not in doc:
            if required:
                faults.append(f"parentsDefaults: {key} is missing")
        elif not ok(doc[key]):
            faults.append(f"parentsDefaults: {key} is not a {kind}")
    for key in doc:
        if key not in kinds:
            faults.append(f"parentsDefaults: unknown key {key!r}")
    return faults


def png_size(path):
    """(width, height) of a PNG file, or None when it is not one."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def manifest_sizes(path):
    """The picture manifest as {resource path: (width, height)} in content units."""
    sizes = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(cols) < 3:
                continue
            try:
                sizes[cols[0]] = (float(cols[1]), float(cols[2]))
            except ValueError:
                continue
    return sizes


def check_option(where, opt, pictures):
    if not isinstance(opt, dict):
        return [f"{where}: not an object"]
    faults = []
    if "weighting" in opt and not is_number(opt["weighting"]):
        faults.append(f"{where}: weighting is not a number")
    for key in ("width", "height", "x", "y"):
        if not is_number(opt.get(key)):
            faults.append(f"{where}: {key} is missing or not a number")
    for key in ("width", "height"):
        if is_number(opt.get(key)) and opt[key] <= 0:
            faults.append(f"{where}: {key} is not above 0")
    if not is_plain_name(opt.get("fileName")):
        faults.append(f"{where}: fileName is not a plain file name")
    path = opt.get("path")
    if not isinstance(path, str):
        faults.append(f"{where}: path is missing")
    elif path != "<vantle>" and (path.startswith("/") or ".." in path.split("/")
                                 or (path and not path.endswith("/"))):
        faults.append(f"{where}: path {path!r} is not a folder inside the resources")
    if not is_https(opt.get("promoURL")):
        faults.append(f"{where}: promoURL is not an https link")
    if not isinstance(opt.get("trackingID"), str) or not opt["trackingID"]:
        faults.append(f"{where}: trackingID is missing")
    if pictures is not None and not faults and path != "<vantle>":
        name = path + opt["fileName"]
        size = pictures(name)
        if size is None:
            faults.append(f"{where}: its picture {name} is not one of the game's pictures")
        elif tuple(size) != (opt["width"], opt["height"]):
            faults.append(f"{where}: its picture {name} is {size[0]:g} x {size[1]:g}, "
                          f"the option shows it at {opt['width']} x {opt['height']}")
    return faults


def check_store(name, entry, pictures):
    where = f"vantleDefaults[{name!r}]"
    if not isinstance(entry, dict):
        return [f"{where}: not an object"]
    faults = []
    files = entry.get("files")
    if not isinstance(files, list):
        faults.append(f"{where}: files is not a list")
    else:
        for i, f in enumerate(files):
            if not isinstance(f, dict) or not is_plain_name(f.get("fileName")):
                faults.append(f"{where}.files[{i}]: fileName is not a plain file name")
            elif not isinstance(f.get("type"), str):
                faults.append(f"{where}.files[{i}]: type is missing")
            elif f["type"] == "image" and f.get("suffix") not in ("", "@2x", "@4x"):
                faults.append(f"{where}.files[{i}]: suffix is not '', '@2x' or '@4x'")
    links = entry.get("links")
    if not isinstance(links, dict):
        faults.append(f"{where}: links is not an object")
    else:
        for key in ("rateThisAppURL", "privacyPolicy"):
            if not is_https(links.get(key)):
                faults.append(f"{where}: links.{key} is not an https link")
    promos = entry.get("mainmenuPromo")
    if not isinstance(promos, list) or not promos:
        faults.append(f"{where}: mainmenuPromo is not a non-empty list")
    else:
        for i, opt in enumerate(promos):
            faults += check_option(f"{where}.mainmenuPromo[{i}]", opt, pictures)
    groups = entry.get("testGroups")
    if not isinstance(groups, dict):
        faults.append(f"{where}: testGroups is not an object")
    else:
        for key, value in groups.items():
            if not is_number(value) or not (value == -1 or 0 <= value < 1):
                faults.append(f"{where}: testGroups.{key} is not -1 or in [0, 1)")
    return faults


def check_vantle(doc, pictures=None):
    """Faults of a kit settings document. pictures, when given, maps a resource
    path to its picture's (width, height), or None for no such picture."""
    if not isinstance(doc, dict):
        return ["vantleDefaults: not a JSON object"]
    faults = []
    for name in STORES:
        if name not in doc:
            faults.append(f"vantleDefaults: no entry for the store {name!r}")
        else:
            faults += check_store(name, doc[name], pictures)
    for name in doc:
        if name not in STORES:
            faults.append(f"vantleDefaults: {name!r} is not a store the game knows")
    return faults


def load(path):
    """The document in a file, or None when it does not decode as JSON."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError):
        return None


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--copy-to")
    ap.add_argument("--pictures")
    ap.add_argument("parents")
    ap.add_argument("vantle")
    args = ap.parse_args(argv)

    pictures = manifest_sizes(args.pictures).get if args.pictures else None
    faults = []
    for path, check in ((args.parents, check_parents),
                        (args.vantle, lambda d: check_vantle(d, pictures))):
        doc = load(path)
        if doc is None:
            faults.append(f"{os.path.basename(path)}: does not decode as JSON")
        else:
            faults += check(doc)
    for f in faults:
        print(f"FAIL {f}")
    if faults:
        return 1
    if args.copy_to:
        for path in (args.parents, args.vantle):
            shutil.copyfile(path, os.path.join(args.copy_to, os.path.basename(path)))
    print("parentsDefaults.txt and vantleDefaults.txt hold what the game needs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
