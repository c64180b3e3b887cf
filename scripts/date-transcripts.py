#!/usr/bin/env python3
"""Plays one whole date per venue and partner's sex through the headless protocol, the way a
player gets there (the test, the result, a typed name), writes the transcripts and fails on a
particle written in both forms, or cut off by a blank, after a name that ends in a Hangul syllable.

    scripts/date-transcripts.py [--game build/lumicel] [--out DIR]

Exit status 0 when every transcript reads right; the transcripts are DIR/<sex>-<venue>.txt.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

VENUES = ["영화관", "놀이공원", "노래방", "바다", "워터파크", "야구장"]
# The player's names: a final consonant, ㄹ, no final consonant.
NAMES = ["김선율", "서아", "지민"]
BOTH = r"(?:과\(와\)|와\(과\)|이\(가\)|가\(이\)|을\(를\)|를\(을\)|은\(는\)|는\(은\)|\(이\)|\(으\)|아\(야\)|이에요\(예요\))"
CUT = r" (?:과|와|이|가|을|를|은|는|의|이랑|랑|으로|로)(?=[ .,!?~()\n]|$)"


class Game:
    def __init__(self, binary, seed):
        self.data = tempfile.mkdtemp(prefix="lumicel-transcript-")
        self.p = subprocess.Popen([binary, "--headless", "--seed", str(seed), "--data-dir", self.data],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def close(self):
        self.send("quit")
        self.p.wait(timeout=10)


def objects(d):
    return {o["path"]: o for o in d["objects"]}


def active(d, path):
    o = objects(d).get(path)
    return bool(o and o["active"])


def text(d, path):
    o = objects(d).get(path)
    return (o or {}).get("text") or ""


def play(binary, man, venue, name, seed):
    g = Game(binary, seed)
    g.send("frames 120")
    d = g.send("dump")
    if active(d, "Canvas/NewAppPopUp/Card/CloseButton"):
        g.send("tap Canvas/NewAppPopUp/Card/CloseButton")
    for step in ["tap Canvas/StartButton", "tap Canvas/ManButton" if man else "tap Canvas/WomanButton"] + \
            ["tap Canvas/Infor/Statements/Choice1"] * 9 + ["tap Canvas/Result/ResultButton"]:
        g.send("frames 90")
        g.send(step)
    g.send("frames 90")
    if g.send("dump")["ad_showing"]:
        g.send("ad close")
    g.send("tap Canvas/DateButton")
    g.send("frames 30")
    g.send("type Canvas/DateStartName/Card/Input " + name)
    g.send("tap Canvas/DateStartName/Card/StartButton")
    lines, turn = [], 0
    for _ in range(600):
        g.send("frames 60")
        d = g.send("dump")
        if d["ad_showing"]:
            g.send("ad close")
            continue
        if d["scene"] == "동영상씬":
            for _ in range(80):
                if active(d, "Canvas/ClossButton"):
                    break
                g.send("frames 10")
                d = g.send("dump")
            g.send("tap @SeaManager.SceneMove")
            continue
        if d["scene"] != "데이트하기":
            continue
        narr, talk = text(d, "Canvas/GameView/Narration/Text"), text(d, "Canvas/GameView/TalkBox/Text")
        if active(d, "Canvas/GameView/TalkBox") and talk and (not lines or lines[-1] != "  > " + talk):
            lines.append("  > " + talk)
        if narr and (not lines or lines[-1] != narr) and ("  > " + narr) not in lines[-1:]:
            lines.append(narr)
        if active(d, "Canvas/GameView/EndButton"):
            lines.append("[" + text(d, "Canvas/GameView/ResultText") + "]")
            break
        tap = ""
        if active(d, "Canvas/GameView/Result"):
            tap = "tap Canvas/GameView/Result"
        elif active(d, "Canvas/NextButton"):
            tap = "tap Canvas/NextButton"
        if active(d, "Canvas/GameView/Choices/Chice6"):
            tap = f"tap @DateManager.Chice6/Button{VENUES.index(venue) + 1}"
        for panel, n in (("Chice2", 2), ("Chice4", 4)):
            if active(d, "Canvas/GameView/Choices/" + panel):
                turn += 1
                tap = f"tap @DateManager.{panel}/Button{turn % n + 1}"  # a new choice each time
        if tap:
            g.send(tap)
    g.close()
    return lines


def faults(lines, names):
    out = []
    for line in lines:
        for n in names:
            if not n or not re.match("[\uac00-\ud7a3]", n[-1]):
                continue
            for m in re.finditer(re.escape(n) + "(" + BOTH + "|" + CUT + ")", line):
                out.append(f"{m.group(0)!r} in {line!r}")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default="build/lumicel")
    ap.add_argument("--out", default=tempfile.mkdtemp(prefix="lumicel-transcripts-"))
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    bad = 0
    for man in (True, False):
        for i, venue in enumerate(VENUES):
            name = NAMES[i % len(NAMES)]
            lines = play(a.game, man, venue, name, 11 + i)
            path = os.path.join(a.out, f"{'man' if man else 'woman'}-{i + 1}-{venue}.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            # The partner's name is the result's: every candidate name that the lines hold.
            ended = lines and lines[-1].startswith("[")
            found = faults(lines, [name] + partner_names(lines))
            print(f"{'man' if man else 'woman'} {venue}: {len(lines)} lines, player {name}"
                  f"{'' if ended else ', DID NOT END'}, {len(found)} faults → {path}")
            for x in found:
                print("   ", x)
            bad += len(found) + (0 if ended else 1)
    print("ok" if bad == 0 else f"{bad} faults")
    return 1 if bad else 0


def partner_names(lines):
    # Every candidate name in the packaged list of people.
    try:
        people = json.load(open(os.path.join(os.path.dirname(__file__), "..", "content/text/people.json"), encoding="utf-8"))
    except OSError:
        return []
    names = set()

    def walk(v):
        if isinstance(v, str) and 1 < len(v) <= 4 and re.fullmatch("[\uac00-\ud7a3]+", v):
            names.add(v)
        elif isinstance(v, dict):
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    walk(people)
    return sorted(n for n in names if any(n in l for l in lines))


if __name__ == "__main__":
    sys.exit(main())
