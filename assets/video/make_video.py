#!/usr/bin/env python3
"""Draws the promotion clip for "Zintara Letters" and encodes it to vid.mp4.

Three letter friends, A, B and C, drop onto a sunny hill, hop about, show off
a flip each, the title and a "Get it now!" button pop up, and at the end the
letters jump off the top again. The clip starts and ends on the same empty hill,
and everything that moves for the whole clip (sun, clouds, twinkles) turns over
a whole number of times, so when the game replays it on "ended" the last frame
runs straight into the first.

Every frame is an SVG drawn here, rendered by rsvg-convert (many at once) and
piped to ffmpeg as PNG. Frame i is the picture at time i / FPS, for i below
FPS * SECONDS, so frame FPS * SECONDS would be frame 0 again.

  make_video.py OUTPUT.mp4 [--jobs N] [--frames-to DIR]

--frames-to also keeps the PNG frames, for looking at.
"""

import argparse
import concurrent.futures
import math
import os
import subprocess
import sys

W, H = 640, 480
FPS = 25
SECONDS = 14
FRAMES = FPS * SECONDS
T = float(SECONDS)

INK = "#4a2c1d"        # the dark-brown outline around everything
SKY = "#9fe0ff"
FONT = "font-family='Dosis' font-weight='800'"
GROUND_Y = 392         # where the letters stand

# ---------------------------------------------------------------- easing


def clamp(v, lo=0.0, hi=1.0):
    return max(lo, min(hi, v))


def ease_out_back(u):
    """0 to 1 with a little overshoot: things pop in."""
    u = clamp(u)
    c = 1.9
    return 1 + (c + 1) * (u - 1) ** 3 + c * (u - 1) ** 2


def pop(t, t_in, t_out, grow=0.5, shrink=0.35):
    """Scale of something that pops in at t_in and out at t_out (0 while hidden)."""
    if t < t_in or t >= t_out + shrink:
        return 0.0
    if t < t_out:
        return ease_out_back((t - t_in) / grow)
    u = (t - t_out) / shrink
    return max(0.0, 1 - ease_out_back(u)) if u < 1 else 0.0


# ---------------------------------------------------------------- background


def sun(t):
    # Twelve rays, turned by one ray spacing over the clip: seamless.
    turn = 30.0 * t / T
    rays = "".join(
        f"<path d='M -14 -78 L 0 -118 L 14 -78 Z' transform='rotate({i * 30 + turn:.3f})'/>"
        for i in range(12))
    return (f"<g transform='translate(78 74)'>"
            f"<g fill='#ffd23f' stroke='{INK}' stroke-width='5' stroke-linejoin='round'>{rays}</g>"
            f"<circle r='58' fill='#ffd23f' stroke='{INK}' stroke-width='6'/>"
            f"<circle cx='-18' cy='-6' r='5' fill='{INK}'/><circle cx='18' cy='-6' r='5' fill='{INK}'/>"
            f"<path d='M -20 14 Q 0 32 20 14' fill='none' stroke='{INK}' stroke-width='5' "
            f"stroke-linecap='round'/>"
            f"<circle cx='-32' cy='12' r='7' fill='#ff9f7a'/><circle cx='32' cy='12' r='7' fill='#ff9f7a'/>"
            f"</g>")


def cloud(x, y, s):
    return (f"<g transform='translate({x:.2f} {y}) scale({s})' fill='#ffffff' stroke='{INK}' "
            f"stroke-width='5' stroke-linejoin='round'>"
            f"<path d='M -60 20 Q -78 20 -78 4 Q -78 -14 -56 -14 Q -52 -40 -24 -38 "
            f"Q -10 -60 16 -48 Q 40 -58 50 -30 Q 78 -30 76 -4 Q 76 20 56 20 Z'/></g>")


def clouds(t):
    span = W + 240
    out = []
    # (start x, y, scale, laps over the clip): whole laps keep the loop seamless.
    for x0, y, s, laps in ((180, 60, 1.0, 1), (520, 120, 0.7, 2), (-40, 190, 0.55, 1)):
        x = (x0 + 120 + span * laps * t / T) % span - 120
        out.append(cloud(x, y, s))
    return "".join(out)


