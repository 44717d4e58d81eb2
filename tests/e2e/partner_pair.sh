# Two real kickvox games under Xvfb, anna (127.0.0.1) and bert (127.0.0.2), and the real
# kickvox-service between them: the service, a private game directory per player, a
# display each, and the waits on their traces. Sourced by the partner end-to-end scripts
# after they set GAME_DIR and SERVICE; WITH_RELAYS=1 gives each game its own Voxlink,
# whose test speech engine logs what it speaks.
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WITH_RELAYS=${WITH_RELAYS:-0}
WORK=$(mktemp -d)
service_pid=
declare -A pid wid display xvfb
cleanup() {
  for who in "${!pid[@]}"; do kill -TERM "${pid[$who]}" 2>/dev/null || true; done
  for who in "${!xvfb[@]}"; do wait "${xvfb[$who]}" 2>/dev/null || true; done
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for who in anna bert; do
    [ -f "$WORK/$who/trace.jsonl" ] && { echo "--- $who's trace, last lines"; tail -15 "$WORK/$who/trace.jsonl"; }
    [ -s "$WORK/$who/stderr.txt" ] && { echo "--- $who's stderr"; tail -15 "$WORK/$who/stderr.txt"; }
  done
  for who in anna bert; do
    [ -f "$WORK/$who/speech.log" ] && { echo "--- $who's relay spoke"; tail -5 "$WORK/$who/speech.log"; }
  done
  [ -f "$WORK/service.log" ] && { echo "--- service"; tail -10 "$WORK/service.log"; }
  exit 1
}

# The service on a port of its own choosing; its "listening on" line names it.
"$SERVICE" --listen 127.0.0.1:0 --relay-ports off --db "$WORK/service.db" >"$WORK/service.log" 2>&1 &
service_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/service.log" | head -1)
  [ -n "$port" ] && break
  kill -0 "$service_pid" 2>/dev/null || fail "kickvox-service ended at start"
  sleep 0.1
done
[ -n "$port" ] || fail "kickvox-service did not say where it listens"

# Eight peer ports that nothing listens on at either address (both games use the same eight),
# below the system's ephemeral ports: a busy machine's outgoing connections hold those.
free_range() {
  local base k a low
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range
  [ "$low" -gt 12000 ] || low=32768
  for _ in $(seq 50); do
    base=$((10000 + RANDOM % ((low - 10010) / 10) * 10))
    for a in 127.0.0.1 127.0.0.2; do
      for k in 0 1 2 3 4 5 6 7; do
        (exec 3<>"/dev/tcp/$a/$((base + k))") 2>/dev/null && continue 3
      done
    done
    echo "$base"
    return 0
  done
  return 1
}
peer_base=$(free_range) || fail "no free range of eight ports"

