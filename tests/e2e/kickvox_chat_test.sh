#!/usr/bin/env bash
# Two real kickvox games, each with its own Voxlink relay, chat under Xvfb: anna
# (127.0.0.1) waits in the list, bert (127.0.0.2) invites her, she accepts; in the match
# bert opens the chat with F4, types a line with xdotool (a Tab inside it is not typed)
# and sends it; anna reads it with
# F9 and her relay's test speech engine logs the text spoken.
# usage: kickvox_chat_test.sh GAME_DIR SERVICE_BIN
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
SERVICE=$2
WITH_RELAYS=1
source "$(dirname "$0")/partner_pair.sh"

both_in_selection
# Each relay announces itself to its own game.
for who in anna bert; do
  wait_trace "$who" 30 "the relay did not announce itself" '"ev":"relay_notify","code":1,"known":1'
done

na=$(lines anna)
keys bert Return
wait_trace anna 30 "bert's invitation was not heard" '"ev":"play","name":"level3\\\\question\.vgz"' "$na"
na=$(lines anna)
nb=$(lines bert)
keys anna y
wait_trace anna 30 "anna did not start the match" '"ev":"screen","screen":101' "$na"
wait_trace bert 30 "bert did not start the match" '"ev":"screen","screen":101' "$nb"

# F4 on bert's side takes both to the chat; each hears the welcome on its first chat tick.
na=$(lines anna)
nb=$(lines bert)
keys bert F4
wait_trace bert 15 "F4 did not open bert's chat" '"ev":"play","name":"level4\\\\welcome\.vgz"' "$nb"
wait_trace anna 15 "bert's F4 did not open anna's chat" '"ev":"play","name":"level4\\\\welcome\.vgz"' "$na"

# bert moves to his input box, types with real key events and sends with Enter.
LINE='hello anna, shall we'
keys bert F5
wait_trace bert 10 "F5 did not tell anna" '"ev":"send","channel":"event","text":"\$1"' "$nb"
wait_trace anna 10 "anna did not hear bert writing" '"ev":"loop","name":"level4\\\\record\.vgz"' "$na"
# A Tab in the middle is not typed into the box: the line goes out as written.
DISPLAY=${display[bert]} xdotool type --delay 60 "${LINE%% shall we}"
DISPLAY=${display[bert]} xdotool key Tab
DISPLAY=${display[bert]} xdotool type --delay 60 " shall we"
keys bert Return
wait_trace bert 15 "bert's Enter did not send the line" "\"ev\":\"send\",\"channel\":\"event\",\"text\":\"$LINE\"" "$nb"
wait_trace anna 15 "the line did not reach anna" "\"ev\":\"chat_line\",\"text\":\"$LINE\"" "$na"

# anna reads it out: her game hands it to her relay, whose engine speaks it.
keys anna F9
wait_trace anna 10 "F9 did not hand the line to the relay" "\"ev\":\"speak\",\"text\":\"$LINE\"" "$na"
wait_for_line "$WORK/anna/speech.log" "say $LINE" "anna's relay speaking the line" 15 || fail "anna's relay did not speak the line"

# F3 on anna's side takes both back into the match.
na=$(lines anna)
nb=$(lines bert)
keys anna F3
wait_trace anna 15 "F3 did not take anna back" '"ev":"screen","screen":101' "$na"
wait_trace bert 15 "anna's F3 did not take bert back" '"ev":"screen","screen":101' "$nb"

for who in anna bert; do
  kill -TERM "${pid[$who]}"
  wait "${xvfb[$who]}" || fail "$who did not close cleanly on SIGTERM"
  unset "pid[$who]" "xvfb[$who]"
done
echo "anna's relay spoke: $(tr '\n' '|' <"$WORK/anna/speech.log")"
echo "service on port $port, peer ports from $peer_base: bert's typed line was spoken by anna's relay"
