#!/usr/bin/env bash
# The real kickvox under Xvfb, played with keys sent to its window: skip the intro,
# walk the main menu to "time", choose 20 minutes, quit. The exit phrase must be
# heard to its end before the process ends.
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; [ -f "$WORK/trace.jsonl" ] && tail -20 "$WORK/trace.jsonl"; exit 1; }

mkdir "$WORK/game"
cp "$GAME_DIR/kickvox" "$WORK/game/"
for entry in "$GAME_DIR"/*/; do ln -s "$entry" "$WORK/game/$(basename "$entry")"; done
# The player's own folders, private to the test.
mkdir -p "$WORK/config/kickvox" "$WORK/data"
mkdir -m 700 "$WORK/run"
printf 'Blue\nSky\nnone\nsky7' > "$WORK/config/kickvox/config.dat"
printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$WORK/out.wav" > "$WORK/alsoft.conf"
export ALSOFT_CONF="$WORK/alsoft.conf" KICKVOX_TRACE="$WORK/trace.jsonl" XDG_CONFIG_HOME="$WORK/config" \
  XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" XDG_CACHE_HOME="$WORK/cache"

cat > "$WORK/run.sh" <<'INNER'
set -euo pipefail
source "$2/x_wait.sh"
"$1/game/kickvox" 2>/dev/null & pid=$!
wid=$(wait_visible_window '^Kickvox$')
xdotool windowfocus --sync "$wid"
# The first paint starts the intro; a Ctrl before it would skip the intro unheard.
wait_for_line "$1/trace.jsonl" '"ev":"play","name":"game\\game_intro.vgz"' "the intro"
# Ctrl skips the intro; Up from the hint is "start game", then round to "quit" and "time".
xdotool key --delay 400 Control_L Up Up Up Return
sleep 1
# A key during the hint presents "45"; five times Down is "20"; Enter chooses it.
xdotool key --delay 400 Down Down Down Down Down Down Return
sleep 1
date +%s%N > "$1/esc_at"
xdotool key Escape
wait "$pid"; echo "status=$?" > "$1/status.txt"
date +%s%N > "$1/ended_at"
INNER
E2E=$(cd "$(dirname "$0")/../e2e" && pwd)
bash "$E2E/with_xvfb.sh" timeout 60 bash "$WORK/run.sh" "$WORK" "$E2E" || fail "the script did not run to its end"

grep -q 'status=0' "$WORK/status.txt" || fail "kickvox did not end cleanly"
T="$WORK/trace.jsonl"
played=$(grep -o '"ev":"play","name":"[^"]*"' "$T" | sed 's/.*"name":"//; s/"$//' | tr '\n' ' ')
echo "heard: $played"
echo "$played" | grep -q '^game\\\\game_intro.vgz menu\\\\arrows.vgz' || fail "the intro is not the first thing heard"
echo "$played" | grep -q 'menu\\\\time.vgz level6\\\\arrows.vgz level6\\\\45.vgz .*level6\\\\20.vgz menu\\\\time.vgz' ||
  fail "the walk to 20 minutes and back to the time item was not heard"
screens=$(grep -o '"ev":"screen","screen":[0-9]*' "$T" | sed 's/.*://' | tr '\n' ' ')
[ "$screens" = "1 105 1 " ] || fail "the real game's trace shows the screens '$screens', not the main menu, match time, main menu"
grep -q '"ev":"playwait","name":"game\\\\exit_game.vgz"' "$T" || fail "no exit phrase"
end_line=$(grep -n '"ev":"end","name":"game\\\\exit_game.vgz"' "$T" | cut -d: -f1)
exit_line=$(grep -n '"ev":"exit"' "$T" | cut -d: -f1)
[ -n "$end_line" ] && [ -n "$exit_line" ] && [ "$end_line" -lt "$exit_line" ] || fail "the window closed before the exit phrase ended"
t_play=$(grep '"ev":"playwait","name":"game\\\\exit_game.vgz"' "$T" | sed 's/{"t":\([0-9]*\).*/\1/')
t_end=$(grep '"ev":"end","name":"game\\\\exit_game.vgz"' "$T" | sed 's/{"t":\([0-9]*\).*/\1/')
phrase_ms=$((t_end - t_play))
lived_ms=$(( ($(cat "$WORK/ended_at") - $(cat "$WORK/esc_at")) / 1000000 ))
[ "$lived_ms" -ge "$phrase_ms" ] || fail "the process ended $lived_ms ms after Escape, the phrase lasts $phrase_ms ms"
echo "exit phrase $phrase_ms ms; process ended $lived_ms ms after Escape"
