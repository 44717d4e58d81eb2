#!/usr/bin/env bash
# tools/bench/match_cpu.sh GAMEDIR [SECONDS] [--lateness]: the real game under Xvfb on
# OpenAL Soft's null backend, a match against the computer started with keys. Prints the
# share of one core the process used over SECONDS (default 60) of the match, thread by
# thread (the game's own thread, the library's mixer), its peak memory and the sound
# start-up line; then OpenAL Soft alone on the same device with a match's average voices
# (kickvox-buffering-bench beside GAMEDIR), for the same time.
# --lateness: the game counts its mixer's late wake-ups instead (KICKVOX_MIXER_LATENESS;
# its sampling thread costs time, so no share of a core is printed then).
# KICKVOX_BENCH_CPU=N pins the game and the library's run to core N.
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
SECONDS_OF_MATCH=${2:-60}
LATENESS=${3:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
E2E=$(cd "$(dirname "$0")/../../tests/e2e" && pwd)
PIN=()
if [ -n "${KICKVOX_BENCH_CPU:-}" ]; then PIN=(taskset -c "$KICKVOX_BENCH_CPU"); fi

mkdir "$WORK/game"
cp "$GAME_DIR/kickvox" "$WORK/game/"
for entry in "$GAME_DIR"/*/; do ln -s "$entry" "$WORK/game/$(basename "$entry")"; done
# The player's folders of this run: the developer's own profile stays untouched.
mkdir -p "$WORK/config/kickvox"
mkdir -m 700 "$WORK/run"
printf 'Bench\nMark\nnone\nbench' > "$WORK/config/kickvox/config.dat"
printf '[general]\ndrivers = null\n' > "$WORK/alsoft.conf"
export ALSOFT_CONF="$WORK/alsoft.conf" KICKVOX_TRACE="$WORK/trace.jsonl" XDG_CONFIG_HOME="$WORK/config" \
  XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" XDG_CACHE_HOME="$WORK/cache"
if [ "$LATENESS" = --lateness ]; then export KICKVOX_MIXER_LATENESS=1; fi

cat > "$WORK/run.sh" <<'INNER'
set -euo pipefail
source "$2/x_wait.sh"
shift 4
"$@" "$WORK/game/kickvox" 2>"$WORK/stderr.txt" & pid=$!
wid=$(wait_visible_window '^Kickvox$')
xdotool windowfocus --sync "$wid"
wait_for_line "$WORK/trace.jsonl" '"ev":"play","name":"game\\game_intro.vgz"' "the intro"
# Ctrl skips the intro, Enter starts a game, Enter on the hint chooses easy.
xdotool key --delay 600 Control_L Return Return
wait_for_line "$WORK/trace.jsonl" '"screen":100}' "the match"
# Each thread's user + system ticks; the game's own thread has the process's id.
ticks() { for t in /proc/$pid/task/*; do echo "${t##*/} $(awk '{print $14 + $15}' "$t/stat")"; done | sort; }
hz=$(getconf CLK_TCK)
ticks > "$WORK/before"; start=$(date +%s%N)
sleep "$SECONDS_OF_MATCH"
ticks > "$WORK/after"; end=$(date +%s%N)
if [ -z "${KICKVOX_MIXER_LATENESS:-}" ]; then
  join "$WORK/before" "$WORK/after" | awk -v pid="$pid" -v hz="$hz" -v ns=$((end - start)) '
    { d = ($3 - $2) / hz / (ns / 1e9) * 100; total += d
      if ($1 == pid) game = d; else if (d > mixer) mixer = d; else other += d }
    END { printf "match on the null backend: %.2f%% of one core over %.1f s (game thread %.2f%%, mixer thread %.2f%%, others %.2f%%)\n",
                 total, ns / 1e9, game, mixer, other }'
fi
grep VmHWM "/proc/$pid/status" | awk '{ printf "peak memory so far: %.1f MB\n", $2 / 1024 }'
kill -TERM "$pid"; wait "$pid" || true
INNER
WORK="$WORK" SECONDS_OF_MATCH="$SECONDS_OF_MATCH" bash "$E2E/with_xvfb.sh" bash "$WORK/run.sh" "$WORK" "$E2E" - - "${PIN[@]}"
grep "kickvox: " "$WORK/stderr.txt" || true
if [ -z "$LATENESS" ] && [ -x "$GAME_DIR/../kickvox-buffering-bench" ]; then
  # A match's average voices (kickvox-match-bench prints them): about 4 2D and 3 3D.
  "${PIN[@]}" "$GAME_DIR/../kickvox-buffering-bench" --flat 4 --spatial 3 --cpu-seconds "$SECONDS_OF_MATCH" --seconds 0 2>/dev/null |
    grep 'OpenAL Soft alone' || true
fi
