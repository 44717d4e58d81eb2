#!/usr/bin/env bash
# tools/bench/match_cpu.sh GAMEDIR [SECONDS] [--lateness]: the real game under Xvfb, a match
# against the computer started with keys, on two outputs in turn: OpenAL Soft's null backend,
# and a real sound server (PipeWire with a null sink, through its PulseAudio service, started
# here headless and stopped at the end; installed with apt-get when missing). For each it
# prints the share of one core the game took over SECONDS (default 60) of the match, thread
# by thread (the game's own thread, the library's mixer), its sound start-up line, and its
# peak memory once it has also opened the help pages, left the match and heard the result
# and the score and is back in the menus (all a whole match loads); then OpenAL Soft alone on the same output with a match's average voices
# (kickvox-buffering-bench beside GAMEDIR) for the same time, and the ratio of the two.
# --lateness: the game counts its mixer's late wake-ups instead (KICKVOX_MIXER_LATENESS;
# its sampling thread costs time, so no share of a core is printed then).
# KICKVOX_BENCH_CPU=N pins the game and the library's run to core N.
# KICKVOX_BENCH_OUTPUTS="null pipewire" chooses the outputs (both by default).
# KICKVOX_BENCH_ROUNDS=N measures each output N times, game and library in turn, and ends with
# the medians: one minute of either moves by half on a shared machine.
set -euo pipefail
GAME_DIR=$(cd "$1" && pwd)
SECONDS_OF_MATCH=${2:-60}
LATENESS=${3:-}
WORK=$(mktemp -d)
SERVER_GROUP=""
cleanup() {
  if [ -n "$SERVER_GROUP" ]; then kill -TERM -- "-$SERVER_GROUP" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
E2E=$(cd "$(dirname "$0")/../../tests/e2e" && pwd)
PIN=()
if [ -n "${KICKVOX_BENCH_CPU:-}" ]; then PIN=(taskset -c "$KICKVOX_BENCH_CPU"); fi
BENCH="$GAME_DIR/../kickvox-buffering-bench"

mkdir "$WORK/game"
cp "$GAME_DIR/kickvox" "$WORK/game/"
for entry in "$GAME_DIR"/*/; do ln -s "$entry" "$WORK/game/$(basename "$entry")"; done
# The player's folders of this run: the developer's own profile stays untouched.
mkdir -p "$WORK/config/kickvox"
mkdir -m 700 "$WORK/run"
printf 'Bench\nMark\nnone\nbench' > "$WORK/config/kickvox/config.dat"
export KICKVOX_TRACE="$WORK/trace.jsonl" XDG_CONFIG_HOME="$WORK/config" \
  XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" XDG_CACHE_HOME="$WORK/cache"
if [ "$LATENESS" = --lateness ]; then export KICKVOX_MIXER_LATENESS=1; fi

# PipeWire, its session manager and its PulseAudio service on a bus of their own, with a
# null sink as the default output: a sound server as a player runs it, with no sound card.
start_pipewire() {
  local missing=()
  for p in pipewire pipewire-pulse wireplumber pulseaudio-utils dbus; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  cat > "$WORK/server.sh" <<'SERVER'
pipewire & sleep 0.5
wireplumber & pipewire-pulse &
wait
SERVER
  setsid dbus-run-session -- bash "$WORK/server.sh" >"$WORK/server.log" 2>&1 &
  SERVER_GROUP=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl load-module module-null-sink sink_name=kickvox_bench >/dev/null
  pactl set-default-sink kickvox_bench
  sleep 1  # the session manager takes the new default
}

cat > "$WORK/run.sh" <<'INNER'
set -euo pipefail
source "$2/x_wait.sh"
OUTPUT=$3
shift 4
: > "$WORK/trace.jsonl"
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
  join "$WORK/before" "$WORK/after" | awk -v pid="$pid" -v hz="$hz" -v ns=$((end - start)) -v out="$OUTPUT" '
    { d = ($3 - $2) / hz / (ns / 1e9) * 100; total += d
      if ($1 == pid) game = d; else if (d > mixer) { other += mixer; mixer = d } else other += d }
    END { printf "match on %s: %.2f%% of one core over %.1f s (game thread %.2f%%, mixer thread %.2f%%, others %.2f%%)\n",
                 out, total, ns / 1e9, game, mixer, other
          printf "%s game %.4f\n%s thread %.4f\n", out, total, out, game > ENVIRON["WORK"] "/shares" }'
fi
# The rest of what a match loads: its help pages, then its result, the score and the menus
# again (Escape closes the help, the second abandons the match).
xdotool key F1; sleep 4; xdotool key Escape; sleep 1; xdotool key Escape
for _ in $(seq 600); do
  [ "$(grep -c '"ev":"screen","screen":1}' "$WORK/trace.jsonl")" -ge 2 ] && break
  sleep 0.1
done
sleep 2
grep VmHWM "/proc/$pid/status" | awk -v out="$OUTPUT" '{
  printf "peak memory on %s over the match, its help pages, the result and the menus again: %.1f MB (goal <= 80 MB)\n",
         out, $2 / 1024 }'
kill -TERM "$pid"; wait "$pid" || true
INNER

# measure OUTPUT DRIVER: the game, then the library alone, on one output.
measure() {
  local output=$1 driver=$2
  printf '[general]\ndrivers = %s\n' "$driver" > "$WORK/alsoft.conf"
  export ALSOFT_CONF="$WORK/alsoft.conf"
  WORK="$WORK" SECONDS_OF_MATCH="$SECONDS_OF_MATCH" \
    bash "$E2E/with_xvfb.sh" bash "$WORK/run.sh" "$WORK" "$E2E" "$output" - "${PIN[@]}"
  grep "kickvox: " "$WORK/stderr.txt" || true
  [ -z "$LATENESS" ] && [ -x "$BENCH" ] || return 0
  # A match's average voices (kickvox-match-bench prints them): about 4 2D and 3 3D.
  local alone
  alone=$(ALSOFT_DRIVERS="$driver" "${PIN[@]}" "$BENCH" --flat 4 --spatial 3 --cpu-seconds "$SECONDS_OF_MATCH" \
    --seconds 0 2>/dev/null | grep 'OpenAL Soft alone' || true)
  echo "$alone"
  local library game thread
  library=$(sed -E 's/.*: ([0-9.]+)% of one core.*/\1/' <<<"$alone")
  game=$(awk -v o="$output" '$1 == o && $2 == "game" { print $3 }' "$WORK/shares")
  thread=$(awk -v o="$output" '$1 == o && $2 == "thread" { print $3 }' "$WORK/shares")
  awk -v g="$game" -v l="$library" -v t="$thread" -v o="$output" 'BEGIN {
    printf "%s: game + audio %.2f%%, library alone %.2f%%: ratio %.2f (goal <= 1.3); game thread %.2f%% (goal <= 0.3%%)\n",
           o, g, l, (l > 0 ? g / l : 0), t }'
  [ -n "$library" ] && [ -n "$game" ] && echo "$game $library $thread" >> "$WORK/rounds.$output"
  return 0
}

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

