#!/usr/bin/env python3
"""Replays a scripted game in a real-time window under a private Xvfb and reports what a player
gets: the frame intervals (median, 99th percentile, largest), the frames drawn and skipped, the
CPU used by the game and by the X server, and the resident memory, for each stretch of the road
(the idle title, the questions, the whack game, the reward) and for each renderer.

The road is played first in engine time by build/bench/zintara_plan (launch, play, colours,
three questions answered right, the whack game, the reward with its balloons, one more
question); its input script is then checked headless against the trace the plan expects, and
replayed in the window. The game writes a line per loop turn to $ZINTARA_FRAME_LOG.

Report: one JSON object a line on standard output (and in OUT/report.jsonl), a table on
standard error. Lines: {"kind":"scene", ...} per run, renderer and stretch; {"kind":"run", ...}
per run (launch to first frame, largest interval up to the end of the first reward, memory);
{"kind":"summary", ...} the median over the runs of each figure.

With --gcompris, GCompris (Debian package gcompris-qt, and libqt5svg5, without which it draws
none of its pictures; --install-gcompris installs both with apt-get) is measured in the same
run under the same kind of private Xvfb, full screen: its menu left alone (reported as the
"title" stretch) and its colours activity with its ducks (as "question"; the notice that its
voices are not installed is closed first), with its OpenGL renderer for `default` and
`opengl` and its software renderer for `software`.

usage: bench/replay.py [--build DIR] [--exe NAME=PATH]... [--renderer default|software|opengl]...
                       [--runs N] [--out DIR] [--screen WxH] [--idle-title-ms MS]
                       [--gcompris] [--install-gcompris]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The stretches of the game road reported, by their marks in the plan.
SCENES = ["title", "question", "whack", "reward"]
RENDERERS = {
    "default": {},
    "software": {"SDL_RENDER_DRIVER": "software"},
    "opengl": {"SDL_RENDER_DRIVER": "opengl"},
}


def make_plan(build, out, screen, idle_ms, road="game"):
    os.makedirs(out, exist_ok=True)
    cmd = [os.path.join(build, "bench", "zintara_plan"), "--road", road, "--out", out, "--screen", screen,
           "--resources", os.path.join(build, "resources")]
    if idle_ms is not None:
        cmd += ["--idle-title-ms", str(idle_ms)]
    subprocess.run(cmd, check=True)
    with open(os.path.join(out, "plan.json")) as f:
        return json.load(f)


def read_jsonl(path):
    out = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line:
                    try:
                        out.append(json.loads(line))
                    except json.JSONDecodeError:
                        pass  # a line cut short at exit
    return out


def game_command(exe, build, plan_dir, plan, docs, trace, extra=()):
    return [exe, "--resources", os.path.join(build, "resources"), "--documents", docs,
            "--promo-server", plan["promoServer"], "--epoch", str(plan["epoch"]), "--screen", plan["screen"],
            "--run-ms", str(plan["runMs"]), "--script", os.path.join(plan_dir, "script.txt"),
            "--trace", trace, *extra]


def fresh_documents(plan_dir, parent):
    docs = tempfile.mkdtemp(prefix="docs-", dir=parent)
    shutil.copy(os.path.join(plan_dir, "savedData.txt"), os.path.join(docs, "savedData.txt"))
    return docs


KEY_EVENTS = ("state", "ask", "deal", "whackSet")


def check_headless(exe, build, plan_dir, plan, work):
    """Replays the script headless and compares the road with the plan's trace. Returns a list
    of differences (empty when the replay plays the planned game)."""
    docs = fresh_documents(plan_dir, work)
    trace = os.path.join(work, "headless-trace.jsonl")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run(game_command(exe, build, plan_dir, plan, docs, trace, ["--headless"]), env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    want = [e for e in read_jsonl(os.path.join(plan_dir, "expected-trace.jsonl")) if e.get("ev") in KEY_EVENTS]
    got = [e for e in read_jsonl(trace) if e.get("ev") in KEY_EVENTS][:len(want)]
    return [f"expected {a}, got {b}" for a, b in zip(want, got) if a != b][:3] + (
        [f"{len(want) - len(got)} events missing"] if len(got) < len(want) else [])


class Clock:
    """Engine ms to monotonic s, from the frame log; without one (a game that does not write
    it), engine time is taken to start when the window does, shortly after launch."""

    def __init__(self, turns, launched):
        self.points = [(t["t"], t["mono"] / 1000.0) for t in turns if "t" in t and "mono" in t]
        self.launched = launched

    def mono(self, engine_ms):
        p = self.points
        if not p:
            return self.launched + 0.3 + engine_ms / 1000.0
        if engine_ms <= p[0][0]:
            return p[0][1] - (p[0][0] - engine_ms) / 1000.0
        lo, hi = 0, len(p) - 1
        if engine_ms >= p[hi][0]:
            return p[hi][1] + (engine_ms - p[hi][0]) / 1000.0
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if p[mid][0] <= engine_ms:
                lo = mid
            else:
                hi = mid
        (t0, m0), (t1, m1) = p[lo], p[hi]
        return m0 + (m1 - m0) * (engine_ms - t0) / (t1 - t0) if t1 > t0 else m0


def intervals(turns, start_ms, end_ms):
    inside = [t for t in turns if "t" in t and start_ms <= t["t"] <= end_ms]
    gaps = [(b["mono"] - a["mono"]) for a, b in zip(inside, inside[1:])]
    return inside, gaps


def run_window(exe, name, renderer, build, plan_dir, plan, work, screen):
    """One real-time window run. Returns its scene lines and its run line."""
    w, h = (int(v) for v in screen.split("x"))
    docs = fresh_documents(plan_dir, work)
    tag = f"{name}-{renderer}-{int(time.time() * 1000)}"
    trace = os.path.join(work, f"trace-{tag}.jsonl")
    frames = os.path.join(work, f"frames-{tag}.jsonl")
    with measure.Xvfb(w, h) as x:
        env = dict(os.environ, DISPLAY=x.display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   ZINTARA_FRAME_LOG=frames)
        env.pop("SDL_RENDER_DRIVER", None)
        env.update(RENDERERS[renderer])
        launched = time.monotonic()
        game = subprocess.Popen(game_command(exe, build, plan_dir, plan, docs, trace), env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        sampler = measure.Sampler({"game": game.pid, "x": x.proc.pid})
        sampler.start()
        _, err = game.communicate(timeout=plan["runMs"] / 1000.0 + 120)
        sampler.stop()
    log = read_jsonl(frames)
    turns = [t for t in log if "t" in t]
    window = next((t for t in log if t.get("ev") == "window"), {})
    clock = Clock(turns, launched)
    marks = {m["name"]: m for m in plan["marks"]}
    scenes = []
    for scene in SCENES:
        m = marks.get(scene)
        if not m:
            continue
        # Half a second off each end: the stretch itself, not the change into it.
        a, b = clock.mono(m["from"]) + 0.5, clock.mono(m["to"]) - 0.5
        inside, gaps = intervals(turns, m["from"], m["to"])
        drawn = sum(1 for t in inside if t.get("drawn"))
        scenes.append({
            "kind": "scene", "exe": name, "renderer": renderer, "gl": window.get("renderer"), "scene": scene,
            "seconds": round(b - a, 2),
            "cpu_pct": sampler.cpu_percent("game", a, b),
            "xserver_cpu_pct": sampler.cpu_percent("x", a, b),
            "rss_mib": sampler.rss_mib("game", a, b),
            "turns": len(inside), "drawn": drawn, "skipped": len(inside) - drawn,
            "px_per_drawn_frame": (sum(t.get("px", 0) for t in inside) / drawn) if drawn else None,
            "draw_ms_median": measure.median([t.get("draw") for t in inside if t.get("drawn")]),
            "interval_ms": {"median": measure.percentile(gaps, 50), "p99": measure.percentile(gaps, 99),
                            "max": max(gaps) if gaps else None},
        })
    reward_end = marks.get("reward", {}).get("to", plan["runMs"])
    _, all_gaps = intervals(turns, 0, reward_end)
    first = turns[0]["mono"] / 1000.0 - launched if turns else None
    title = marks.get("title")
    run = {
        "kind": "run", "exe": name, "renderer": renderer, "gl": window.get("renderer"), "rc": game.returncode,
        "frame_log": bool(turns),
        "launch_to_first_frame_ms": first * 1000.0 if first is not None else None,
        "max_interval_to_reward_end_ms": max(all_gaps) if all_gaps else None,
        "intervals_over_33ms": sum(1 for g in all_gaps if g > 33.4),
        "rss_title_mib": sampler.rss_mib("game", clock.mono(title["from"]), clock.mono(title["to"])) if title else None,
        "rss_peak_mib": sampler.rss_mib("game", 0, float("inf")),
    }
    if game.returncode != 0:
        run["stderr"] = err.decode(errors="replace")[-400:]
    return scenes, run


GCOMPRIS = shutil.which("gcompris-qt") or "/usr/games/gcompris-qt"


def run_gcompris(renderer, screen, settle=8.0, seconds=10.0):
    """GCompris left alone at its menu, then in its colours activity: the "title" and "question"
    stretches of the comparison."""
    w, h = (int(v) for v in screen.split("x"))
    home = tempfile.mkdtemp(prefix="gcompris-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_RUNTIME_DIR=home)
    flag = "--software-renderer" if renderer == "software" else "--opengl-renderer"
    lines = []
    try:
        with measure.Xvfb(w, h) as x:
            env["DISPLAY"] = x.display
            # A first start writes its settings and caches; it is not measured.
            for scene, extra, measured in (("title", [], False), ("title", [], True),
                                           ("question", ["--launch", "colors"], True)):
                proc = subprocess.Popen([GCOMPRIS, "-f", "-m", flag, *extra], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                sampler = measure.Sampler({"game": proc.pid, "x": x.proc.pid})
                sampler.start()
                started = time.monotonic()
                if scene == "question":
                    # Its notice that the voices are missing stands in front of the activity.
                    time.sleep(settle)
                    measure.press_key(x.display, measure.XK_ESCAPE)
                    started = time.monotonic()
                time.sleep(settle + (seconds if measured else 0))
                sampler.stop()
                measure.stop(proc)
                if not measured:
                    continue
                a, b = started + settle, started + settle + seconds
                lines.append({"kind": "scene", "exe": "gcompris", "renderer": renderer, "gl": flag[2:],
                              "scene": scene, "what": "menu" if scene == "title" else "colours activity",
                              "seconds": seconds, "cpu_pct": sampler.cpu_percent("game", a, b),
                              "xserver_cpu_pct": sampler.cpu_percent("x", a, b), "rss_mib": sampler.rss_mib("game", a, b),
                              "interval_ms": {}})
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return lines


SUMMED = ["cpu_pct", "xserver_cpu_pct", "rss_mib", "drawn", "skipped", "draw_ms_median"]


def summarise(lines):
    out = []
    keys = []
    for ln in lines:
        k = (ln["kind"], ln["exe"], ln["renderer"], ln.get("scene"))
        if k not in keys:
            keys.append(k)
    for kind, exe, renderer, scene in keys:
        group = [ln for ln in lines if (ln["kind"], ln["exe"], ln["renderer"], ln.get("scene")) == (kind, exe, renderer, scene)]
        s = {"kind": "summary", "of": kind, "exe": exe, "renderer": renderer, "runs": len(group)}
        if scene:
            s["scene"] = scene
        for field, value in group[0].items():
            if isinstance(value, (int, float)) and not isinstance(value, bool) and field not in ("rc",):
                s[field] = measure.median([g.get(field) for g in group])
            elif isinstance(value, dict):
                s[field] = {k: measure.median([g[field].get(k) for g in group]) for k in value}
        out.append(s)
    return out


def table(summary):
    rows = [f"{'exe':10} {'renderer':9} {'scene':9} {'cpu %':>7} {'X cpu %':>8} {'drawn':>6} {'skipped':>7} "
            f"{'med ms':>7} {'p99 ms':>7} {'max ms':>7} {'RSS MiB':>8}"]
    for s in summary:
        if s["of"] != "scene":
            continue
        iv = s.get("interval_ms", {})
        rows.append(f"{s['exe']:10} {s['renderer']:9} {s['scene']:9} {measure.fmt(s.get('cpu_pct')):>7} "
                    f"{measure.fmt(s.get('xserver_cpu_pct')):>8} {measure.fmt(s.get('drawn'), 0):>6} "
                    f"{measure.fmt(s.get('skipped'), 0):>7} {measure.fmt(iv.get('median')):>7} "
                    f"{measure.fmt(iv.get('p99')):>7} {measure.fmt(iv.get('max')):>7} {measure.fmt(s.get('rss_mib')):>8}")
    for s in summary:
        if s["of"] == "run":
            rows.append(f"{s['exe']:10} {s['renderer']:9} launch to first frame {measure.fmt(s.get('launch_to_first_frame_ms'))} ms, "
                        f"largest interval to the reward's end {measure.fmt(s.get('max_interval_to_reward_end_ms'))} ms, "
                        f"RSS at the title {measure.fmt(s.get('rss_title_mib'))} MiB, peak {measure.fmt(s.get('rss_peak_mib'))} MiB")
    return "\n".join(rows)


def parse_args(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default: build/)")
    ap.add_argument("--exe", action="append", default=[], metavar="NAME=PATH",
                    help="a game executable to measure (default: game=BUILD/zintara); may be repeated")
    ap.add_argument("--renderer", action="append", choices=sorted(RENDERERS), default=[],
                    help="default (what the game picks), software or opengl; may be repeated (default: all three)")
    ap.add_argument("--runs", type=int, default=1, help="runs of each executable and renderer (median reported)")
    ap.add_argument("--out", help="keep the plan, traces, frame logs and report here")
    ap.add_argument("--screen", default="1280x720")
    ap.add_argument("--idle-title-ms", type=float, default=None, help="how long the title is left alone (10000)")
    ap.add_argument("--gcompris", action="store_true", help="measure GCompris's menu and colours activity beside")
    ap.add_argument("--install-gcompris", action="store_true", help="apt-get install gcompris-qt first, if missing")
    return ap.parse_args(argv)


def replay(args, emit=print):
    exes = []
    for item in args.exe or [f"game={os.path.join(args.build, 'zintara')}"]:
        name, _, path = item.partition("=")
        exes.append((name, path) if path else (os.path.basename(name), name))
    renderers = args.renderer or ["default", "software", "opengl"]
    work = args.out or tempfile.mkdtemp(prefix="zintara-replay-")
    os.makedirs(work, exist_ok=True)
    plan_dir = os.path.join(work, "plan")
    plan = make_plan(args.build, plan_dir, args.screen, args.idle_title_ms)
    for name, exe in exes:
        problems = check_headless(exe, args.build, plan_dir, plan, work)
        if problems:
            print(f"replay: {name} does not replay the planned road headless: {problems}", file=sys.stderr)
    if args.install_gcompris:
        subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", "gcompris-qt", "libqt5svg5"],
                       check=True)
        args.gcompris = True
    if args.gcompris and not os.path.exists(GCOMPRIS):
        print("replay: gcompris-qt is not installed (bench/replay.py --install-gcompris, or apt-get install gcompris-qt)",
              file=sys.stderr)
        args.gcompris = False
    lines = []
    for run in range(args.runs):
        if args.gcompris:
            for renderer in renderers:
                print(f"replay: run {run + 1}/{args.runs}, GCompris, {renderer} renderer ...", file=sys.stderr)
                for ln in run_gcompris(renderer, args.screen):
                    ln["run"] = run + 1
                    lines.append(ln)
                    emit(json.dumps(ln))
        for name, exe in exes:
            for renderer in renderers:
                print(f"replay: run {run + 1}/{args.runs}, {name}, {renderer} renderer ...", file=sys.stderr)
                scenes, run_line = run_window(exe, name, renderer, args.build, plan_dir, plan, work, args.screen)
                for ln in scenes + [run_line]:
                    ln["run"] = run + 1
                    lines.append(ln)
                    emit(json.dumps(ln))
    summary = summarise(lines)
    for s in summary:
        emit(json.dumps(s))
    with open(os.path.join(work, "report.jsonl"), "w") as f:
        for ln in lines + summary:
            f.write(json.dumps(ln) + "\n")
    print(table(summary), file=sys.stderr)
    if not args.out:
        shutil.rmtree(work, ignore_errors=True)
    return lines, summary


if __name__ == "__main__":
    replay(parse_args())
