#!/usr/bin/env bash
# The player's own levels in settings.ini, measured on the driver's rendered WAV of the
# main menu with the game's own sounds: speechLevel moves the spoken hint by the set dB
# and leaves the menu music alone; musicLevel moves the music alone.
#   sound_levels_test.sh SIM GAME_DIR
set -euo pipefail
sim=$1
game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The intro skipped, the menu's hint over the music (0-4 s), the next item (4-6.4 s),
# then the music alone once the duck under the speech has let go (from 6.9 s).
script=$'key Ctrl\ntick 80\nkey Down\ntick 200\n'
hint=(trim 0.5 3)
music=(trim 8 5)

render() {  # NAME SETTINGS-LINES
  mkdir -p "$work/$1"
  printf 'Ann\nLee\nann@example.org\nann1' >"$work/$1/config.dat"
  printf 'installationId = 0123456789ab\n%s\n' "$2" >"$work/$1/settings.ini"
  printf '%s' "$script" | "$sim" --dir "$game" --config-dir "$work/$1" --data-dir "$work/$1" --seed 1 \
    --wav "$work/$1.wav" >/dev/null 2>"$work/$1.err"
}

rms() {  # WAV TRIM...: RMS amplitude of both channels together
  sox "$1" -n "${@:2}" stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}

# Largest sample of the difference of two renders over a window.
largest_difference() {  # A B TRIM...
  sox -m -v 1 "$1" -v -1 "$2" -n "${@:3}" stat 2>&1 | awk '/^Maximum +amplitude/ {print $3}'
}

db() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", 20 * log(b / a) / log(10) }'; }

within() {  # VALUE EXPECTED TOLERANCE
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { exit !(v >= e - t && v <= e + t) }'
}

fail=0
check() {  # WHAT MEASURED EXPECTED TOLERANCE
  if within "$2" "$3" "$4"; then
    echo "ok: $1: $2 (expected $3)"
  else
    echo "FAILED: $1: $2 (expected $3 +- $4)"
    fail=1
  fi
}

render as_made ""
render speech_down "speechLevel = -6"
render speech_up "speechLevel = +6"
render music_down "musicLevel = -10"
for run in as_made speech_down speech_up music_down; do
  if [ -s "$work/$run.err" ]; then
    echo "FAILED: $run said: $(cat "$work/$run.err")"
    fail=1
  fi
done

base_hint=$(rms "$work/as_made.wav" "${hint[@]}")
base_music=$(rms "$work/as_made.wav" "${music[@]}")
# The music lies some 25 dB under the ducked-over hint: the hint's change is the speech's.
check "speechLevel -6: the hint" "$(db "$base_hint" "$(rms "$work/speech_down.wav" "${hint[@]}")")" -6 0.3
check "speechLevel +6: the hint" "$(db "$base_hint" "$(rms "$work/speech_up.wav" "${hint[@]}")")" 6 0.3
check "speechLevel -6: the music alone, largest sample changed" \
  "$(largest_difference "$work/as_made.wav" "$work/speech_down.wav" "${music[@]}")" 0 0.0001
check "speechLevel +6: the music alone, largest sample changed" \
  "$(largest_difference "$work/as_made.wav" "$work/speech_up.wav" "${music[@]}")" 0 0.0001
check "musicLevel -10: the music alone" "$(db "$base_music" "$(rms "$work/music_down.wav" "${music[@]}")")" -10 0.1

# A level out of bounds is held at the bound and said; a word is refused and said.
render too_loud "speechLevel = 20"
render word "speechLevel = loud"
grep -q 'speechLevel = 20 is beyond -20 to +6 dB; 6 is used' "$work/too_loud.err" || {
  echo "FAILED: out of bounds not said: $(cat "$work/too_loud.err")"
  fail=1
}
check "speechLevel 20 is held at +6" "$(db "$base_hint" "$(rms "$work/too_loud.wav" "${hint[@]}")")" 6 0.3
grep -q 'invalid setting "speechLevel = loud"; the default is used' "$work/word.err" || {
  echo "FAILED: a word not refused: $(cat "$work/word.err")"
  fail=1
}
check "speechLevel loud: the hint as made" "$(db "$base_hint" "$(rms "$work/word.wav" "${hint[@]}")")" 0 0.01
exit $fail
