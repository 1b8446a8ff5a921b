#!/usr/bin/env python3
"""Draws the shapes game's ten snakes and ten monsters as SVG files.

Every snake lies curled along the outline of its shape (square, circle, ...)
and every monster's body is its shape, filled. All snakes share one green and
all monsters one orange, so the shape is the only thing that tells them apart:
the geometry is computed here exactly rather than drawn by eye.

    python3 shapeCreatures.py           write the twenty SVGs next to this script
    python3 shapeCreatures.py --check     fail if a written SVG differs from what
                                          this script draws, or the manifest rows
                                          do not give their sizes (writes nothing)
    python3 shapeCreatures.py --sizes     print the card and large picture sizes
    python3 shapeCreatures.py --manifest  set the creatures' rows of ../manifest.tsv

Only the standard library is used.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- colours --

SNAKE = "#a3cf5e"          # the snakes' green (163, 207, 94)
SNAKE_LINE = "#65803a"     # outline, about 38% darker
SNAKE_SHADE = "#8bb050"    # lower-right shading, 15% darker
SNAKE_SPOT = "#804795"     # spots in the highlight purple (128, 71, 149)

MONSTER = "#f7952a"        # the monsters' orange (247, 149, 42)
MONSTER_LINE = "#995c1a"
MONSTER_SHADE = "#d27f24"
LIMB = "#563d2d"           # horns, arms and feet in the highlight brown
LIMB_LINE = "#35261c"
LIMB_SHINE = "#7a5a45"

TONGUE = "#ec4f67"
TONGUE_LINE = "#922e3e"
BROWN = "#3b2a20"          # pupils, smiles, mouths
CHEEK = "#ff8fa3"
TOOTH_LINE = "#c9bfb4"

LINE = 6.0                 # main outline width (the drawings are about 200 units)
DETAIL = 4.0               # inner detail lines


# -------------------------------------------------------------- geometry --

def fmt(v):
    """A number for the SVG text: one decimal, no trailing zero."""
    r = round(v, 1)
    if r == 0:
        r = 0.0
    s = "%.1f" % r
    return s[:-2] if s.endswith(".0") else s


def pt(p):
    return "%s %s" % (fmt(p[0]), fmt(p[1]))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def length(a):
    return math.hypot(a[0], a[1])


def unit(a):
    n = length(a)
    return (a[0] / n, a[1] / n)


def rotate(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c)


def regular_polygon(cx, cy, r, n, start_deg):
    """Vertices of a regular polygon, listed anticlockwise as seen on screen."""
    return [(cx + r * math.cos(math.radians(start_deg - 360.0 * k / n)),
             cy + r * math.sin(math.radians(start_deg - 360.0 * k / n)))
            for k in range(n)]


def star_points(cx, cy, r_out, r_in):
    """A five-pointed star standing on two points, anticlockwise on screen."""
    pts = []
    for k in range(10):
        a = math.radians(-90.0 - 36.0 * k)
        r = r_out if k % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


class Line:
    def __init__(self, p0, p1):
        self.p0, self.p1 = p0, p1

    def at(self, t):
        return lerp(self.p0, self.p1, t)

    def part(self, t0, t1):
        return Line(self.at(t0), self.at(t1))

    def svg(self):
        return "L " + pt(self.p1)


class Arc:
    """An axis-aligned elliptical arc by its angle parameter (degrees, screen
    coordinates: growing angles turn clockwise on screen)."""

    def __init__(self, c, rx, ry, a0, a1):
        self.c, self.rx, self.ry, self.a0, self.a1 = c, rx, ry, a0, a1
        self.p0, self.p1 = self.at(0.0), self.at(1.0)

    def at(self, t):
        a = math.radians(self.a0 + (self.a1 - self.a0) * t)
        return (self.c[0] + self.rx * math.cos(a), self.c[1] + self.ry * math.sin(a))

    def part(self, t0, t1):
        d = self.a1 - self.a0
        return Arc(self.c, self.rx, self.ry, self.a0 + d * t0, self.a0 + d * t1)

    def svg(self):
        large = 1 if abs(self.a1 - self.a0) > 180.0 else 0
        sweep = 1 if self.a1 > self.a0 else 0
        return "A %s %s 0 %d %d %s" % (fmt(self.rx), fmt(self.ry), large, sweep, pt(self.p1))


class Loop:
    """A closed outline made of lines and arcs, walked by arc length."""

    STEPS = 400

    def __init__(self, segments):
        self.segs = segments
        self.table = []          # per segment: cumulative lengths at STEPS+1 samples
        self.starts = []
        total = 0.0
        for seg in segments:
            self.starts.append(total)
            lens = [0.0]
            prev = seg.at(0.0)
            for i in range(1, self.STEPS + 1):
                p = seg.at(i / self.STEPS)
                lens.append(lens[-1] + length(sub(p, prev)))
                prev = p
            self.table.append(lens)
            total += lens[-1]
        self.total = total

    @staticmethod
    def polygon(points):
        n = len(points)
        return Loop([Line(points[i], points[(i + 1) % n]) for i in range(n)])

    def param(self, i, local):
        """Parameter of segment i at arc length `local` from its start."""
        lens = self.table[i]
        local = max(0.0, min(lens[-1], local))
        lo, hi = 0, self.STEPS
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if lens[mid] <= local:
                lo = mid
            else:
                hi = mid
        span = lens[hi] - lens[lo]
        f = 0.0 if span == 0 else (local - lens[lo]) / span
        return (lo + f) / self.STEPS

    def locate(self, s):
        """(segment index, parameter) at arc length s (wrapping round)."""
        s %= self.total
        i = max(k for k in range(len(self.segs)) if self.starts[k] <= s)
        return i, self.param(i, s - self.starts[i])

    def at(self, s):
        i, t = self.locate(s)
        return self.segs[i].at(t)

    def tangent(self, s):
        return unit(sub(self.at(s + 0.5), self.at(s - 0.5)))

    def corners(self, s0, s1):
        """Arc lengths in [s0, s1] (at most one lap on) where the outline turns."""
        found = []
        n = len(self.segs)
        for i in range(n):
            a, b = self.segs[i - 1], self.segs[i]
            if not (isinstance(a, Line) and isinstance(b, Line)):
                continue
            for lap in range(math.floor(s0 / self.total), math.floor(s0 / self.total) + 3):
                s = lap * self.total + self.starts[i]
                if s0 <= s <= s1:
                    found.append(s)
        return sorted(found)

    def edge_start(self, i):
        """Arc length where segment i begins."""
        return self.starts[i]

    def path(self, s0, s1):
        """SVG path text from arc length s0 to s1 (at most one lap further)."""
        lap0 = math.floor(s0 / self.total)
        out = ["M " + pt(self.at(s0))]
        for lap in range(lap0, lap0 + 3):
            for i, seg in enumerate(self.segs):
                a = lap * self.total + self.starts[i]
                b = a + self.table[i][-1]
                lo, hi = max(a, s0), min(b, s1)
                if hi - lo > 1e-6:
                    out.append(seg.part(self.param(i, lo - a), self.param(i, hi - a)).svg())
        return " ".join(out)

    def samples(self, s0, s1, step=1.0):
        n = max(2, int(math.ceil((s1 - s0) / step)))
        return [self.at(s0 + (s1 - s0) * k / n) for k in range(n + 1)]


def rounded_polygon(points, r):
    """A closed polygon whose corners are rounded with radius r: its path text
    and points along it (for measuring)."""
    n = len(points)
    parts, samples = [], []
    for i in range(n):
        prev, cur, nxt = points[i - 1], points[i], points[(i + 1) % n]
        d1, d2 = unit(sub(prev, cur)), unit(sub(nxt, cur))
        cosang = max(-1.0, min(1.0, d1[0] * d2[0] + d1[1] * d2[1]))
        half = math.acos(cosang) / 2.0
        cut = r / math.tan(half)
        a, b = add(cur, mul(d1, cut)), add(cur, mul(d2, cut))
        cross = d1[0] * d2[1] - d1[1] * d2[0]
        parts.append((a, b, 1 if cross < 0 else 0))
        centre = add(cur, mul(unit(add(d1, d2)), r / math.sin(half)))
        a0 = math.atan2(a[1] - centre[1], a[0] - centre[0])
        a1 = math.atan2(b[1] - centre[1], b[0] - centre[0])
        while a1 - a0 > math.pi:
            a1 -= 2 * math.pi
        while a0 - a1 > math.pi:
            a1 += 2 * math.pi
        for k in range(9):
            t = a0 + (a1 - a0) * k / 8
            samples.append((centre[0] + r * math.cos(t), centre[1] + r * math.sin(t)))
    d = ["M " + pt(parts[0][0])]
    for i, (a, b, sweep) in enumerate(parts):
        if i > 0:
            d.append("L " + pt(a))
        d.append("A %s %s 0 0 %d %s" % (fmt(r), fmt(r), sweep, pt(b)))
    d.append("Z")
    return " ".join(d), samples


def heart_loop(cx, top, width, height):
    """A heart of two round lobes and two straight sides meeting at the point,
    walked anticlockwise on screen from the point."""
    r = width * 0.27
    d = width / 2.0 - r                         # lobe centres at cx -/+ d
    lobe_y = top + r
    tip = (cx, top + height)
    # tangent from the tip to the right lobe's circle
    c = (cx + d, lobe_y)
    v = sub(tip, c)
    dist = length(v)
    base = math.degrees(math.atan2(v[1], v[0]))
    off = math.degrees(math.acos(r / dist))
    a_touch = base - off                        # the touching point on its right side
    # where the lobes meet, on the middle line
    dip_y = lobe_y - math.sqrt(max(0.0, r * r - d * d))
    a_dip = math.degrees(math.atan2(dip_y - lobe_y, cx - c[0]))
    while a_dip > a_touch:
        a_dip -= 360.0
    right_touch = (c[0] + r * math.cos(math.radians(a_touch)),
                   c[1] + r * math.sin(math.radians(a_touch)))
    cl = (cx - d, lobe_y)
    mirror = lambda a: 180.0 - a
    left_dip, left_touch = mirror(a_dip), mirror(a_touch)
    while left_touch > left_dip:
        left_touch -= 360.0
    left_point = (2 * cx - right_touch[0], right_touch[1])
    return Loop([
        Line(tip, right_touch),
        Arc(c, r, r, a_touch, a_dip),
        Arc(cl, r, r, left_dip, left_touch),
        Line(left_point, tip),
    ])


class Box:
    """Collects the extent of everything drawn."""

    def __init__(self):
        self.x0 = self.y0 = float("inf")
        self.x1 = self.y1 = float("-inf")

    def point(self, p, grow=0.0):
        self.x0 = min(self.x0, p[0] - grow)
        self.y0 = min(self.y0, p[1] - grow)
        self.x1 = max(self.x1, p[0] + grow)
        self.y1 = max(self.y1, p[1] + grow)

    def ellipse(self, c, rx, ry, rot=0.0, grow=0.0, place=None):
        for k in range(72):
            a = math.radians(5 * k)
            p = rotate((rx * math.cos(a), ry * math.sin(a)), rot)
            p = add(c, p)
            self.point(place(p) if place else p, grow)


# ------------------------------------------------------------ the page --

class Picture:
    def __init__(self, name, title):
        self.name, self.title = name, title
        self.defs, self.body = [], []
        self.box = Box()

    def region(self):
        """x, y, width and height attributes of a box round the whole drawing."""
        m = 20.0
        return 'x="%s" y="%s" width="%s" height="%s"' % (
            fmt(self.box.x0 - m), fmt(self.box.y0 - m),
            fmt(self.box.x1 - self.box.x0 + 2 * m), fmt(self.box.y1 - self.box.y0 + 2 * m))

    def write_text(self, card_long=60, large_long=240, large_tall=280):
        pad = 0.04 * max(self.box.x1 - self.box.x0, self.box.y1 - self.box.y0)
        x0, y0 = self.box.x0 - pad, self.box.y0 - pad
        w, h = self.box.x1 - self.box.x0 + 2 * pad, self.box.y1 - self.box.y0 + 2 * pad
        # the card size in whole units; the view box is widened to its exact ratio
        if w >= h:
            cw, ch = card_long, max(1, round(card_long * h / w))
        else:
            cw, ch = max(1, round(card_long * w / h)), card_long
        if w / h < cw / ch:
            nw = h * cw / ch
            x0 -= (nw - w) / 2
            w = nw
        else:
            nh = w * ch / cw
            y0 -= (nh - h) / 2
            h = nh
        k = min(large_long / cw, large_tall / ch) if ch > cw else large_long / max(cw, ch)
        lw, lh = round(cw * k), round(ch * k)
        self.card, self.large = (cw, ch), (lw, lh)
        head = ('<svg xmlns="http://www.w3.org/2000/svg" '
                'xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d" '
                'viewBox="%s %s %s %s">' % (lw, lh, fmt(x0), fmt(y0), fmt(w), fmt(h)))
        lines = [head, "  <title>%s</title>" % self.title,
                 "  <!-- drawn by shapeCreatures.py: change the script, not this file -->"]
        if self.defs:
            lines.append("  <defs>")
            lines += ["    " + d for d in self.defs]
            lines.append("  </defs>")
        lines += ["  " + b for b in self.body]
        lines.append("</svg>")
        return "\n".join(lines) + "\n"


def eye(cx, cy, r, look=(0.0, 0.0), line=BROWN):
    """A big white eye with a dark-brown pupil and a glint; `look` moves the pupil
    (as a fraction of the room it has)."""
    pr = r * 0.52
    px, py = cx + look[0] * (r - pr - 1), cy + look[1] * (r - pr - 1)
    return [
        '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" stroke="%s" stroke-width="%s"/>'
        % (fmt(cx), fmt(cy), fmt(r), line, fmt(DETAIL)),
        '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(px), fmt(py), fmt(pr), BROWN),
        '<circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>'
        % (fmt(px - pr * 0.35), fmt(py - pr * 0.38), fmt(pr * 0.36)),
    ]


# --------------------------------------------------------------- snakes --

class SnakeShape:
    def __init__(self, word, loop, head_s, width=32.0, spot_gap=28.0, tail_len=None, head=1.0):
        self.word, self.loop, self.head_s, self.width = word, loop, head_s, width
        self.spot_gap = spot_gap
        self.head = head            # head size against the body's thickness
        self.tail_len = tail_len if tail_len is not None else 1.45 * width


def draw_snake(shape):
    W = shape.width
    loop = shape.loop
    pic = Picture(shape.word + "Snake", "%s snake" % shape.word)
    inner = W - LINE                          # the green part of the body

    # the head, in its own frame: looking along +x, its eyes on the side of -y,
    # which is always the inside of the shape (the loop runs anticlockwise)
    H = W * shape.head                        # the head's own measure
    hx, hy = 0.0, -0.1 * H                    # head centre
    hrx, hry = 0.92 * H, 0.7 * H
    tongue_root = (hrx * 0.82, 0.12 * H)
    tongue_end = (hrx + 0.42 * H, 0.12 * H)
    fork = [(tongue_end[0] + 0.2 * H, tongue_end[1] - 0.17 * H),
            (tongue_end[0] + 0.22 * H, tongue_end[1] + 0.15 * H)]
    tail_tip_ahead = fork[1][0] + 0.18 * H    # the tail begins just past the tongue

    s_head = shape.head_s
    s_tail = s_head + tail_tip_ahead
    s_body = s_tail + shape.tail_len          # full thickness from here on
    s_end = s_head + loop.total
    h_pos = loop.at(s_head)
    h_dir = loop.tangent(s_head)
    h_deg = math.degrees(math.atan2(h_dir[1], h_dir[0]))
    place = lambda p: add(h_pos, rotate(p, h_deg))

    # the tail: a stack of ever shorter, ever thicker strokes ending together
    # where the full body begins, so it tapers to its tip even round a corner
    tail = []
    steps = 14
    for k in range(steps):
        u = k / (steps - 1)
        s = s_tail + shape.tail_len * (u ** 1.15) * 0.97
        half = max(1.6, (inner / 2.0) * ((s - s_tail + 1.6) / shape.tail_len) ** 0.8)
        half = min(half, inner / 2.0)
        tail.append((loop.path(s, s_body + 0.5), 2 * half))

    spine_d = loop.path(s_body, s_end)

    # extent: the whole outline with its thickness, the head and its tongue
    for p in loop.samples(s_body, s_end, 1.0):
        pic.box.point(p, W / 2.0)
    for p in loop.samples(s_tail, s_body, 1.0):
        pic.box.point(p, inner / 2.0 + LINE / 2.0)
    pic.box.ellipse((hx, hy), hrx + LINE / 2, hry + LINE / 2, place=place)
    for f in fork:
        pic.box.point(place(f), 4.0)
    e1 = (hx - 0.12 * H, hy - 0.5 * H)
    e2 = (hx + 0.42 * H, hy - 0.44 * H)
    pic.box.ellipse(e1, 0.36 * H + 2, 0.36 * H + 2, place=place)
    pic.box.ellipse(e2, 0.32 * H + 2, 0.32 * H + 2, place=place)

    pic.defs += [
        '<path id="spine" d="%s" fill="none" stroke-linejoin="round" stroke-linecap="round"/>' % spine_d,
        '<g id="tail">',
    ] + ['  <path id="tail%d" d="%s"/>' % (k, d) for k, (d, w) in enumerate(tail)] + [
        '</g>',
        '<g id="tailFill" fill="none" stroke-linejoin="round" stroke-linecap="round">',
    ] + ['  <use xlink:href="#tail%d" stroke-width="%s"/>' % (k, fmt(w)) for k, (d, w) in enumerate(tail)] + [
        '</g>',
        '<g id="tailLine" fill="none" stroke-linejoin="round" stroke-linecap="round">',
    ] + ['  <use xlink:href="#tail%d" stroke-width="%s"/>' % (k, fmt(w + LINE)) for k, (d, w) in enumerate(tail)] + [
        '</g>',
        # the green of the body, used to keep shading and shine on the body
        '<g id="bodyShape">',
        '  <use xlink:href="#spine" stroke-width="%s"/>' % fmt(inner),
        '  <use xlink:href="#tailFill"/>',
        '</g>',
        '<mask id="lowerRight" maskUnits="userSpaceOnUse" %s>' % pic.region(),
        '  <use xlink:href="#bodyShape" stroke="#ffffff"/>',
        '  <use xlink:href="#bodyShape" stroke="#000000" transform="translate(%s %s)"/>'
        % (fmt(-0.22 * inner), fmt(-0.22 * inner)),
        '</mask>',
        '<mask id="onBody" maskUnits="userSpaceOnUse" %s>' % pic.region(),
        '  <use xlink:href="#bodyShape" stroke="#ffffff"/>',
        '</mask>',
    ]
    spot_r = 0.2 * W
    # spots: one on every corner, the rest evenly between, from the thick of
    # the tail round to the back of the head
    first, last = s_tail + 0.75 * shape.tail_len, s_end - hrx
    corners = loop.corners(first, last)
    if corners and corners[0] - first < 0.7 * shape.spot_gap:
        first = corners[0]
    if corners and last - corners[-1] < 0.7 * shape.spot_gap:
        last = corners[-1]
    stops = [first] + [c for c in corners if first < c < last] + [last]
    spots = [loop.at(first)]
    for a, b in zip(stops, stops[1:]):
        count = max(1, round((b - a) / shape.spot_gap))
        spots += [loop.at(a + (b - a) * k / count) for k in range(1, count + 1)]
    head_ellipse = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"/>' % (fmt(hx), fmt(hy), fmt(hrx), fmt(hry))
    smile = "M %s Q %s %s" % (pt((0.28 * H, 0.16 * H)), pt((0.52 * H, 0.34 * H)), pt((0.78 * H, 0.1 * H)))
    tongue = "M %s L %s L %s M %s L %s" % (pt(tongue_root), pt(tongue_end), pt(fork[0]),
                                           pt(tongue_end), pt(fork[1]))
    pic.defs += [
        '<clipPath id="headClip">%s</clipPath>' % head_ellipse,
    ]
    pic.body += [
        '<g stroke-linejoin="round" stroke-linecap="round">',
        '  <!-- the body: a thick outline in the darker green, then the green -->',
        '  <use xlink:href="#spine" stroke="%s" stroke-width="%s"/>' % (SNAKE_LINE, fmt(W)),
        '  <use xlink:href="#tailLine" stroke="%s"/>' % SNAKE_LINE,
        '  <use xlink:href="#bodyShape" stroke="%s"/>' % SNAKE,
        '  <use xlink:href="#bodyShape" stroke="%s" mask="url(#lowerRight)"/>' % SNAKE_SHADE,
        '  <g mask="url(#onBody)">',
        '    <!-- a glossy streak on the upper-left side of the body -->',
        '    <use xlink:href="#spine" stroke="#ffffff" stroke-opacity="0.4" stroke-width="%s" transform="translate(%s %s)"/>'
        % (fmt(0.16 * W), fmt(-0.24 * inner), fmt(-0.24 * inner)),
        '    <!-- purple spots along the back -->',
    ] + ['    <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(p[0]), fmt(p[1]), fmt(spot_r), SNAKE_SPOT)
         for p in spots] + [
        '  </g>',
        '  <!-- the head, looking along its body at the tip of its tail -->',
        '  <g transform="translate(%s %s) rotate(%s)">' % (fmt(h_pos[0]), fmt(h_pos[1]), fmt(h_deg)),
        '    <path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (tongue, TONGUE_LINE, fmt(DETAIL + 3)),
        '    <path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (tongue, TONGUE, fmt(DETAIL)),
        '    <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
        % (fmt(hx), fmt(hy), fmt(hrx), fmt(hry), SNAKE, SNAKE_LINE, fmt(LINE)),
        '    <g clip-path="url(#headClip)">',
        '      <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>'
        % (fmt(hx + 0.2 * H), fmt(hy + 0.34 * H), fmt(hrx), fmt(hry * 0.62), SNAKE_SHADE),
        '    </g>',
        '    <path d="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (smile, BROWN, fmt(DETAIL)),
    ]
    pic.body += ["    " + e for e in eye(e1[0], e1[1], 0.36 * H, (0.55, 0.25), SNAKE_LINE)]
    pic.body += ["    " + e for e in eye(e2[0], e2[1], 0.32 * H, (0.55, 0.25), SNAKE_LINE)]
    pic.body += ['  </g>', '</g>']
    return pic


def snake_shapes():
    shapes = []
    # Every outline starts at a corner (or at the bottom) and runs anticlockwise
    # on screen; the number after it is how far along the head lies. The heads
    # sit on a lower side where they can, so their eyes look up into the shape.

    # square: the head on the bottom side, the tail tip a little to its right
    sq = [(30, 170), (170, 170), (170, 30), (30, 30)]
    shapes.append(SnakeShape("square", Loop.polygon(sq), 46.0))
    # circle: a ring, the head at the bottom
    c = Loop([Arc((100, 100), 75, 75, 90, -270)])
    shapes.append(SnakeShape("circle", c, -42.0))
    # triangle: equilateral, standing on its base
    tri = [(100 - 95, 165), (100 + 95, 165), (100, 165 - 190 * math.sqrt(3) / 2)]
    shapes.append(SnakeShape("triangle", Loop.polygon(tri), 40.0))
    # rectangle: twice as wide as high
    rect = [(20, 140), (280, 140), (280, 20), (20, 20)]
    shapes.append(SnakeShape("rectangle", Loop.polygon(rect), 96.0, width=40.0, spot_gap=34.0))
    # oval: an ellipse clearly longer than high
    ov = Loop([Arc((150, 100), 120, 72, 90, -270)])
    shapes.append(SnakeShape("oval", ov, -60.0, width=36.0, spot_gap=31.0))
    # star: the head along the underside of its left arm, the tail down the
    # left leg; a slimmer body keeps the points sharp
    st = Loop.polygon(star_points(100, 105, 100, 46))
    shapes.append(SnakeShape("star", st, st.edge_start(2) + 36.0, width=27.0, spot_gap=25.0, head=0.9))
    # heart: the head on the left side, the tail running down to the point
    hl = heart_loop(100, 20, 190, 170)
    shapes.append(SnakeShape("heart", hl, hl.edge_start(3) + 18.0))
    # diamond: a rhombus standing on a point
    dm = [(100, 200), (172, 100), (100, 0), (28, 100)]
    dl = Loop.polygon(dm)
    shapes.append(SnakeShape("diamond", dl, dl.edge_start(3) + 46.0, width=30.0, tail_len=30.0, head=0.9))
    # pentagon, point up
    pg = regular_polygon(100, 105, 92, 5, -90)
    pl = Loop.polygon(pg)
    shapes.append(SnakeShape("pentagon", pl, pl.edge_start(2) + 28.0))
    # octagon, flat at the bottom
    og = regular_polygon(100, 100, 86, 8, 90 + 22.5)
    ol = Loop.polygon(og)
    shapes.append(SnakeShape("octagon", ol, 8.0, width=30.0))
    return shapes


# ------------------------------------------------------------- monsters --

ARM = 16.0                 # thickness of the stubby arms


class MonsterShape:
    """A monster whose body is its shape; everything else is kept small so the
    body's outline stays the first thing one sees."""

    def __init__(self, word, body, samples):
        self.word = word
        self.body = body            # an SVG element with id="body" and no paint
        self.samples = samples      # points along the body's edge, for measuring
        self.eyes = []              # (cx, cy, r, look)
        self.mouth = None           # (cx, top, width, depth, teeth)
        self.horns = []             # (base, base, tip)
        self.arms = []              # (shoulder inside the body, hand)
        self.feet = []              # (cx, cy, rx, ry)
        self.cheeks = []            # (cx, cy)
        self.shine = None           # (cx, cy, rx, ry, degrees)
        self.shade = 13.0           # how far the lower-right shading reaches in


