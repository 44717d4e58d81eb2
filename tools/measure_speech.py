#!/usr/bin/env python3
"""Measures what a player hears on a whole rendered match, played by ear.

The player of tools/match_player.py plays the match once without rendering; his script
then renders the same match (same seed, same keys) once per stem with the headless
driver's --wav: every file outside the stem is replaced by silence of the same length, so
the trace, and with it every sound's timing, stays the same. Then prints, with BS.1770
loudness (build/kickvox-loudness):
  - each phrase of the match against everything else that plays under it, and the short
    answers to keys ("Number N", "Left", "Right", "Forward") on their own;
  - how often the opponents' holder phrase is cut off by their next pass;
  - the whole mix: samples at full scale, sample and true peak;
  - the restart bell and the pass chime against the phrases;
  - the speaker-test phrases as rendered through the game, with HRTF on and off, against
    the match's phrases; the letters and digits as files.
Each goal is printed as met or NOT MET; the exit status is 1 when one is not met.

  tools/measure_speech.py --build build [--game build/game] [--level 1|5] [--seed 1]
                          [--minutes 45] [--work DIR] [--manifest assets/manifest]
                          [--speakers-only]
A whole match takes a few minutes a level and about 1 GB of disk a stem per 10 minutes of
match; --speakers-only renders the speaker test alone, in seconds.
"""
import argparse
import bisect
import concurrent.futures
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import match_player

HEADER = 44
SCRAMBLE_RUN = 64  # game/audio/vgz_format.h
KINDS = ("speech", "cue", "bed", "effect")


def manifest_kinds(path):
    """File name (lower case, backslashes) -> kind, from the manifest's kind: lines."""
    kinds, name, has_say, has_sox, loops = {}, None, False, False, False

    def close():
        if name and name not in kinds:
            # An entry without a kind line: spoken alone is speech, a loop is a bed.
            kinds[name] = "bed" if loops else ("speech" if has_say and not has_sox else "effect")

    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        if not line[0].isspace():
            if line.startswith("voice "):
                continue
            close()
            name, has_say, has_sox, loops = line.strip().lower(), False, False, False
            continue
        key = line.strip().split(":", 1)[0].split("(", 1)[0]
        if key == "kind":
            kinds[name] = line.split(":", 1)[1].strip()
        has_say |= key == "say"
        has_sox |= key == "sox"
        loops |= key == "loop"
    close()
    return kinds


def game_files(game):
    """Relative path -> game name with backslashes, for every sound file of the game directory."""
    out = {}
    for root, _, files in os.walk(game, followlinks=True):
        for f in files:
            if f.lower().endswith((".vgz", ".wav")):
                rel = os.path.relpath(os.path.join(root, f), game)
                out[rel] = rel.replace("/", "\\").lower()
    return out