def twinkle(x, y, r, phase, t, period):
    s = 0.5 + 0.5 * math.sin(2 * math.pi * (t / period + phase))
    if s < 0.05:
        return ""
    k = r * s
    return (f"<path transform='translate({x} {y})' d='M 0 {-k:.2f} Q {k*0.2:.2f} {-k*0.2:.2f} {k:.2f} 0 "
            f"Q {k*0.2:.2f} {k*0.2:.2f} 0 {k:.2f} Q {-k*0.2:.2f} {k*0.2:.2f} {-k:.2f} 0 "
            f"Q {-k*0.2:.2f} {-k*0.2:.2f} 0 {-k:.2f} Z' fill='#fff6a8' stroke='{INK}' "
            f"stroke-width='2.5' stroke-linejoin='round'/>")


def twinkles(t):
    # Periods divide the clip's length, so they too come round exactly.
    spots = ((250, 40, 11, 0.0, 2.0), (420, 70, 9, 0.3, 3.5), (600, 40, 12, 0.6, 2.0),
             (560, 200, 8, 0.1, 3.5), (300, 205, 8, 0.8, 7.0), (24, 230, 9, 0.45, 2.0))
    return "".join(twinkle(x, y, r, ph, t, p) for x, y, r, ph, p in spots)


def hills():
    flowers = []
    for i, (x, y, c) in enumerate(((40, 430, "#ff6fa8"), (118, 456, "#ffd23f"), (520, 446, "#ff6fa8"),
                                   (600, 424, "#ffffff"), (470, 470, "#ffd23f"), (180, 420, "#ffffff"))):
        petals = "".join(f"<circle cx='{7 * math.cos(a):.2f}' cy='{7 * math.sin(a):.2f}' r='6'/>"
                         for a in (k * math.pi * 2 / 5 + i for k in range(5)))
        flowers.append(f"<g transform='translate({x} {y})' fill='{c}' stroke='{INK}' stroke-width='2.5'>"
                       f"{petals}<circle r='4.5' fill='#ffb12b'/></g>")
    return (f"<path d='M -20 372 Q 160 300 340 360 Q 500 318 660 350 L 660 500 L -20 500 Z' "
            f"fill='#5dbb46' stroke='{INK}' stroke-width='6' stroke-linejoin='round'/>"
            f"<path d='M -20 400 Q 180 368 330 392 Q 500 372 660 396 L 660 500 L -20 500 Z' "
            f"fill='#86d957' stroke='{INK}' stroke-width='6' stroke-linejoin='round'/>"
            + "".join(flowers))


# ---------------------------------------------------------------- letters

# Each friend: its skeleton (drawn as a fat rounded stroke, so the letters are
# soft and chunky), body colour, where it stands, where its eyes and mouth go
# (relative to its feet), and its timing.
LETTERS = [
    dict(name="A", x=180, color="#ff5a4e", shine="#ff9d8f",
         skeleton="M -52 -32 L 0 -146 L 52 -32 M -27 -74 L 27 -74",
         eyes=((-14, -124), (14, -124)), mouth=(0, -74, 22),
         drop=0.3, flip=6.4, leave=11.9, blink=(1.9, 4.3, 8.9, 10.6)),
    dict(name="B", x=320, color="#3aa7f0", shine="#9bd6ff",
         skeleton="M -34 -30 L -34 -148 L 2 -148 Q 40 -148 40 -120 Q 40 -92 2 -92 L -34 -92 "
                  "M 2 -92 Q 46 -92 46 -61 Q 46 -30 6 -30 L -34 -30",
         # B's bowls are filled in: at this stroke weight its holes would only
         # show as dark slits, which read as a second mouth.
         fill="M -34 -148 L 2 -148 Q 40 -148 40 -120 Q 40 -92 2 -92 L -34 -92 Z "
              "M -34 -92 L 2 -92 Q 46 -92 46 -61 Q 46 -30 6 -30 L -34 -30 Z",
         eyes=((-22, -132), (10, -136)), mouth=(4, -52, 20),
         drop=0.65, flip=7.2, leave=12.2, blink=(2.6, 5.2, 9.6)),
    dict(name="C", x=460, color="#ffc727", shine="#fff0a0",
         skeleton="M 44 -128 Q 22 -150 -6 -148 Q -50 -144 -52 -89 Q -50 -32 -6 -30 Q 22 -28 44 -50",
         eyes=((-18, -140), (14, -140)), mouth=(-44, -88, 18),
         drop=1.0, flip=8.0, leave=12.5, blink=(3.3, 6.1, 10.2)),
]