def polygon_body(points, r):
    d, samples = rounded_polygon(points, r)
    return '<path id="body" d="%s"/>' % d, samples


def ellipse_body(cx, cy, rx, ry):
    samples = [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
               for a in range(0, 360, 3)]
    if rx == ry:
        return '<circle id="body" cx="%s" cy="%s" r="%s"/>' % (fmt(cx), fmt(cy), fmt(rx)), samples
    return ('<ellipse id="body" cx="%s" cy="%s" rx="%s" ry="%s"/>'
            % (fmt(cx), fmt(cy), fmt(rx), fmt(ry))), samples


def loop_body(loop):
    return ('<path id="body" d="%s Z"/>' % loop.path(0.0, loop.total),
            loop.samples(0.0, loop.total, 2.0))


def mouth_parts(cx, top, w, h, teeth):
    """An open, happy mouth: a gently smiling top edge, a round bottom, teeth
    hanging from the top and a tongue at the bottom."""
    x0, x1 = cx - w / 2.0, cx + w / 2.0
    d = "M %s Q %s %s C %s %s %s Z" % (
        pt((x0, top)), pt((cx, top + 0.22 * h)), pt((x1, top)),
        pt((x1 - 0.04 * w, top + 1.3 * h)), pt((x0 + 0.04 * w, top + 1.3 * h)), pt((x0, top)))
    defs = ['<path id="mouth" d="%s"/>' % d,
            '<clipPath id="mouthClip"><use xlink:href="#mouth"/></clipPath>']
    body = ['<use xlink:href="#mouth" fill="%s"/>' % BROWN,
            '<g clip-path="url(#mouthClip)">',
            '  <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>'
            % (fmt(cx + 0.08 * w), fmt(top + 1.0 * h), fmt(0.3 * w), fmt(0.36 * h), TONGUE)]
    for t, tw, th in teeth:
        x = x0 + t * w
        y = top + 2 * t * (1 - t) * 0.22 * h
        body.append('  <rect x="%s" y="%s" width="%s" height="%s" rx="2.5" fill="#ffffff" stroke="%s" stroke-width="1.5"/>'
                    % (fmt(x - tw / 2), fmt(y - 4), fmt(tw), fmt(th + 4), TOOTH_LINE))
    body += ['</g>',
             '<use xlink:href="#mouth" fill="none" stroke="%s" stroke-width="%s"/>' % (BROWN, fmt(DETAIL))]
    return defs, body


