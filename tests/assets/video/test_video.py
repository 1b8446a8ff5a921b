#!/usr/bin/env python3
"""The promotion clip plays in the promotion window's video view: a 4:3 H.264
file that any decoder opens, that starts playing before it is fully read, stays
quiet (the title music keeps playing under it), and that loops without a jump,
since the window replays it whenever it ends.

  test_video.py <path to vid.mp4>
"""

import json
import struct
import subprocess
import sys
import unittest

CLIP = sys.argv[1]
SMALL = (80, 60)  # frames are compared at this size, in grey


def probe():
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format",
                          "-show_streams", "-count_frames", CLIP],
                         capture_output=True, check=True, text=True).stdout
    return json.loads(out)


def frames():
    w, h = SMALL
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", CLIP, "-vf", f"scale={w}:{h}",
                          "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                         capture_output=True, check=True).stdout
    n = w * h
    return [raw[i:i + n] for i in range(0, len(raw) - n + 1, n)]


def difference(a, b):
    """Mean absolute difference of two grey frames, 0 to 255."""
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def top_level_boxes(path):
    names = []
    with open(path, "rb") as f:
        while True:
            head = f.read(8)
            if len(head) < 8:
                return names
            size, name = struct.unpack(">I4s", head)
            if size == 1:
                size = struct.unpack(">Q", f.read(8))[0] - 8
            elif size == 0:
                names.append(name.decode("latin-1"))
                return names
            names.append(name.decode("latin-1"))
            f.seek(size - 8, 1)


class Clip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.info = probe()
        cls.video = [s for s in cls.info["streams"] if s["codec_type"] == "video"]
        cls.audio = [s for s in cls.info["streams"] if s["codec_type"] == "audio"]
        cls.frames = frames()

    def test_format(self):
        self.assertEqual(len(self.video), 1)
        v = self.video[0]
        self.assertIn("mp4", self.info["format"]["format_name"])
        self.assertEqual(v["codec_name"], "h264")
        self.assertIn(v.get("profile"), ("Constrained Baseline", "Baseline", "Main", "High"))
        self.assertEqual((v["width"], v["height"]), (640, 480))
        self.assertIn(v.get("sample_aspect_ratio", "1:1"), ("1:1", "0:1"))
        self.assertEqual(v["pix_fmt"], "yuv420p")
        self.assertIn(v["r_frame_rate"], ("25/1", "30/1"))

    def test_length(self):
        duration = float(self.info["format"]["duration"])
        self.assertGreaterEqual(duration, 10)
        self.assertLessEqual(duration, 20)
        num, den = map(int, self.video[0]["r_frame_rate"].split("/"))
        self.assertAlmostEqual(int(self.video[0]["nb_read_frames"]), duration * num / den, delta=1)

    def test_starts_before_fully_read(self):
        boxes = top_level_boxes(CLIP)
        self.assertIn("moov", boxes)
        self.assertLess(boxes.index("moov"), boxes.index("mdat"), boxes)

    def test_quiet(self):
        # No sound at all, or a very quiet track under the title music.
        for a in self.audio:
            log = subprocess.run(["ffmpeg", "-v", "info", "-i", CLIP, "-map", f"0:{a['index']}",
                                  "-af", "volumedetect", "-f", "null", "-"],
                                 capture_output=True, text=True).stderr
            peak = [float(l.split(":")[1].split()[0]) for l in log.splitlines() if "max_volume" in l]
            self.assertTrue(peak and peak[0] <= -20, f"the clip's sound peaks at {peak} dB")

    def test_loops_without_a_jump(self):
        f = self.frames
        self.assertGreater(len(f), 10)
        steps = [difference(f[i], f[i + 1]) for i in range(len(f) - 1)]
        wrap = difference(f[-1], f[0])
        # Going from the last frame back to the first changes the picture no
        # more than the clip itself changes from frame to frame around its
        # ends: the replay shows no cut.
        near = max(steps[:5] + steps[-5:])
        self.assertLessEqual(wrap, 2 * near + 1.0,
                             f"last to first frame: {wrap:.2f}; steps near the ends: {near:.2f}")

    def test_moves(self):
        # Something happens: the middle of the clip is not its first picture.
        f = self.frames
        self.assertGreater(difference(f[0], f[len(f) // 2]), 10)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