def make_stem(game, files, keep, dest):
    os.makedirs(dest)
    for rel, name in files.items():
        src = os.path.join(game, rel)
        dst = os.path.join(dest, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if keep(name):
            os.symlink(os.path.abspath(src), dst)
        else:
            with open(src, "rb") as f:
                image = bytearray(f.read())
            scrambled = rel.lower().endswith(".vgz")
            if scrambled:  # the leading run is stored reversed
                image[:SCRAMBLE_RUN] = image[:SCRAMBLE_RUN][::-1]
            image[HEADER:] = bytes(len(image) - HEADER)
            if scrambled:
                image[:SCRAMBLE_RUN] = image[:SCRAMBLE_RUN][::-1]
            with open(dst, "wb") as f:
                f.write(image)
    with open(os.path.join(dest, "config.dat"), "w") as f:
        f.write("Measure\nSpeech\nnone\nmeter")


def render(sim, stem_dir, wav, text):
    with open(wav + ".trace", "w") as trace:
        subprocess.run([sim, "--dir", stem_dir + "/", "--seed", str(ARGS.seed), "--wav", wav],
                       input=text.encode(), stdout=trace, check=True)
    return wav


BALL = "level1\\ball.vgz"


def intervals(trace_path):
    """(name, start ms, end ms) of every sound started in the match, the match window, and
    the times at which the player's own ball sound (the ball loop at full volume) starts
    and stops: [(t, True/False)]."""
    starts, out, window, own_ball = {}, [], [None, None], []
    for line in open(trace_path):
        e = json.loads(line)
        ev, t = e["ev"], e["t"]
        if e.get("name", "").lower() == BALL:
            if ev in ("loop", "resume"):
                own = e.get("vol", 0) == 0
                if not own_ball or own_ball[-1][1] != own:
                    own_ball.append((t, own))
            elif ev in ("stop", "release") and own_ball and own_ball[-1][1]:
                own_ball.append((t, False))
        if ev == "screen":
            if e["screen"] == 100 and window[0] is None:
                window[0] = t
            elif e["screen"] == 10 and window[0] is not None and window[1] is None:
                window[1] = t
            continue
        name = e.get("name", "").lower()
        if ev in ("play", "playwait", "loop"):
            if name in starts:
                out.append((name, starts[name], t))
            starts[name] = t
        elif ev in ("end", "stop", "release") and name in starts:
            out.append((name, starts.pop(name), t))
    kept = [i for i in out if window[0] <= i[1] and (window[1] is None or i[1] < window[1]) and i[2] - i[1] >= 100]
    return kept, window, own_ball


def own_ball_at(own_ball, t):
    """True when the player's own ball sound plays at time t."""
    at = bisect.bisect_right([c[0] for c in own_ball], t) - 1
    return at >= 0 and own_ball[at][1]


def measure(loudness, wav, spans):
    text = "".join(f"{a} {b}\n" for _, a, b in spans)
    res = subprocess.run([loudness, "--wav", wav], input=text.encode(), capture_output=True, check=True)
    return [float(v) for v in res.stdout.split()]


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100 * len(values)))]


SHORT_ANSWERS = {f"level1\\{n}.vgz" for n in range(1, 11)} | {
    "level1\\goalkeeper.vgz", "level1\\left.vgz", "level1\\right.vgz", "level1\\forward.vgz"}
OPPONENT_HOLDER = {f"level1\\r{n}.vgz" for n in range(1, 11)} | {"level1\\rgoal.vgz"}
SPEAKER_TEST = ("testspk\\f_left.vgz", "testspk\\f_right.vgz", "testspk\\f_left1.vgz", "testspk\\f_right1.vgz")


def cut_offs(trace_path):
    """Lengths heard (ms) of the opponents' holder phrases, and which were cut off."""
    heard, started = [], {}
    for line in open(trace_path):
        e = json.loads(line)
        name = e.get("name", "").lower()
        if name not in OPPONENT_HOLDER:
            continue
        if e["ev"] in ("play", "playwait"):
            started[name] = e["t"]
        elif e["ev"] in ("end", "stop") and name in started:
            heard.append((e["t"] - started.pop(name), e["ev"] == "stop"))
    return heard


def playing_at(trace_path, t):
    """Names of the sounds playing at time t (ms) of a render."""
    on = {}
    for line in open(trace_path):
        e = json.loads(line)
        if e["t"] > t:
            break
        name = e.get("name", "").lower()
        if e["ev"] in ("play", "playwait", "loop", "resume"):
            on[name] = True
        elif e["ev"] in ("end", "stop", "release"):
            on.pop(name, None)
    return sorted(n.split("\\")[-1] for n in on) or ["nothing"]


def peaks(loudness, wav):
    res = subprocess.run([loudness, "--peaks", wav], capture_output=True, check=True, text=True)
    return {k: float(v) for k, v in (line.split() for line in res.stdout.splitlines())}


