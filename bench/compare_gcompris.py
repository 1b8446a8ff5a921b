#!/usr/bin/python3
"""Launch time and resident memory of the game side by side with GCompris (its colours
activity), both in a window under Xvfb at 1280 x 720 on the same machine, median of --runs.

Launch -> first frame is measured from outside, the same way for both programs: from just
before the program is started until the first pixel of the screen that is not black (the root
window of the private X server is black). The game's own frame log gives its first frame too.
Resident memory is read from /proc: the game at its title and in its first question, GCompris
at its menu and in the colours activity.

Needs: xvfb, python3-xlib, and for the comparison gcompris-qt with libqt5svg5 (without it
GCompris draws none of its pictures).

    bench/compare_gcompris.py [--game build/zintara] [--before OTHER_BUILD/zintara] [--runs 5]
                              [--renderer default|software|opengl]

With --before, an earlier build of the game is measured in the same runs (its own column).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import measure  # noqa: E402
import play_script  # noqa: E402

try:
    from Xlib import X, display as xdisplay
except ImportError:
    sys.exit("compare_gcompris: needs python3-xlib (apt-get install python3-xlib)")

GCOMPRIS = shutil.which("gcompris-qt") or "/usr/games/gcompris-qt"
W, H = 1280, 720


def rss_mib(pid):
    kib = measure.rss_kib(pid)
    return kib / 1024 if kib is not None else None


def first_paint(disp, t0, proc, timeout=30):
    """Milliseconds from t0 to the first non-black pixel on the screen's middle row or column."""
    root = disp.screen().root
    end = time.monotonic() + timeout
    while time.monotonic() < end and proc.poll() is None:
        for geom in ((0, H // 2, W, 1), (W // 2, 0, 1, H), (0, H // 3, W, 1)):
            img = root.get_image(*geom, X.ZPixmap, 0xFFFFFFFF)
            if any(img.data):
                return (time.monotonic_ns() - t0) / 1e6
        time.sleep(0.001)
    return None


def run_game(args, game, disp_name, disp, home, question):
    docs = os.path.join(home, "docs")
    os.makedirs(docs, exist_ok=True)
    with open(os.path.join(docs, "savedData.txt"), "w") as f:
        json.dump(play_script.SAVED, f)
    frames = os.path.join(home, "frames.txt")
    env = dict(os.environ, DISPLAY=disp_name, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", ZINTARA_FRAME_LOG=frames)
    if args.renderer != "default":
        env["SDL_RENDER_DRIVER"] = args.renderer
    script = os.path.join(home, "s.txt")
    with open(script, "w") as f:
        f.write("3200 tap play\n6700 tap colors\n")
    cmd = [game, "--screen", "%dx%d" % (W, H), "--documents", docs, "--epoch", str(play_script.EPOCH),
           "--promo-server", "http://127.0.0.1:9", "--script", script, "--run-ms", "30000"]
    if args.resources:
        cmd += ["--resources", args.resources]
    t0 = time.monotonic_ns()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = first_paint(disp, t0, p)
    out = {"first_paint_ms": seen}
    # The title takes input at 3.1 s; the first question's cards are dealt at 14.6 s.
    for label, at in (("rss_menu_mib", 3.5), ("rss_activity_mib", 16.0 if question else None)):
        if at is None:
            continue
        while (time.monotonic_ns() - t0) / 1e9 < at:
            time.sleep(0.05)
        out[label] = rss_mib(p.pid)
    measure.stop(p)
    try:
        with open(frames) as f:
            # The first turn of the loop (a line about the window comes before it).
            first = next(r for r in map(json.loads, f) if "mono" in r)
            out["first_frame_ms"] = first["mono"] - t0 / 1e6
    except (OSError, ValueError, StopIteration):
        pass
    return out


def run_gcompris(args, disp_name, disp, home, activity):
    env = dict(os.environ, DISPLAY=disp_name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    cmd = [GCOMPRIS, "-w", "-m"]
    if args.renderer != "default":
        cmd.append("--%s-renderer" % args.renderer)
    if activity:
        cmd += ["--launch", "colors"]
    t0 = time.monotonic_ns()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = {"first_paint_ms": first_paint(disp, t0, p)}
    time.sleep(6)  # settled at the menu or in the activity
    out["rss_activity_mib" if activity else "rss_menu_mib"] = rss_mib(p.pid)
    measure.stop(p)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default="build/zintara")
    ap.add_argument("--before", default="", help="an earlier build of the game, measured beside it")
    ap.add_argument("--resources", default="", help="the game's content (default: the build's)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--renderer", choices=("default", "software", "opengl"), default="default",
                    help="what both programs draw with (default: what each picks)")
    ap.add_argument("--no-gcompris", action="store_true")
    args = ap.parse_args()
    have_gcompris = not args.no_gcompris and os.path.exists(GCOMPRIS)
    if not have_gcompris and not args.no_gcompris:
        print("(gcompris-qt is not installed: apt-get install gcompris-qt; the game alone)", file=sys.stderr)
    xvfb = measure.Xvfb(W, H, options=["-br"]).__enter__()  # a black root: the first paint shows
    name = xvfb.display
    disp = xdisplay.Display(name)
    results = {"game": [], "before": [], "gcompris": []}
    home = tempfile.mkdtemp()
    try:
        # One run of each first, not counted: caches warm, first-run files written.
        run_game(args, args.game, name, disp, os.path.join(home, "g"), False)
        if have_gcompris:
            run_gcompris(args, name, disp, os.path.join(home, "c"), True)
        for i in range(args.runs):
            if args.before:
                b = run_game(args, args.before, name, disp, os.path.join(home, "b"), True)
                results["before"].append(b)
                print("before run %d: %s" % (i + 1, b), file=sys.stderr)
            g = run_game(args, args.game, name, disp, os.path.join(home, "g"), True)
            results["game"].append(g)
            print("game run %d: %s" % (i + 1, g), file=sys.stderr)
            if have_gcompris:
                c = run_gcompris(args, name, disp, os.path.join(home, "c"), False)
                c.update(run_gcompris(args, name, disp, os.path.join(home, "c"), True))
                results["gcompris"].append(c)
                print("gcompris run %d: %s" % (i + 1, c), file=sys.stderr)
    finally:
        disp.close()
        xvfb.__exit__(None, None, None)
        shutil.rmtree(home, ignore_errors=True)

    def med(who, key):
        vals = [r[key] for r in results[who] if r.get(key) is not None]
        return statistics.median(vals) if vals else None

    def cell(v, fmt):
        return fmt % v if v is not None else "-"

    renderer = "%s renderers" % args.renderer
    print("| figure (%s, median of %d) | game before | game | GCompris | ratio |" % (renderer, args.runs))
    print("|---|---|---|---|---|")
    rows = (("launch -> first frame, seen on the screen", "first_paint_ms", "%.0f ms"),
            ("resident memory at the title / menu", "rss_menu_mib", "%.0f MiB"),
            ("resident memory in a question / the activity", "rss_activity_mib", "%.0f MiB"))
    for label, key, fmt in rows:
        g, b, c = med("game", key), med("before", key), med("gcompris", key)
        ratio = "%.2f" % (g / c) if g and c else "-"
        print("| %s | %s | %s | %s | %s |" % (label, cell(b, fmt), cell(g, fmt), cell(c, fmt), ratio))
    f = med("game", "first_frame_ms")
    print("| launch -> first frame, the game's own frame log | | %s | | |" % cell(f, "%.0f ms"))


if __name__ == "__main__":
    main()
