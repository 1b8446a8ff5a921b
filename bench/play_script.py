#!/usr/bin/env python3
"""Writes an input script that plays the game well: it answers every choice question with its
right cards, touches the right card of every whack set, and so reaches the whack game and its
reward as a child who knows their colours would. Optionally it goes on playing for a given
time, changing category every few questions, so that every item's pictures and sounds are used.

It works by replaying: it runs the game headless with the script so far, reads the trace, and
answers the next thing the game asks. A fixed wall clock (--epoch) makes the deals repeat, so
a window run with the same clock plays the same game.

    bench/play_script.py --game build/zintara --out play.txt [--until reward|MINUTES]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

CODE_WORDS = ["pink", "blue", "orange", "green", "purple", "red", "yellow", "brown", "black", "gray",
              "square", "circle", "triangle", "rectangle", "oval", "star", "heart", "diamond", "pentagon",
              "octagon"]

# The saved settings of a returning player: sounds and music on, no start-up window.
SAVED = {"enableSounds": True, "enableMusic": True, "enablePromo": False, "appOpenNum": 3, "showPopupAt": 0}
EPOCH = 1767225600


def group(item):
    return (item - 1) // 4


def run(game, resources, script_lines, horizon_ms, screen):
    with tempfile.TemporaryDirectory() as d:
        docs = os.path.join(d, "docs")
        os.makedirs(docs)
        with open(os.path.join(docs, "savedData.txt"), "w") as f:
            json.dump(SAVED, f)
        script = os.path.join(d, "s.txt")
        with open(script, "w") as f:
            f.write("\n".join(script_lines) + "\n")
        trace = os.path.join(d, "t.jsonl")
        cmd = [game, "--headless", "--run-ms", str(int(horizon_ms)), "--script", script, "--trace", trace,
               "--documents", docs, "--epoch", str(EPOCH), "--promo-server", "http://127.0.0.1:9", "--screen", screen]
        if resources:
            cmd += ["--resources", resources]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(trace) as f:
            return [json.loads(line) for line in f if line.strip()]


def next_moves(events, after_ms, plan):
    """The taps that answer the first thing the game asks after `after_ms`, or None."""
    asked = None
    target = None
    deal = None
    state = None
    for e in events:
        t = e["t"]
        ev = e["ev"]
        if ev == "ask":
            asked = e["item"]
        elif ev == "state":
            state = e["value"]
        elif ev == "deal":
            deal = e["items"]
        elif ev == "play" and e.get("channel") == 21:
            word = os.path.basename(e["file"])[:-4].rstrip("2")
            if word in CODE_WORDS:
                target = CODE_WORDS.index(word)
        if t <= after_ms:
            continue
        if ev == "input" and e["open"] and state == "select":
            plan["category"] = "shapes" if plan.get("category") == "colors" else "colors"
            return [(t + 150, "tap " + plan["category"])]
        if ev == "input" and e["open"] and state == "choiceGame" and deal and asked:
            if plan.get("questions", 0) >= plan["per_category"]:
                plan["questions"] = 0
                return [(t + 250, "tap back")]
            plan["questions"] = plan.get("questions", 0) + 1
            right = [k + 1 for k, item in enumerate(deal) if group(item) == group(asked) and item != asked]
            deal = None
            return [(t + 400 + 700 * i, "tap CARD %d" % k) for i, k in enumerate(right)]
        if ev == "whackSet" and target is not None:
            right = [c for c, item in zip(e["cards"], e["items"]) if group(item) == target]
            return [(t + 520 + 150 * i, "tap CARD %d" % c) for i, c in enumerate(right)] or None
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default="build/zintara")
    ap.add_argument("--resources", default="")
    ap.add_argument("--out", required=True)
    ap.add_argument("--until", default="reward", help="'reward' (the end of the first reward) or minutes of play")
    ap.add_argument("--screen", default="1280x720")
    args = ap.parse_args()

    lines = ["3200 tap play", "6700 tap colors"]
    plan = {"category": "colors", "per_category": 6, "questions": 0}
    end_ms = None if args.until == "reward" else float(args.until) * 60000
    last = 6700
    while True:
        horizon = last + 25000
        events = run(args.game, args.resources, lines, horizon, args.screen)
        moves = next_moves(events, last, plan)
        if end_ms is None:
            # The reward begins with the applause and ends when the next question is asked.
            applause = [e["t"] for e in events if e["ev"] == "play" and e["file"].endswith("/applause.mp3")]
            asks_after = [e["t"] for e in events if e["ev"] == "ask" and applause and e["t"] > applause[0]]
            if asks_after and (not moves or moves[0][0] > applause[0]):
                lines.insert(0, "# the first reward ends (and the next question is asked) at %d ms" % asks_after[0])
                break
        if not moves:
            sys.exit("play_script: the game asked nothing after %d ms" % last)
        for t, verb in moves:
            lines.append("%d %s" % (t, verb))
        last = moves[-1][0]
        if end_ms is not None and last >= end_ms:
            break
    with open(args.out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