def draw_monster(m):
    pic = Picture(m.word + "Monster", "%s monster" % m.word)
    box = pic.box
    for p in m.samples:
        box.point(p, LINE / 2)
    for b0, b1, tip in m.horns:
        for p in (b0, b1, tip):
            box.point(p, LINE / 2)
    for a, b in m.arms:
        box.point(b, (ARM + LINE) / 2)
    for cx, cy, rx, ry in m.feet:
        box.ellipse((cx, cy), rx + LINE / 2, ry + LINE / 2)

    pic.defs += [
        m.body,
        '<clipPath id="bodyClip"><use xlink:href="#body"/></clipPath>',
        '<mask id="lowerRight" maskUnits="userSpaceOnUse" %s>' % pic.region(),
        '  <use xlink:href="#body" fill="#ffffff"/>',
        '  <use xlink:href="#body" fill="#000000" transform="translate(%s %s)"/>' % (fmt(-m.shade), fmt(-m.shade)),
        '</mask>',
    ]
    out = ['<g stroke-linejoin="round" stroke-linecap="round">']
    if m.horns or m.arms or m.feet:
        out.append('  <!-- horns, arms and feet, tucked behind the body -->')
    for b0, b1, tip in m.horns:
        mid0 = lerp(b0, tip, 0.5)
        mid1 = lerp(b1, tip, 0.5)
        bend = mul(unit(sub(b1, b0)), 4.0)
        d = "M %s Q %s %s Q %s %s Z" % (pt(b0), pt(sub(mid0, bend)), pt(tip), pt(add(mid1, mul(bend, 0.3))), pt(b1))
        out.append('  <path d="%s" fill="%s" stroke="%s" stroke-width="%s"/>' % (d, LIMB, LIMB_LINE, fmt(LINE)))
    for a, b in m.arms:
        d = "M %s L %s" % (pt(a), pt(b))
        out.append('  <path d="%s" stroke="%s" stroke-width="%s"/>' % (d, LIMB_LINE, fmt(ARM + LINE)))
        out.append('  <path d="%s" stroke="%s" stroke-width="%s"/>' % (d, LIMB, fmt(ARM)))
    for cx, cy, rx, ry in m.feet:
        out.append('  <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
                   % (fmt(cx), fmt(cy), fmt(rx), fmt(ry), LIMB, LIMB_LINE, fmt(LINE)))
        out.append('  <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.2"/>'
                   % (fmt(cx - 0.3 * rx), fmt(cy - 0.3 * ry), fmt(0.35 * rx), fmt(0.3 * ry)))
    out += [
        '  <!-- the body: its shape, shaded on the lower right, a shine on the upper left -->',
        '  <use xlink:href="#body" fill="%s"/>' % MONSTER,
        '  <use xlink:href="#body" fill="%s" mask="url(#lowerRight)"/>' % MONSTER_SHADE,
    ]
    if m.shine:
        cx, cy, rx, ry, deg = m.shine
        out.append('  <ellipse cx="%s" cy="%s" rx="%s" ry="%s" transform="rotate(%s %s %s)" fill="#ffffff" opacity="0.4" clip-path="url(#bodyClip)"/>'
                   % (fmt(cx), fmt(cy), fmt(rx), fmt(ry), fmt(deg), fmt(cx), fmt(cy)))
    out.append('  <use xlink:href="#body" fill="none" stroke="%s" stroke-width="%s"/>' % (MONSTER_LINE, fmt(LINE)))
    out.append('  <!-- the face -->')
    for cx, cy in m.cheeks:
        out.append('  <ellipse cx="%s" cy="%s" rx="11" ry="7" fill="%s" opacity="0.45"/>' % (fmt(cx), fmt(cy), CHEEK))
    for cx, cy, r, look in m.eyes:
        out += ["  " + e for e in eye(cx, cy, r, look, MONSTER_LINE)]
    if m.mouth:
        defs, body = mouth_parts(*m.mouth)
        pic.defs += defs
        out += ["  " + b for b in body]
    out.append('</g>')
    pic.body += out
    return pic