HOP = 0.8           # one hop, seconds; the whole cast hops to it
HOP_HEIGHT = 34
FALL = 0.62         # the drop from above the top edge to the ground
GRAVITY = 2 * (GROUND_Y + 40) / FALL ** 2


def letter_pose(L, t):
    """(lift above the ground, squash factor, spin degrees) or None while off screen."""
    landed = L["drop"] + FALL
    if t < L["drop"]:
        return None
    if t < landed:
        fall = 0.5 * GRAVITY * (landed - t) ** 2
        return fall, 1.08, 0.0
    # The exit jump starts on a ground contact of the hop rhythm.
    leave = landed + math.ceil((L["leave"] - landed) / HOP) * HOP
    if t >= leave:
        up = t - leave
        v0 = math.sqrt(2 * GRAVITY * (GROUND_Y + 60))
        if up > v0 / GRAVITY:
            return None              # at the top, past the upper edge: gone
        return v0 * up - 0.5 * GRAVITY * up ** 2, 1.08, 0.0
    since = t - landed
    n, u = divmod(since, HOP)
    flip_hop = math.floor((L["flip"] - landed) / HOP)
    if n == flip_hop:
        # One big hop with a somersault.
        return HOP_HEIGHT * 3.6 * math.sin(math.pi * u / HOP), 1.0, 360.0 * u / HOP
    lift = HOP_HEIGHT * math.sin(math.pi * u / HOP)
    # Squashed while touching down, stretched in the air.
    contact = min(u, HOP - u) / HOP
    squash = 0.84 + 0.16 * clamp(contact / 0.12) + 0.05 * clamp((contact - 0.12) / 0.2)
    return lift, squash, 0.0


def eye(x, y, t, L, look):
    closed = any(b <= t < b + 0.14 for b in L["blink"])
    if closed:
        return (f"<path d='M {x - 11} {y} Q {x} {y + 7} {x + 11} {y}' fill='none' stroke='{INK}' "
                f"stroke-width='4.5' stroke-linecap='round'/>")
    px, py = look
    return (f"<circle cx='{x}' cy='{y}' r='14' fill='#ffffff' stroke='{INK}' stroke-width='4.5'/>"
            f"<circle cx='{x + px:.2f}' cy='{y + py:.2f}' r='6.5' fill='{INK}'/>"
            f"<circle cx='{x + px + 2.2:.2f}' cy='{y + py - 2.4:.2f}' r='2' fill='#ffffff'/>")


def letter(L, t):
    pose = letter_pose(L, t)
    if pose is None:
        return ""
    lift, squash, spin = pose
    wobble = 3 * math.sin(2 * math.pi * t / HOP + L["x"])
    look = (4 * math.sin(2 * math.pi * t / 3.5 + L["x"] * 0.01), -3 if lift > 60 else 2)
    body = (f"<path d='{L['skeleton']}' fill='none' stroke='{INK}' stroke-width='56' "
            f"stroke-linecap='round' stroke-linejoin='round'/>"
            + (f"<path d='{L['fill']}' fill='{L['color']}'/>" if "fill" in L else "")
            + f"<path d='{L['skeleton']}' fill='none' stroke='{L['color']}' stroke-width='42' "
            f"stroke-linecap='round' stroke-linejoin='round'/>"
            f"<path d='{L['skeleton']}' fill='none' stroke='{L['shine']}' stroke-width='8' "
            f"stroke-linecap='round' stroke-linejoin='round' transform='translate(-7 -7)' "
            f"opacity='0.8'/>")
    mx, my, mw = L["mouth"]
    face = (f"<path d='M {mx - mw / 2} {my - 4} Q {mx} {my + 14} {mx + mw / 2} {my - 4} Z' "
            f"fill='#b3342a' stroke='{INK}' stroke-width='4' stroke-linejoin='round'/>"
            + "".join(eye(ex, ey, t, L, look) for ex, ey in L["eyes"]))
    shadow_w = 58 * (1 - clamp(lift / 300) * 0.7)
    shadow = (f"<ellipse cx='{L['x']}' cy='{GROUND_Y + 4}' rx='{shadow_w:.2f}' ry='9' "
              f"fill='#2f6d2a' opacity='0.35'/>")
    # Squash about the feet, spin about the middle of the letter.
    return (shadow +
            f"<g transform='translate({L['x']} {GROUND_Y - lift:.2f}) rotate({wobble + spin:.3f} 0 -88) "
            f"scale({1 / math.sqrt(squash):.4f} {squash:.4f})'>{body}{face}</g>")