# A private game directory per player: its own profile, settings and trace.
make_game() {  # NAME LOGIN FIRST LAST ADDRESS
  local d="$WORK/$1"
  mkdir -p "$d/game"
  cp "$GAME_DIR/kickvox" "$d/game/"
  [ "$WITH_RELAYS" = 1 ] && cp "$GAME_DIR/Voxlink" "$d/game/"
  # The player's own folders, and a window registry of its own: each game finds its
  # own relay, not the other's.
  mkdir -p "$d/config/kickvox" "$d/data"
  mkdir -m 700 "$d/run"
  for entry in "$GAME_DIR"/*/; do ln -s "$entry" "$d/game/$(basename "$entry")"; done
  printf '%s\n%s\nnone\n%s' "$3" "$4" "$2" >"$d/config/kickvox/config.dat"
  printf 'serviceUrl = http://127.0.0.1:%s\ninstallationId = e2e%s\nscoreKey = kvx917\npeerPortBase = %s\nlistenAddress = %s\nhrtf = 0\n' \
    "$port" "$2" "$peer_base" "$5" >"$d/config/kickvox/settings.ini"
  printf '[general]\ndrivers = null\n' >"$d/alsoft.conf"
}
make_game anna anna Anna Adams 127.0.0.1
make_game bert bert Bert Brown 127.0.0.2

# Each game on an Xvfb of its own, so that keys reach the one they are meant for.
source "$E2E_DIR/x_wait.sh"
start() {  # NAME
  local d="$WORK/$1"
  local relay_env=()
  [ "$WITH_RELAYS" = 1 ] && relay_env=(KICKVOX_TEST_SPEECH_LOG="$d/speech.log")
  env ALSOFT_CONF="$d/alsoft.conf" KICKVOX_TRACE="$d/trace.jsonl" XDG_CONFIG_HOME="$d/config" XDG_DATA_HOME="$d/data" \
    XDG_RUNTIME_DIR="$d/run" XDG_CACHE_HOME="$d/cache" "${relay_env[@]}" bash "$E2E_DIR/with_xvfb.sh" \
    bash -c 'echo "$DISPLAY" >"$1/display.txt"; echo $$ >"$1/pid.txt"; exec "$1/game/kickvox" 2>"$1/stderr.txt"' \
    start "$d" &
  xvfb[$1]=$!
  for _ in $(seq 100); do
    [ -s "$d/pid.txt" ] && [ -s "$d/display.txt" ] && break
    sleep 0.1
  done
  [ -s "$d/pid.txt" ] || fail "$1's Xvfb did not start"
  pid[$1]=$(cat "$d/pid.txt")
  display[$1]=$(cat "$d/display.txt")
  wid[$1]=$(DISPLAY=${display[$1]} wait_visible_window '^Kickvox$' 20) || fail "$1's window did not appear"
}
# Waits until the trace of NAME has a line matching PATTERN (grep -E), beyond its first SKIP lines.
wait_trace() {  # NAME SECONDS WHAT PATTERN [SKIP]
  local deadline=$((SECONDS + $2))
  until tail -n +"$((${5:-0} + 1))" "$WORK/$1/trace.jsonl" 2>/dev/null | grep -qE "$4"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: $3 (not within $2 s)"
    kill -0 "${pid[$1]}" 2>/dev/null || fail "$1: the game ended before $3"
    sleep 0.1
  done
}
lines() { wc -l <"$WORK/$1/trace.jsonl"; }
keys() {  # NAME KEY...
  local who=$1
  shift
  DISPLAY=${display[$who]} xdotool windowfocus --sync "${wid[$who]}"
  DISPLAY=${display[$who]} xdotool key --delay 100 "$@"
}
# Main menu to the selection screen, each step confirmed by what the player hears.
enter_partner_play() {  # NAME
  wait_trace "$1" 15 "the intro was not heard" '"name":"game\\\\game_intro.vgz"'
  local n
  n=$(lines "$1")
  keys "$1" Control_L
  wait_trace "$1" 15 "Ctrl did not end the intro" '"name":"menu\\\\arrows.vgz"' "$n"
  # Down walks the items (three from the hint); the item heard says where it stands.
  local steps=0
  until tail -n +"$((n + 1))" "$WORK/$1/trace.jsonl" | grep -q '"ev":"play","name":"menu\\\\play_with_partner.vgz"'; do
    steps=$((steps + 1))
    [ "$steps" -le 9 ] || fail "$1: Down never reached play with partner"
    n=$(lines "$1")
    keys "$1" Down
    wait_trace "$1" 15 "Down was not heard" '"ev":"play","name":"menu\\\\[^"]*"' "$n"
  done
  n=$(lines "$1")
  keys "$1" Return
  wait_trace "$1" 15 "Enter did not open the partner menu" '"ev":"screen","screen":[0-9]+' "$n"
  n=$(lines "$1")
  keys "$1" y
  wait_trace "$1" 20 "Y did not reach the selection screen (102)" '"ev":"screen","screen":102' "$n"
}
# The "partner" phrase, then the login's letters, each after the one before.
SPELL_ANNA='level3\\\\partner\.vgz.*score\\\\A\.vgz.*score\\\\N\.vgz.*score\\\\N\.vgz.*score\\\\A\.vgz'
SPELL_BERT='level3\\\\partner\.vgz.*score\\\\B\.vgz.*score\\\\E\.vgz.*score\\\\R\.vgz.*score\\\\T\.vgz'
heard() { grep -oE '"ev":"play","name":"[^"]*"' "$WORK/$1/trace.jsonl" | sed 's/.*"name":"//; s/"$//' | tr '\n' ' '; }
wait_heard() {  # NAME SECONDS WHAT PATTERN
  local deadline=$((SECONDS + $2))
  until heard "$1" | grep -qE "$4"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: $3 (not within $2 s); heard: $(heard "$1" | tail -c 600)"
    kill -0 "${pid[$1]}" 2>/dev/null || fail "$1: the game ended before $3"
    sleep 0.2
  done
}
# anna enters partner play first and hears the empty list; bert enters after her and
# hears anna's login spelled.
both_in_selection() {
  start anna
  enter_partner_play anna
  # anna is alone in the list: after the key instructions she hears "nobody".
  wait_heard anna 30 "anna did not hear the empty list" 'level3\\\\keys\.vgz.*level3\\\\not_partner\.vgz'
  start bert
  enter_partner_play bert
  wait_heard bert 30 "bert did not hear anna's login spelled" "$SPELL_ANNA"
}
