#!/usr/bin/env python3
"""The shipped settings defaults hold what the game needs, and the build's
checker really turns away the slips it is there to catch.

  test_defaults.py <resource folder> <checker> [<picture manifest>]

With the picture manifest, the banner picture each store names must be one of
the game's pictures, at the size its option gives it (and so must the PNG in
the resource folder, once it has been drawn).
"""

import copy
import json
import os
import sys
import tempfile
import unittest

RESOURCES, CHECKER = sys.argv[1], sys.argv[2]
MANIFEST = sys.argv[3] if len(sys.argv) > 3 else None

sys.path.insert(0, os.path.dirname(os.path.abspath(CHECKER)))
sys.dont_write_bytecode = True
import check_defaults  # noqa: E402  (the build's own checker, beside the sources)


def shipped(name):
    with open(os.path.join(RESOURCES, name), encoding="utf-8") as f:
        return json.load(f)


class ShippedFiles(unittest.TestCase):
    def test_parents_defaults(self):
        doc = shipped("parentsDefaults.txt")
        self.assertEqual(check_defaults.check_parents(doc), [])
        # Counted from zero, so that the first start is start 1.
        self.assertEqual((doc["appOpenNum"], doc["showPopupAt"]), (0, 0))
        self.assertTrue(doc["enableSounds"] and doc["enableMusic"])

    def test_vantle_defaults(self):
        doc = shipped("vantleDefaults.txt")
        self.assertEqual(check_defaults.check_vantle(doc), [])
        self.assertEqual(sorted(doc), sorted(check_defaults.STORES))
        for store, entry in doc.items():
            with self.subTest(store=store):
                # The banner's default picture comes with the game, so the title
                # can show it on a first start without the network.
                self.assertTrue(any(o["path"] != "<vantle>" for o in entry["mainmenuPromo"]))
                self.assertEqual(entry["testGroups"], {"groupA": -1})

    @unittest.skipUnless(MANIFEST, "the pictures are not part of this build")
    def test_banner_pictures(self):
        doc = shipped("vantleDefaults.txt")
        sizes = check_defaults.manifest_sizes(MANIFEST)
        self.assertEqual(check_defaults.check_vantle(doc, sizes.get), [])
        for store, entry in doc.items():
            for opt in entry["mainmenuPromo"]:
                png = os.path.join(RESOURCES, opt["path"], opt["fileName"])
                if opt["path"] != "<vantle>" and os.path.exists(png):
                    with self.subTest(store=store, picture=opt["fileName"]):
                        self.assertEqual(check_defaults.png_size(png), (opt["width"], opt["height"]))


def mutate(doc, path, value):
    """A copy of doc with the key at path set to value (or removed for DELETE)."""
    doc = copy.deepcopy(doc)
    node = doc
    for key in path[:-1]:
        node = node[key]
    if value is DELETE:
        del node[path[-1]]
    else:
        node[path[-1]] = value
    return doc


DELETE = object()
GP = "Google Play"
OPT = (GP, "mainmenuPromo", 0)


class CheckerCatches(unittest.TestCase):
    """Each slip, made in a copy of the shipped file, is refused."""

    PARENTS = [
        (("enableMusic",), DELETE),
        (("enableSounds",), 1),
        (("enablePromo",), "true"),
        (("appOpenNum",), True),
        (("showPopupAt",), "0"),
        (("showRateUpfront",), "yes"),
        (("enableSound",), True),  # misspelt key
    ]

    VANTLE = [
        (("Ouya",), DELETE),
        (("Google play",), {}),  # store name the build never asks for
        ((GP, "files"), {}),
        ((GP, "files"), [{"fileName": "../savedData.txt", "type": "image", "suffix": ""}]),
        ((GP, "files"), [{"fileName": "vantleSettings.txt", "type": "data", "suffix": ""}]),
        ((GP, "files"), [{"fileName": "b.png", "type": "image", "suffix": "@3x"}]),
        ((GP, "links", "privacyPolicy"), DELETE),
        ((GP, "links", "rateThisAppURL"), "http://www.example.com/rate"),
        ((GP, "links", "rateThisAppURL"), "javascript:alert(1)"),
        ((GP, "mainmenuPromo"), []),
        (OPT + ("fileName",), "Images/UI/promoBanner.png"),
        (OPT + ("fileName",), ".hidden.png"),
        (OPT + ("path",), "../"),
        (OPT + ("path",), "/etc/"),
        (OPT + ("width",), DELETE),
        (OPT + ("x",), "70"),
        (OPT + ("height",), 0),
        (OPT + ("weighting",), None),
        (OPT + ("promoURL",), "ftp://www.example.com/letters"),
        (OPT + ("trackingID",), ""),
        ((GP, "testGroups"), []),
        ((GP, "testGroups", "groupA"), 2),
    ]

    def test_parents_slips(self):
        base = shipped("parentsDefaults.txt")
        for path, value in self.PARENTS:
            with self.subTest(path=path, value=value):
                self.assertNotEqual(check_defaults.check_parents(mutate(base, path, value)), [])

    def test_vantle_slips(self):
        base = shipped("vantleDefaults.txt")
        for path, value in self.VANTLE:
            with self.subTest(path=path, value=value):
                self.assertNotEqual(check_defaults.check_vantle(mutate(base, path, value)), [])

    def test_banner_picture_must_match(self):
        base = shipped("vantleDefaults.txt")
        sizes = {"Images/UI/promoBanner.png": (120, 50)}.get
        self.assertEqual(check_defaults.check_vantle(base, sizes), [])
        for path, value in ((OPT + ("fileName",), "noSuchBanner.png"), (OPT + ("width",), 121),
                            (OPT + ("path",), "Images/")):
            with self.subTest(path=path, value=value):
                self.assertNotEqual(check_defaults.check_vantle(mutate(base, path, value), sizes), [])

    def test_not_json(self):
        with tempfile.TemporaryDirectory() as tmp:
            broken = os.path.join(tmp, "parentsDefaults.txt")
            with open(broken, "w") as f:
                f.write('{"enableSounds": true,')
            self.assertIsNone(check_defaults.load(broken))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