summary() {
  local output=$1 rounds
  [ -f "$WORK/rounds.$output" ] || return 0
  rounds=$(wc -l < "$WORK/rounds.$output")
  [ "$rounds" -gt 1 ] || return 0
  local game library thread ratio range
  game=$(awk '{ print $1 }' "$WORK/rounds.$output" | median)
  library=$(awk '{ print $2 }' "$WORK/rounds.$output" | median)
  thread=$(awk '{ print $3 }' "$WORK/rounds.$output" | median)
  ratio=$(awk '{ print $1 / $2 }' "$WORK/rounds.$output" | median)
  range=$(awk '{ print $1 / $2 }' "$WORK/rounds.$output" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }')
  echo "$output, median of $rounds rounds: game + audio $game%, library alone $library%, ratio $ratio ($range;" \
    "goal <= 1.3); game thread $thread% (goal <= 0.3%)"
}

ROUNDS=${KICKVOX_BENCH_ROUNDS:-1}
for output in ${KICKVOX_BENCH_OUTPUTS:-null pipewire}; do
  case "$output" in
    null) for _ in $(seq "$ROUNDS"); do measure null null; done ;;
    pipewire)
      start_pipewire
      for _ in $(seq "$ROUNDS"); do measure pipewire pulse; done
      kill -TERM -- "-$SERVER_GROUP" 2>/dev/null || true
      SERVER_GROUP=""
      ;;
  esac
  summary "$output"
done
