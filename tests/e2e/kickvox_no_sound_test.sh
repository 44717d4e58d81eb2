#!/usr/bin/env bash
# The real kickvox with no sound server to play on: one message box says so in plain
# words, the same line goes to standard error, Escape closes the box and the program
# ends with a non-zero status. No main window is ever left open and silent.
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
E2E=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; cat "$WORK/stderr.txt" 2>/dev/null; exit 1; }

mkdir -p "$WORK/config/kickvox"
mkdir -m 700 "$WORK/run"
printf 'Blue\nSky\nnone\nsky7' >"$WORK/config/kickvox/config.dat"
# A desktop whose sound server is not running: OpenAL Soft finds nothing to play on.
export ALSOFT_DRIVERS=pulse PULSE_SERVER="unix:$WORK/no-sound-server" KICKVOX_TRACE="$WORK/trace.jsonl" \
  XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" XDG_CACHE_HOME="$WORK/cache"
unset ALSOFT_CONF

cat >"$WORK/run.sh" <<'INNER'
set -euo pipefail
source "$2/x_wait.sh"
"$1/kickvox" 2>"$3/stderr.txt" & pid=$!
wid=$(wait_visible_window '^Error!$' 20)
sleep 0.5  # a second box or a main window would show by now
xdotool search --onlyvisible --name '^Error!$' | wc -l >"$3/boxes.txt"
(xdotool search --onlyvisible --name '^Kickvox$' || true) | wc -l >"$3/main_windows.txt"
xdotool windowfocus --sync "$wid" key Escape
set +e
wait "$pid"; echo "$?" >"$3/status.txt"
INNER
bash "$E2E/with_xvfb.sh" timeout 40 bash "$WORK/run.sh" "$GAME_DIR" "$E2E" "$WORK" || fail "no message box"

text="No sound output could be opened: is PipeWire or PulseAudio running?"
status=$(cat "$WORK/status.txt")
[ "$status" != 0 ] || fail "the program ended with status 0"
[ "$(cat "$WORK/boxes.txt")" = 1 ] || fail "$(cat "$WORK/boxes.txt") message boxes instead of one"
[ "$(cat "$WORK/main_windows.txt")" = 0 ] || fail "a silent main window was shown"
grep -qxF "kickvox: $text" "$WORK/stderr.txt" || fail "standard error does not say: $text"
boxes=$(grep -c '"ev":"msgbox"' "$WORK/trace.jsonl" || true)
[ "$boxes" = 1 ] && grep -qF "\"text\":\"$text\"" "$WORK/trace.jsonl" || fail "the box does not say: $text"
! grep -qi 'dsound\|directsound' "$WORK/stderr.txt" "$WORK/trace.jsonl" || fail "a message names another platform's sound API"
echo "one message box: \"$text\"; Escape closed it; status $status"
