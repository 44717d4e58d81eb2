#!/usr/bin/env bash
# The real kickvox under Xvfb with OpenAL Soft's wave backend: the window shows the
# pitch, the intro is heard, SIGTERM closes it cleanly; without a profile the
# prompt is heard and the program ends by itself.
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A private game directory: the program finds its files beside its own executable.
mkdir "$WORK/game"
cp "$GAME_DIR/kickvox" "$WORK/game/"
for entry in "$GAME_DIR"/*/; do ln -s "$entry" "$WORK/game/$(basename "$entry")"; done
printf 'Blue\nSky\nnone\nsky7' > "$WORK/game/config.dat"
printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$WORK/out.wav" > "$WORK/alsoft.conf"
export ALSOFT_CONF="$WORK/alsoft.conf"

fail() { echo "FAIL: $*"; exit 1; }

cat > "$WORK/run.sh" <<'INNER'
set -euo pipefail
"$1/game/kickvox" 2>"$1/stderr.txt" & pid=$!
wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Kickvox$' | head -1)
sleep 2
import -window "$wid" "$1/window.png"
kill -TERM "$pid"
wait "$pid"; echo "status=$?" > "$1/status.txt"
INNER
bash "$(dirname "$0")/with_xvfb.sh" bash "$WORK/run.sh" "$WORK"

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

# Without a profile: the prompt plays to its end, then the program ends by itself.
rm "$WORK/game/config.dat" "$WORK/out.wav"
start=$(date +%s%N)
bash "$(dirname "$0")/with_xvfb.sh" timeout 30 "$WORK/game/kickvox" 2>/dev/null || fail "kickvox without a profile did not end by itself"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
prompt=$(sox "$WORK/out.wav" -n stat 2>&1 | awk '/Length/ {print $3}')
plain=$(sox "$GAME_DIR/game/say_config_first.wav" -n stat 2>&1 | awk '/Length/ {print $3}')
awk -v a="$prompt" -v b="$plain" 'BEGIN { exit !(a + 0.05 >= b) }' || fail "prompt cut short: $prompt s of $plain s"
echo "no profile: prompt $prompt s of $plain s heard, ended after $elapsed_ms ms"
