#!/usr/bin/env bash
# Two real kickvox games under Xvfb find each other through the real kickvox-service:
# anna (127.0.0.1) and bert (127.0.0.2) each walk the main menu to "play with partner",
# answer Y and reach the selection screen. bert, the second to enter, hears anna's
# login spelled at once; anna hears bert's after F3 reloads the list.
# usage: kickvox_partner_test.sh GAME_DIR SERVICE_BIN
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
SERVICE=$2
source "$(dirname "$0")/partner_pair.sh"

both_in_selection
n=$(lines anna)
keys anna F3
wait_trace anna 10 "F3 did not reload the list" '"ev":"http","url":"[^"]*show2\.php' "$n"
wait_heard anna 30 "anna did not hear bert's login spelled after F3" "$SPELL_BERT"
for who in anna bert; do
  kill -TERM "${pid[$who]}"
  wait "${xvfb[$who]}" || fail "$who did not close cleanly on SIGTERM"
  unset "pid[$who]" "xvfb[$who]"
done
# Each game asks the service from its own listen address: two hosts to the service.
grep -q ' 127\.0\.0\.1 GET /kickvox/wait2\.php 200 login=anna ' "$WORK/service.log" &&
  grep -q ' 127\.0\.0\.2 GET /kickvox/wait2\.php 200 login=bert ' "$WORK/service.log" ||
  fail "the service did not see anna at 127.0.0.1 and bert at 127.0.0.2"
echo "anna heard: $(heard anna)"
echo "bert heard: $(heard bert)"
echo "service on port $port, peer ports from $peer_base: both on the selection screen, each heard the other"