def mirror_x(p, cx=100.0):
    return (2 * cx - p[0], p[1])


def pair_arms(shoulder, hand):
    return [(shoulder, hand), (mirror_x(shoulder), mirror_x(hand))]


def pair_feet(cx, cy, rx=21.0, ry=12.0):
    return [(cx, cy, rx, ry), (200 - cx, cy, rx, ry)]


def monster_shapes():
    out = []
    look = (0.15, 0.3)

    # square: a block with two eyes, a toothy grin and two little horns
    m = MonsterShape("square", *polygon_body([(30, 35), (170, 35), (170, 175), (30, 175)], 16))
    m.horns = [((54, 40), (76, 40), (52, 12)), ((146, 40), (124, 40), (148, 12))]
    m.arms = pair_arms((40, 126), (14, 142))
    m.feet = pair_feet(68, 178)
    m.eyes = [(72, 88, 22, look), (128, 88, 22, look)]
    m.mouth = (100, 124, 72, 26, [(0.3, 12, 10), (0.7, 12, 10)])
    m.cheeks = [(50, 122), (150, 122)]
    m.shine = (60, 60, 20, 11, -40)
    out.append(m)

    # circle: a round ball with one big eye
    m = MonsterShape("circle", *ellipse_body(100, 100, 80, 80))
    m.arms = pair_arms((34, 124), (10, 140))
    m.feet = pair_feet(70, 178)
    m.eyes = [(100, 80, 34, (0.1, 0.3))]
    m.mouth = (100, 130, 62, 24, [(0.5, 13, 11)])
    m.cheeks = [(50, 118), (150, 118)]
    m.shine = (56, 52, 20, 11, -45)
    out.append(m)

    # triangle: standing on its base, one eye in the middle
    h = 184 * math.sqrt(3) / 2
    m = MonsterShape("triangle", *polygon_body([(8, 172), (192, 172), (100, 172 - h)], 16))
    m.arms = pair_arms((52, 118), (24, 134))
    m.feet = pair_feet(62, 176)
    m.eyes = [(100, 110, 27, (0.1, 0.3))]
    m.mouth = (100, 145, 56, 16, [(0.5, 12, 9)])
    m.cheeks = [(58, 148), (142, 148)]
    m.shine = (70, 78, 20, 8, -60)
    m.shade = 11.0
    out.append(m)

    # rectangle: a tall box, clearly taller than wide
    m = MonsterShape("rectangle", *polygon_body([(42, 8), (158, 8), (158, 192), (42, 192)], 14))
    m.arms = pair_arms((52, 122), (24, 140))
    m.feet = pair_feet(72, 194)
    m.eyes = [(78, 56, 20, look), (122, 56, 20, look)]
    m.mouth = (100, 96, 62, 34, [(0.32, 12, 11), (0.68, 12, 11)])
    m.cheeks = [(58, 90), (142, 90)]
    m.shine = (62, 28, 12, 7, -40)
    out.append(m)

    # oval: an egg standing up, clearly taller than a ball
    m = MonsterShape("oval", *ellipse_body(100, 100, 64, 94))
    m.arms = pair_arms((46, 118), (20, 134))
    m.feet = pair_feet(78, 190, 19, 11)
    m.eyes = [(80, 70, 19, look), (120, 70, 19, look)]
    m.mouth = (100, 110, 52, 26, [(0.5, 12, 10)])
    m.cheeks = [(58, 104), (142, 104)]
    m.shine = (64, 38, 15, 8, -50)
    out.append(m)

    # star: the face in its middle, its five points left bare
    m = MonsterShape("star", *polygon_body(star_points(100, 106, 100, 52), 9))
    m.eyes = [(84, 98, 16, look), (116, 98, 16, look)]
    m.mouth = (100, 122, 36, 14, [(0.5, 9, 7)])
    m.cheeks = [(68, 124), (132, 124)]
    m.shine = (88, 46, 5, 16, 28)
    m.shade = 10.0
    out.append(m)

    # heart: on tiptoe
    m = MonsterShape("heart", *loop_body(heart_loop(100, 14, 192, 172)))
    m.arms = pair_arms((32, 118), (8, 134))
    m.feet = [(86, 188, 15, 9), (114, 188, 15, 9)]
    m.eyes = [(76, 88, 19, look), (124, 88, 19, look)]
    m.mouth = (100, 122, 46, 18, [(0.5, 11, 9)])
    m.cheeks = [(54, 116), (146, 116)]
    m.shine = (44, 46, 15, 8, -40)
    out.append(m)

    # diamond: a rhombus standing on its point, clearly taller than wide
    m = MonsterShape("diamond", *polygon_body([(100, 2), (176, 100), (100, 198), (24, 100)], 12))
    m.arms = pair_arms((46, 112), (18, 128))
    m.eyes = [(100, 80, 26, (0.1, 0.3))]
    m.mouth = (100, 116, 50, 20, [(0.5, 11, 9)])
    m.cheeks = [(64, 110), (136, 110)]
    m.shine = (66, 60, 15, 7, -52)
    m.shade = 11.0
    out.append(m)

    # pentagon: point up, flat on the ground
    m = MonsterShape("pentagon", *polygon_body(regular_polygon(100, 108, 96, 5, -90), 14))
    m.arms = pair_arms((36, 130), (10, 148))
    m.feet = pair_feet(64, 188)
    m.eyes = [(78, 98, 20, look), (122, 98, 20, look)]
    m.mouth = (100, 132, 56, 22, [(0.33, 11, 9), (0.67, 11, 9)])
    m.cheeks = [(54, 128), (146, 128)]
    m.shine = (60, 60, 17, 8, -36)
    out.append(m)

    # octagon: flat on top and bottom, with three eyes
    og = regular_polygon(100, 100, 94, 8, -67.5)
    m = MonsterShape("octagon", *polygon_body(og, 6))
    m.arms = pair_arms((30, 122), (6, 138))
    m.feet = pair_feet(70, 188)
    m.eyes = [(64, 82, 17, look), (100, 72, 19, look), (136, 82, 17, look)]
    m.mouth = (100, 116, 66, 26, [(0.3, 11, 9), (0.7, 11, 9)])
    m.cheeks = [(46, 114), (154, 114)]
    m.shine = (52, 48, 16, 8, -45)
    out.append(m)
    return out