# ---------------------------------------------------------------- words


def title(t):
    s = pop(t, 1.8, 12.7, grow=0.6)
    if s <= 0:
        return ""
    colors = ("#ff5a4e", "#ffc727", "#3aa7f0", "#5dbb46", "#b072e0", "#ff8a2b", "#ff6fa8")
    # Each letter of "Letters" bobs a little after the one before.
    spans = []
    prev = 0.0
    for i, ch in enumerate("Letters"):
        off = 5 * math.sin(2 * math.pi * (t / HOP - i * 0.12))
        spans.append(f"<tspan dy='{off - prev:.2f}' fill='{colors[i]}'>{ch}</tspan>")
        prev = off
    # Grows from the middle of the title.
    return (f"<g transform='translate(330 110) scale({s:.4f}) translate(0 -110)'>"
            f"<text x='0' y='64' text-anchor='middle' font-size='52' {FONT} fill='#ffffff' "
            f"stroke='{INK}' stroke-width='9' stroke-linejoin='round' paint-order='stroke' "
            f"letter-spacing='2'>Zintara</text>"
            f"<text x='0' y='158' text-anchor='middle' font-size='104' {FONT} "
            f"stroke='{INK}' stroke-width='12' stroke-linejoin='round' paint-order='stroke'>"
            f"{''.join(spans)}</text></g>")


def button(t):
    s = pop(t, 4.6, 12.9)
    if s <= 0:
        return ""
    beat = 1 + 0.05 * math.sin(2 * math.pi * (t - 4.6) / HOP)
    k = s * beat
    return (f"<g transform='translate(320 440) scale({k:.4f})'>"
            f"<rect x='-128' y='-30' width='256' height='66' rx='33' fill='{INK}'/>"
            f"<rect x='-130' y='-36' width='260' height='66' rx='33' fill='#ff8a2b' "
            f"stroke='{INK}' stroke-width='6'/>"
            f"<rect x='-108' y='-28' width='170' height='10' rx='5' fill='#ffc08a'/>"
            f"<text x='0' y='12' text-anchor='middle' font-size='44' {FONT} fill='#ffffff' "
            f"stroke='{INK}' stroke-width='8' stroke-linejoin='round' paint-order='stroke'>"
            f"Get it now!</text></g>")


# ---------------------------------------------------------------- frames


def frame_svg(i):
    t = i / FPS
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{W}' height='{H}' "
            f"viewBox='0 0 {W} {H}'>"
            f"<rect width='{W}' height='{H}' fill='{SKY}'/>"
            f"{sun(t)}{clouds(t)}{twinkles(t)}{hills()}"
            + "".join(letter(L, t) for L in LETTERS)
            + f"{title(t)}{button(t)}</svg>")


def render(i):
    out = subprocess.run(["rsvg-convert", "-w", str(W), "-h", str(H), "-f", "png"],
                         input=frame_svg(i).encode(), capture_output=True, check=True)
    return out.stdout


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("output")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--frames-to")
    args = ap.parse_args(argv)

    partial = args.output + ".part.mp4"
    encoder = subprocess.Popen(
        ["ffmpeg", "-loglevel", "error", "-y",
         "-f", "image2pipe", "-framerate", str(FPS), "-c:v", "png", "-i", "-",
         "-c:v", "libx264", "-preset", "medium", "-tune", "animation", "-crf", "20",
         "-profile:v", "main", "-pix_fmt", "yuv420p", "-r", str(FPS), "-g", str(FPS * 2),
         "-an", "-map_metadata", "-1", "-metadata", "title=Zintara Letters",
         "-fflags", "+bitexact", "-flags:v", "+bitexact",
         "-movflags", "+faststart", partial],
        stdin=subprocess.PIPE)
    if args.frames_to:
        os.makedirs(args.frames_to, exist_ok=True)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for i, png in enumerate(pool.map(render, range(FRAMES))):
                encoder.stdin.write(png)
                if args.frames_to:
                    with open(os.path.join(args.frames_to, f"frame{i:03d}.png"), "wb") as f:
                        f.write(png)
        encoder.stdin.close()
    except BaseException:
        encoder.kill()
        encoder.wait()
        if os.path.exists(partial):
            os.remove(partial)
        raise
    if encoder.wait() != 0:
        if os.path.exists(partial):
            os.remove(partial)
        sys.exit("ffmpeg failed to encode the clip")
    os.replace(partial, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