def speaker_test(sim, loudness, stem_dir, hrtf):
    """Loudness (LUFS) of the four speaker-test phrases rendered through the game."""
    with open(os.path.join(stem_dir, "settings.ini"), "w") as f:
        f.write(f"hrtf = {hrtf}\n")
    xdg = os.path.join(stem_dir, "xdg")
    os.makedirs(os.path.join(xdg, "kickvox"), exist_ok=True)
    shutil.copy(os.path.join(stem_dir, "settings.ini"), os.path.join(xdg, "kickvox", "settings.ini"))
    wav = os.path.join(stem_dir, f"speakers-{hrtf}.wav")
    text = "key Ctrl\ntick 5\n" + "key Up\ntick 2\n" * 4 + "key Enter\ntick 100\n"
    env = dict(os.environ, XDG_CONFIG_HOME=xdg)
    with open(wav + ".trace", "w") as trace:
        subprocess.run([sim, "--dir", stem_dir + "/", "--seed", "1", "--wav", wav], input=text.encode(),
                       stdout=trace, check=True, env=env)
    os.remove(os.path.join(stem_dir, "settings.ini"))
    spans, starts = [], {}
    for line in open(wav + ".trace"):
        e = json.loads(line)
        name = e.get("name", "").lower()
        if name in SPEAKER_TEST and e["ev"] == "playwait":
            starts[name] = e["t"]
        elif name in SPEAKER_TEST and e["ev"] == "end" and name in starts:
            spans.append((name, starts.pop(name), e["t"]))
    spans.sort(key=lambda sp: SPEAKER_TEST.index(sp[0]))
    return measure(loudness, wav, spans), wav


def speakers_only(sim, loudness, game, files, kinds, work):
    """The speaker test against the spoken menu (rendered 2D at pan 0, as the match's phrases)."""
    d = os.path.join(work, "speech")
    shutil.rmtree(d, ignore_errors=True)
    make_stem(game, files, lambda n: kinds.get(n) == "speech", d)
    for hrtf in (1, 0):
        t, wav = speaker_test(sim, loudness, d, hrtf)
        # The menu's phrases heard whole in the same render: speech at pan 0, as in the match.
        menu = [s for s in intervals_all(wav + ".trace") if s[0].startswith("menu\\")]
        ref = statistics.median(v for v in measure(loudness, wav, menu) if v > -100)
        print(f"speaker test, HRTF {'on' if hrtf else 'off'} (LUFS): " + ", ".join(f"{v:.1f}" for v in t) +
              f"; against the spoken menu as played ({ref:.1f}): " + ", ".join(f"{v - ref:+.1f}" for v in t))
    return 0


def intervals_all(trace_path):
    """(name, start, end) of every sound heard to its end."""
    starts, out = {}, []
    for line in open(trace_path):
        e = json.loads(line)
        name = e.get("name", "").lower()
        if e["ev"] in ("play", "playwait"):
            starts[name] = e["t"]
        elif e["ev"] == "end" and name in starts:
            out.append((name, starts.pop(name), e["t"]))
    return out


def gap_line(gaps):
    return (f"min {min(gaps):.1f}, 5th percentile {pct(gaps, 5):.1f}, median {statistics.median(gaps):.1f}; "
            f"below 6 LU: {sum(g < 6 for g in gaps)}")