# ------------------------------------------------------------------ main --

def build_all():
    pics = [draw_snake(s) for s in snake_shapes()] + [draw_monster(m) for m in monster_shapes()]
    for p in pics:
        p.text = p.write_text()
    return {p.name: p for p in pics}


MANIFEST = os.path.join(HERE, "..", "manifest.tsv")


def manifest_rows(pic):
    """The two manifest rows of a creature: its card picture and its large one."""
    src = "items/%s.svg" % pic.name
    return {
        "Images/%sSmall.png" % pic.name: "%d\t%d\t%s\titem-card" % (pic.card + (src,)),
        "Images/%s.png" % pic.name: "%d\t%d\t%s\titem-large" % (pic.large + (src,)),
    }


def size_faults(pic):
    """What is wrong with a creature's picture sizes, if anything."""
    faults = []
    vb = [float(v) for v in pic.text.split('viewBox="')[1].split('"')[0].split()]
    ratio = vb[2] / vb[3]
    for label, (w, h) in (("card", pic.card), ("large", pic.large)):
        if abs((w / h) / ratio - 1) > 0.01:
            faults.append("%s %dx%d is stretched against the view box" % (label, w, h))
    if not 55 <= max(pic.card) <= 62:
        faults.append("card %dx%d: its longer side should be 55 to 62" % pic.card)
    if pic.large[0] > 250 or pic.large[1] > 300:
        faults.append("large %dx%d is bigger than 250 x 300" % pic.large)
    return faults


