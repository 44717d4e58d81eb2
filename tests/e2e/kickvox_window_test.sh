#!/usr/bin/env bash
# The real kickvox under Xvfb with OpenAL Soft's wave backend: the window shows the
# pitch, the intro is heard, SIGTERM closes it cleanly; without a profile the
# prompt is heard, one message box follows and the program ends with status 1.
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A private game directory: the program finds its files beside its own executable.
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

fail() { echo "FAIL: $*"; exit 1; }

cat > "$WORK/run.sh" <<'INNER'
set -euo pipefail
source "$2/x_wait.sh"
"$1/game/kickvox" 2>"$1/stderr.txt" & pid=$!
wid=$(wait_visible_window '^Kickvox$')
# The intro starts when the window is first painted; a second of it is enough to hear.
wait_for_line "$1/trace.jsonl" '"ev":"play","name":"game\\game_intro.vgz"' "the intro"
wait_wav_grown "$1/out.wav" 1000
import -window "$wid" "$1/window.png"
kill -TERM "$pid"
wait "$pid"; echo "status=$?" > "$1/status.txt"
INNER
bash "$(dirname "$0")/with_xvfb.sh" bash "$WORK/run.sh" "$WORK" "$(cd "$(dirname "$0")" && pwd)" ||
  fail "the window was not captured"

grep -q 'status=0' "$WORK/status.txt" || fail "kickvox did not close cleanly: $(cat "$WORK/status.txt")"
size=$(identify -format '%wx%h' "$WORK/window.png")
[ "$size" = "215x228" ] || fail "window is $size, not 215x228"
# Centre of the pitch: a white centre spot on green; a point on the grass beside it.
grass=$(convert "$WORK/window.png" -format '%[fx:int(255*p{60,150}.g)] %[fx:int(255*p{60,150}.r)]' info:)
read -r g r <<<"$grass"
[ "$g" -gt 100 ] && [ "$g" -gt $((r + 40)) ] || fail "no green pitch in the window (g=$g r=$r)"
grep -q 'frames x' "$WORK/stderr.txt" || fail "no buffering report"
rms=$(sox "$WORK/out.wav" -n stat 2>&1 | awk '/RMS     amplitude/ {print $3}')
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "the intro was not heard (rms $rms)"
echo "window $size, grass g=$g r=$r, intro rms $rms, $(grep 'frames x' "$WORK/stderr.txt")"

# Without a profile: the prompt plays to its end, then one message box says where the
# profile is made; closing it ends the program with a non-zero status.
rm "$WORK/config/kickvox/config.dat" "$WORK/out.wav"
cat > "$WORK/no_profile.sh" <<'INNER'
set -euo pipefail
source "$2/x_wait.sh"
"$1/game/kickvox" 2>"$1/stderr.txt" & pid=$!
wid=$(wait_visible_window '^Error!$' 30)
xdotool search --onlyvisible --name '^Error!$' | wc -l > "$1/boxes.txt"
xdotool windowfocus --sync "$wid" key Return
set +e
wait "$pid"; echo "status=$?" > "$1/status.txt"
INNER
start=$(date +%s%N)
bash "$(dirname "$0")/with_xvfb.sh" timeout 60 bash "$WORK/no_profile.sh" "$WORK" "$(cd "$(dirname "$0")" && pwd)" ||
  fail "kickvox without a profile showed no message box"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
grep -q 'status=1' "$WORK/status.txt" || fail "kickvox without a profile ended with $(cat "$WORK/status.txt"), not 1"
[ "$(cat "$WORK/boxes.txt")" = 1 ] || fail "$(cat "$WORK/boxes.txt") message boxes instead of one"
grep -q 'kickvox: Kickvox needs your profile first. Run kickvoxprofile' "$WORK/stderr.txt" ||
  fail "no word of the missing profile on standard error: $(cat "$WORK/stderr.txt")"
prompt=$(sox "$WORK/out.wav" -n stat 2>&1 | awk '/Length/ {print $3}')
plain=$(sox "$GAME_DIR/game/say_config_first.wav" -n stat 2>&1 | awk '/Length/ {print $3}')
awk -v a="$prompt" -v b="$plain" 'BEGIN { exit !(a + 0.05 >= b) }' || fail "prompt cut short: $prompt s of $plain s"
echo "no profile: prompt $prompt s of $plain s heard, one message box, status 1 after $elapsed_ms ms"