def main():
    global ARGS
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--game")
    ap.add_argument("--manifest", default=os.path.join(os.path.dirname(__file__), "..", "assets", "manifest"))
    ap.add_argument("--level", type=int, default=1, choices=range(1, 6))
    ap.add_argument("--minutes", type=int, default=45, choices=range(20, 50, 5))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--work")
    ap.add_argument("--speakers-only", action="store_true", help="only the speaker test (a few seconds)")
    ARGS = ap.parse_args()
    game = ARGS.game or os.path.join(ARGS.build, "game")
    sim = os.path.join(ARGS.build, "kickvox-sim")
    loudness = os.path.join(ARGS.build, "kickvox-loudness")
    kinds = manifest_kinds(ARGS.manifest)
    files = game_files(game)
    bell = "level1\\middle.vgz"
    chimes = {f"level1\\pass{i}.vgz" for i in (1, 2, 3)}
    stems = {
        "speech": lambda n: kinds.get(n) == "speech",
        "under": lambda n: kinds.get(n) != "speech",
        "bell": lambda n: n == bell,
        "chime": lambda n: n in chimes,
        "all": lambda n: True,
    }
    work = ARGS.work or tempfile.mkdtemp(prefix="kickvox-measure-")
    os.makedirs(work, exist_ok=True)
    if ARGS.speakers_only:
        return speakers_only(sim, loudness, game, files, kinds, work)
    ref = os.path.join(work, "played")
    shutil.rmtree(ref, ignore_errors=True)
    make_stem(game, files, lambda n: True, ref)
    text = match_player.play(sim, ref + "/", ARGS.seed, ARGS.level, ARGS.minutes)
    with open(os.path.join(work, "match.script"), "w") as f:
        f.write(text)
    wavs = {}
    with concurrent.futures.ThreadPoolExecutor(len(stems)) as pool:
        jobs = {}
        for stem, keep in stems.items():
            d = os.path.join(work, stem)
            shutil.rmtree(d, ignore_errors=True)
            make_stem(game, files, keep, d)
            jobs[stem] = pool.submit(render, sim, d, os.path.join(work, stem + ".wav"), text)
        for stem, job in jobs.items():
            wavs[stem] = job.result()
    spans, window, own_ball = intervals(wavs["speech"] + ".trace")
    for stem in stems:
        if open(wavs[stem] + ".trace").read() != open(wavs["speech"] + ".trace").read():
            sys.exit(f"the {stem} render took another course: its sounds' lengths differ")

    phrases = [s for s in spans if kinds.get(s[0]) == "speech"]
    speech = measure(loudness, wavs["speech"], phrases)
    under = measure(loudness, wavs["under"], phrases)
    # Phrases with something under them (a phrase over silence has no bed to stand above).
    pairs = [(s - u, p) for s, u, p in zip(speech, under, phrases) if s > -100 and u > -100]
    gaps = [g for g, _ in pairs]
    short = [g for g, p in pairs if p[0] in SHORT_ANSWERS]
    own_gaps = [g for g, p in pairs if own_ball_at(own_ball, p[1])]
    rings = [s for s in spans if s[0] == bell]
    chime_spans = [s for s in spans if s[0] in chimes]
    bell_l = [v for v in measure(loudness, wavs["bell"], rings) if v > -100]
    chime_l = [v for v in measure(loudness, wavs["chime"], chime_spans) if v > -100]
    speech_median = statistics.median(v for v in speech if v > -100)
    end = window[1] if window[1] is not None else max(s[2] for s in spans)
    minutes = (end - window[0]) / 60000
    keys = sum(1 for line in text.splitlines() if not line.startswith("tick"))

    print(f"level {ARGS.level}, {ARGS.minutes}-minute halves, seed {ARGS.seed}: match of {minutes:.1f} minutes "
          f"of real time, played by ear with {keys} keys")
    print(f"phrases: {len(gaps)}; loudness median {speech_median:.1f} LUFS")
    print(f"  phrase above the bed under it (LU): {gap_line(gaps)}")
    if short:
        print(f"  short answers to keys ({len(short)}: numbers, left, right, forward): {gap_line(short)}")
    if own_gaps:
        print(f"  while your team has the ball ({len(own_gaps)} phrases): {gap_line(own_gaps)}")
    worst = sorted(pairs)[:3]
    print("  closest: " + ", ".join(f"{p[0]} at {p[1] / 1000:.1f} s ({g:.1f})" for g, p in worst))
    heard = cut_offs(wavs["speech"] + ".trace")
    cut_share = sum(c for _, c in heard) / len(heard) if heard else 0
    if heard:
        print(f"opponents' holder phrase: {len(heard)} played, cut off {100 * cut_share:.1f} %; "
              f"heard median {statistics.median(h for h, _ in heard) / 1000:.2f} s, "
              f"longest whole {max([h for h, c in heard if not c] or [0]) / 1000:.2f} s")
    mix = peaks(loudness, wavs["all"])
    print(f"whole mix: {int(mix['full_scale_samples'])} samples at full scale, sample peak "
          f"{mix['sample_peak_dbfs']:.2f} dBFS, true peak {mix['true_peak_dbtp']:.2f} dBTP "
          f"(at {mix['true_peak_at_ms'] / 1000:.1f} s: {', '.join(playing_at(wavs['all'] + '.trace', mix['true_peak_at_ms']))}), "
          f"{int(mix['blocks_above_minus1'])} of {int(mix['blocks'])} blocks of 100 ms above -1 dBFS")
    if bell_l:
        print(f"bell: {len(rings)} rings ({len(rings) / minutes:.1f} a minute); loudness median {statistics.median(bell_l):.1f}, "
              f"max {max(bell_l):.1f} LUFS: {max(bell_l) - speech_median:+.1f} LU against the phrases")
    else:
        print("bell: never rang")
    if chime_l:
        print(f"chime: loudness median {statistics.median(chime_l):.1f}, max {max(chime_l):.1f} LUFS: "
              f"{max(chime_l) - speech_median:+.1f} LU against the phrases")
    tests = {}
    for hrtf in (1, 0):
        tests[hrtf] = speaker_test(sim, loudness, os.path.join(work, "speech"), hrtf)[0]
        t = tests[hrtf]
        print(f"speaker test through the game, HRTF {'on' if hrtf else 'off'} (LUFS): " +
              ", ".join(f"{v:.1f}" for v in t) + f"; spread {max(t) - min(t):.1f} LU, "
              f"{min(t) - speech_median:+.1f} to {max(t) - speech_median:+.1f} LU against the match's phrases")
    spoken = [rel for rel, n in files.items() if kinds.get(n) == "speech" and rel.lower().endswith(".vgz")]
    res = subprocess.run([loudness, "--files"] + [os.path.join(game, r) for r in spoken],
                         capture_output=True, check=True, text=True)
    by_file = {os.path.relpath(line.rsplit(" ", 2)[0], game): float(line.split()[-2]) for line in res.stdout.splitlines()}
    singles = [v for r, v in by_file.items() if r.startswith("score/") and len(os.path.basename(r)) <= 6]
    others = [v for r, v in by_file.items() if not (r.startswith("score/") and len(os.path.basename(r)) <= 6)]
    print(f"letters and numbers: median {statistics.median(singles):.1f} LUFS; other phrases median "
          f"{statistics.median(others):.1f} LUFS: {statistics.median(singles) - statistics.median(others):+.1f} LU")
    even = all(max(t) - min(t) <= 1 and all(abs(v - speech_median) <= 1 for v in t) for t in tests.values())
    goals = [("phrases at least 6 LU above the bed under them at the 5th percentile", pct(gaps, 5) >= 6),
             ("short answers at least 6 LU above the bed at the 5th percentile", not short or pct(short, 5) >= 6),
             ("opponents' holder phrase cut off in at most 5 % of cases", cut_share <= 0.05),
             ("no sample at full scale", mix["full_scale_samples"] == 0),
             ("true peak at most -1 dBTP", mix["true_peak_dbtp"] <= -1),
             ("bell no louder than the phrases", not bell_l or max(bell_l) <= speech_median),
             ("chime no louder than the phrases", not chime_l or max(chime_l) <= speech_median),
             ("speaker test within 1 LU of itself and of the match's phrases, HRTF on and off", even)]
    for what, ok in goals:
        print(f"{'met' if ok else 'NOT MET'}: {what}")
    if not ARGS.work:
        shutil.rmtree(work)
    return 0 if all(ok for _, ok in goals) else 1


if __name__ == "__main__":
    sys.exit(main())