def main(argv):
    pics = build_all()
    if "--sizes" in argv:
        for name, p in pics.items():
            print("%s\tcard %dx%d\tlarge %dx%d" % (name, p.card[0], p.card[1], p.large[0], p.large[1]))
        return 0
    if "--manifest" in argv:
        # rewrite only this script's rows, keeping every other line as it is now
        want = {}
        for p in pics.values():
            want.update(manifest_rows(p))
        with open(MANIFEST, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            key = line.split("\t", 1)[0]
            if key in want:
                lines[i] = key + "\t" + want[key]
        with open(MANIFEST, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        return 0
    if "--check" in argv:
        faults = []
        with open(MANIFEST, encoding="utf-8") as f:
            rows = {l.split("\t", 1)[0]: l.split("\t", 1)[1] for l in f.read().split("\n")
                    if "\t" in l and not l.startswith("#")}
        for name, p in pics.items():
            try:
                with open(os.path.join(HERE, name + ".svg"), encoding="utf-8") as f:
                    if f.read() != p.text:
                        faults.append("%s.svg is not what shapeCreatures.py draws" % name)
            except OSError:
                faults.append("%s.svg is missing" % name)
            for key, row in manifest_rows(p).items():
                if rows.get(key) != row:
                    faults.append("manifest row %s is %r, should be %r" % (key, rows.get(key), row))
            faults += ["%s: %s" % (name, f) for f in size_faults(p)]
        for f in faults:
            print(f, file=sys.stderr)
        return 1 if faults else 0
    for name, p in pics.items():
        with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(p.text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
