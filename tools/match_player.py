#!/usr/bin/env python3
"""A player who plays a whole match by ear, for the measuring tools.

Drives kickvox-sim without rendering (the trace is the same as a rendered run's) and
answers what the player would hear: when his team gets the ball he selects the holder
("Number N"), turns him towards the pass chime ("Left", "Right", "Forward"), kicks when
the ball passes the centre (long now and then), gets up after a fall, and asks for the
time and the score now and then. He reacts a human 300 to 500 ms late. Returns the
script he played, which replays the same match in every rendered stem.

  tools/match_player.py --build build --level 1 [--seed 1] [--minutes 45] > script
"""
import argparse
import json
import os
import random
import subprocess
import sys

TICK_MS = 50
KEEPER = 11


def menu_script(level, minutes):
    """From the intro to the kick-off of a match at level (1-5) with halves of minutes."""
    lines = ["key Ctrl", "tick 5"]
    if minutes != 45:
        # Up from the main menu's hint three times is "match time"; a key during its hint
        # presents 45, each Down five minutes less. Back in the menu, two Downs reach "start".
        lines += ["key Up", "tick 2"] * 3 + ["key Enter", "tick 5"]
        lines += ["key Down", "tick 2"] * ((45 - minutes) // 5 + 1) + ["key Enter", "tick 5"]
        lines += ["key Down", "tick 2"] * 2
    lines += ["key Enter", "tick 5"] + ["key Down", "tick 2"] * (level - 1) + ["key Enter"]
    return lines


class Player:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.ready_at = 0      # tick from which the next action may come (reaction time)
        self.seen_holder = None
        self.next_question = 400

    def react(self, now):
        self.ready_at = now + self.rng.randint(6, 10)

    def keys(self, now, s):
        """The keys to press at tick `now` for the match state s."""
        if s.get("screen") != 100 or s.get("paused") or s.get("helpShown"):
            return []
        holder = s["ballHolder"]
        if holder != self.seen_holder:
            self.seen_holder = holder
            self.react(now)
        if now < self.ready_at:
            return []
        busy = s["outEvent"]["active"] or s["refereeEvent"]["active"] or s["restartEvent"]["active"] \
            or s["goalCelebration"] or s["halfOver"]
        if busy:
            return []
        if now >= self.next_question:
            self.next_question = now + self.rng.randint(600, 1400)
            self.react(now)
            return [self.rng.choice(["key Tab", "key Shift", "key Shift right", "key B"])]
        if not 1 <= holder <= KEEPER:
            return []
        me = s["ownPlayers"][holder - 1]
        if s["controlledPlayer"] != holder:
            self.react(now)
            return ["key Enter" if holder == KEEPER else f"key {holder % 10}"]
        if me["fallen"]:
            self.react(now)
            return ["key Up"]
        want = s["directionCode"]
        if holder != KEEPER and me["facing"] != want:
            self.ready_at = now + 2  # the next move of the same hand: no new reaction needed
            order = [8, 1, 2]
            return ["key Right" if order.index(want) > order.index(me["facing"]) else "key Left"]
        window = me["windowHigh"] or (19 - s.get("difficulty", 1)) * 25
        if abs(me["ballPos"]) < window * 0.8:
            self.react(now)
            if holder == KEEPER and want != 1:
                return ["key Ctrl right" if want == 8 else "key Ctrl"]
            if self.rng.random() < 0.3:
                return ["down Up", "key Space", "up Up"]
            return ["key Space"]
        return []


def play(sim, game_dir, seed, level, minutes, limit_ticks=400000):
    proc = subprocess.Popen([sim, "--dir", game_dir, "--seed", str(seed), "--no-render"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    played = []

    def send(line):
        proc.stdin.write(line + "\n")
        played.append(line)

    def state():
        proc.stdin.write("dump\n")
        proc.stdin.flush()
        while True:
            line = proc.stdout.readline()
            if not line:
                return None
            e = json.loads(line)
            if e["ev"] == "state":
                return e["state"]

    for line in menu_script(level, minutes):
        send(line)
    player = Player(seed)
    ticks = 0
    in_match = False
    while ticks < limit_ticks:
        send("tick 2")
        ticks += 2
        s = state()
        if s is None:
            break
        if s.get("screen") == 100:
            in_match = True
        elif in_match and s.get("screen") == 10:
            break
        for key in player.keys(ticks, s):
            send(key)
    send("tick 200")
    proc.stdin.close()
    proc.wait()
    # Consecutive ticks as one line: the same course, a shorter script.
    out = []
    for line in played:
        if line.startswith("tick ") and out and out[-1].startswith("tick "):
            out[-1] = f"tick {int(out[-1].split()[1]) + int(line.split()[1])}"
        else:
            out.append(line)
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--game")
    ap.add_argument("--level", type=int, default=1, choices=range(1, 6))
    ap.add_argument("--minutes", type=int, default=45, choices=range(20, 50, 5))
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    game = (a.game or os.path.join(a.build, "game")) + "/"
    sys.stdout.write(play(os.path.join(a.build, "kickvox-sim"), game, a.seed, a.level, a.minutes))


if __name__ == "__main__":
    main()
