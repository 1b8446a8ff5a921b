#!/usr/bin/env python3
"""Launch, hitches and memory of the game in a real window under Xvfb at 1280 x 720.

Runs the game (median of --runs launches) with an input script, and reports:
  - launch -> first frame: from just before the game is started to its first presented frame;
  - the longest frame interval from launch to the end of the first reward, and where it is;
  - resident memory at the title, after the first question and at the end of the script.

The game writes one line per presented frame when ZINTARA_FRAME_LOG is set; its trace says
which screen shows when. Without a script it makes one with bench/play_script.py.

    bench/load_probe.py [--game build/zintara] [--runs 5] [--script FILE] [--renderer software|opengl]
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


def one_run(args, display, script, run_ms):
    with tempfile.TemporaryDirectory() as d:
        docs = os.path.join(d, "docs")
        os.makedirs(docs)
        with open(os.path.join(docs, "savedData.txt"), "w") as f:
            json.dump(play_script.SAVED, f)
        frames_path = os.path.join(d, "frames.txt")
        trace_path = os.path.join(d, "t.jsonl")
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER=args.audio,
                   ZINTARA_FRAME_LOG=frames_path)
        if args.renderer != "default":
            env["SDL_RENDER_DRIVER"] = args.renderer
        if args.audio == "disk":
            env["SDL_DISKAUDIOFILE"] = os.path.join(d, "audio.raw")
        cmd = [args.game, "--screen", "1280x720", "--documents", docs, "--epoch", str(play_script.EPOCH),
               "--promo-server", "http://127.0.0.1:9", "--script", script, "--trace", trace_path,
               "--run-ms", str(int(run_ms))]
        if args.resources:
            cmd += ["--resources", args.resources]
        t0 = time.monotonic_ns() // 1000
        p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples = []  # (monotonic us, KiB)
        while p.poll() is None:
            r = measure.rss_kib(p.pid)
            if r:
                samples.append((time.monotonic_ns() // 1000, r))
            time.sleep(0.05)
        frames = []
        with open(frames_path) as f:
            for line in f:
                rec = json.loads(line)
                if "mono" in rec:  # (other lines describe the window)
                    frames.append((int(rec["mono"] * 1000), float(rec["t"])))
        with open(trace_path) as f:
            trace = [json.loads(line) for line in f if line.strip()]
        audio = None
        if args.audio == "disk":
            audio = os.path.getsize(env["SDL_DISKAUDIOFILE"])
    return t0, frames, samples, trace, audio


def state_at(trace, ms):
    state = "logo"
    for e in trace:
        if e["t"] > ms:
            break
        if e["ev"] == "state":
            state = e["value"]
        elif e["ev"] == "play" and e["file"].endswith("/applause.mp3"):
            state = "reward"
        elif e["ev"] == "whackSet":
            state = "whackGame"
    return state


def rss_at_engine(frames, samples, engine_ms):
    """Resident memory (MiB) at the first sample taken after the frame of that engine time."""
    mono = next((m for m, e in frames if e >= engine_ms), None)
    if mono is None:
        return None
    later = [r for m, r in samples if m >= mono]
    return later[0] / 1024 if later else None


def analyse(t0, frames, samples, trace, end_ms):
    launch = (frames[0][0] - t0) / 1000
    worst = (0, 0, "")
    for (m0, e0), (m1, e1) in zip(frames, frames[1:]):
        if e0 > end_ms:
            break
        gap = (m1 - m0) / 1000
        if gap > worst[0]:
            worst = (gap, e1, state_at(trace, e1))
    gaps = [((m1 - m0) / 1000, e1, state_at(trace, e1)) for (m0, e0), (m1, e1) in zip(frames, frames[1:])
            if e0 <= end_ms and m1 - m0 > 33000]
    asks = [e["t"] for e in trace if e["ev"] == "ask"]
    title_ms = next((e["t"] for e in trace if e["ev"] == "input" and e["open"]), 3100) + 80
    return {
        "launch_ms": launch,
        "longest_gap_ms": worst[0],
        "longest_gap_at_ms": worst[1],
        "longest_gap_in": worst[2],
        "rss_title_mib": rss_at_engine(frames, samples, title_ms),
        "rss_after_first_question_mib": rss_at_engine(frames, samples, asks[1]) if len(asks) > 1 else None,
        # The last sample while the game still drew (later ones catch it closing its window).
        "rss_end_mib": next((r / 1024 for m, r in reversed(samples) if m <= frames[-1][0]), None),
        "rss_peak_mib": max(r for _, r in samples) / 1024 if samples else None,
        "gaps_over_33ms": [(round(g), round(t), w) for g, t, w in gaps],
        # Over long play: every five minutes of engine time, and the end against the first question.
        "rss_every_5_minutes_mib": [round(r, 1) for r in (rss_at_engine(frames, samples, m * 60000)
                                                          for m in range(5, int(frames[-1][1] // 60000) + 1, 5)) if r],
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default="build/zintara")
    ap.add_argument("--resources", default="")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--script", default="", help="an input script (default: play to the end of the first reward)")
    ap.add_argument("--run-ms", type=float, default=0, help="stop then (default: 1.5 s after the first reward)")
    ap.add_argument("--renderer", choices=("default", "software", "opengl"), default="default",
                    help="what the game draws with (default: what it picks)")
    ap.add_argument("--audio", default="dummy", help="SDL audio driver: dummy or disk")
    ap.add_argument("--json", default="", help="also write every run's figures here")
    args = ap.parse_args()
    if not shutil.which("Xvfb"):
        sys.exit("load_probe: Xvfb is not installed (apt-get install xvfb)")

    script = args.script
    tmp = tempfile.mkdtemp()
    try:
        if not script:
            script = os.path.join(tmp, "reward.txt")
            subprocess.run([sys.executable, os.path.join(HERE, "play_script.py"), "--game", args.game, "--out", script]
                           + (["--resources", args.resources] if args.resources else []), check=True)
        with open(script) as f:
            head = f.readline()
        end_ms = float(head.split(" at ")[1].split()[0]) if "first reward ends" in head else float("inf")
        run_ms = args.run_ms or (end_ms + 1500 if end_ms != float("inf") else 60000)
        with measure.Xvfb(1280, 720) as xvfb:
            results = []
            for i in range(args.runs):
                t0, frames, samples, trace, audio = one_run(args, xvfb.display, script, run_ms)
                r = analyse(t0, frames, samples, trace, end_ms)
                r["audio_bytes"] = audio
                results.append(r)
                print("run %d: %s" % (i + 1, json.dumps({k: (round(v, 1) if isinstance(v, float) else v)
                                                         for k, v in r.items()})), file=sys.stderr)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    def med(key):
        vals = [r[key] for r in results if r[key] is not None]
        return statistics.median(vals) if vals else None

    worst = max(results, key=lambda r: r["longest_gap_ms"])
    print("launch -> first frame          %7.0f ms (median of %d)" % (med("launch_ms"), len(results)))
    print("longest frame interval         %7.0f ms (median; worst %.0f ms at %.0f ms, %s)" %
          (med("longest_gap_ms"), worst["longest_gap_ms"], worst["longest_gap_at_ms"], worst["longest_gap_in"]))
    for key, label in (("rss_title_mib", "resident memory, title"),
                       ("rss_after_first_question_mib", "resident memory, after 1st question"),
                       ("rss_end_mib", "resident memory, at the end"),
                       ("rss_peak_mib", "resident memory, peak")):
        v = med(key)
        print("%-30s %7.1f MiB" % (label, v) if v is not None else "%-30s       - " % label)
    for r in results:
        if r["rss_every_5_minutes_mib"] and r["rss_after_first_question_mib"]:
            print("every 5 minutes: %s MiB (end %+.1f MiB over the first question)" %
                  (" ".join("%.1f" % v for v in r["rss_every_5_minutes_mib"]),
                   r["rss_end_mib"] - r["rss_after_first_question_mib"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
