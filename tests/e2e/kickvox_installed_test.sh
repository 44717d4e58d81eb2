#!/usr/bin/env bash
# The installed game as a player meets it: `cmake --install` into a private root made
# read-only, run by bare name from PATH as an ordinary user with a fresh home under
# Xvfb. The profile tool and the game write only into that user's XDG folders, the game
# reaches the main menu, and the sound gets the short buffering (256 frames x 2).
set -euo pipefail
BUILD=$(cd "$1" && pwd)
E2E=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
chmod 755 "$WORK"
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; cat "$WORK/out/stderr.txt" 2>/dev/null; exit 1; }

DESTDIR="$WORK/root" cmake --install "$BUILD" --prefix /usr >/dev/null
chmod -R a-w "$WORK/root"
(cd "$WORK/root" && find . | sort) >"$WORK/tree-before.txt"

mkdir -p "$WORK/home" "$WORK/out"
mkdir -m 700 "$WORK/home/run"
player=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$WORK/home" "$WORK/out"
  # A desktop lets its users' sound run at real-time priority (rtkit or the audio group's
  # limits); here the player keeps just that right.
  player=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=+sys_nice --ambient-caps=+sys_nice)
fi
export WORK
export PLAYER="${player[*]}"

cat >"$WORK/run.sh" <<'INNER'
set -euo pipefail
source "$1/x_wait.sh"
as_player() {
  $PLAYER env -i PATH="$WORK/root/usr/games:/usr/bin:/bin" HOME="$WORK/home" DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$WORK/home/run" ALSOFT_DRIVERS=null KICKVOX_TRACE="$WORK/out/trace.jsonl" "$@"
}
as_player kickvoxprofile & pid=$!
wid=$(wait_visible_window '^Kickvox  configuration$')
xdotool windowfocus --sync "$wid" type --delay 5 $'Blue\tSky\tnone\tsky7'
xdotool key Return
wid=$(wait_visible_window '^All right!$')
xdotool windowfocus --sync "$wid" key Return
wait "$pid"

as_player kickvox 2>"$WORK/out/stderr.txt" & pid=$!
wid=$(wait_visible_window '^Kickvox$')
xdotool windowfocus --sync "$wid"
wait_for_line "$WORK/out/trace.jsonl" '"ev":"play","name":"game\\game_intro.vgz"' "the intro"
xdotool key Control_L
wait_for_line "$WORK/out/trace.jsonl" '"ev":"screen","screen":1' "the main menu"
xdotool key Escape
wait "$pid"; echo "status=$?" >"$WORK/out/status.txt"
INNER
bash "$E2E/with_xvfb.sh" timeout 90 bash "$WORK/run.sh" "$E2E" || fail "the installed programs did not run to the main menu"

grep -q 'status=0' "$WORK/out/status.txt" || fail "kickvox did not end cleanly"
(cd "$WORK/root" && find . | sort) | cmp -s - "$WORK/tree-before.txt" || fail "the installed tree changed"
[ "$(cat "$WORK/home/.config/kickvox/config.dat")" = $'Blue\nSky\nnone\nsky7' ] || fail "no profile in the config folder"
grep -q '^installationId = [0-9a-f]\{24\}$' "$WORK/home/.config/kickvox/settings.ini" || fail "no settings in the config folder"
[ -f "$WORK/home/run/kickvox/openal-buffering.conf" ] || fail "no sound configuration in the runtime folder"
strays=$(cd "$WORK/home" && find . -type f \( -name config.dat -o -name settings.ini -o -name game.dat \
  -o -name openal-buffering.conf \) | grep -v '^./.config/kickvox/\|^./run/kickvox/' || true)
[ -z "$strays" ] || fail "game files outside the player's folders: $strays"
line=$(grep 'frames x' "$WORK/out/stderr.txt") || fail "no buffering report"
echo "$line" | grep -q ' 256 frames x 2 periods ' || fail "not the short buffering: $line"
echo "installed tree untouched; the player's files: $(cd "$WORK/home" && find . -path ./.cache -prune -o -type f -print | sort | tr '\n' ' ')"
echo "$line"
