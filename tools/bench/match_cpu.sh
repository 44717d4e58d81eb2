#!/usr/bin/env bash
# tools/bench/match_cpu.sh GAMEDIR [SECONDS]: the real game under Xvfb on OpenAL Soft's
# null backend, a match against the computer started with keys; prints the share of one
# core the process used (game + audio mixer) over SECONDS (default 60) of the match, its
# peak memory, and the sound start-up line.
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
SECONDS_OF_MATCH=${2:-60}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
E2E=$(cd "$(dirname "$0")/../../tests/e2e" && pwd)

mkdir "$WORK/game"
cp "$GAME_DIR/kickvox" "$WORK/game/"
for entry in "$GAME_DIR"/*/; do ln -s "$entry" "$WORK/game/$(basename "$entry")"; done
printf 'Bench\nMark\nnone\nbench' > "$WORK/game/config.dat"
printf '[general]\ndrivers = null\n' > "$WORK/alsoft.conf"
export ALSOFT_CONF="$WORK/alsoft.conf" KICKVOX_TRACE="$WORK/trace.jsonl"

cat > "$WORK/run.sh" <<'INNER'
set -euo pipefail
source "$2/x_wait.sh"
"$1/game/kickvox" 2>"$1/stderr.txt" & pid=$!
wid=$(wait_visible_window '^Kickvox$')
xdotool windowfocus --sync "$wid"
wait_for_line "$1/trace.jsonl" '"ev":"play","name":"game\\game_intro.vgz"' "the intro"
# Ctrl skips the intro, Enter starts a game, Enter on the hint chooses easy.
xdotool key --delay 600 Control_L Return Return
wait_for_line "$1/trace.jsonl" '"screen":100}' "the match"
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks); start=$(date +%s%N)
sleep "$3"
after=$(ticks); end=$(date +%s%N)
awk -v t=$((after - before)) -v hz="$hz" -v ns=$((end - start)) \
  'BEGIN { printf "match on the null backend: %.2f%% of one core over %.1f s\n", 100 * t / hz / (ns / 1e9), ns / 1e9 }'
grep VmHWM "/proc/$pid/status" | awk '{ printf "peak memory so far: %.1f MB\n", $2 / 1024 }'
kill -TERM "$pid"; wait "$pid" || true
INNER
bash "$E2E/with_xvfb.sh" bash "$WORK/run.sh" "$WORK" "$E2E" "$SECONDS_OF_MATCH"
grep 'kickvox: ' "$WORK/stderr.txt" || true
